# Shared by the end-to-end scripts (sourced after they set `prefix` and `here`): running a
# program in the Wine prefix and counting failed checks.

failures=0
# (wine-run.sh reads Wine's output from files, so its own output may go through a pipe.)
run() { "$here/scripts/wine-run.sh" "$prefix" "$@" | tr -d '\r'; }
check() {  # check DESCRIPTION COMMAND...
  local what=$1; shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failures=$((failures + 1)); fi
}
# Ends the script: with status 1 when any check failed.
end_of_checks() {
  [ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
}
# Installs into the Windows folder $1 as a person would, without starting the program at
# "finish"; wizardctl's output goes to the file $2. Needs `setup` and `ctl`.
install_without_starting() {
  run "$setup"   # the first instance hands over to the elevated one
  run "$ctl" wait TmainDlg 30 click "I agree" click continue type 0 "$1" \
    check "start vantrelDL after installation" off click install answer Information 120 \
    wait-button finish 30 click finish wait-exit 30 expect-exit 0 >"$2"
}
# Runs the uninstaller $1 (a Windows path), confirms its question and answers its last box,
# titled $3; wizardctl's output (the boxes' texts) goes to the file $2 and is shown.
uninstall_answering() {
  "$here/scripts/wine-run.sh" "$prefix" "$1" >"$prefix.e2e.uninst" 2>&1 &
  local pid=$!
  run "$ctl" answer Confirmation 30 answer "$3" 60 >"$2"
  cat "$2"
  wait $pid
}
# Removes the entries that installations made in the system's list of installed programs
# (the user's and the machine's), so that no later wizard takes their folder as its own.
remove_installed_program_entries() {
  local key='Software\Microsoft\Windows\CurrentVersion\Uninstall\vantrelDL'
  run reg delete "HKCU\\$key" /f >/dev/null 2>&1
  run reg delete "HKLM\\$key" /f /reg:64 >/dev/null 2>&1
  return 0
}
