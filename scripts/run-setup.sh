#!/usr/bin/env bash
# Starts the setup program under Wine.   run-setup.sh SETUP.exe
# With a display the wizard opens for the user. Without one it runs under Xvfb and
# saves screenshots of what it shows to dist/screenshots/.
set -euo pipefail
setup=$(realpath "$1")
root=$(cd "$(dirname "$0")/.." && pwd)
prefix="$root/build/wineprefix-run"
ctl="$root/build/win/wizardctl.exe"
shots="$root/dist/screenshots"
export WINEDEBUG=-all
# Links the setup creates stay inside the prefix: no menu entries on the host.
export WINEDLLOVERRIDES="winemenubuilder.exe=d"

wine_in_prefix() { WINEPREFIX="$prefix" wine "$@" </dev/null >>"$prefix.out" 2>&1; }

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  "$root/scripts/wine-prefix.sh" "$prefix" x11
  echo "starting $setup on $DISPLAY"
  wine_in_prefix "$setup"
  exit 0
fi

# No display: a virtual one.
for n in $(seq 90 140); do [ -e "/tmp/.X$n-lock" ] || break; done
export DISPLAY=":$n"
Xvfb "$DISPLAY" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
cleanup() {
  WINEPREFIX="$prefix" wineserver -k >/dev/null 2>&1 || true
  kill "$xvfb" 2>/dev/null || true
}
trap cleanup EXIT
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
"$root/scripts/wine-prefix.sh" "$prefix" x11
rm -rf "$shots"; mkdir -p "$shots"

echo "starting $setup under Xvfb ($DISPLAY)"
wine_in_prefix "$setup"
ctl() { WINEPREFIX="$prefix" wine "$ctl" "$@" </dev/null >"$prefix.ctl" 2>&1; local rc=$?; cat "$prefix.ctl"; return $rc; }
ctl wait TmainDlg 30
sleep 1
"$root/scripts/screenshot.sh" "$DISPLAY" "$shots/1-licence-page.png"
echo "screenshot of the licence page: $shots/1-licence-page.png"
ctl wait TmainDlg 5 click cancel wait-exit 20
