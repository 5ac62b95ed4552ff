#!/usr/bin/env bash
# Authenticode-signs one Windows program with osslsigncode (SHA-256, a fixed signing time).
#
#   sign.sh [--keep-signed] [--identity IDENTITY.json] IN OUT
#
# The key comes from the environment, as file names only: SIGN_PFX with SIGN_PASSWORD_FILE,
# or SIGN_CERT and SIGN_KEY (SIGN_PASSWORD_FILE when the key is encrypted); without them the
# repository's test-only key (release/test-signing/). SIGN_TIMESTAMP_URL adds an RFC 3161
# time stamp. The signing time is SOURCE_DATE_EPOCH, else the time of the checked-out commit,
# so that two builds with the same key give the same bytes.
#
# No key or password is ever put on a command line or into a log: osslsigncode and openssl
# read the password from its file themselves (-readpass, -passin file:).
#
# --keep-signed: a program that carries a signature already is copied as it is.
# --identity: the product's identity (product_identity): its name and web address go into
# the signature, where the elevation prompt shows them.
# OUT appears only complete: on any failure the script prints one line that says why, leaves
# no OUT behind and ends with status 1. OUT is rewritten only when its bytes change.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
keep_signed=0 identity=
while [ $# -gt 2 ]; do
  case $1 in
    --keep-signed) keep_signed=1; shift ;;
    --identity) identity=$2; shift 2 ;;
    *) break ;;
  esac
done
if [ $# -ne 2 ]; then
  echo "usage: sign.sh [--keep-signed] [--identity IDENTITY.json] IN OUT" >&2
  exit 2
fi
in=$1 out=$2
label=$(basename "$out")
work=$(mktemp -d "${TMPDIR:-/tmp}/vantrelDL-sign.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() {
  rm -f "$out"
  echo "signing failed: $label: $*" >&2
  exit 1
}
readable() { [ -f "$1" ] && [ -r "$1" ]; }

command -v osslsigncode >/dev/null || fail "osslsigncode is not installed (scripts/install-deps.sh installs it)"
readable "$in" || fail "the program $in cannot be read"
[ "$(head -c 2 "$in")" = MZ ] || fail "$in is not a Windows program"

# A program that is signed already (a release file from PAYLOAD_INPUT_DIR) keeps its signature.
if [ $keep_signed = 1 ] && osslsigncode extract-signature -in "$in" -out "$work/existing.sig" >/dev/null 2>&1; then
  cmp -s "$in" "$out" 2>/dev/null || cp "$in" "$out" || fail "cannot write $out"
  exit 0
fi

# ---- the key: what was given, checked before anything is signed
key_args=()
cert_file=
if [ -n "${SIGN_PFX:-}" ] && { [ -n "${SIGN_CERT:-}" ] || [ -n "${SIGN_KEY:-}" ]; }; then
  fail "give either SIGN_PFX or SIGN_CERT with SIGN_KEY, not both"
elif [ -n "${SIGN_PFX:-}" ]; then
  readable "$SIGN_PFX" || fail "the key file SIGN_PFX=$SIGN_PFX cannot be read"
  pass_args=()
  if [ -n "${SIGN_PASSWORD_FILE:-}" ]; then
    readable "$SIGN_PASSWORD_FILE" || fail "the password file SIGN_PASSWORD_FILE=$SIGN_PASSWORD_FILE cannot be read"
    pass_args=(-passin "file:$SIGN_PASSWORD_FILE")
  else
    pass_args=(-passin pass:)
  fi
  # The certificate, for the check of its use; older files need OpenSSL's legacy algorithms.
  if ! openssl pkcs12 -in "$SIGN_PFX" "${pass_args[@]}" -nokeys -clcerts -out "$work/cert.pem" >"$work/openssl.txt" 2>&1 &&
     ! openssl pkcs12 -legacy -in "$SIGN_PFX" "${pass_args[@]}" -nokeys -clcerts -out "$work/cert.pem" >>"$work/openssl.txt" 2>&1; then
    if grep -qi 'mac verify\|invalid password' "$work/openssl.txt"; then
      [ -n "${SIGN_PASSWORD_FILE:-}" ] || fail "SIGN_PFX=$SIGN_PFX is protected by a password: set SIGN_PASSWORD_FILE to the file that holds it"
      fail "the password in SIGN_PASSWORD_FILE does not open SIGN_PFX=$SIGN_PFX"
    fi
    fail "SIGN_PFX=$SIGN_PFX is not a readable PKCS#12 file"
  fi
  cert_file=$work/cert.pem
  key_args=(-pkcs12 "$SIGN_PFX")
  [ -n "${SIGN_PASSWORD_FILE:-}" ] && key_args+=(-readpass "$SIGN_PASSWORD_FILE")
elif [ -n "${SIGN_CERT:-}" ] || [ -n "${SIGN_KEY:-}" ]; then
  [ -n "${SIGN_CERT:-}" ] || fail "SIGN_KEY needs SIGN_CERT, the certificate that goes with it"
  [ -n "${SIGN_KEY:-}" ] || fail "SIGN_CERT needs SIGN_KEY, the private key that goes with it"
  readable "$SIGN_CERT" || fail "the certificate file SIGN_CERT=$SIGN_CERT cannot be read"
  readable "$SIGN_KEY" || fail "the key file SIGN_KEY=$SIGN_KEY cannot be read"
  pass_args=(-passin pass:)
  if [ -n "${SIGN_PASSWORD_FILE:-}" ]; then
    readable "$SIGN_PASSWORD_FILE" || fail "the password file SIGN_PASSWORD_FILE=$SIGN_PASSWORD_FILE cannot be read"
    pass_args=(-passin "file:$SIGN_PASSWORD_FILE")
  fi
  if ! openssl pkey -in "$SIGN_KEY" "${pass_args[@]}" -noout >"$work/openssl.txt" 2>&1; then
    if grep -qi 'bad decrypt\|maybe wrong password\|bad password' "$work/openssl.txt"; then
      [ -n "${SIGN_PASSWORD_FILE:-}" ] || fail "SIGN_KEY=$SIGN_KEY is protected by a password: set SIGN_PASSWORD_FILE to the file that holds it"
      fail "the password in SIGN_PASSWORD_FILE does not open SIGN_KEY=$SIGN_KEY"
    fi
    fail "SIGN_KEY=$SIGN_KEY is not a readable private key (PEM or DER)"
  fi
  cert_file=$SIGN_CERT
  key_args=(-certs "$SIGN_CERT" -key "$SIGN_KEY")
  [ -n "${SIGN_PASSWORD_FILE:-}" ] && key_args+=(-readpass "$SIGN_PASSWORD_FILE")
else
  cert_file=$here/test-signing/TEST-ONLY-codesign-cert.pem
  key_args=(-certs "$cert_file" -key "$here/test-signing/TEST-ONLY-codesign-key.pem")
fi

# Windows accepts an Authenticode signature only from a certificate meant for code signing.
openssl x509 -in "$cert_file" -noout >/dev/null 2>&1 || fail "the certificate $cert_file cannot be read"
if ! openssl x509 -in "$cert_file" -noout -ext extendedKeyUsage 2>/dev/null | grep -q 'Code Signing'; then
  fail "the certificate $(openssl x509 -in "$cert_file" -noout -subject 2>/dev/null | sed 's/^subject=//') is not meant for code signing (no extended key usage 'Code Signing')"
fi

# ---- the signing time: fixed, never the clock
epoch=${SOURCE_DATE_EPOCH:-}
if [ -z "$epoch" ]; then
  epoch=$(git -C "$here" log -1 --format=%ct 2>/dev/null) || epoch=
fi
[ -n "$epoch" ] || epoch=$(stat -c %Y "$here/sign.sh")
case $epoch in *[!0-9]*|'') fail "SOURCE_DATE_EPOCH=$epoch is not a number of seconds" ;; esac

args=(sign "${key_args[@]}" -h sha256 -time "$epoch")
if [ -n "$identity" ]; then
  # product_identity writes one "key": "value" a line, escaping only quotes and backslashes.
  field() { sed -n "s/^ *\"$1\": \"\(.*\)\",\?\$/\1/p" "$identity" | sed 's/\\"/"/g; s/\\\\/\\/g'; }
  name=$(field PackageName) && url=$(field PublisherUrl)
  [ -n "$name" ] && [ -n "$url" ] || fail "the identity $identity cannot be read"
  args+=(-n "$name" -i "$url")
fi
[ -n "${SIGN_TIMESTAMP_URL:-}" ] && args+=(-ts "$SIGN_TIMESTAMP_URL")
args+=(-in "$in" -out "$work/signed")
if ! osslsigncode "${args[@]}" >"$work/osslsigncode.txt" 2>&1 || [ ! -s "$work/signed" ]; then
  if [ -n "${SIGN_TIMESTAMP_URL:-}" ] && grep -qi 'timestamp\|time stamp\|connect\|http' "$work/osslsigncode.txt"; then
    fail "the time-stamp server SIGN_TIMESTAMP_URL=$SIGN_TIMESTAMP_URL did not answer with a time stamp"
  fi
  fail "osslsigncode could not sign: $(grep -v '^\s*$' "$work/osslsigncode.txt" | tail -n 1)"
fi
# osslsigncode may write a file and still report a failed time stamp only in its text.
if [ -n "${SIGN_TIMESTAMP_URL:-}" ] && grep -qi 'failed' "$work/osslsigncode.txt"; then
  fail "the time-stamp server SIGN_TIMESTAMP_URL=$SIGN_TIMESTAMP_URL did not answer with a time stamp"
fi

if cmp -s "$work/signed" "$out" 2>/dev/null; then
  exit 0
fi
mv -f "$work/signed" "$out.partial" && mv -f "$out.partial" "$out" || { rm -f "$out.partial"; fail "cannot write $out"; }
