#!/usr/bin/env bash
# Runs a Windows program in a prefix made by wine-prefix.sh and passes on its
# output and exit code.   wine-run.sh [--gtest] PREFIX PROGRAM [ARGS...]
# With --gtest a GoogleTest program must also have printed its PASSED line: a program
# that was killed on the way can still end with exit code 0.
# With WINE_HEAP_CHECK=1 in the environment the program runs under Wine's heap checking
# (WINEDEBUG=warn+heap), and any heap error or page fault that Wine reports fails the run.
set -uo pipefail
gtest=0
[ "${1:-}" = --gtest ] && { gtest=1; shift; }
prefix=$1; shift
here=$(cd "$(dirname "$0")" && pwd)
mode=null
[ -f "$prefix/.ready-x11" ] && mode=x11
"$here/wine-prefix.sh" "$prefix" "$mode" >/dev/null
export WINEPREFIX="$prefix" WINEDEBUG=${WINEDEBUG:--all}
. "$here/wine-env.sh"
[ "${WINE_HEAP_CHECK:-}" = 1 ] && export WINEDEBUG=warn+heap
# Links the programs create stay links: no menu entries on the host. A program that crashes
# ends at once, instead of waiting for Wine's debugger, which has no window to show here.
# Overrides that the caller set (the planted-DLL test's native-first names) are kept.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:+$WINEDLLOVERRIDES;}winemenubuilder.exe=d;winedbg.exe=d"
[ "$mode" = null ] && unset DISPLAY
out=$(mktemp); err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
# Output goes to files: Wine's services would keep a pipe open.
wine "$@" </dev/null >"$out" 2>"$err"
rc=$?
cat "$out"
grep -v -E '^([0-9a-f]{4}:(fixme|err|warn):|wine: (created the configuration|configuration in|failed to open L"C:\\windows\\syswow64))' "$err" >&2 || true
if [ "${WINE_HEAP_CHECK:-}" = 1 ] && grep -q -E ':(err|warn):heap:|page fault' "$err"; then
  echo "wine-run: Wine reported heap errors or a page fault:" >&2
  grep -E ':(err|warn):heap:|page fault' "$err" | head -20 >&2
  rc=1
fi
if [ $rc -eq 0 ] && [ $gtest -eq 1 ] && ! grep -q '^\[  PASSED  \]' "$out"; then
  echo "wine-run: the test program ended without reporting that its tests passed" >&2
  rc=1
fi
exit $rc
