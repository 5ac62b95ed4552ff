#!/usr/bin/env bash
# End to end under Wine: unattended installations. Each silent run below is started and
# left alone: nobody clicks, so a wizard page or a message box would keep it waiting until
# the time limit, and a run that ends on its own with its exit code has shown no window.
#   silent.sh PREFIX SETUP.exe WIZARDCTL.exe PAYLOAD_INPUTS_DIR FIXTURE_DIR
set -uo pipefail
prefix=$1 setup=$2 ctl=$3 inputs=$4 fixtures=$5
here=$(cd "$(dirname "$0")/../.." && pwd)
drive="$prefix/drive_c"
. "$here/tests/e2e/checks.sh"
company="Tarnwick IT Solutions LTD"
user_dir="$drive/users/$(id -un)"
user_menu="$user_dir/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/$company"
common_menu="$drive/ProgramData/Microsoft/Windows/Start Menu/Programs/$company"
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\vantrelDL'
machine_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\vantrelDL'
cleanup() {
  rm -rf "$drive/e2e silent one" "$drive/e2e silent two" "$drive/e2e silent log" \
    "$user_dir/Documents/$company" "$drive/users/Public/Documents/$company" "$user_menu" "$common_menu"
  rm -f "$user_dir/Desktop/vantrelDL.lnk" "$drive/users/Public/Desktop/vantrelDL.lnk"
  find "$drive/users" -name vantrelDLSetup.log -delete
  remove_installed_program_entries
}
# silent EXPECTED_CODE ARGS...: runs the setup with the arguments, within a time limit.
silent() {
  local expected=$1; shift
  timeout 120 "$here/scripts/wine-run.sh" "$prefix" "$setup" "$@" >"$prefix.silent.out" 2>&1
  local code=$?
  [ $code -eq 255 ] && code=-1
  check "setup $* ended by itself with exit code $expected (got $code)" test "$code" = "$expected"
}
# value KEY NAME: a value of the registry entry, as reg query prints it.
value() { run reg query "$1" /v "$2" /reg:64 2>/dev/null | sed -n "s/^ *$2 *REG_[A-Z_]* *//p" | tr -d '\r'; }
cleanup
mkdir -p "$drive/e2e silent log"

# 1. The options that matter, as a table: scope, links, folder, log.
#    A silent per-user installation asks for no elevation; the default for an administrator
#    (Wine's user is one) is all users, installed in the setup's own process since Wine
#    reports a full administrator token (a filtered token relaunches: test_startup).
program="$drive/e2e silent one/$company/vantrelDL"
silent 0 /S /CURRENTUSER '/D=C:\e2e silent one'
for f in vantrelDLUninst.exe vantrelDL.exe vantrelDL_gb.xml vantrelDL_de.xml vantrelDL_fr.xml vantrelDL_es.xml \
         libeay32.dll libssl32.dll; do
  check "per user: $f installed byte for byte" cmp -s "$inputs/$f" "$program/$f"
done
check "per user: vantrelDL.ini says ALLUSERS=0" cmp -s "$program/vantrelDL.ini" <(printf '[PREFERENCES]\r\nALLUSERS=0\r\n')
check "per user: unInstall.ini names the folder" grep -q -F 'programPath=C:\e2e silent one\Tarnwick IT Solutions LTD\vantrelDL\' "$program/unInstall.ini"
check "per user: the user's start-menu links" test -s "$user_menu/vantrelDL/vantrelDL.lnk" -a -s "$user_menu/vantrelDL/uninstall.lnk"
check "per user: the user's desktop link" test -s "$user_dir/Desktop/vantrelDL.lnk"
check "per user: the entry in the user's list" test "$(value "$key" InstallLocation)" = 'C:\e2e silent one\Tarnwick IT Solutions LTD\vantrelDL\'
check "per user: its quiet uninstall command" test "$(value "$key" QuietUninstallString)" = '"C:\e2e silent one\Tarnwick IT Solutions LTD\vantrelDL\vantrelDLUninst.exe" /S'
check "per user: its size in KB" test "$(value "$key" EstimatedSize)" != ""
check "per user: no entry in the machine's list" test -z "$(value "$machine_key" InstallLocation)"
default_log=$(find "$drive/users/$(id -un)" -name vantrelDLSetup.log | head -n 1)
check "the default log, in the temporary folder, names the exit code" grep -q 'vantrelDLSetup: exit code 0' "$default_log"

program2="$drive/e2e silent two/$company/vantrelDL"
# /D= takes the rest of the command line: the folder's words arrive as separate arguments.
silent 0 /s /nodesktopicon /NOSTARTMENU '/LOG=C:\e2e silent log\setup.log' '/D=C:\e2e' silent two
log="$drive/e2e silent log/setup.log"
check "all users: installed" cmp -s "$inputs/vantrelDL.exe" "$program2/vantrelDL.exe"
check "all users: vantrelDL.ini says ALLUSERS=1" cmp -s "$program2/vantrelDL.ini" <(printf '[PREFERENCES]\r\nALLUSERS=1\r\n')
check "all users: no desktop link" test ! -e "$drive/users/Public/Desktop/vantrelDL.lnk"
check "all users: no start-menu links" test ! -e "$common_menu/vantrelDL/vantrelDL.lnk"
check "all users: the entry in the machine's list" test "$(value "$machine_key" InstallLocation)" = 'C:\e2e silent two\Tarnwick IT Solutions LTD\vantrelDL\'
check "the log holds the memo's lines" grep -q -F 'creating file : C:\e2e silent two\Tarnwick IT Solutions LTD\vantrelDL\vantrelDL.exe' "$log"
check "the log holds the summary" grep -q 'vantrelDL was installed successfully !' "$log"
check "the log's lines are dated" grep -q -E '^(.{3})?[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9:]{8}  ' "$log"
check "the log ends with the exit code" grep -q 'vantrelDLSetup: exit code 0' "$log"

# 1b. The log switch's faults, as a table: a /LOG= that names a file of the installation, or
#     that cannot be opened, is a bad command line before anything is written (the refusal
#     goes to the default log); a relative one is read against the caller's folder, also by
#     the elevated relaunch.
rm -f "$default_log"
while IFS='|' read -r what log_switch; do
  silent 5 /S /CURRENTUSER "/LOG=$log_switch" '/D=C:\e2e silent one'
  check "$what: refused in the default log" grep -q -i -F "$log_switch" "$default_log"
  check "$what: the installed program is unchanged" cmp -s "$inputs/vantrelDL.exe" "$program/vantrelDL.exe"
  check "$what: the installed language file is unchanged" cmp -s "$inputs/vantrelDL_gb.xml" "$program/vantrelDL_gb.xml"
  check "$what: nothing ran" test "$(grep -c 'vantrelDLSetup: start' "$default_log")" = 0
  rm -f "$default_log"
done <<'TABLE'
the installed program|C:\e2e silent one\Tarnwick IT Solutions LTD\vantrelDL\vantrelDL.exe
an installed file in other letter case|c:\E2E SILENT ONE\tarnwick it solutions ltd\VANTRELDL\vantrelDL_gb.xml
a moved-aside copy|C:\e2e silent one\Tarnwick IT Solutions LTD\vantrelDL\vantrelDL.exe.old
a folder|C:\e2e silent log
a missing folder|C:\e2e no such folder\setup.log
TABLE
check "no moved-aside copy was made" test ! -e "$program/vantrelDL.exe.old"
rm -f "$drive/e2e silent log/relative.log"
cd "$drive/e2e silent log" && silent 0 /S /NODESKTOPICON /NOSTARTMENU /LOG=relative.log '/D=C:\e2e silent two'
cd - >/dev/null
# A full administrator token installs without a relaunch, so one process writes here; the
# relaunch's copy of the full path is covered by the command line's unit test.
check "a relative log: the run wrote to the caller's folder" \
  test "$(grep -c 'vantrelDLSetup: exit code 0' "$drive/e2e silent log/relative.log")" -ge 1
check "a relative log: the elevated run's memo is in it" grep -q -F 'vantrelDL was installed successfully !' "$drive/e2e silent log/relative.log"
check "a relative log: nothing beside the setup" test ! -e "$(dirname "$setup")/relative.log"

# 2. Each error has its own exit code, and nothing is installed.
silent 5 /S /quiet
silent 5 /S /?
silent 4 /S /CURRENTUSER '/D=relative\sub'
check "a refused folder creates nothing" test ! -e "$drive/e2e silent one/relative"
if [ -f "$fixtures/ready-full" ]; then
  silent 3 /S /CURRENTUSER '/D=Q:\'
fi

# 3. An upgrade: without /D= the installation goes where the entry says.
rm -f "$program/vantrelDL_fr.xml"
silent 0 /S /CURRENTUSER
check "the upgrade went into the folder of the entry" cmp -s "$inputs/vantrelDL_fr.xml" "$program/vantrelDL_fr.xml"

# 4. A running copy refuses, also silently.
"$here/scripts/wine-run.sh" "$prefix" 'C:\e2e silent one\Tarnwick IT Solutions LTD\vantrelDL\vantrelDL.exe' >/dev/null 2>&1 &
"$here/scripts/wine-run.sh" "$prefix" "$ctl" wait TMainForm 30 >/dev/null 2>&1
silent -1 /S /CURRENTUSER
"$here/scripts/wine-run.sh" "$prefix" "$ctl" wait TMainForm 10 close wait-exit 20 >/dev/null 2>&1
wait

# 5. The quiet uninstall command from the registry removes everything but the user's data.
quiet=$(value "$key" QuietUninstallString)
uninstaller=$(printf '%s' "$quiet" | sed 's/^"\(.*\)" \/S$/\1/')
timeout 120 "$here/scripts/wine-run.sh" "$prefix" "$uninstaller" /S >/dev/null 2>&1
code=$?
check "the quiet uninstall ended by itself with exit code 0 (got $code)" test "$code" = 0
for _ in $(seq 50); do [ -e "$program" ] || break; sleep 0.2; done
check "the program folder is gone" test ! -e "$program"
check "the user's links are gone" test ! -e "$user_menu/vantrelDL" -a ! -e "$user_dir/Desktop/vantrelDL.lnk"
check "the entry is gone" test -z "$(value "$key" InstallLocation)"
check "the other installation's entry stays" test -n "$(value "$machine_key" InstallLocation)"

cleanup
end_of_checks
