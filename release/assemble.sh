#!/usr/bin/env bash
# Assembles a release folder from the release setup program that the build linked:
#
#   assemble.sh SETUP.exe IDENTITY.json OUT_FOLDER
#
#   OUT_FOLDER/vantrelDLSetup.exe          the setup, Authenticode-signed (release/sign.sh)
#   OUT_FOLDER/winget/<id>*.yaml            the winget manifests of this version, validated
#   OUT_FOLDER/test-certificate.pem         only when signed with the repository's test key
#   OUT_FOLDER/SHA256SUMS                   the SHA-256 of every other file of the folder
#
# Settings from the environment: the key as release/sign.sh reads it, and
# RELEASE_INSTALLER_URL, the download address that the installer manifest names (default: a
# placeholder under download.example.invalid).
#
# Everything is made in a temporary folder beside OUT_FOLDER, which replaces OUT_FOLDER only
# when complete: a failure prints one line that says why (from the step that failed),
# removes OUT_FOLDER and ends with status 1, so no half-signed release is ever left.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
if [ $# -ne 3 ]; then
  echo "usage: assemble.sh SETUP.exe IDENTITY.json OUT_FOLDER" >&2
  exit 2
fi
setup=$1 identity=$2 out=$3
parent=$(dirname "$out")
mkdir -p "$parent" || { echo "release failed: cannot make $parent" >&2; exit 1; }
rm -rf "$out"
staging=$(mktemp -d "$parent/.release-partial.XXXXXX") || { echo "release failed: cannot write into $parent" >&2; exit 1; }
trap 'rm -rf "$staging"' EXIT
give_up() {
  [ $# -gt 0 ] && echo "release failed: $*" >&2
  exit 1
}

# product_identity writes one "key": "value" a line; a version needs no unescaping.
version=$(sed -n 's/^ *"PackageVersion": "\(.*\)",\?$/\1/p' "$identity" 2>/dev/null)
[ -n "$version" ] || give_up "the product's identity $identity cannot be read"

# The same key decides as in release/sign.sh: none given means the test key.
test_signed=0
[ -z "${SIGN_PFX:-}${SIGN_CERT:-}${SIGN_KEY:-}" ] && test_signed=1

"$here/sign.sh" --identity "$identity" "$setup" "$staging/vantrelDLSetup.exe" || give_up

url=${RELEASE_INSTALLER_URL:-https://download.example.invalid/vantrelDL/$version/vantrelDLSetup.exe}
python3 "$here/wingetManifests.py" --identity "$identity" --exit-codes "$root/setupstate/exitCodes.h" \
  --setup "$staging/vantrelDLSetup.exe" --installer-url "$url" --schemas "$root/tests/data/winget-schemas" \
  --out "$staging/winget" || give_up

if [ $test_signed = 1 ]; then
  cp "$here/test-signing/TEST-ONLY-codesign-cert.pem" "$staging/test-certificate.pem" || give_up "cannot copy the test certificate"
fi
# Every file's sum, names relative to the folder, in a fixed order.
sums=$(cd "$staging" && find . -type f -printf '%P\n' | LC_ALL=C sort | xargs -d '\n' sha256sum) &&
  printf '%s\n' "$sums" >"$staging/SHA256SUMS" || give_up "cannot write SHA256SUMS"
find "$staging" -type d -exec chmod 755 {} + && find "$staging" -type f -exec chmod 644 {} +

mv "$staging" "$out" || give_up "cannot move the release into $out"
trap - EXIT
echo "release: $out"
sed 's/^/  /' "$out/SHA256SUMS"
if [ $test_signed = 1 ]; then
  cat >&2 <<EOF
************************************************************************************
WARNING: this release is TEST-SIGNED with the repository's TEST-ONLY key.
Windows does not trust it; it is for tests alone and must never be published.
Sign with a real code-signing certificate: make release SIGN_PFX=... SIGN_PASSWORD_FILE=...
************************************************************************************
EOF
fi
