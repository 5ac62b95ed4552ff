#!/usr/bin/env bash
# End to end under Wine: what deployment tools rely on. Every run ends with its real exit
# code: a wizard started with switches through its elevated relaunch, words that are no
# switches, the uninstaller's refused logs.
#   fleets.sh PREFIX SETUP.exe WIZARDCTL.exe
set -uo pipefail
prefix=$1 setup=$2 ctl=$3
here=$(cd "$(dirname "$0")/../.." && pwd)
drive="$prefix/drive_c"
. "$here/tests/e2e/checks.sh"
company="Tarnwick IT Solutions LTD"
user_dir="$drive/users/$(id -un)"
user_menu="$user_dir/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/$company"
base='C:\e2e fleets'
program="$drive/e2e fleets/$company/vantrelDL"
program_win="$base\\$company\\vantrelDL"
cleanup() {
  rm -rf "$drive/e2e fleets" "$drive/e2e fleets logs" "$user_dir/Documents/$company" "$user_menu"
  rm -f "$user_dir/Desktop/vantrelDL.lnk"
  find "$drive/users" -name 'vantrelDL*.log' -delete
  remove_installed_program_entries
}
# started EXPECTED_CODE WHAT PROGRAM ARGS...: runs a program that is left alone, within a time limit.
started() {
  local expected=$1 what=$2; shift 2
  timeout 120 "$here/scripts/wine-run.sh" "$prefix" "$@" >"$prefix.fleets.out" 2>&1
  local code=$?
  [ $code -eq 255 ] && code=-1
  check "$what: exit code $expected (got $code)" test "$code" = "$expected"
}
cleanup
mkdir -p "$drive/e2e fleets logs"

# 1. A wizard started with switches: the first instance waits for its elevated relaunch and
#    ends with its code (1: cancelled before installing), not with 0 while the wizard is open.
"$here/scripts/wine-run.sh" "$prefix" "$setup" /NODESKTOPICON >/dev/null 2>&1 &
first=$!
run "$ctl" wait TmainDlg 30 >/dev/null
check "the wizard with switches is open: the first instance still waits" kill -0 $first
run "$ctl" wait TmainDlg 30 click cancel wait-exit 20 expect-exit 1 >"$prefix.fleets.ctl"
wait $first
check "a wizard started with switches and cancelled: the caller gets 1" test $? = 1

# 2. A word that is no switch is refused with 5: the wizard says so in a box, a silent run
#    in its log; nothing is installed.
"$here/scripts/wine-run.sh" "$prefix" "$setup" -S >/dev/null 2>&1 &
first=$!
run "$ctl" answer Error 30 >"$prefix.fleets.ctl"
check "-S: the box names the word" grep -q -F -- '-S' "$prefix.fleets.ctl"
wait $first
check "-S: exit code 5" test $? = 5
started 5 "/S install" "$setup" /S install /CURRENTUSER "/D=$base"
check "/S install: nothing installed" test ! -e "$program"

# 3. The uninstaller's /LOG= follows the setup's rules: a file of the installation it
#    removes, a folder, a device, a name too long or a file that is no log is refused with 5
#    before anything is removed, the refusal in the default log. A document is no log for
#    the setup either.
started 0 "a silent installation for the user" "$setup" /S /CURRENTUSER "/D=$base"
uninstaller="$program_win\\vantrelDLUninst.exe"
printf 'PK\003\004 a document, not a log' >"$drive/e2e fleets logs/report.docx"
cp "$drive/e2e fleets logs/report.docx" "$drive/e2e fleets logs/report.docx.before"
long_name="C:\\e2e fleets logs\\$(printf 'a%.0s' $(seq 1 300)).log"
while IFS='|' read -r what log_switch; do
  default_log=$(find "$drive/users/$(id -un)" -name vantrelDLUninst.log | head -n 1)
  [ -n "$default_log" ] && rm -f "$default_log"
  started 5 "uninstaller /LOG=$what" "$uninstaller" /S "/LOG=${log_switch/LONG/$long_name}"
  default_log=$(find "$drive/users/$(id -un)" -name vantrelDLUninst.log | head -n 1)
  check "uninstaller /LOG=$what: the refusal is in the default log" grep -q 'nothing was removed' "${default_log:-/nonexistent}"
  check "uninstaller /LOG=$what: vantrelDL.exe is still the program" test "$(head -c 2 "$program/vantrelDL.exe")" = MZ
  check "uninstaller /LOG=$what: the description stays" grep -q programPath "$program/unInstall.ini"
done <<TABLE
the installed program|$program_win\\vantrelDL.exe
the uninstall description|$program_win\\unInstall.ini
the program folder|$program_win
a folder|C:\\e2e fleets logs
a missing folder|C:\\e2e no such folder\\u.log
a device|NUL
a device in a folder|C:\\e2e fleets logs\\CON
a name of 300 characters|LONG
a document|C:\\e2e fleets logs\\report.docx
TABLE
check "the document is unchanged" cmp -s "$drive/e2e fleets logs/report.docx" "$drive/e2e fleets logs/report.docx.before"
started 5 "setup /LOG=a document" "$setup" /S /CURRENTUSER '/LOG=C:\e2e fleets logs\report.docx' "/D=$base"
check "the setup left the document unchanged" cmp -s "$drive/e2e fleets logs/report.docx" "$drive/e2e fleets logs/report.docx.before"

# 4. No silent downgrade: over an installation whose entry says 9.9.9.9 a silent run ends
#    with 9 and changes nothing; /ALLOWDOWNGRADE installs (and the entry names our version).
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\vantrelDL'
display_version() { run reg query "$key" /v DisplayVersion 2>/dev/null | sed -n 's/^ *DisplayVersion *REG_SZ *//p' | tr -d '\r'; }
run reg add "$key" /v DisplayVersion /t REG_SZ /d 9.9.9.9 /f >/dev/null
rm -f "$program/vantrelDL_fr.xml"
started 9 "an older setup over a newer installation" "$setup" /S /CURRENTUSER '/LOG=C:\e2e fleets logs\downgrade.log'
check "the downgrade: the entry still says 9.9.9.9" test "$(display_version)" = 9.9.9.9
check "the downgrade: nothing was installed" test ! -e "$program/vantrelDL_fr.xml"
check "the downgrade: the log says why" grep -q 'a newer version of vantrelDL is installed; nothing was done : 9.9.9.9' "$drive/e2e fleets logs/downgrade.log"
# The wizard asks first; its first button ("yes") goes on to the wizard, cancelled here.
"$here/scripts/wine-run.sh" "$prefix" "$setup" /CURRENTUSER >/dev/null 2>&1 &
first=$!
run "$ctl" answer Confirmation 30 >"$prefix.fleets.ctl"
check "the wizard over a newer installation asks, naming it" grep -q -F 'A newer version of vantrelDL is installed : 9.9.9.9' "$prefix.fleets.ctl"
run "$ctl" wait TmainDlg 30 click cancel wait-exit 20 >/dev/null
wait $first
check "the wizard, yes, then cancelled: exit code 1" test $? = 1
started 0 "the same with /ALLOWDOWNGRADE" "$setup" /S /CURRENTUSER /ALLOWDOWNGRADE
check "/ALLOWDOWNGRADE: installed" test -s "$program/vantrelDL_fr.xml"
check "/ALLOWDOWNGRADE: the entry names this version" test "$(display_version)" = 0.1.0.0
started 0 "the same version again: a repair" "$setup" /S /CURRENTUSER

# 5. /CLOSEAPPLICATIONS: a running vantrelDL of this installation is asked to close (WM_CLOSE
#    to its main form), the upgrade goes on and the program runs again afterwards. One that
#    does not close refuses the upgrade as without the switch (-1, nothing changed).
app_win="$program_win\\vantrelDL.exe"
"$here/scripts/wine-run.sh" "$prefix" "$app_win" >/dev/null 2>&1 &
run "$ctl" wait TMainForm 30 >/dev/null
rm -f "$program/vantrelDL_fr.xml"
started -1 "without the switch a running vantrelDL refuses" "$setup" /S /CURRENTUSER
check "without the switch: nothing installed" test ! -e "$program/vantrelDL_fr.xml"
started 0 "/CLOSEAPPLICATIONS over a running vantrelDL" "$setup" /S /CURRENTUSER /CLOSEAPPLICATIONS
check "/CLOSEAPPLICATIONS: installed" test -s "$program/vantrelDL_fr.xml"
check "/CLOSEAPPLICATIONS: vantrelDL runs again afterwards" run "$ctl" wait-process "$app_win" 30 wait TMainForm 30
run "$ctl" wait TMainForm 10 close wait-exit 20 >/dev/null
run "$ctl" wait-no-process "$app_win" 30 >/dev/null
"$here/scripts/wine-run.sh" "$prefix" "$app_win" >/dev/null 2>&1 &
run "$ctl" wait TMainForm 30 >/dev/null
started 0 "/CLOSEAPPLICATIONS /NORESTARTAPPLICATIONS" "$setup" /S /CURRENTUSER /CLOSEAPPLICATIONS /NORESTARTAPPLICATIONS
check "/NORESTARTAPPLICATIONS: vantrelDL is not started again" run "$ctl" wait-no-process "$app_win" 5
# A vantrelDL.exe without a main form to ask (here a copy of the window driver, waiting).
cp "$program/vantrelDL.exe" "$drive/e2e fleets logs/vantrelDL.exe.real"
cp "$ctl" "$program/vantrelDL.exe"
"$here/scripts/wine-run.sh" "$prefix" "$app_win" sleep 120000 >/dev/null 2>&1 &
stubborn=$!
run "$ctl" wait-process "$app_win" 30 >/dev/null
rm -f "$program/vantrelDL_fr.xml"
started -1 "/CLOSEAPPLICATIONS over one that will not close" "$setup" /S /CURRENTUSER /CLOSEAPPLICATIONS
check "will not close: it still runs" run "$ctl" wait-process "$app_win" 1
check "will not close: nothing installed" test ! -e "$program/vantrelDL_fr.xml"
check "will not close: the program file is unchanged" cmp -s "$ctl" "$program/vantrelDL.exe"
run taskkill /f /im vantrelDL.exe >/dev/null 2>&1
wait $stubborn
cp "$drive/e2e fleets logs/vantrelDL.exe.real" "$program/vantrelDL.exe"

started 0 "the uninstaller's own log" "$uninstaller" /S '/LOG=C:\e2e fleets logs\uninstall.log'
check "the uninstallation wrote its log" grep -q 'vantrelDLUninst: exit code 0' "$drive/e2e fleets logs/uninstall.log"

cleanup
end_of_checks
