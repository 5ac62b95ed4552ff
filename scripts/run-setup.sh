#!/usr/bin/env bash
# Starts the setup program under Wine.   run-setup.sh SETUP.exe
# With a display the wizard opens for the user. Without one it runs under Xvfb and
# saves screenshots of what it shows to dist/screenshots/, then once more at 150 %
# (144 DPI, a prefix of its own on a larger screen): the folder page, the application with
# its Language menu open and the log viewer.
set -euo pipefail
setup=$(realpath "$1")
root=$(cd "$(dirname "$0")/.." && pwd)
prefix="$root/build/wineprefix-run"
ctl="$root/build/win/wizardctl.exe"
shots="$root/dist/screenshots"
export WINEDEBUG=-all
. "$root/scripts/wine-env.sh"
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
xvfb144=
prefix144="$root/build/wineprefix-run144"
cleanup() {
  WINEPREFIX="$prefix" wineserver -k >/dev/null 2>&1 || true
  WINEPREFIX="$prefix144" wineserver -k >/dev/null 2>&1 || true
  kill "$xvfb" 2>/dev/null || true
  [ -z "$xvfb144" ] || kill "$xvfb144" 2>/dev/null || true
}
trap cleanup EXIT
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
"$root/scripts/wine-prefix.sh" "$prefix" x11
rm -rf "$shots"; mkdir -p "$shots"

echo "starting $setup under Xvfb ($DISPLAY)"
wine_in_prefix "$setup"
ctl() { WINEPREFIX="$prefix" wine "$ctl" "$@" </dev/null >"$prefix.ctl" 2>&1; local rc=$?; tr -d '\r' <"$prefix.ctl"; return $rc; }
shot() { sleep 1; "$root/scripts/screenshot.sh" "$DISPLAY" "$shots/$1.png"; echo "  screenshot: $shots/$1.png"; }

# Walk the wizard as a person would.
ctl wait TmainDlg 30 >/dev/null
shot 1-licence-page
ctl wait TmainDlg 5 click "I agree" click continue >/dev/null
shot 2-folder-page
ctl wait TmainDlg 5 click install >/dev/null
ctl wait-box Information 120 >/dev/null
shot 3-summary
ctl wait TmainDlg 5 answer Information 120 wait-button finish 30 >/dev/null
shot 4-finish-page
ctl wait TmainDlg 5 click finish wait-exit 30 | sed 's/^/  wizard /'
ctl wait TMainForm 30 >/dev/null && shot 5-installed-application
# The application in German (first entry of its Language menu), in French, its log viewer,
# and back to English.
if ctl wait TMainForm 5 menu 1/0 >/dev/null; then
  shot 6-application-in-german
  ctl wait TMainForm 5 menu 1/2 >/dev/null && shot 7-application-in-french
  ctl wait TMainForm 5 menu 0/0 wait TshowLogDlg 20 >/dev/null && shot 8-log-viewer
  ctl wait TshowLogDlg 5 close >/dev/null
  ctl wait TMainForm 5 menu 1/3 >/dev/null
fi

# What was installed where (read from the uninstall description the setup wrote).
drive="$prefix/drive_c"
ini=$(find "$drive" -name unInstall.ini -newer "$prefix/.ready-x11" 2>/dev/null | head -n 1)
if [ -n "$ini" ]; then
  echo "installed (Wine drive C: is $drive):"
  tr -d '\r' <"$ini" | sed 's/^/  /'
  echo "  program folder:"
  (cd "$(dirname "$ini")" && ls -l | tail -n +2 | awk '{printf "    %10s  %s\n", $5, substr($0, index($0,$9))}')
  echo "  links:"
  find "$drive" -name '*.lnk' -newer "$prefix/.ready-x11" | sed "s|$drive|    C:|"
fi
ctl wait TMainForm 5 close wait-exit 20 >/dev/null || true

# At 150 %: Wine scales by LogPixels (REG_DWORD in HKCU\Control Panel\Desktop), read when
# a program starts; the wizard is 1526 pixels wide then, so the screen is larger.
for n144 in $(seq $((n + 1)) 160); do [ -e "/tmp/.X$n144-lock" ] || break; done
Xvfb ":$n144" -screen 0 1920x1200x24 -nolisten tcp >/dev/null 2>&1 &
xvfb144=$!
export DISPLAY=":$n144"
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
"$root/scripts/wine-prefix.sh" "$prefix144" x11
WINEPREFIX="$prefix144" wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f \
  </dev/null >>"$prefix144.out" 2>&1
# Every process of the prefix starts anew and reads it.
WINEPREFIX="$prefix144" wineserver -k >/dev/null 2>&1 || true
WINEPREFIX="$prefix144" wineserver -p >/dev/null 2>&1 </dev/null || true
prefix="$prefix144"
echo "starting $setup at 144 DPI under Xvfb ($DISPLAY)"
wine_in_prefix "$setup"
ctl wait TmainDlg 30 >/dev/null
ctl wait TmainDlg 5 click "I agree" click continue >/dev/null
shot 9-folder-page-144dpi
ctl wait TmainDlg 5 click install >/dev/null
ctl wait-box Information 120 >/dev/null
ctl wait TmainDlg 5 answer Information 120 wait-button finish 30 >/dev/null
ctl wait TmainDlg 5 click finish wait-exit 30 >/dev/null
if ctl wait TMainForm 30 >/dev/null; then
  ctl wait TMainForm 5 menu 0/0 wait TshowLogDlg 20 >/dev/null && shot 10-log-viewer-144dpi
  ctl wait TshowLogDlg 5 close >/dev/null
  ctl wait TMainForm 5 open-menu 1 >/dev/null && shot 11-language-menu-144dpi
fi
