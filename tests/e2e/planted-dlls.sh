#!/usr/bin/env bash
# End to end under Wine: DLLs of common system names planted beside the setup, beside the
# installed application and its uninstaller, and in the temporary folder (where the
# uninstaller's copy runs). Each writes "<name>.loaded" beside itself when loaded; the
# setup is walked through start-up, the folder dialog, the installation and "finish", the
# application is started and closed, and the uninstaller run; no marker may appear, and
# every step must work as without them.
#   planted-dlls.sh PREFIX SETUP.exe WIZARDCTL.exe PLANTED_DLL_DIR
set -uo pipefail
prefix=$1 setup=$2 ctl=$3 planted=$4
here=$(cd "$(dirname "$0")/../.." && pwd)
drive="$prefix/drive_c"
. "$here/tests/e2e/checks.sh"
company="Tarnwick IT Solutions LTD"
setup_dir="$drive/e2e planted setup"
chosen="$drive/e2e planted"
program="$chosen/$company/vantrelDL"
temp="$drive/users/$(id -un)/AppData/Local/Temp"
cleanup() {
  remove_installed_program_entries
  rm -rf "$setup_dir" "$chosen" "$drive/users/Public/Documents/$company" \
    "$drive/ProgramData/Microsoft/Windows/Start Menu/Programs/$company"
  rm -f "$drive/users/Public/Desktop/vantrelDL.lnk"
  for dll in "$planted"/*; do rm -f "$temp/$(basename "$dll")" "$temp/$(basename "$dll").loaded"; done
}
# A program that a planted DLL crashes would wait in Wine's debugger: every start is timed out.
run_within() { local seconds=$1; shift; timeout "$seconds" "$here/scripts/wine-run.sh" "$prefix" "$@" | tr -d '\r'; }
plant() { mkdir -p "$1" && cp "$planted"/* "$1/"; }
markers() { find "$setup_dir" "$chosen" "$temp" -maxdepth 4 -name '*.loaded' 2>/dev/null; }
no_markers() {  # no_markers STEP
  local found
  found=$(markers)
  [ -z "$found" ] && return 0
  echo "loaded after $1:"
  while IFS= read -r m; do echo "  $m, by $(tr -d '\0' <"$m")"; done <<<"$found"
  return 1
}
# Wine prefers its own built-in copy of most system DLL names, so a planted DLL would not run
# even without our hardening. Native first for every planted name that Windows searches
# for: the system folder holds Wine's own copies, so only a DLL found elsewhere (beside a
# program, in the current folder) is a native one, and only the DLL search decides. Left
# out: the loader's own and the KnownDLLs, which Windows always takes from the system
# folder, before any program code runs (Wine would load them from beside the program).
known="kernel32 kernelbase ntdll win32u ucrtbase msvcrt user32 gdi32 advapi32 shell32 ole32 oleaut32 comdlg32
  shlwapi rpcrt4 sechost combase setupapi imm32 psapi ws2_32 msctf gdiplus shcore"
names=$(cd "$planted" && ls | sed 's/\.dll$//' | grep -v -x -F -f <(printf '%s\n' $known) | paste -sd, -)
export WINEDLLOVERRIDES="$names=n,b"
echo "native first: $names"
cleanup
count=$(ls "$planted" | wc -l)
check "there are DLLs to plant ($count)" test "$count" -gt 40
plant "$setup_dir"
plant "$temp"
cp "$setup" "$setup_dir/vantrelDLSetup.exe"

# 1. Start-up (the first instance hands over to the elevated one) and the folder dialog.
check "the setup started" run_within 60 'C:\e2e planted setup\vantrelDLSetup.exe'
check "the folder dialog opened" run_within 60 "$ctl" wait TmainDlg 30 click "I agree" click continue click "..." \
  wait-box "Browse for Folder" 30 wait-tree "Browse for Folder" 30
check "no planted DLL ran through start-up and the folder dialog" no_markers "the folder dialog"
# Closing the folder dialog keeps the folder typed below.
run_within 30 "$ctl" answer "Browse for Folder" 10 >/dev/null
run_within 200 "$ctl" wait TmainDlg 10 type 0 'C:\e2e planted' check "start vantrelDL after installation" off click install \
  answer Information 120 wait-button finish 30 click finish wait-exit 30 expect-exit 0 >"$prefix.e2e.out"
cat "$prefix.e2e.out"
check "the setup installed and ended with 0" grep -q '^exit code 0$' "$prefix.e2e.out"
check "the summary says the installation succeeded" grep -q 'vantrelDL was installed successfully !' "$prefix.e2e.out"
check "no planted DLL ran through the installation and finish" no_markers "the installation"

# 2. The application, with the DLLs beside it.
plant "$program"
timeout 60 "$here/scripts/wine-run.sh" "$prefix" 'C:\e2e planted\Tarnwick IT Solutions LTD\vantrelDL\vantrelDL.exe' \
  >"$prefix.e2e.app.run" 2>&1 &
app_pid=$!
run_within 60 "$ctl" wait TMainForm 30 dump close wait-exit 20 >"$prefix.e2e.out"
wait $app_pid
check "the application showed its window and ended" grep -q '^exit code 0$' "$prefix.e2e.out"
check "no planted DLL ran in the application" no_markers "the application"

# 3. The uninstaller beside the DLLs, and its copy in the temporary folder beside more.
before=$(ls "$temp")
uninstall_answering 'C:\e2e planted\Tarnwick IT Solutions LTD\vantrelDL\vantrelDLUninst.exe' "$prefix.e2e.out" Information
check "the uninstaller reports success" grep -q 'vantrelDL was removed from your computer.' "$prefix.e2e.out"
for _ in $(seq 50); do [ -e "$program/vantrelDLUninst.exe" ] || break; sleep 0.2; done
check "the copy removed the uninstaller" test ! -e "$program/vantrelDLUninst.exe"
check "no planted DLL ran in the uninstaller or its copy" no_markers "the uninstaller"
new=$(comm -13 <(echo "$before") <(ls "$temp"))
echo "new in the temporary folder: ${new:-(nothing)}"
check "no copy under a predictable name in the temporary folder" \
  test -z "$(echo "$new" | grep -i -E '^vantrelDLUninst-[0-9]+\.exe$')"
check "nothing new in the temporary folder but the copy's own folder" \
  test -z "$(echo "$new" | grep -v -E '^(vantrelDLUninst-[0-9a-f]{32})?$')"

cleanup
end_of_checks
