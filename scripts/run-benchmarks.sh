#!/usr/bin/env bash
# Runs every benchmark of bench/: the native ones, then the Windows ones under Wine.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
for src in "$root"/bench/host_*.cpp; do
  name=$(basename "$src" .cpp)
  echo "== $name"
  (cd "$root/build/host" && "./$name")
done
for src in "$root"/bench/win_*.cpp; do
  name=$(basename "$src" .cpp)
  echo "== $name (under Wine)"
  "$root/scripts/wine-run.sh" "$root/build/win/wineprefix-test" "$root/build/win/$name.exe"
done
"$root/scripts/wine-prefix.sh" "$root/build/win/wineprefix-test" stop
