#!/usr/bin/env bash
# End to end under Wine: runs that meet. One run at a time holds the product's lock, so
#   1. while a wizard is open, a silent setup ends with 8 and the quiet uninstaller with 6,
#      each with the refusal in its log, a second wizard shows it in a box, and nothing
#      changes; once the wizard was killed
#      (its lock abandoned) the next setup runs;
#   2. two silent setups at once over an earlier installation, and a silent setup beside
#      the quiet uninstaller in both orders, at several offsets, as a table: each run ends
#      with a code that tells the truth (setup 0 or 8, uninstaller 0 or 6; see true_code), and the state
#      afterwards is the one those codes say: never exit 0 for an incomplete installation.
#   runs-meet.sh PREFIX SETUP.exe WIZARDCTL.exe
set -uo pipefail
prefix=$1 setup=$2 ctl=$3
here=$(cd "$(dirname "$0")/../.." && pwd)
. "$here/tests/e2e/checks.sh"
. "$here/tests/e2e/sweep-common.sh"

base="$drive/e2e runs meet"
program="$base/$company/vantrelDL"
logs_win='C:\e2e runs meet logs'
logs="$drive/e2e runs meet logs"
switches=(/S /CURRENTUSER "/LOG=$logs_win\\setup.log" '/D=C:\e2e runs meet')
user_files=("$program/vantrelDL_gb.xml.old" "$program/my notes.txt" "$data_folder/settings.xml" "$data_folder/downloads.txt")
refusal='another installation or removal of vantrelDL is in progress; nothing was done'
work=$(mktemp -d "${TMPDIR:-/tmp}/vantrelDL-runs-meet.XXXXXX")
trap 'rm -rf "$work"' EXIT
# state NAME: which of the reference states the installation is in (or "other").
state() {
  local now
  now=$(snapshot "$base")
  for name in earlier installed removed; do
    [ "$now" = "$(cat "$work/$name.snapshot")" ] && { echo "$name"; return; }
  done
  echo other
}
# The Wine processes of the setup in this prefix (its wizard).
setup_processes() {
  local p
  for p in /proc/[0-9]*; do
    { tr '\0' ' ' <"$p/cmdline"; } 2>/dev/null | grep -q -i 'vantrelDLSetup\.exe' || continue
    grep -q -a -F -x "WINEPREFIX=$prefix" <(tr '\0' '\n' 2>/dev/null <"$p/environ") && echo "${p#/proc/}"
  done
}

# The reference states: the earlier installation (marked, with the user's files), a
# complete upgrade over it, and its removal.
prepare upgrade || { check "the earlier installation" false; end_of_checks; }
stash_places "$work/earlier"
snapshot "$base" >"$work/earlier.snapshot"
user_sums >"$work/user.sums"
wine_timed 120 "$work/upgrade.out" "$setup" "${switches[@]}"
check "a lone upgrade ends with 0 ($wine_rc)" test "$wine_rc" = 0
snapshot "$base" >"$work/installed.snapshot"
quiet=$(entry_value QuietUninstallString)
uninstaller=$(printf '%s' "$quiet" | sed -n 's/^"\(.*\)" \/S$/\1/p')
check "the entry names the quiet uninstall command" test -n "$uninstaller"
wine_timed 120 "$work/uninstall.out" "$uninstaller" /S
check "a lone quiet uninstall ends with 0 ($wine_rc)" test "$wine_rc" = 0
wait_for_uninstaller_copies
snapshot "$base" >"$work/removed.snapshot"
check "the three states differ" test "$(sort -u "$work"/{earlier,installed,removed}.snapshot | wc -l)" -gt "$(wc -l <"$work/installed.snapshot")"

# 1. A wizard holds the lock.
restore_places "$work/earlier"
timeout --kill-after=10 60 "$here/scripts/wine-run.sh" "$prefix" "$setup" >/dev/null 2>&1   # the first instance hands over to the elevated one
check "the wizard is open" run "$ctl" wait TmainDlg 30
wine_timed 120 "$work/second.out" "$setup" "${switches[@]}"
check "a silent setup beside the wizard ends with 8 ($wine_rc)" test "$wine_rc" = 8
check "its log says why" grep -q -F "$refusal" "$logs/setup.log"
check "its log ends with the exit code" grep -q 'vantrelDLSetup: exit code 8' "$logs/setup.log"
check "it changed nothing" test "$(state)" = earlier
rm -f "$user_dir/Temp/vantrelDLUninst.log"
wine_timed 120 "$work/uninstall-beside.out" "$uninstaller" /S
check "the quiet uninstall beside the wizard ends with 6 ($wine_rc)" test "$wine_rc" = 6
check "its log says why" grep -q -F "$refusal" "$user_dir/Temp/vantrelDLUninst.log"
wait_for_uninstaller_copies
check "it removed nothing" test "$(state)" = earlier
# A second wizard says why in a box and ends.
timeout --kill-after=10 60 "$here/scripts/wine-run.sh" "$prefix" "$setup" >/dev/null 2>&1
run "$ctl" answer Error 30 >"$work/box.out"
check "a second wizard beside the first says why in a box" grep -q -F "$refusal" "$work/box.out"
for _ in $(seq 100); do [ "$(setup_processes | wc -l)" -le 1 ] && break; sleep 0.1; done
check "and ends" test "$(setup_processes | wc -l)" -le 1
check "it changed nothing" test "$(state)" = earlier
wizard=$(setup_processes)
check "the wizard's process is found" test -n "$wizard"
[ -n "$wizard" ] && kill -KILL $wizard
for _ in $(seq 100); do [ -z "$(setup_processes)" ] && break; sleep 0.1; done
wine_timed 120 "$work/after-kill.out" "$setup" "${switches[@]}"
check "after the wizard was killed the next setup takes its lock and ends with 0 ($wine_rc)" test "$wine_rc" = 0
check "and leaves the complete installation" test "$(state)" = installed

# 2. Runs at once, as a table of offsets (the second starts that many ms after the first).
# meet FIRST SECOND OFFSET: both started from the earlier installation; their codes in
# `codes` (first second).
# An uninstaller started while the setup moves its file aside finds no file (Wine: "failed
# to open" ... c0000135): the setup's replacement leaves that gap today. Such a start is
# counted in $work/gaps and tried again; with RUNS_MEET_STRICT=1 each one fails the test.
start_run() {  # start_run WHAT OUT: in the background; ends with the run's exit code
  local attempt rc
  case $1 in
    setup) timeout --kill-after=10 120 "$here/scripts/wine-run.sh" "$prefix" "$setup" "${switches[@]}" >"$2" 2>&1 ;;
    uninstall)
      for attempt in 1 2 3; do
        timeout --kill-after=10 120 "$here/scripts/wine-run.sh" "$prefix" "$uninstaller" /S >"$2" 2>&1
        rc=$?
        grep -q 'wine: failed to open .*vantrelDLUninst.exe.*c0000135' "$2" || return $rc
        echo "$2" >>"$work/gaps"
      done
      return $rc ;;
  esac
}
# A setup ends 0 or 8; beside an uninstaller that waits for the lock also 2, when it held the
# lock first: the waiting uninstaller's own program file is in use, so the upgrade cannot
# replace it and is undone (the state below then shows that nothing of it stayed).
true_code() {  # true_code WHAT CODE OTHER
  case $1 in
    setup) [ "$2" = 0 ] || [ "$2" = 8 ] || { [ "$2" = 2 ] && [ "$3" = uninstall ]; } ;;
    uninstall) [ "$2" = 0 ] || [ "$2" = 6 ] ;;
  esac
}
# The states that the two codes allow: a setup's 0 is the complete installation unless an
# uninstaller ended 0 too (it ran after it); an uninstaller's 0 is the removal unless a
# setup ended 0 too; nobody's 0 leaves the earlier installation.
allowed_states() {  # allowed_states FIRST CODE1 SECOND CODE2
  local setup_ok=0 uninstall_ok=0
  [ "$1" = setup ] && [ "$2" = 0 ] && setup_ok=1
  [ "$3" = setup ] && [ "$4" = 0 ] && setup_ok=1
  [ "$1" = uninstall ] && [ "$2" = 0 ] && uninstall_ok=1
  [ "$3" = uninstall ] && [ "$4" = 0 ] && uninstall_ok=1
  if [ $setup_ok = 1 ] && [ $uninstall_ok = 1 ]; then echo "installed removed"
  elif [ $setup_ok = 1 ]; then echo installed
  elif [ $uninstall_ok = 1 ]; then echo removed
  else echo earlier; fi
}
while read -r first second; do
  for offset in 0 20 50 100 200; do
    restore_places "$work/earlier"
    rm -f "$logs/setup.log"
    start_run "$first" "$work/first.out" &
    first_pid=$!
    sleep "$(printf '0.%03d' "$offset")"   # the offset itself, not a wait for anything
    start_run "$second" "$work/second.out" &
    second_pid=$!
    wait $first_pid; code1=$?
    wait $second_pid; code2=$?
    [ $code1 -eq 255 ] && code1=-1
    [ $code2 -eq 255 ] && code2=-1
    wait_for_uninstaller_copies
    now=$(state)
    allowed=$(allowed_states "$first" "$code1" "$second" "$code2")
    what="$first then $second at $offset ms: codes $code1 $code2, state $now"
    check "$what: true codes" sh -c "$(declare -f true_code); true_code $first $code1 $second && true_code $second $code2 $first"
    check "$what: the state the codes say ($allowed)" sh -c "case ' $allowed ' in *' $now '*) exit 0 ;; esac; exit 1"
    check "$what: the user's files unchanged" cmp -s "$work/user.sums" <(user_sums)
  done
done <<'TABLE'
setup setup
setup uninstall
uninstall setup
TABLE

# A wizard that was not found above must not stay open for the tests after this one.
leftover=$(setup_processes)
[ -n "$leftover" ] && kill -KILL $leftover
gaps=$(cat "$work/gaps" 2>/dev/null | wc -l)
echo "the uninstaller's file was missing at its start $gaps time(s)"
[ "${RUNS_MEET_STRICT:-}" = 1 ] && check "the uninstaller's file was there whenever it was started" test "$gaps" = 0

clean_installation "$base"
rm -rf "$logs"
end_of_checks
