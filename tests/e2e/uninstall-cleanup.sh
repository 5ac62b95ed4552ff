#!/usr/bin/env bash
# End to end under Wine: the uninstaller's copy in the temporary folder removes only its own
# folder. A link named like a copy's folder that leads to another installation's program
# folder, and a user's own folder of that pattern, are left as they are.
#   uninstall-cleanup.sh PREFIX SETUP.exe
set -uo pipefail
prefix=$1 setup=$2
here=$(cd "$(dirname "$0")/../.." && pwd)
drive="$prefix/drive_c"
. "$here/tests/e2e/checks.sh"
company="Tarnwick IT Solutions LTD"
user_dir="$drive/users/$(id -un)"
# The temporary folder as the programs see it (C:\users\<name>\Temp or below AppData).
temp_windows=$(run cmd /c echo %TEMP% | head -n 1)
temp="$drive/$(printf '%s' "${temp_windows#?:\\}" | tr '\\' /)"
program="$drive/e2e cleanup/$company/vantrelDL"
other="$drive/e2e cleanup other/$company/vantrelDL"
link="$temp/vantrelDLUninst-00112233445566778899aabbccddeeff"
users="$temp/vantrelDLUninst-ffeeddccbbaa99887766554433221100"
cleanup() {
  rm -rf "$link"  # the link itself (or the folder a later start made of it), not its target
  rm -rf "$users" "$drive/e2e cleanup" "$drive/e2e cleanup other" "$user_dir/Documents/$company" \
    "$user_dir/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/$company"
  rm -f "$user_dir/Desktop/vantrelDL.lnk"
  remove_installed_program_entries
}
# within SECONDS PROGRAM ARGS...: runs a program in the prefix with a time limit; its exit code.
within() { local limit=$1; shift; timeout "$limit" "$here/scripts/wine-run.sh" "$prefix" "$@" >"$prefix.cleanup.out" 2>&1; }
echo "temporary folder: $temp_windows ($temp)"
cleanup
within 120 "$setup" /S /CURRENTUSER '/D=C:\e2e cleanup'
code=$?
check "the silent installation ended with 0 (got $code)" test "$code" = 0

# Planted now: every start through wine-run.sh turns links below the users' folders into
# plain folders (the prefix's own links would lead into the host's home). The uninstaller
# is therefore started with wine itself, in the environment wine-run.sh gives.
mkdir -p "$other" "$users" "$temp"
printf 'another installation' >"$other/vantrelDLUninst.exe"
printf 'the user'"'"'s own' >"$users/vantrelDLUninst.exe"
ln -s "$other" "$link"
check "the planted link is a link to the other installation" \
  test -L "$link" -a "$(cat "$link/vantrelDLUninst.exe" 2>/dev/null)" = 'another installation'
(
  export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="winemenubuilder.exe=d;winedbg.exe=d"
  . "$here/scripts/wine-env.sh"
  [ -f "$prefix/.ready-x11" ] || unset DISPLAY
  timeout 120 wine 'C:\e2e cleanup\Tarnwick IT Solutions LTD\vantrelDL\vantrelDLUninst.exe' /S \
    </dev/null >"$prefix.cleanup.out" 2>&1
)
code=$?
check "the quiet uninstall ended with 0 (got $code)" test "$code" = 0
# The copy removes the uninstaller once the uninstaller has ended, then its own folder.
for _ in $(seq 100); do [ -e "$program/vantrelDLUninst.exe" ] || break; sleep 0.2; done
check "the copy removed the uninstaller" test ! -e "$program/vantrelDLUninst.exe"
# (The copy's own folder may stay: a running program's file cannot be deleted, so it is
# marked to go at the next start.)
check "the other installation's uninstaller behind the planted link is still there" \
  test "$(cat "$other/vantrelDLUninst.exe" 2>/dev/null)" = 'another installation'
check "the link itself is still there" test -L "$link"
check "the user's own folder of that pattern keeps its file" \
  test "$(cat "$users/vantrelDLUninst.exe" 2>/dev/null)" = "the user's own"

cleanup
end_of_checks
