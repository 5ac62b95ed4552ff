#!/usr/bin/env bash
# Installs the Debian packages that building and testing need; quick when all are there.
set -euo pipefail
packages=(
  make cmake g++ zlib1g-dev googletest
  g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev libz-mingw-w64-dev
  wine wine64 xvfb x11-utils xdotool imagemagick fonts-wine fonts-dejavu-core xxd libxml2-utils
  famfamfam-flag-png osslsigncode python3-jsonschema python3-yaml
)
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "installing: ${missing[*]}"
as_root=()
[ "$(id -u)" -ne 0 ] && as_root=(sudo)
"${as_root[@]}" apt-get update -q
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
