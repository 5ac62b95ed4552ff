#!/usr/bin/env bash
# Each program's manifest declares what the programs rely on: per-monitor DPI awareness
# (version 2, with version 1 for older systems), execution as the invoker and common
# controls 6. The manifest is the program's resource 1 of type 24, kept as plain text.
#   manifests.sh PROGRAM.exe...
set -uo pipefail
failures=0
for program in "$@"; do
  missing=
  for declaration in '<dpiAwareness xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">PerMonitorV2, PerMonitor</dpiAwareness>' \
                     '<dpiAware xmlns="http://schemas.microsoft.com/SMI/2005/WindowsSettings">true/pm</dpiAware>' \
                     'level="asInvoker"' 'name="Microsoft.Windows.Common-Controls" version="6.0.0.0"'; do
    grep -aqF -- "$declaration" "$program" || missing="$missing [$declaration]"
  done
  if [ -z "$missing" ]; then
    echo "ok: $(basename "$program")"
  else
    echo "FAILED: $(basename "$program") lacks$missing"
    failures=$((failures + 1))
  fi
done
[ "$failures" -eq 0 ]
