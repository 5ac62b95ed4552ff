#!/usr/bin/env bash
# End to end under Wine: a copy of the setup with one flipped byte in an embedded stream
# tells the user, ends with exit code 7 and writes nothing.
#   damaged-payload.sh PREFIX SETUP.exe WIZARDCTL.exe STREAM_FILE
set -uo pipefail
prefix=$1 setup=$2 ctl=$3 stream=$4
here=$(cd "$(dirname "$0")/../.." && pwd)
drive="$prefix/drive_c"
. "$here/tests/e2e/checks.sh"
copy_dir="$drive/e2e damaged setup"
target='C:\e2e damaged target'
rm -rf "$copy_dir" "$drive/e2e damaged target"
mkdir -p "$copy_dir"
copy="$copy_dir/vantrelDLSetup.exe"
cp "$setup" "$copy"

# Where the stream lies in the image: 32 of its bytes found in the copy.
pattern=$(od -An -tx1 -j100 -N32 "$stream" | tr -d ' \n' | sed 's/../\\x&/g')
offsets=$(LC_ALL=C grep -obUaP "$pattern" "$copy" | cut -d: -f1)
check "the stream is found once in the setup's image" test "$(echo "$offsets" | wc -w)" -eq 1
at=$((offsets + 16))
byte=$(od -An -tu1 -j"$at" -N1 "$copy" | tr -d ' ')
printf "\\x$(printf %02x $((byte ^ 0x01)))" | dd of="$copy" bs=1 seek="$at" conv=notrunc status=none
check "the copy differs from the setup in one byte" test "$(cmp -l "$setup" "$copy" | wc -l)" -eq 1

run 'C:\e2e damaged setup\vantrelDLSetup.exe'
run "$ctl" wait TmainDlg 30 click "I agree" click continue type 0 "$target" click install \
  answer Error 60 wait-exit 30 expect-exit 7 >"$prefix.e2e.damaged"
cat "$prefix.e2e.damaged"
check "the user is told that the setup is damaged" grep -q 'the setup program is damaged, nothing was installed' "$prefix.e2e.damaged"
check "the damaged file is named" grep -q 'damaged file : vantrelDL_gb.xml' "$prefix.e2e.damaged"
check "the damaged setup ended with exit code 7" grep -q '^exit code 7$' "$prefix.e2e.damaged"
check "nothing was written" test ! -e "$drive/e2e damaged target"

rm -rf "$copy_dir"
end_of_checks
