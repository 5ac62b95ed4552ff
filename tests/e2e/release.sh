#!/usr/bin/env bash
# End to end under Wine: the signed release, assembled once with the repository's test key
# exactly as make release assembles dist/release/.
#   - the setup's signature, and the signatures of the two programs a silent run installs;
#   - the winget manifests: valid against the 1.10.0 schemas, the setup's SHA-256, their
#     switches installing for both scopes, their entry equal to the installed-programs entry,
#     their return codes equal to the README's table and to real runs of the codes that can
#     be produced here (-1, 3, 4, 5, 7);
#   - a copy with one changed byte fails verification, and the setup's own check refuses it;
#   - bad keys (wrong password, missing file, no code-signing use, unreachable time-stamp
#     server) and a manifest that would not validate fail with one line and leave no
#     release folder.
#   release.sh PREFIX RELEASE_SETUP.exe IDENTITY.json WIZARDCTL.exe FIXTURE_DIR OUT_DIR STREAM_FILE
set -uo pipefail
prefix=$1 release_setup=$2 identity=$3 ctl=$4 fixtures=$5 out=$6 stream=$7
here=$(cd "$(dirname "$0")/../.." && pwd)
drive="$prefix/drive_c"
. "$here/tests/e2e/checks.sh"
# A vendor's settings in the environment must not change what is tested here.
unset SIGN_PFX SIGN_PASSWORD_FILE SIGN_CERT SIGN_KEY SIGN_TIMESTAMP_URL RELEASE_INSTALLER_URL
company="Tarnwick IT Solutions LTD"
user_dir="$drive/users/$(id -un)"
work=$(mktemp -d "${TMPDIR:-/tmp}/vantrelDL-release-test.XXXXXX")
cleanup() {
  rm -rf "$drive/e2e release user" "$drive/e2e release machine" "$drive/e2e release log" "$drive/e2e release damaged" \
    "$user_dir/Documents/$company" "$drive/users/Public/Documents/$company" \
    "$user_dir/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/$company" \
    "$drive/ProgramData/Microsoft/Windows/Start Menu/Programs/$company"
  rm -f "$user_dir/Desktop/vantrelDL.lnk" "$drive/users/Public/Desktop/vantrelDL.lnk"
  remove_installed_program_entries
}
trap 'rm -rf "$work"' EXIT
cleanup
# fact NAME: the first value of a fact about the manifests (tests/e2e/release-manifests.py).
fact() { awk -F '\t' -v name="$1" '$1 == name { print $2 }' "$work/facts"; }
cert=$out/test-certificate.pem
verify() { osslsigncode verify -in "$1" -CAfile "$cert" >"$work/verify.txt" 2>&1; }
# setup EXPECTED_CODE ARGS...: the signed setup, left alone within a time limit.
setup_code() {
  local expected=$1; shift
  timeout 120 "$here/scripts/wine-run.sh" "$prefix" "$out/vantrelDLSetup.exe" "$@" >"$work/setup.out" 2>&1
  local code=$?
  [ $code -eq 255 ] && code=-1
  check "setup $* ended by itself with exit code $expected (got $code)" test "$code" = "$expected"
}
# entry_value NAME: a value of the registry entry that `reg query` wrote to $work/entry.
entry_value() { sed -n "s/^ *$1 *REG_[A-Z_]* *//p" "$work/entry"; }

# 1. The release folder, made once.
"$here/release/assemble.sh" "$release_setup" "$identity" "$out" >"$work/assemble.out" 2>"$work/assemble.err"
check "the release was assembled" test $? -eq 0 -a -s "$out/vantrelDLSetup.exe"
check "the build says loudly that the release is test-signed" grep -q 'TEST-SIGNED' "$work/assemble.err"
check "the test certificate lies beside the setup" cmp -s "$cert" "$here/release/test-signing/TEST-ONLY-codesign-cert.pem"
check "SHA256SUMS names every other file, and each sum matches" \
  sh -c "cd '$out' && sha256sum --quiet -c SHA256SUMS && test \$(wc -l <SHA256SUMS) -eq \$(find . -type f ! -name SHA256SUMS | wc -l)"

# 2. The setup's signature: SHA-256, signed at the commit's time.
check "the setup's signature verifies" verify "$out/vantrelDLSetup.exe"
check "its digest is SHA-256" grep -q '^Message digest algorithm *: SHA256' "$work/verify.txt"
epoch=${SOURCE_DATE_EPOCH:-$(git -C "$here" log -1 --format=%ct)}
check "its signing time is the commit's" grep -q "Signing time: $(LC_ALL=C date -u -d "@$epoch" '+%b %e %H:%M:%S %Y') GMT" "$work/verify.txt"

# 3. The manifests.
python3 "$here/tests/e2e/release-manifests.py" "$out" "$here/tests/data/winget-schemas" \
  'C:\e2e release user' 'C:\e2e release log\install user.log' \
  'C:\e2e release machine' 'C:\e2e release log\install machine.log' >"$work/facts"
check "the manifests were read" test $? -eq 0
check "the manifests validate against the winget 1.10.0 schemas ($(fact valid))" test "$(fact valid)" = yes
sha=$(sha256sum "$out/vantrelDLSetup.exe" | cut -c1-64 | tr a-f A-F)
for scope in machine user; do
  check "the $scope installer names the setup's SHA-256" test "$(fact sha.$scope)" = "$sha"
done
readme_codes=$(sed -n '/^Exit codes of `vantrelDLSetup.exe`/,/^The uninstaller/p' "$here/README.md" |
  sed -n 's/^| \(-\?[1-9][0-9]*\) |.*/\1/p' | tr '\n' ' ' | sed 's/ $//')
check "the return codes are those of the README's table ($readme_codes)" test "$(fact codes)" = "$readme_codes"

# 4. An installation with the manifest's switches, for each scope, as winget starts it.
mkdir -p "$drive/e2e release log"
for scope in user machine; do
  mapfile -t args < <(awk -F '\t' -v name="command.$scope" '$1 == name { for (i = 2; i <= NF; i++) print $i }' "$work/facts")
  setup_code 0 "${args[@]}"
  program="$drive/e2e release $scope/$company/vantrelDL"
  for f in vantrelDL.exe vantrelDLUninst.exe; do
    check "$scope: the installed $f carries a signature that verifies" verify "$program/$f"
  done
  check "$scope: the log went where the manifest's switch said" grep -q 'vantrelDLSetup: exit code 0' "$drive/e2e release log/install $scope.log"
  root=HKCU; [ $scope = machine ] && root=HKLM
  run reg query "$root\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$(fact entry.ProductCode)" /reg:64 \
    >"$work/entry" 2>/dev/null
  check "$scope: the entry under the manifest's ProductCode names the folder" \
    test "$(entry_value InstallLocation)" = "C:\\e2e release $scope\\$company\\vantrelDL\\"
  for name in DisplayName Publisher DisplayVersion; do
    check "$scope: $name of the entry is the manifest's" test "$(entry_value $name)" = "$(fact entry.$name)"
  done
done

# 5. Each exit code that can be produced here, and the manifest's response to it.
response() { check "exit code $1 means $2 to winget" test "$(fact "response.$1")" = "$2"; }
setup_code 5 /S /NOSUCHSWITCH; response 5 invalidParameter
setup_code 4 /S /CURRENTUSER '/D=relative\sub'; response 4 invalidParameter
if [ -f "$fixtures/ready-full" ]; then
  setup_code 3 /S /CURRENTUSER '/D=Q:\'; response 3 diskFull
fi
"$here/scripts/wine-run.sh" "$prefix" "C:\\e2e release user\\$company\\vantrelDL\\vantrelDL.exe" >/dev/null 2>&1 &
"$here/scripts/wine-run.sh" "$prefix" "$ctl" wait TMainForm 30 >/dev/null 2>&1
setup_code -1 /S /CURRENTUSER; response -1 packageInUse
"$here/scripts/wine-run.sh" "$prefix" "$ctl" wait TMainForm 10 close wait-exit 20 >/dev/null 2>&1
wait
user_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\vantrelDL'
run reg add "$user_key" /v DisplayVersion /t REG_SZ /d 9.9.9.9 /f >/dev/null 2>&1
setup_code 9 /S /CURRENTUSER; response 9 downgrade
run reg add "$user_key" /v DisplayVersion /t REG_SZ /d "$(fact entry.DisplayVersion)" /f >/dev/null 2>&1
for scope in machine user; do
  check "the $scope installer upgrades with /CLOSEAPPLICATIONS" test "$(fact upgrade.$scope)" = /CLOSEAPPLICATIONS
done

# 6. One changed byte in an embedded stream: the signature no longer verifies, and the
#    setup's own check of its payload refuses the installation (exit code 7, nothing written).
damaged="$work/damaged/vantrelDLSetup.exe"
mkdir -p "$work/damaged" && cp "$out/vantrelDLSetup.exe" "$damaged"
pattern=$(od -An -tx1 -j100 -N32 "$stream" | tr -d ' \n' | sed 's/../\\x&/g')
offsets=$(LC_ALL=C grep -obUaP "$pattern" "$damaged" | cut -d: -f1)
check "the stream is found once in the release setup" test "$(echo "$offsets" | wc -w)" -eq 1
at=$((offsets + 16))
byte=$(od -An -tu1 -j"$at" -N1 "$damaged" | tr -d ' ')
printf "\\x$(printf %02x $((byte ^ 0x01)))" | dd of="$damaged" bs=1 seek="$at" conv=notrunc status=none
check "the copy differs in one byte" test "$(cmp -l "$out/vantrelDLSetup.exe" "$damaged" | wc -l)" -eq 1
check "the changed copy fails verification" sh -c "! osslsigncode verify -in '$damaged' -CAfile '$cert' >/dev/null 2>&1"
timeout 120 "$here/scripts/wine-run.sh" "$prefix" "$damaged" /S /CURRENTUSER '/D=C:\e2e release damaged' >/dev/null 2>&1
code=$?
check "the changed copy ended with exit code 7 (got $code)" test $code -eq 7
check "it wrote nothing" test ! -e "$drive/e2e release damaged"
response 7 custom
# Another installation or removal in progress (exit code 8, tests/e2e/runs-meet.sh makes it).
response 8 installInProgress

# 7. Bad keys and bad settings: one line that says why, no release folder, nothing left beside it.
openssl pkcs12 -export -in "$here/release/test-signing/TEST-ONLY-codesign-cert.pem" \
  -inkey "$here/release/test-signing/TEST-ONLY-codesign-key.pem" -out "$work/key.pfx" -passout file:<(echo right) 2>/dev/null
echo right >"$work/right.txt"; echo wrong >"$work/wrong.txt"
openssl req -x509 -newkey rsa:2048 -nodes -keyout "$work/plain-key.pem" -out "$work/plain-cert.pem" -days 30 \
  -subj '/CN=TEST ONLY - no code signing' 2>/dev/null
# bad_release DESCRIPTION WORDS_OF_THE_LINE ENV...
bad_release() {
  local what=$1 words=$2; shift 2
  mkdir -p "$work/bad"
  env "$@" "$here/release/assemble.sh" "$release_setup" "$identity" "$work/bad/release" >/dev/null 2>"$work/bad.err"
  local status=$?
  check "$what: make release fails (status $status)" test $status -ne 0
  check "$what: in one line that says so" test "$(wc -l <"$work/bad.err")" -eq 1 -a -n "$(grep -F "$words" "$work/bad.err")"
  check "$what: no release folder and nothing half-made" test -z "$(ls -A "$work/bad")"
  cat "$work/bad.err"
}
bad_release "a wrong password" "does not open SIGN_PFX" SIGN_PFX="$work/key.pfx" SIGN_PASSWORD_FILE="$work/wrong.txt"
bad_release "a missing key file" "cannot be read" SIGN_PFX="$work/missing.pfx" SIGN_PASSWORD_FILE="$work/right.txt"
bad_release "a missing password file" "SIGN_PASSWORD_FILE=$work/missing.txt cannot be read" SIGN_PFX="$work/key.pfx" \
  SIGN_PASSWORD_FILE="$work/missing.txt"
bad_release "a protected key file without a password file" "is protected by a password" SIGN_PFX="$work/key.pfx"
openssl pkey -in "$here/release/test-signing/TEST-ONLY-codesign-key.pem" -aes256 -passout file:"$work/right.txt" \
  -out "$work/encrypted-key.pem" 2>/dev/null
bad_release "a wrong password for an encrypted key" "does not open SIGN_KEY" \
  SIGN_CERT="$here/release/test-signing/TEST-ONLY-codesign-cert.pem" SIGN_KEY="$work/encrypted-key.pem" \
  SIGN_PASSWORD_FILE="$work/wrong.txt"
bad_release "an encrypted key without a password file" "is protected by a password" \
  SIGN_CERT="$here/release/test-signing/TEST-ONLY-codesign-cert.pem" SIGN_KEY="$work/encrypted-key.pem"
bad_release "a certificate without the code-signing use" "not meant for code signing" \
  SIGN_CERT="$work/plain-cert.pem" SIGN_KEY="$work/plain-key.pem"
bad_release "an unreachable time-stamp server" "time-stamp server" SIGN_PFX="$work/key.pfx" \
  SIGN_PASSWORD_FILE="$work/right.txt" SIGN_TIMESTAMP_URL=http://127.0.0.1:9/
# A manifest that would not validate (a download address that is no web address) stops it too.
bad_release "an installer address that the schema refuses" "does not validate" RELEASE_INSTALLER_URL=ftp://example.invalid/setup.exe
# A program of PAYLOAD_INPUT_DIR that carries a signature of its own keeps it, byte for byte.
osslsigncode sign -certs "$work/plain-cert.pem" -key "$work/plain-key.pem" -h sha256 \
  -in "$program/vantrelDLUninst.exe" -out "$work/vendor-signed.exe" >/dev/null 2>&1
osslsigncode remove-signature -in "$work/vendor-signed.exe" -out "$work/unsigned.exe" >/dev/null 2>&1
"$here/release/sign.sh" --keep-signed "$work/vendor-signed.exe" "$work/kept.exe" 2>/dev/null
check "a signed input keeps its own signature" cmp -s "$work/vendor-signed.exe" "$work/kept.exe"
"$here/release/sign.sh" --keep-signed "$work/unsigned.exe" "$work/ours.exe" 2>/dev/null
check "an unsigned input is signed with the release's key" sh -c "osslsigncode verify -in '$work/ours.exe' -CAfile '$cert' >/dev/null 2>&1"
# The same key from a password-protected file signs to the same bytes.
SIGN_PFX="$work/key.pfx" SIGN_PASSWORD_FILE="$work/right.txt" \
  "$here/release/assemble.sh" "$release_setup" "$identity" "$work/pfx-release" >/dev/null 2>&1
check "the same key from a PKCS#12 file with its password gives the same signed setup" \
  cmp -s "$work/pfx-release/vantrelDLSetup.exe" "$out/vantrelDLSetup.exe"
check "a release signed with a given key carries no test certificate" test ! -e "$work/pfx-release/test-certificate.pem"

cleanup
end_of_checks
