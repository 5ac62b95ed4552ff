#!/usr/bin/env bash
# Screenshots of the wizard's two pages in a colour scheme, at a DPI, in a language, to look
# at the forms as people with a high-contrast scheme or a larger scaling see them:
#   scheme-screenshots.sh SETUP.exe OUTDIR [normal|black|white] [96|144|192] [en|de]
# Wine cannot switch the system's high-contrast flag on: for black and white the scheme's
# colours go into the prefix's registry and VANTREL_HIGH_CONTRAST=1 tells the program.
set -euo pipefail
setup=$(realpath "$1"); out=$2; scheme=${3:-normal}; dpi=${4:-96}; lang=${5:-en}
root=$(cd "$(dirname "$0")/.." && pwd)
prefix="$root/build/wineprefix-scheme-$scheme-$dpi"
ctl="$root/build/win/wizardctl.exe"
export WINEDEBUG=-all WINEDLLOVERRIDES="winemenubuilder.exe=d"
. "$root/scripts/wine-env.sh"
mkdir -p "$out"
for n in $(seq 161 220); do [ -e "/tmp/.X$n-lock" ] || break; done
export DISPLAY=":$n"
Xvfb "$DISPLAY" -screen 0 2200x1000x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'WINEPREFIX="$prefix" wineserver -k >/dev/null 2>&1 || true; kill $xvfb 2>/dev/null || true' EXIT
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
"$root/scripts/wine-prefix.sh" "$prefix" x11 >/dev/null
reg() { WINEPREFIX="$prefix" wine reg add "$@" /f </dev/null >>"$prefix.out" 2>&1; }
reg 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi"
colours() {  # window, window text, hot light, button face, button text, gray text
  reg 'HKCU\Control Panel\Colors' /v Window /t REG_SZ /d "$1"
  reg 'HKCU\Control Panel\Colors' /v WindowText /t REG_SZ /d "$2"
  reg 'HKCU\Control Panel\Colors' /v HotTrackingColor /t REG_SZ /d "$3"
  reg 'HKCU\Control Panel\Colors' /v ButtonFace /t REG_SZ /d "$4"
  reg 'HKCU\Control Panel\Colors' /v ButtonText /t REG_SZ /d "$5"
  reg 'HKCU\Control Panel\Colors' /v GrayText /t REG_SZ /d "$6"
}
case "$scheme" in
  black) colours '0 0 0' '255 255 255' '255 255 0' '0 0 0' '255 255 255' '0 255 0'; export VANTREL_HIGH_CONTRAST=1 ;;
  white) colours '255 255 255' '0 0 0' '0 0 159' '255 255 255' '0 0 0' '96 0 0'; export VANTREL_HIGH_CONTRAST=1 ;;
  *) colours '255 255 255' '0 0 0' '0 102 204' '240 240 240' '0 0 0' '109 109 109'; unset VANTREL_HIGH_CONTRAST ;;
esac
WINEPREFIX="$prefix" wineserver -k >/dev/null 2>&1 || true
switches=()
[ "$lang" = de ] && switches=(/LANG=de)
WINEPREFIX="$prefix" wine "$setup" "${switches[@]}" </dev/null >>"$prefix.out" 2>&1 &
run() { WINEPREFIX="$prefix" wine "$ctl" "$@" </dev/null 2>/dev/null | tr -d '\r'; }
shot() { sleep 1; "$root/scripts/screenshot.sh" "$DISPLAY" "$out/$1.png"; echo "$out/$1.png"; }
name="$scheme-$dpi-$lang"
run wait TmainDlg 60 >/dev/null
shot "$name-1-licence-page"
agree="I agree"; continue=continue
[ "$lang" = de ] && { agree="Ich stimme der Lizenzvereinbarung zu"; continue=weiter; }
run wait TmainDlg 5 click "$agree" click "$continue" >/dev/null || true
shot "$name-2-folder-page"
WINEPREFIX="$prefix" wineserver -k >/dev/null 2>&1 || true
