#!/usr/bin/env bash
# End to end under Wine: a setup that failed beside a waiting uninstaller leaves its record
# and a backup "vantrelDLUninst.exe.old" that is a second name (hard link) of the very file
# the uninstaller then runs from, which no running program can delete. The quiet uninstall
# still ends with 0 and leaves nothing: its copy in the temporary folder removes that
# backup and the record together with the uninstaller once it has ended.
#   uninstall-own-backup.sh PREFIX SETUP.exe
set -uo pipefail
prefix=$1 setup=$2
here=$(cd "$(dirname "$0")/../.." && pwd)
. "$here/tests/e2e/checks.sh"
. "$here/tests/e2e/sweep-common.sh"

base="$drive/e2e own backup"
program="$base/$company/vantrelDL"
logs="$drive/e2e own backup logs"
mkdir -p "$logs"
trap 'clean_installation "$base"; rm -rf "$logs"' EXIT
clean_installation "$base"
wine_timed 120 "$logs/setup.out" "$setup" /S /CURRENTUSER '/D=C:\e2e own backup'
check "the silent installation ends with 0 ($wine_rc)" test "$wine_rc" = 0
uninstaller=$(entry_value QuietUninstallString | sed -n 's/^"\(.*\)" \/S$/\1/p')
check "the entry names the quiet uninstall command" test -n "$uninstaller"

# What the failed setup left: the backup as a second name of the uninstaller, and the
# record that names it (one whole second as its time, so that the record can state it).
ln "$program/vantrelDLUninst.exe" "$program/vantrelDLUninst.exe.old"
touch -d @1700000000 "$program/vantrelDLUninst.exe"
size=$(stat -c %s "$program/vantrelDLUninst.exe")
python3 - "$program/vantrelDLSetup.journal" "$size" <<'PY'
import sys, zlib
path, size = sys.argv[1], int(sys.argv[2])
write_time = 1700000000 * 10**7 + 116444736000000000  # FILETIME of the Unix time
lines = ["vantrelDL setup journal 2", f"backup|vantrelDLUninst.exe|vantrelDLUninst.exe.old|{size}|{write_time}|0|0"]
with open(path, "wb") as f:
    for text in lines:
        f.write(f"{text}|{zlib.crc32(text.encode()):08x}\r\n".encode())
PY

wine_timed 120 "$logs/uninstall.out" "$uninstaller" /S
check "the quiet uninstall ends with 0 ($wine_rc)" test "$wine_rc" = 0
check "the uninstaller's copy ends" wait_for_uninstaller_copies
check "the backup of the uninstaller is gone" test ! -e "$program/vantrelDLUninst.exe.old"
check "the record is gone" test ! -e "$program/vantrelDLSetup.journal"
check "the program folder is gone" test ! -e "$program"
check "the entry is gone" test -z "$(entry_values)"
end_of_checks
