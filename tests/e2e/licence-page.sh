#!/usr/bin/env bash
# The setup as a user starts it: it relaunches itself through the elevation verb, the
# second instance shows the licence page, and "cancel" ends it with exit code 0.
#   licence-page.sh PREFIX SETUP.exe WIZARDCTL.exe
set -euo pipefail
prefix=$1 setup=$2 ctl=$3
here=$(cd "$(dirname "$0")/../.." && pwd)
run() { "$here/scripts/wine-run.sh" "$prefix" "$@"; }

run "$setup"   # the first instance hands over to the elevated one and ends
dump=$(mktemp); trap 'rm -f "$dump"' EXIT
run "$ctl" wait TmainDlg 30 dump >"$dump"
cat "$dump"
expect() {
  grep -q -F -- "$1" "$dump" || { echo "FAILED: the licence page lacks: $1"; run "$ctl" wait TmainDlg 5 close >/dev/null; exit 1; }
}
expect 'Button "I agree" 282,298 511x17 visible enabled unchecked'
expect 'Button "continue" 926,341 75x25 visible disabled'
expect 'Button "cancel" 845,341 75x25 visible enabled'
expect 'Button "back" 764,341 75x25 hidden disabled'
expect 'Edit "\r\nEND-USER LICENCE AGREEMENT'
run "$ctl" wait TmainDlg 5 click cancel wait-exit 20 expect-exit 0
