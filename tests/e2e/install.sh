#!/usr/bin/env bash
# End to end under Wine: the setup as a user runs it, clicked through its windows' own
# messages; then what it installed, the program it starts, and the running-copy refusal.
#   install.sh PREFIX SETUP.exe WIZARDCTL.exe PAYLOAD_INPUTS_DIR
set -uo pipefail
prefix=$1 setup=$2 ctl=$3 inputs=$4
here=$(cd "$(dirname "$0")/../.." && pwd)
drive="$prefix/drive_c"
. "$here/tests/e2e/checks.sh"
company="Tarnwick IT Solutions LTD"
user_dir="$drive/users/$(id -un)"
cleanup_installs() {
  remove_installed_program_entries
  rm -rf "$drive/e2e install one" "$drive/e2e install two" "$drive/e2e copy" \
    "$user_dir/Documents/$company" "$drive/users/Public/Documents/$company" "$user_dir/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/$company"
  rm -f "$user_dir/Desktop/vantrelDL.lnk"
}
cleanup_installs

# 1. Install into C:\e2e install one, without starting the program afterwards.
install_without_starting 'C:\e2e install one' "$prefix.e2e.out"
cat "$prefix.e2e.out"
check "the summary says the installation succeeded" grep -q 'vantrelDL was installed successfully !' "$prefix.e2e.out"
check "the wizard ended with exit code 0" grep -q '^exit code 0$' "$prefix.e2e.out"

program="$drive/e2e install one/$company/vantrelDL"
for f in vantrelDLUninst.exe vantrelDL.exe vantrelDL_gb.xml vantrelDL_de.xml vantrelDL_fr.xml vantrelDL_es.xml \
         libeay32.dll libssl32.dll; do
  check "$f installed byte for byte" cmp -s "$inputs/$f" "$program/$f"
  check "no $f.zip left" test ! -e "$program/$f.zip"
done
# The relaunched (elevated) wizard runs at level 1 with "install for all uses" checked.
check "vantrelDL.ini holds the all-users preference" \
  cmp -s "$program/vantrelDL.ini" <(printf '[PREFERENCES]\r\nALLUSERS=1\r\n')
check "unInstall.ini names the program folder" \
  grep -q -F 'programPath=C:\e2e install one\Tarnwick IT Solutions LTD\vantrelDL\' "$program/unInstall.ini"
menu="$drive/ProgramData/Microsoft/Windows/Start Menu/Programs/$company/vantrelDL"
check "start-menu link" test -s "$menu/vantrelDL.lnk"
check "uninstall link" test -s "$menu/uninstall.lnk"
check "desktop link" test -s "$drive/users/Public/Desktop/vantrelDL.lnk"

# 2. The uninstaller, started as its start-menu link starts it, removes all of it.
uninstaller='C:\e2e install one\Tarnwick IT Solutions LTD\vantrelDL\vantrelDLUninst.exe'
check "the uninstall link starts the uninstaller" grep -q -a -i 'vantrelDLUninst.exe' "$menu/uninstall.lnk"
uninstall_answering "$uninstaller" "$prefix.e2e.out" Information
check "the uninstaller reports success" grep -q 'vantrelDL was removed from your computer.' "$prefix.e2e.out"
for _ in $(seq 50); do [ -e "$program/vantrelDLUninst.exe" ] || break; sleep 0.2; done
check "the program folder is gone, uninstaller included" test ! -e "$program"
check "the company folder it was in is gone" test ! -e "$drive/e2e install one/$company"
check "the folder the user chose stays" test -d "$drive/e2e install one"
check "the start-menu folder is gone" test ! -e "$menu"
check "the desktop link is gone" test ! -e "$drive/users/Public/Desktop/vantrelDL.lnk"
check "the data folder is gone" test ! -e "$drive/users/Public/Documents/$company"

# 3. Install again elsewhere and let "finish" start the installed program.
run "$setup"
run "$ctl" wait TmainDlg 30 click "I agree" click continue type 0 'C:\e2e install two' click install \
  answer Information 120 wait-button finish 30 click finish wait-exit 30 expect-exit 0 >"$prefix.e2e.out"
cat "$prefix.e2e.out"
check "the second wizard ended with exit code 0" grep -q '^exit code 0$' "$prefix.e2e.out"
run "$ctl" wait TMainForm 30 dump >"$prefix.e2e.app"
cat "$prefix.e2e.app"
check "finish started the installed vantrelDL" grep -q -F 'C:\e2e install two\Tarnwick IT Solutions LTD\vantrelDL' "$prefix.e2e.app"

# 4. While that copy runs, a setup started from elsewhere refuses before any other window.
"$here/scripts/wine-run.sh" "$prefix" "$setup" >"$prefix.e2e.setup" 2>&1 &
setup_pid=$!
run "$ctl" answer Error 30 no-window TmainDlg wait-exit 30 >"$prefix.e2e.out"
cat "$prefix.e2e.out"
wait $setup_pid
check "the refusal names the running copy" grep -q -F 'it seems that \r\n' "$prefix.e2e.out"
check "the refusal names its path" grep -q -F 'e2e install two\Tarnwick IT Solutions LTD\vantrelDL\vantrelDL.exe\r\nis running and must be terminated first !' "$prefix.e2e.out"
check "the refused setup ended with exit code -1" grep -q '^exit code -1$' "$prefix.e2e.out"

# 5. A setup whose own file is named vantrelDL.exe starts normally.
run "$ctl" wait TMainForm 10 close wait-exit 20 >/dev/null
mkdir -p "$drive/e2e copy"
cp "$setup" "$drive/e2e copy/vantrelDL.exe"
run 'C:\e2e copy\vantrelDL.exe'
run "$ctl" wait TmainDlg 30 click cancel wait-exit 20 expect-exit 0 >"$prefix.e2e.out"
check "a setup named vantrelDL.exe shows its wizard and ends with 0" grep -q '^exit code 0$' "$prefix.e2e.out"

# 6. The exit codes of a wizard ended before installing: 0 without switches, 1 with them
#    (the switches go with the elevated relaunch, whose wizard is cancelled here; with
#    switches the first instance waits for it and ends with the same code).
while IFS='|' read -r code switches; do
  # shellcheck disable=SC2086
  "$here/scripts/wine-run.sh" "$prefix" "$setup" $switches >/dev/null 2>&1 &
  first=$!
  run "$ctl" wait TmainDlg 30 click cancel wait-exit 20 expect-exit "$code" >"$prefix.e2e.out"
  check "cancelled before installing, switches '${switches}': exit code $code" grep -q "^exit code $code$" "$prefix.e2e.out"
  wait $first
  check "cancelled before installing, switches '${switches}': the first instance ended with $code too" test $? = "$code"
done <<'TABLE'
0|
1|/NOSTARTMENU
1|/START /NODESKTOPICON
TABLE

cleanup_installs
end_of_checks
