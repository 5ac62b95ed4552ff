#!/usr/bin/env bash
# End to end under Wine: the installed application. Install it with the setup, start it,
# switch its language through the "Language" menu to each language file, open its about
# box and its log viewer, then remove it with the uninstaller that its start-menu link
# starts (refused first while the application runs).
#   app.sh PREFIX SETUP.exe WIZARDCTL.exe
set -uo pipefail
prefix=$1 setup=$2 ctl=$3
here=$(cd "$(dirname "$0")/../.." && pwd)
drive="$prefix/drive_c"
. "$here/tests/e2e/checks.sh"
company="Tarnwick IT Solutions LTD"
chosen="$drive/e2e app"
program="$chosen/$company/vantrelDL"
# The relaunched setup installs for all users: shared documents, menu and desktop.
data="$drive/users/Public/Documents/$company/vantrelDL"
menu="$drive/ProgramData/Microsoft/Windows/Start Menu/Programs/$company/vantrelDL"
app='C:\e2e app\Tarnwick IT Solutions LTD\vantrelDL\vantrelDL.exe'
cleanup() {
  remove_installed_program_entries
  rm -rf "$chosen" "$drive/users/Public/Documents/$company" "$drive/ProgramData/Microsoft/Windows/Start Menu/Programs/$company"
  rm -f "$drive/users/Public/Desktop/vantrelDL.lnk"
}
start_app() { "$here/scripts/wine-run.sh" "$prefix" "$app" >"$prefix.e2e.app.run" 2>&1 & }
cleanup

# 1. Install.
install_without_starting 'C:\e2e app' "$prefix.e2e.out"
check "the setup installed and ended with 0" grep -q '^exit code 0$' "$prefix.e2e.out"

# 2. The first run, without settings yet: opened and closed, the application ends cleanly
#    (under Wine's heap checking, wine-run.sh also fails on any heap error it reports).
check "no settings before the first run" test ! -e "$data/vantrelDLSettings.ini"
start_app
first_pid=$!
run "$ctl" wait TMainForm 30 close wait-exit 20 >/dev/null
wait $first_pid
check "closed on its first run, the application ends with 0" test $? -eq 0
check "... and without a page fault" bash -c "! grep -q -i 'page fault' '$prefix.e2e.app.run'"

# 3. The application in the system's language (English here), then in each language of its menu.
start_app
app_pid=$!
run "$ctl" wait TMainForm 30 dump >"$prefix.e2e.out"
cat "$prefix.e2e.out"
check "the main form shows its English texts" grep -q -F 'Button "close"' "$prefix.e2e.out"
check "the status bar names the language" grep -q -F 'msctls_statusbar32 "English"' "$prefix.e2e.out"
check "the program folder is shown" grep -q -F 'Edit "C:\e2e app\Tarnwick IT Solutions LTD\vantrelDL\"' "$prefix.e2e.out"

# Entries of the language menu in code order: de, es, fr, gb.
languages=("Deutsch|schließen|Protokoll" "Español|cerrar|registro" "Français|fermer|journal" "English|close|show log")
for position in 0 1 2 3; do
  IFS='|' read -r name close_text log_text <<<"${languages[$position]}"
  run "$ctl" wait TMainForm 10 menu "1/$position" wait-text "$name" 20 dump >"$prefix.e2e.out"
  check "$name: the status bar says so" grep -q -F "msctls_statusbar32 \"$name\"" "$prefix.e2e.out"
  check "$name: the close button is translated" grep -q -F "Button \"$close_text\"" "$prefix.e2e.out"
  check "$name: the log button is translated" grep -q -F "Button \"$log_text\"" "$prefix.e2e.out"
done
check "the choice is kept in the settings file" grep -q -i '^Language=gb' "$data/vantrelDLSettings.ini"

# German once more: the about box and the log viewer open in German.
run "$ctl" wait TMainForm 10 menu 1/0 wait-text Deutsch 20 menu 2/0 wait TAboutForm 20 dump click OK >"$prefix.e2e.out"
cat "$prefix.e2e.out"
check "the about box is in German" grep -q -F 'TAboutForm "Über vantrel downloader"' "$prefix.e2e.out"
run "$ctl" wait TMainForm 10 menu 0/0 wait TshowLogDlg 20 dump >"$prefix.e2e.out"
cat "$prefix.e2e.out"
check "the log viewer is titled with the log's path" grep -q -F 'TshowLogDlg "C:\users\Public\Documents\Tarnwick IT Solutions LTD' "$prefix.e2e.out"
check "the log viewer shows the application's log" \
  grep -q -E 'TLogView "[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9:]{8}  vantrel downloader 0\.1\.0\.0 started in' "$prefix.e2e.out"
check "the log viewer's buttons are in German" grep -q -F 'Button "Log öffnen"' "$prefix.e2e.out"
check "the log tells the start" grep -q -a 'vantrel downloader 0.1.0.0 started in C:\\e2e app' "$data/vantrelDL.log"
check "the log tells each language file" grep -q -a 'language file loaded: vantrelDL_fr.xml' "$data/vantrelDL.log"
run "$ctl" wait TshowLogDlg 10 click Schließen wait-gone TshowLogDlg 20 >"$prefix.e2e.out"
check "the log viewer closes" test $? -eq 0
check "the log viewer kept its place in the settings file" grep -q -F '[showLogDlgDefaults]' "$data/vantrelDLSettings.ini"

# 4. The uninstaller refuses while the application runs, and removes nothing.
uninstaller='C:\e2e app\Tarnwick IT Solutions LTD\vantrelDL\vantrelDLUninst.exe'
check "the uninstall link starts the uninstaller" grep -q -a -i 'vantrelDLUninst.exe' "$menu/uninstall.lnk"
# The refusal comes first: no question is asked about a removal that cannot happen.
"$here/scripts/wine-run.sh" "$prefix" "$uninstaller" >"$prefix.e2e.uninst" 2>&1 &
uninstaller_pid=$!
# (An uninstaller that asks first is answered too, so that it ends, and the check below fails.)
run "$ctl" answer Error 60 >"$prefix.e2e.out" || run "$ctl" answer Confirmation 5 answer Error 60 >>"$prefix.e2e.out"
cat "$prefix.e2e.out"
wait $uninstaller_pid
check "the refusal names the running program" grep -q -F 'vantrelDL.exe' "$prefix.e2e.out"
check "... before any question" sh -c "! grep -q -F 'Do you want to remove' '$prefix.e2e.out'"
check "nothing was removed" test -e "$program/vantrelDL.exe" -a -e "$menu/vantrelDL.lnk"

# 5. With the application closed it removes the installation; the user's settings and log stay.
run "$ctl" wait TMainForm 10 close wait-exit 20 >/dev/null
wait $app_pid
check "the application ends with 0" test $? -eq 0
# The ended process can stay in the process list a moment after its wait returns.
check "... and is no longer listed as running" run "$ctl" wait-no-process "$app" 20
uninstall_answering "$uninstaller" "$prefix.e2e.out" Information
for _ in $(seq 50); do [ -e "$program" ] || break; sleep 0.2; done
check "the program folder is gone" test ! -e "$program"
check "the folder the user chose stays" test -d "$chosen"
check "the start-menu folder is gone" test ! -e "$menu"
check "the desktop link is gone" test ! -e "$drive/users/Public/Desktop/vantrelDL.lnk"
check "the report says the data folder stays" grep -q -F 'Documents\Tarnwick IT Solutions LTD\vantrelDL' "$prefix.e2e.out"
check "the application's settings and log stay, and nothing else" \
  test "$(cd "$data" && ls | tr '\n' ' ')" = "vantrelDL.log vantrelDLSettings.ini "

cleanup
end_of_checks
