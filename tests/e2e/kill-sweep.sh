#!/usr/bin/env bash
# End to end under Wine: the silent setup killed at every file-system step.
#
# For a fresh machine and for an upgrade over an earlier installation (its files marked by
# changed bytes, beside the user's own files: a ".old" of theirs and another file in the
# program folder, their files in the application's data folder), a complete run first
# counts the file-system events N in the folders the setup writes and gives the state
# that a finished run leaves, and its uninstallation the state that a removal leaves.
# Then for each kill point k (1..N, every STRIDE-th) the setup starts from the same state
# and is killed (SIGKILL to Wine's process of the setup) at its k-th event
# (tests/tools/killAtEvent.c), and the killed state is checked, as a table:
#   1. the entry's quiet uninstall command, exactly as the registry holds it, ends with 0
#      and leaves the state of a removal: everything the setup made is gone;
#   2. after the same kill once more (a copy of the killed state would hold other files
#      than those the journal names), a re-run ends with 0 and leaves exactly the state of
#      a finished run;
#   3. the user's files, byte for byte as before (after the kill, the uninstall, the re-run).
# A failed kill point keeps its logs and states in WORK_DIR/SCENARIO/kK; a passed one
# leaves nothing (unless $KILL_SWEEP_KEEP is set).
#
#   kill-sweep.sh PREFIX SETUP.exe KILL_AT_EVENT WORK_DIR [STRIDE [SCENARIO...]]
# STRIDE ($KILL_SWEEP_STRIDE before it; default 1: every point) runs the points 1, 1+STRIDE, ...
# and always the last; SCENARIO is fresh and/or upgrade (default both).
set -uo pipefail
prefix=$1 setup=$2 killer=$3 work=$4
stride=${KILL_SWEEP_STRIDE:-${5:-1}}
shift $(( $# < 5 ? $# : 5 ))
scenarios=("$@")
[ ${#scenarios[@]} -eq 0 ] && scenarios=(fresh upgrade)
here=$(cd "$(dirname "$0")/../.." && pwd)
. "$here/tests/e2e/checks.sh"
. "$here/tests/e2e/sweep-common.sh"

base="$drive/e2e kill sweep"
program="$base/$company/vantrelDL"
logs_win='C:\e2e kill sweep logs'
logs="$drive/e2e kill sweep logs"
switches=(/S /CURRENTUSER "/LOG=$logs_win\\setup.log" '/D=C:\e2e kill sweep')
# The user's own files: in the program folder and in the application's data folder.
user_files=("$program/vantrelDL_gb.xml.old" "$program/my notes.txt" "$data_folder/settings.xml" "$data_folder/downloads.txt")
# The folders that the setup writes (and that exist before it runs), watched for its events.
watched() { echo "$base"; echo "$user_dir/Documents"; echo "$user_dir/AppData/Roaming/Microsoft/Windows/Start Menu/Programs"; echo "$user_dir/Desktop"; }

rm -rf "$work"
mkdir -p "$work"
watch_args() { local w; while IFS= read -r w; do mkdir -p "$w"; printf -- '-w\n%s\n' "$w"; done < <(watched); }

# kill_run K OUT: the setup started from the prepared state and killed at its K-th event
# (0: not killed); killAtEvent's facts go to OUT. Tried again when Wine did not start it.
kill_run() {
  local k=$1 out=$2 attempt
  mapfile -t wargs < <(watch_args)
  for attempt in 1 2 3; do
    "$killer" -k "$k" -t 180 -p vantrelDLSetup.exe "${wargs[@]}" -- \
      "$here/scripts/wine-run.sh" "$prefix" "$setup" "${switches[@]}" >"$out" 2>"$out.err"
    grep -q '^events 0$' "$out" && grep -q -E "$wine_start_failure" "$out.err" && continue
    break
  done
}
fact() { sed -n "s/^$1 //p" "$2" | head -n 1; }

for scenario in "${scenarios[@]}"; do
  sw="$work/$scenario"
  mkdir -p "$sw"
  # The scenario's states: before, after a complete run, after its removal.
  prepare "$scenario" || { check "$scenario: the earlier installation" false; continue; }
  stash_places "$sw/before"
  user_sums >"$sw/user.sums"
  kill_run 0 "$sw/complete.facts"
  events=$(fact events "$sw/complete.facts")
  check "$scenario: a complete run ends with 0 ($(fact status "$sw/complete.facts"))" test "$(fact status "$sw/complete.facts")" = 0
  snapshot "$base" >"$sw/installed.snapshot"
  entry_values >"$sw/installed.entry"
  check "$scenario: a complete run makes the entry" test -s "$sw/installed.entry"
  quiet=$(entry_value QuietUninstallString)
  uninstaller=$(printf '%s' "$quiet" | sed -n 's/^"\(.*\)" \/S$/\1/p')
  wine_timed 120 "$sw/uninstall.out" "$uninstaller" /S
  check "$scenario: the complete installation's quiet uninstall ends with 0 ($wine_rc)" test "$wine_rc" = 0
  wait_for_uninstaller_copies
  snapshot "$base" >"$sw/removed.snapshot"
  check "$scenario: the removal leaves no entry" test -z "$(entry_values)"
  check "$scenario: the removal keeps the user's files" cmp -s "$sw/user.sums" <(user_sums)
  [ -n "$events" ] && [ "$events" -gt 0 ] || { check "$scenario: the complete run's events were counted" false; continue; }
  echo "$scenario: $events kill points (run with stride $stride)"

  points=$(seq 1 "$stride" "$events"; echo "$events")
  passed=0 failed_points=()
  for k in $(echo "$points" | sort -n -u); do
    kd="$sw/k$k"
    mkdir -p "$kd"
    restore_places "$sw/before"
    rm -rf "$logs"; mkdir -p "$logs"
    kill_run "$k" "$kd/kill.facts"
    [ -f "$logs/setup.log" ] && cp "$logs/setup.log" "$kd/killed-setup.log"
    problems=()
    cmp -s "$sw/user.sums" <(user_sums) || problems+=("3. the kill changed the user's files")
    stash_places "$kd/killed"
    # 1. The entry's quiet uninstall command, exactly as the registry holds it.
    quiet=$(entry_value QuietUninstallString)
    if [ -z "$quiet" ]; then
      [ "$scenario" = upgrade ] && problems+=("1. the earlier installation's entry is gone")
      # A fresh machine killed before the entry was made: nothing to offer, the re-run completes.
    else
      uninstaller=$(printf '%s' "$quiet" | sed -n 's/^"\(.*\)" \/S$/\1/p')
      if [ -z "$uninstaller" ]; then
        problems+=("1. the quiet uninstall command has another form: $quiet")
      else
        wine_timed 120 "$kd/uninstall.out" "$uninstaller" /S
        cp "$user_dir/Temp/vantrelDLUninst.log" "$kd/uninstall.log" 2>/dev/null
        [ "$wine_rc" = 0 ] || problems+=("1. the quiet uninstall ended with $wine_rc")
        wait_for_uninstaller_copies || problems+=("1. the uninstaller's copy did not end")
        snapshot "$base" >"$kd/after-uninstall.snapshot"
        cmp -s "$sw/removed.snapshot" "$kd/after-uninstall.snapshot" ||
          problems+=("1. the uninstall left another state: $(diff "$sw/removed.snapshot" "$kd/after-uninstall.snapshot" | grep '^[<>]' | head -3 | tr '\n' ';')")
        [ -z "$(entry_values)" ] || problems+=("1. the entry stays after the uninstall")
        cmp -s "$sw/user.sums" <(user_sums) || problems+=("3. the uninstall changed the user's files")
      fi
    fi
    # 2. A re-run after the same kill once more: a copy of the killed state would not do,
    # since a copy is another file (another file index) than the one the journal names,
    # which the setup rightly leaves to the user.
    restore_places "$sw/before"
    rm -rf "$logs"; mkdir -p "$logs"
    kill_run "$k" "$kd/kill-again.facts"
    stash_places "$kd/killed-again"
    cmp -s "$sw/user.sums" <(user_sums) || problems+=("3. the kill changed the user's files")
    rm -f "$logs/setup.log"
    wine_timed 120 "$kd/rerun.out" "$setup" "${switches[@]}"
    cp "$logs/setup.log" "$kd/rerun-setup.log" 2>/dev/null
    [ "$wine_rc" = 0 ] || problems+=("2. the re-run ended with $wine_rc")
    snapshot "$base" >"$kd/after-rerun.snapshot"
    cmp -s "$sw/installed.snapshot" "$kd/after-rerun.snapshot" ||
      problems+=("2. the re-run left another state: $(diff "$sw/installed.snapshot" "$kd/after-rerun.snapshot" | grep '^[<>]' | head -3 | tr '\n' ';')")
    cmp -s "$sw/installed.entry" <(entry_values) || problems+=("2. the re-run's entry differs")
    cmp -s "$sw/user.sums" <(user_sums) || problems+=("3. the re-run changed the user's files")

    if [ ${#problems[@]} -eq 0 ]; then
      passed=$((passed + 1))
      [ -n "${KILL_SWEEP_KEEP:-}" ] || rm -rf "$kd"
    else
      failed_points+=("$k")
      printf '%s\n' "${problems[@]}" >"$kd/problems.txt"
      echo "FAILED: $scenario kill point $k ($(sed -n 's/^killed //p' "$kd/kill.facts" | cut -d' ' -f2) process(es) killed): ${problems[*]}"
      failures=$((failures + 1))
    fi
  done
  total=$(echo "$points" | sort -n -u | wc -l)
  echo "$scenario: $passed of $total kill points passed${failed_points[*]:+; failed: ${failed_points[*]}}"
done

clean_installation "$base"
rm -rf "$logs"
end_of_checks
