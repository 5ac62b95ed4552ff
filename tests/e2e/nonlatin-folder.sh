#!/usr/bin/env bash
# End to end under Wine: an installation in a folder whose name has no ANSI spelling
# (Cyrillic and Japanese letters) is removed completely by the uninstaller, its three
# links included, and the last box names no folder as kept.
#   nonlatin-folder.sh PREFIX SETUP.exe WIZARDCTL.exe
set -uo pipefail
# The Windows paths below reach Wine as UTF-8 command-line text.
export LC_ALL=C.UTF-8
prefix=$1 setup=$2 ctl=$3
here=$(cd "$(dirname "$0")/../.." && pwd)
drive="$prefix/drive_c"
. "$here/tests/e2e/checks.sh"
company="Tarnwick IT Solutions LTD"
chosen='C:\Программы\日本'
program="$drive/Программы/日本/$company/vantrelDL"
menu="$drive/ProgramData/Microsoft/Windows/Start Menu/Programs/$company"
desktop="$drive/users/Public/Desktop/vantrelDL.lnk"
lacks() { ! grep -q -F "$1" "$2"; }
cleanup() {
  remove_installed_program_entries
  rm -rf "$drive/Программы" "$drive/users/Public/Documents/$company" "$menu"
  rm -f "$desktop"
}
cleanup
mkdir -p "$drive/Программы"

install_without_starting "$chosen" "$prefix.e2e.out"
cat "$prefix.e2e.out"
check "the setup installed and ended with 0" grep -q '^exit code 0$' "$prefix.e2e.out"
check "the program is installed" test -s "$program/vantrelDL.exe"
check "the desktop link is there" test -s "$desktop"
check "the start-menu links are there" test -s "$menu/vantrelDL/vantrelDL.lnk" -a -s "$menu/vantrelDL/uninstall.lnk"

uninstall_answering "$chosen\\$company\\vantrelDL\\vantrelDLUninst.exe" "$prefix.e2e.out" Information
check "the uninstaller reports success" grep -q 'vantrelDL was removed from your computer.' "$prefix.e2e.out"
check "the last box names no folder as kept" lacks 'These folders stay' "$prefix.e2e.out"
for _ in $(seq 50); do [ -e "$program" ] || break; sleep 0.2; done
check "the program folder is gone" test ! -e "$program"
check "the company folder is gone" test ! -e "$drive/Программы/日本/$company"
check "the desktop link is gone" test ! -e "$desktop"
check "the start-menu links and their folders are gone" test ! -e "$menu"
check "the data folder is gone" test ! -e "$drive/users/Public/Documents/$company"

cleanup
end_of_checks
