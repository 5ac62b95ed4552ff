#!/usr/bin/env bash
# make bench: every figure with its goal, each ratio measured side by side in one run.
#
#   the setup image: its size and what it carries besides the zlib streams
#   per payload (the build's own; and the one in PAYLOAD_INPUT_DIR when that names a folder):
#     payloadgen generate against xxd -i on the payload's streams
#     the extraction against its floor, under Wine
#     compiling the payload's generated sources (the release payload: the time it adds)
#   the log viewer on logs of 10 MB and 50 MB against reading the file alone
#
# Files missing from PAYLOAD_INPUT_DIR are taken from the build's own, as the build does.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
host=$root/build/host
win=$root/build/win
prefix=$win/wineprefix-test
work=$(mktemp -d "${TMPDIR:-/tmp}/vantrelDL-bench.XXXXXX")
cleanup() {
  rm -rf "$work" "$win/bench-extract" "$win/bench-extract-result.txt" "$win/bench-logs"
  "$root/scripts/wine-prefix.sh" "$prefix" stop >/dev/null 2>&1 || true
}
trap cleanup EXIT

# The payload files in the order the setup installs them.
mapfile -t names < <(sed -n 's/^ *L"\(.*\)",$/\1/p' "$win/generated/product/payloadFileList.h")
mb() { awk -v b="$1" 'BEGIN { printf "%.2f MB", b / 1e6 }'; }
size_of() { stat -c %s "$1"; }

# ---- the image that the build made
built_payload=$(sed -n 's/^PAYLOAD_INPUT_DIR:PATH=//p' "$win/CMakeCache.txt")
image=$root/dist/vantrelDLSetup.exe
streams=0
for name in "${names[@]}"; do
  streams=$((streams + $(size_of "$win/payload-generated/$name/$name.zip")))
done
overhead=$(($(size_of "$image") - streams))
[ -n "$built_payload" ] || built_payload="the build's own"
echo "== the setup image (payload: $built_payload)"
echo "  vantrelDLSetup.exe: $(size_of "$image") bytes ($(mb "$(size_of "$image")")), of which $streams bytes of zlib streams"
echo "  program, runtime and resources around the streams: $overhead bytes ($(mb $overhead); goal: at most 0.60 MB)"

# The flags with which the build compiles the generated payload sources.
flags_make=$win/CMakeFiles/payload_data.dir/flags.make
cxx=$(sed -n 's/^set(CMAKE_CXX_COMPILER "\(.*\)")$/\1/p' "$win"/CMakeFiles/*/CMakeCXXCompiler.cmake | head -n 1)
read -r -a cxx_flags < <(sed -n 's/^CXX_FLAGS = //p' "$flags_make")

# Compiles the generated sources in $1 two at a time (the build's -j2); prints the seconds
# on the clock, then the compiler's processor seconds (on a shared machine the clock also
# counts other people's work).
compile_seconds() {
  local start end cpu
  start=$(date +%s.%N)
  cpu=$( { TIMEFORMAT='%U %S'; time find "$1" -name '*.cpp' -print0 |
    xargs -0 -P 2 -I{} "$cxx" "${cxx_flags[@]}" -c {} -o {}.obj >&2; } 2>&1 | tail -n 1) || return 1
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" -v c="$cpu" 'BEGIN { split(c, t, " "); printf "%.1f %.1f", b - a, t[1] + t[2] }'
}

# One payload: $1 a label, $2 a folder of inputs (empty: the build's own).
bench_payload() {
  local label=$1 inputs=$2 dir=$work/$1 name input
  mkdir -p "$dir/streams" "$dir/generated"
  local stream_args=() stream_files=()
  for name in "${names[@]}"; do
    input=$win/payload-inputs/$name
    [ -n "$inputs" ] && [ -f "$inputs/$name" ] && input=$inputs/$name
    "$host/payloadgen" compress "$input" "$dir/streams/$name.zip"
    mkdir -p "$dir/generated/$name"
    "$host/payloadgen" generate "$dir/streams/$name.zip" "$dir/generated/$name/$name"
    stream_files+=("$dir/streams/$name.zip")
    stream_args+=("Z:$dir/streams/$name.zip")
  done

  echo "== payloadgen generate against xxd -i ($label payload)"
  (cd "$host" && ./host_generate "${stream_files[@]}")

  echo "== extraction against its floor, under Wine ($label payload)"
  "$root/scripts/wine-run.sh" "$prefix" "$win/win_extract.exe" "Z:$win/bench-extract" "${stream_args[@]}"

  read -r wall cpu < <(compile_seconds "$dir/generated") || true
  if [ -z "${cpu:-}" ]; then
    echo "compiling the generated sources of the $label payload failed" >&2
    exit 1
  fi
  compile_wall[$label]=$wall
  compile_cpu[$label]=$cpu
  echo "== compiling the generated sources ($label payload, two at a time): $wall s ($cpu s of processor time)"
}

# ---- the whole silent installation, timed from outside, against its floor: a minimal
# program (win_extract's floor) that inflates the same streams and writes them, also
# started and timed from outside. Each run installs into an emptied folder (untimed), for
# all users (/S: Wine's user holds a full administrator token, so the setup installs in its
# own process) and for the current user (/S /CURRENTUSER). Median of 7 after a warm-up.
seconds_of() { local a b; a=$(date +%s.%N); "$@" >/dev/null 2>&1; local rc=$?; b=$(date +%s.%N);
  awk -v a="$a" -v b="$b" 'BEGIN { printf "%.3f", b - a }'; return $rc; }
median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
forget_installations() {
  local key='Software\Microsoft\Windows\CurrentVersion\Uninstall\vantrelDL'
  "$root/scripts/wine-run.sh" "$prefix" reg delete "HKLM\\$key" /f /reg:64 >/dev/null 2>&1 || true
  "$root/scripts/wine-run.sh" "$prefix" reg delete "HKCU\\$key" /f >/dev/null 2>&1 || true
}
# bench_silent LABEL SWITCH...: the silent installation with the switches against the floor.
bench_silent() {
  local label=$1; shift
  local target="$prefix/drive_c/bench silent" floor_dir=$win/bench-floor
  local stream_args=() name run t setup_times=() floor_times=()
  for name in "${names[@]}"; do stream_args+=("Z:$win/payload-generated/$name/$name.zip"); done
  "$root/scripts/wine-prefix.sh" "$prefix" null >/dev/null
  for run in 0 1 2 3 4 5 6 7; do
    rm -rf "$target" "$floor_dir"; mkdir -p "$floor_dir"
    forget_installations
    t=$(seconds_of "$root/scripts/wine-run.sh" "$prefix" "$image" /S "$@" /NODESKTOPICON /NOSTARTMENU '/D=C:\bench' silent) ||
      { echo "  the silent installation ($label) failed" >&2; return 1; }
    [ $run -gt 0 ] && setup_times+=("$t")
    t=$(seconds_of "$root/scripts/wine-run.sh" "$prefix" "$win/win_extract.exe" --child floor "Z:$floor_dir/." "${stream_args[@]}") ||
      { echo "  the floor run failed" >&2; return 1; }
    [ $run -gt 0 ] && floor_times+=("$t")
  done
  rm -rf "$target" "$floor_dir" "$win/bench-floor-result.txt"
  forget_installations
  local s f
  s=$(median "${setup_times[@]}"); f=$(median "${floor_times[@]}")
  echo "== the whole silent installation against its floor, $label, both timed from outside (the build's payload)"
  echo "  vantrelDLSetup.exe /S $*: $s s; floor (inflate the streams and write them): $f s"
  awk -v s="$s" -v f="$f" 'BEGIN { printf "  ratio: %.2f (goal: at most 1.15)\n", s / f }'
}
bench_silent "for all users"
bench_silent "for the current user" /CURRENTUSER

# ---- the log viewer on logs of 10 MB and 50 MB against reading the file alone, each run a
# process of its own: time until the first text and the whole log are in the memo, the
# longest the window thread was busy with one message meanwhile, peak memory growth.
echo "== the log viewer on big logs against reading the file alone, under Wine"
mkdir -p "$win/bench-logs"
"$root/scripts/wine-run.sh" "$prefix" "$win/win_logviewer.exe" "Z:$win/bench-logs"
rm -rf "$win/bench-logs"

declare -A compile_wall compile_cpu
bench_payload own ""
if [ -n "${PAYLOAD_INPUT_DIR:-}" ]; then
  if [ ! -d "$PAYLOAD_INPUT_DIR" ]; then
    echo "PAYLOAD_INPUT_DIR=$PAYLOAD_INPUT_DIR is not a folder" >&2
    exit 1
  fi
  bench_payload release "$PAYLOAD_INPUT_DIR"
  added=$(awk -v a="${compile_wall[own]}" -v b="${compile_wall[release]}" 'BEGIN { printf "%.1f", b - a }')
  added_cpu=$(awk -v a="${compile_cpu[own]}" -v b="${compile_cpu[release]}" 'BEGIN { printf "%.1f", b - a }')
  echo "  the release payload's sources add $added s to the build ($added_cpu s of processor time;" \
    "goal: at most 15 s on 2 cores)"
fi
