#!/usr/bin/env bash
# The import tables of our programs name only kernel32 and the C runtime: Windows takes
# both from the system folder, whatever lies beside the program. Every other DLL is
# delay-loaded after the entry has narrowed the search to the system folder.
#   imports.sh OBJDUMP PROGRAM.exe...
set -uo pipefail
objdump=$1; shift
failures=0
for program in "$@"; do
  names=$("$objdump" -p "$program" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u | tr '\n' ' ')
  if [ "$names" = "kernel32.dll msvcrt.dll " ]; then
    echo "ok: $(basename "$program") imports $names"
  else
    echo "FAILED: $(basename "$program") imports $names(only kernel32.dll and msvcrt.dll may be imported)"
    failures=$((failures + 1))
  fi
done
[ "$failures" -eq 0 ]
