#!/usr/bin/env bash
# Saves what an X display shows as a PNG:   screenshot.sh DISPLAY OUT.png
set -euo pipefail
mkdir -p "$(dirname "$2")"
import -display "$1" -window root "$2"
