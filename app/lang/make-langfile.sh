#!/bin/sh
# Turns the source of a language file (UTF-8 text) into the shipped file: UTF-16LE
# with the byte-order mark FF FE and every line ended by CR LF.
#   make-langfile.sh SOURCE OUTPUT
set -eu
src=$1
out=$2
tmp="$out.tmp"
lines="$out.crlf"
trap 'rm -f "$tmp" "$lines"' EXIT

# The declaration states the encoding of the output, not of the source.
if ! head -n 1 "$src" | grep -q '^<?xml version="1.0" encoding="UTF-16"?>'; then
  echo "$src:1: the first line must be <?xml version=\"1.0\" encoding=\"UTF-16\"?>" >&2
  exit 1
fi

# CR LF at every line end, the last line included, whatever the source's line ends.
{ cat "$src"; [ -z "$(tail -c 1 "$src")" ] || echo; } | sed -e 's/\r$//' -e 's/$/\r/' >"$lines"
printf '\377\376' >"$tmp"
# iconv refuses a source that is not valid UTF-8.
iconv -f UTF-8 -t UTF-16LE "$lines" >>"$tmp"

# Where xmllint is installed, it checks that the result is well-formed.
if command -v xmllint >/dev/null 2>&1; then
  xmllint --noout "$tmp"
fi
mv -f "$tmp" "$out"
