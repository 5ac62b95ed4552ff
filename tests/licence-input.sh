#!/bin/sh
# The build's handling of the libraries' licence file (cmake/licence.cmake), run as a script:
# real libraries without their licence refuse the build; with it, its bytes are embedded;
# the stand-ins embed nothing.   licence-input.sh CMAKE SOURCE_DIR WORK_DIR
set -u
cmake=$1 source=$2 work=$3
rm -rf "$work" && mkdir -p "$work/real" "$work/out"
failures=0
check() { what=$1; shift; if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failures=$((failures + 1)); fi; }
run() { "$cmake" -DPAYLOAD_INPUT_DIR="$1" -DLICENCE_OUTPUT_DIR="$work/out" -P "$source/cmake/licence.cmake" >"$work/log" 2>&1; }

printf 'MZ' >"$work/real/libeay32.dll"
printf 'MZ' >"$work/real/libssl32.dll"
run "$work/real"; status=$?
check "real libraries without their licence: refused" test $status -ne 0
check "the refusal names the file it wants" grep -q 'openssl-LICENSE.txt' "$work/log"

printf 'LICENSE ISSUES\n  A\302\251\n' >"$work/real/openssl-LICENSE.txt"
run "$work/real"; status=$?
check "with the licence file: accepted" test $status -eq 0
check "its bytes are embedded" grep -q '0x4c,0x49,0x43,0x45,0x4e,0x53,0x45,0x20,0x49,0x53,0x53,0x55,0x45,0x53,0x0a,0x20,0x20,0x41,0xc2,0xa9,0x0a,0' "$work/out/thirdPartyLicence.cpp"

run ""; status=$?
check "the stand-ins: accepted" test $status -eq 0
check "the stand-ins: nothing embedded" grep -q '= {0};' "$work/out/thirdPartyLicence.cpp"
[ $failures -eq 0 ]
