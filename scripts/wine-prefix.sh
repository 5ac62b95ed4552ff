#!/usr/bin/env bash
# Makes sure a Wine prefix exists and its server is warm, or stops that server.
#   wine-prefix.sh PREFIX null   windows without a display (Wine's null graphics driver)
#   wine-prefix.sh PREFIX x11    windows on $DISPLAY
#   wine-prefix.sh PREFIX stop   ends the prefix's wineserver
set -euo pipefail
prefix=$1
mode=${2:-null}
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEARCH=win64
. "$(dirname "$0")/wine-env.sh"
# No Mono or Gecko download prompts while the prefix is made.
# and no desktop menu entries on the host for the links that the setup creates.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

if [ "$mode" = stop ]; then
  [ -d "$prefix" ] && wineserver -k >/dev/null 2>&1 || true
  exit 0
fi

mkdir -p "$(dirname "$prefix")"
exec 9>"$prefix.lock"
flock 9
ready="$prefix/.ready-$mode"
if [ -f "$ready" ] && [ "$(cat "$ready")" != "$wine_prefix_version" ]; then
  echo "making Wine prefix $prefix anew (made by an older version of this script)"
  wineserver -k >/dev/null 2>&1 || true
  rm -rf "$prefix"
fi
if [ ! -f "$ready" ]; then
  echo "creating Wine prefix $prefix ($mode graphics)"
  log="$prefix.log"
  # Wine's services inherit its output: send it to a file, never to a pipe.
  if [ "$mode" = null ]; then unset DISPLAY; fi
  wineboot -i >"$log" 2>&1 </dev/null
  if [ "$mode" = null ]; then
    wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >>"$log" 2>&1 </dev/null
  else
    wine reg delete 'HKCU\Software\Wine\Drivers' /v Graphics /f >>"$log" 2>&1 </dev/null || true
    # Wine draws the window frames itself, so they show without a window manager.
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d N /f >>"$log" 2>&1 </dev/null
  fi
  wineserver -w 9>&-
  echo "$wine_prefix_version" >"$ready"
fi
# The user's shell folders point into the Unix home by default: keep what the setup
# installs (links, documents) inside the prefix instead.
find "$prefix/drive_c/users" -type l 2>/dev/null | while read -r link; do
  rm -f "$link"; mkdir -p "$link"
done
flock -u 9
# A persistent server keeps every later start warm; it must not inherit the lock.
wineserver -p >/dev/null 2>&1 </dev/null 9>&- || true
