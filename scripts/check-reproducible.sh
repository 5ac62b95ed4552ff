#!/usr/bin/env bash
# Builds the committed state (HEAD) twice, from clean clones in two different temporary
# folders one after the other, and compares the SHA-256 of every release output: the setup
# program, the eight payload inputs, their zlib streams and the generated payload sources,
# and the signed release of make release (dist/release/: signed with the key that the
# SIGN_* settings name, else the repository's test key; a time stamp from a server is
# never the same twice, so SIGN_TIMESTAMP_URL is left out here).
# Exit status 0 when all are byte for byte the same, 1 when any differs.
#
#   scripts/check-reproducible.sh            (KEEP=1 keeps the two trees for a closer look)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
commit=$(git -C "$root" rev-parse HEAD)
jobs=${JOBS:-$(nproc)}

# No compiler cache may play a part: each build compiles everything itself.
unset CCACHE_BASEDIR CMAKE_C_COMPILER_LAUNCHER CMAKE_CXX_COMPILER_LAUNCHER
export CCACHE_DISABLE=1
# Tools that honour it take their dates from the commit, never from the clock.
SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct "$commit")
export SOURCE_DATE_EPOCH
unset SIGN_TIMESTAMP_URL

if ! git -C "$root" diff --quiet HEAD; then
  echo "note: uncommitted changes are not part of the check; it builds commit $commit"
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/vantrelDL-repro.XXXXXX")
if [ "${KEEP:-0}" = 1 ]; then
  echo "keeping the trees in $work"
else
  trap 'rm -rf "$work"' EXIT
fi

# Two folders of different depth and name length, so that a build path in an output shows.
trees=("$work/a/vantrelDL" "$work/second-build/elsewhere/vantrelDL")

build_tree() {
  local tree=$1
  git clone -q --no-hardlinks "$root" "$tree"
  git -C "$tree" checkout -q --detach "$commit"
  echo "building $commit in $tree ($(date -u +%H:%M:%S))"
  cmake -S "$tree" -B "$tree/build/host" -DCMAKE_BUILD_TYPE=Release -DDIST_DIR="$tree/dist" >"$tree/build.log"
  cmake --build "$tree/build/host" -j "$jobs" --target payloadgen product_identity >>"$tree/build.log"
  cmake -S "$tree" -B "$tree/build/win" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
    -DCMAKE_BUILD_TYPE=Release -DDIST_DIR="$tree/dist" -DHOST_BUILD_DIR="$tree/build/host" \
    -DPAYLOAD_INPUT_DIR="${PAYLOAD_INPUT_DIR:-}" >>"$tree/build.log"
  cmake --build "$tree/build/win" -j "$jobs" --target vantrelDLSetup payload_inputs >>"$tree/build.log"
  cmake --build "$tree/build/win" -j "$jobs" --target release >>"$tree/build.log" 2>&1
}

# The outputs, named relative to their tree, each with its SHA-256.
hash_outputs() {
  local tree=$1
  (cd "$tree" && {
    echo dist/vantrelDLSetup.exe
    find build/win/payload-inputs build/win/payload-generated build/win/release/signed-inputs \
      build/win/release/payload-generated dist/release -type f
  } | LC_ALL=C sort | xargs sha256sum)
}

for tree in "${trees[@]}"; do
  mkdir -p "$(dirname "$tree")"
  if ! build_tree "$tree"; then
    echo "the build in $tree failed; its log:" >&2
    tail -n 40 "$tree/build.log" >&2
    exit 1
  fi
  hash_outputs "$tree" >"$tree.sha256"
done

count=$(wc -l <"${trees[0]}.sha256")
if diff -u "${trees[0]}.sha256" "${trees[1]}.sha256"; then
  echo "reproducible: all $count outputs are byte for byte the same in both builds"
  sed -n '/vantrelDLSetup.exe$/p' "${trees[0]}.sha256"
  exit 0
fi
echo "NOT reproducible: the outputs above differ between the two builds" >&2
exit 1
