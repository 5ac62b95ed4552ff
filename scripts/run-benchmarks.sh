#!/usr/bin/env bash
# make bench: every figure with its goal, each ratio measured side by side in one run, and
# the README's performance table rewritten from them (between its two marker lines).
#
#   the setup image: its size and what it carries besides the zlib streams, against NSIS's
#   the whole silent installation (all users, current user) against NSIS-zlib built from the
#     same files and against its own floor, all started and timed from outside, under Wine
#   the time to the first (licence) page, against NSIS-zlib with a licence page
#   the extraction paths against their floor, under Wine: the setup's per-file extraction and
#     the extraction of the pieces on one thread and on one per core
#   what the restart points cost in stream size
#   the three links, against the link object's own file save
#   payloadgen generate against xxd -i on the payload's streams
#   compiling the payload's generated sources (the release-sized payload: the time it adds)
#   the log viewer on logs of 10 MB and 50 MB against reading the file alone
#
# Payloads: the build's own, and a release-sized one: the folder PAYLOAD_INPUT_DIR names, else
# stand-ins from sample_payload (files missing from the folder are the build's own). NSIS comes
# from Debian's `nsis` package, installed here when it is missing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
host=$root/build/host
win=$root/build/win
prefix=$win/wineprefix-test
readme=${BENCH_README:-$root/README.md}
work=$(mktemp -d "${TMPDIR:-/tmp}/vantrelDL-bench.XXXXXX")
cleanup() {
  rm -rf "$work" "$win/bench-extract" "$win/bench-extract-result.txt" "$win/bench-logs" "$win/bench-floor" \
    "$win/bench-floor-result.txt" "$prefix/drive_c/bench silent" "$prefix/drive_c/bench nsis" "$prefix/drive_c/bench-links"
  "$root/scripts/wine-prefix.sh" "$prefix" stop >/dev/null 2>&1 || true
}
trap cleanup EXIT

if ! command -v makensis >/dev/null; then
  echo "installing Debian's nsis package for the comparison"
  as_root=()
  [ "$(id -u)" -ne 0 ] && as_root=(sudo)
  DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -q --no-install-recommends nsis >/dev/null
fi

# The payload files in the order the setup installs them.
mapfile -t names < <(sed -n 's/^ *L"\(.*\)",$/\1/p' "$win/generated/product/payloadFileList.h")
mb() { awk -v b="$1" 'BEGIN { printf "%.2f MB", b / 1e6 }'; }
size_of() { stat -c %s "$1"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
ms() { awk -v s="$1" 'BEGIN { printf "%.0f ms", s * 1000 }'; }
thousands() { sed ':a;s/\B[0-9]\{3\}\>/,&/;ta' <<<"$1"; }
cores=$(nproc)

# The table's rows: "benchmark|measured|goal".
rows=()
row() { rows+=("$1|$2|$3"); }

# ---- the image that the build made, and NSIS's program around its data
built_payload=$(sed -n 's/^PAYLOAD_INPUT_DIR:PATH=//p' "$win/CMakeCache.txt")
image=$root/dist/vantrelDLSetup.exe
streams=0
for name in "${names[@]}"; do
  streams=$((streams + $(size_of "$win/payload-generated/$name/$name.zip")))
done
overhead=$(($(size_of "$image") - streams))
[ -n "$built_payload" ] || built_payload="the build's own"
mkdir -p "$work/nsis"
# NSIS's program around the data: an installer with nothing to install.
cat >"$work/nsis/empty.nsi" <<NSI
Target amd64-unicode
SetCompressor zlib
Name "empty"
OutFile "$work/nsis/empty.exe"
RequestExecutionLevel user
SilentInstall silent
Section
SectionEnd
NSI
makensis -V1 "$work/nsis/empty.nsi"
nsis_overhead=$(size_of "$work/nsis/empty.exe")
echo "== the setup image (payload: $built_payload)"
echo "  vantrelDLSetup.exe: $(size_of "$image") bytes ($(mb "$(size_of "$image")")), of which $streams bytes of zlib streams"
echo "  program, runtime and resources around the streams: $overhead bytes ($(mb $overhead); goal: at most 0.37 MB)"
echo "  NSIS (zlib, amd64) with nothing to install: $nsis_overhead bytes"
row "the program, runtime and resources around the streams (\`vantrelDLSetup.exe\`: $(thousands "$(size_of "$image")") bytes, of which $(thousands $streams) bytes of streams)" \
  "$(thousands $overhead) bytes ($(mb $overhead)); NSIS-zlib with nothing to install: $(thousands $nsis_overhead) bytes" \
  "at most 0.37 MB"

# ---- the release-sized payload
release=$work/release-inputs
mkdir -p "$release"
if [ -n "${PAYLOAD_INPUT_DIR:-}" ]; then
  [ -d "$PAYLOAD_INPUT_DIR" ] || { echo "PAYLOAD_INPUT_DIR=$PAYLOAD_INPUT_DIR is not a folder" >&2; exit 1; }
  release_label="the payload in $PAYLOAD_INPUT_DIR"
  for name in "${names[@]}"; do
    if [ -f "$PAYLOAD_INPUT_DIR/$name" ]; then cp "$PAYLOAD_INPUT_DIR/$name" "$release/"; else cp "$win/payload-inputs/$name" "$release/"; fi
  done
else
  release_label="release-sized stand-ins"
  "$host/sample_payload" "$release" >/dev/null
fi

# ---- the extraction paths against their floor, per payload; and what restart points cost
declare -A compile_wall compile_cpu
# Compiles the generated sources in $1 two at a time (the build's -j2); prints the seconds on
# the clock, then the compiler's processor seconds.
flags_make=$win/CMakeFiles/payload_data.dir/flags.make
cxx=$(sed -n 's/^set(CMAKE_CXX_COMPILER "\(.*\)")$/\1/p' "$win"/CMakeFiles/*/CMakeCXXCompiler.cmake | head -n 1)
read -r -a cxx_flags < <(sed -n 's/^CXX_FLAGS = //p' "$flags_make")
compile_seconds() {
  local start end cpu
  start=$(date +%s.%N)
  cpu=$( { TIMEFORMAT='%U %S'; time find "$1" -name '*.cpp' -print0 |
    xargs -0 -P 2 -I{} "$cxx" "${cxx_flags[@]}" -I "$root" -c {} -o {}.obj >&2; } 2>&1 | tail -n 1) || return 1
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" -v c="$cpu" 'BEGIN { split(c, t, " "); printf "%.1f %.1f", b - a, t[1] + t[2] }'
}

# One payload: $1 a key, $2 its label, $3 a folder of inputs.
bench_payload() {
  local key=$1 label=$2 inputs=$3 dir=$work/$1 name input installed=0 plain=0 restart=0
  mkdir -p "$dir/streams" "$dir/generated"
  local stream_args=() stream_files=()
  for name in "${names[@]}"; do
    input=$inputs/$name
    "$host/payloadgen" compress "$input" "$dir/streams/$name.zip"
    mkdir -p "$dir/generated/$name"
    "$host/payloadgen" generate "$dir/streams/$name.zip" "$dir/generated/$name/$name"
    "$host/payloadgen" checksum "$dir/streams/$name.zip" "$dir/generated/$name/$name"
    "$host/payloadgen" pieces "$dir/streams/$name.zip" "$dir/generated/$name/$name"
    stream_files+=("$dir/streams/$name.zip")
    stream_args+=("Z:$dir/streams/$name.zip")
    installed=$((installed + $(size_of "$input")))
    restart=$((restart + $(size_of "$dir/streams/$name.zip")))
    plain=$((plain + $(python3 -c 'import sys, zlib; print(len(zlib.compress(open(sys.argv[1], "rb").read(), 6)))' "$input")))
  done
  local what="$label: $(mb $installed) from $(mb $restart) of streams"
  echo "== what the restart points cost ($label)"
  echo "  streams with a restart point every 1,024,000 bytes: $restart bytes; one zlib stream each: $plain bytes"
  row "the restart points' cost in stream size, $label" \
    "+$(awk -v a=$restart -v b=$plain 'BEGIN { printf "%.2f", (a - b) * 100 / b }') % ($(thousands $restart) bytes against $(thousands $plain) bytes without)" \
    "small"

  echo "== payloadgen generate against xxd -i ($label)"
  local out
  out=$(cd "$host" && ./host_generate "${stream_files[@]}")
  echo "$out"
  local gen
  gen=$(sed -n 's/^  ratio generate \/ xxd -i: \([0-9.]*\).*/\1/p' <<<"$out")
  row "\`payloadgen generate\` against \`xxd -i\`, $label" "${gen:-no ratio (xxd missing)} of xxd's time" "at most 0.25"

  echo "== the extraction paths against their floor, under Wine ($what)"
  out=$("$root/scripts/wine-run.sh" "$prefix" "$win/win_extract.exe" "Z:$win/bench-extract" "${stream_args[@]}")
  echo "$out"
  local line floor extract pieces1 piecesN threads
  line=$(grep '^result ' <<<"$out")
  floor=$(sed -n 's/.*floor=\([0-9.]*\).*/\1/p' <<<"$line")
  extract=$(sed -n 's/.*extract=\([0-9.]*\).*/\1/p' <<<"$line")
  pieces1=$(sed -n 's/.*pieces1=\([0-9.]*\).*/\1/p' <<<"$line")
  piecesN=$(sed -n 's/.*piecesN=\([0-9.]*\).*/\1/p' <<<"$line")
  threads=$(sed -n 's/.*threads=\([0-9]*\).*/\1/p' <<<"$line")
  row "extraction of the pieces on $threads threads against the single-threaded floor, $what" \
    "$(ratio "$piecesN" "$floor") of the floor ($(ms "$piecesN") against $(ms "$floor"))" "at most 0.50 on 3 or more cores"
  row "the same on one thread" "$(ratio "$pieces1" "$floor") of the floor ($(ms "$pieces1"))" "at most 1.10"
  row "the setup's per-file extraction today (chunks to \".zip\", \".zip\" to file, memo lines)" \
    "$(ratio "$extract" "$floor") of the floor ($(ms "$extract"))" "-"

  local wall cpu
  read -r wall cpu < <(compile_seconds "$dir/generated") || true
  [ -n "${cpu:-}" ] || { echo "compiling the generated sources of the $label failed" >&2; exit 1; }
  compile_wall[$key]=$wall
  compile_cpu[$key]=$cpu
  echo "== compiling the generated sources ($label, two at a time): $wall s ($cpu s of processor time)"
}

# ---- the whole silent installation, timed from outside, against NSIS-zlib built from the
# same files (same three links, same uninstall entry) and against its floor: a minimal
# program (win_extract's floor) that inflates the same streams and writes them. Each run
# installs into an emptied folder (untimed), the three kinds taking turns. Median of 9 after
# a warm-up.
seconds_of() { local a b; a=$(date +%s.%N); "$@" >/dev/null 2>&1; local rc=$?; b=$(date +%s.%N);
  awk -v a="$a" -v b="$b" 'BEGIN { printf "%.3f", b - a }'; return $rc; }
median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
forget_installations() {
  local key='Software\Microsoft\Windows\CurrentVersion\Uninstall\vantrelDL'
  "$root/scripts/wine-run.sh" "$prefix" reg delete "HKLM\\$key" /f /reg:64 >/dev/null 2>&1 || true
  "$root/scripts/wine-run.sh" "$prefix" reg delete "HKCU\\$key" /f >/dev/null 2>&1 || true
}
nsis_installer() {  # $1 scope: user or all
  local scope=$1 out=$work/nsis/setup-$1.exe root_key=HKCU level=user context=current
  [ "$scope" = all ] && { root_key=HKLM; level=admin; context=all; }
  {
    echo "Target amd64-unicode"
    echo "SetCompressor zlib"
    echo "Name \"vantrelDL\""
    echo "OutFile \"$out\""
    echo "InstallDir \"C:\\bench nsis\""
    echo "RequestExecutionLevel $level"
    echo "SilentInstall silent"
    echo "Section"
    echo "  SetShellVarContext $context"
    echo "  SetOutPath \$INSTDIR"
    for name in "${names[@]}"; do echo "  File \"$win/payload-inputs/$name\""; done
    echo "  WriteUninstaller \"\$INSTDIR\\uninstall.exe\""
    echo "  CreateShortCut \"\$DESKTOP\\vantrelDL nsis.lnk\" \"\$INSTDIR\\vantrelDL.exe\""
    echo "  CreateDirectory \"\$SMPROGRAMS\\vantrelDL nsis\""
    echo "  CreateShortCut \"\$SMPROGRAMS\\vantrelDL nsis\\vantrelDL.lnk\" \"\$INSTDIR\\vantrelDL.exe\""
    echo "  CreateShortCut \"\$SMPROGRAMS\\vantrelDL nsis\\uninstall.lnk\" \"\$INSTDIR\\uninstall.exe\""
    echo "  WriteRegStr $root_key \"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\vantrelDL nsis\" \"DisplayName\" \"vantrelDL\""
    echo "  WriteRegStr $root_key \"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\vantrelDL nsis\" \"UninstallString\" \"\$INSTDIR\\uninstall.exe\""
    echo "SectionEnd"
    echo "Section Uninstall"
    echo "SectionEnd"
  } >"$work/nsis/setup-$scope.nsi"
  makensis -V1 "$work/nsis/setup-$scope.nsi"
  echo "$out"
}
bench_silent() {  # $1 label, $2 nsis scope, further: the setup's switches
  local label=$1 scope=$2; shift 2
  local target="$prefix/drive_c/bench silent" nsis_target="$prefix/drive_c/bench nsis" floor_dir=$win/bench-floor
  local stream_args=() name run t setup_times=() nsis_times=() floor_times=() nsis_exe
  nsis_exe=$(nsis_installer "$scope")
  for name in "${names[@]}"; do stream_args+=("Z:$win/payload-generated/$name/$name.zip"); done
  "$root/scripts/wine-prefix.sh" "$prefix" null >/dev/null
  for run in 0 1 2 3 4 5 6 7 8 9; do
    rm -rf "$target" "$nsis_target" "$floor_dir"; mkdir -p "$floor_dir"
    forget_installations
    t=$(seconds_of "$root/scripts/wine-run.sh" "$prefix" "$image" /S "$@" '/D=C:\bench silent') ||
      { echo "  the silent installation ($label) failed" >&2; return 1; }
    [ $run -gt 0 ] && setup_times+=("$t")
    t=$(seconds_of "$root/scripts/wine-run.sh" "$prefix" "$nsis_exe" /S) ||
      { echo "  the NSIS installation ($label) failed" >&2; return 1; }
    [ $run -gt 0 ] && nsis_times+=("$t")
    t=$(seconds_of "$root/scripts/wine-run.sh" "$prefix" "$win/win_extract.exe" --child floor "Z:$floor_dir/." "${stream_args[@]}") ||
      { echo "  the floor run failed" >&2; return 1; }
    [ $run -gt 0 ] && floor_times+=("$t")
  done
  rm -rf "$target" "$nsis_target" "$floor_dir" "$win/bench-floor-result.txt"
  forget_installations
  local s n f
  s=$(median "${setup_times[@]}"); n=$(median "${nsis_times[@]}"); f=$(median "${floor_times[@]}")
  echo "== the whole silent installation, $label, timed from outside (payload: $built_payload)"
  echo "  vantrelDLSetup.exe /S $*: $s s; NSIS-zlib: $n s; floor (inflate the streams and write them): $f s"
  echo "  against NSIS: $(ratio "$s" "$n") (goal: at most 0.6 on 3 or more cores); against the floor: $(ratio "$s" "$f")"
  row "the whole silent installation $label against NSIS-zlib built from the same files (payload: $built_payload)" \
    "$(ratio "$s" "$n") of NSIS ($(ms "$s") against $(ms "$n")); $(ratio "$s" "$f") of its floor ($(ms "$f"))" \
    "at most 0.6 of NSIS on 3 or more cores"
}
bench_silent "for all users (\`/S\`)" all
bench_silent "for the current user (\`/S /CURRENTUSER\`)" user /CURRENTUSER

# ---- the three links
echo "== the three links, under Wine"
links=$("$root/scripts/wine-run.sh" "$prefix" "$win/win_links.exe" 'C:\bench-links')
read -r ours theirs < <(sed -n 's/^links: //p' <<<"$links")
echo "  TWinShortCut: $ours ms; the link object's file save: $theirs ms (three links, medians)"
row "three links: the link's stream written by us, against the link object's own file save (which starts winemenubuilder.exe for every link under Wine)" \
  "$ours ms against $theirs ms, the same bytes" "-"

# ---- the first page: from the start until the licence page is on the screen, against an
# NSIS-zlib installer with a licence page made from the same files (its licence: this README).
echo "== the time to the licence page, under Wine"
{
  echo "Target amd64-unicode"
  echo "SetCompressor zlib"
  echo "Name \"vantrelDL\""
  echo "OutFile \"$work/nsis/licence.exe\""
  echo "InstallDir \"C:\\bench nsis\""
  echo "RequestExecutionLevel user"
  echo "LicenseData \"$root/README.md\""
  echo "Page license"
  echo "Page instfiles"
  echo "Section"
  echo "  SetOutPath \$INSTDIR"
  for name in "${names[@]}"; do echo "  File \"$win/payload-inputs/$name\""; done
  echo "SectionEnd"
} >"$work/nsis/licence.nsi"
makensis -V1 "$work/nsis/licence.nsi"
ours_page=() nsis_page=()
for run in 1 2 3; do
  ours_page+=("$("$root/scripts/wine-run.sh" "$prefix" "$win/win_firstpage.exe" 3 TmainDlg "$image" | sed -n 's/^firstpage: //p')")
  nsis_page+=("$("$root/scripts/wine-run.sh" "$prefix" "$win/win_firstpage.exe" 3 '#32770' "$work/nsis/licence.exe" | sed -n 's/^firstpage: //p')")
done
op=$(median "${ours_page[@]}"); np=$(median "${nsis_page[@]}")
echo "  vantrelDLSetup.exe: $op s; NSIS-zlib with a licence page: $np s; ratio $(ratio "$op" "$np") (goal: at most 0.6)"
row "the time to the licence page (the setup relaunches itself through the elevation verb first) against NSIS-zlib with a licence page" \
  "$(ratio "$op" "$np") of NSIS ($(ms "$op") against $(ms "$np"))" "at most 0.6"

# ---- the payloads
mkdir -p "$work/own-inputs"
for name in "${names[@]}"; do cp "$win/payload-inputs/$name" "$work/own-inputs/"; done
bench_payload own "the build's own payload" "$work/own-inputs"
bench_payload release "$release_label" "$release"
added=$(awk -v a="${compile_wall[own]}" -v b="${compile_wall[release]}" 'BEGIN { printf "%.1f", b - a }')
added_cpu=$(awk -v a="${compile_cpu[own]}" -v b="${compile_cpu[release]}" 'BEGIN { printf "%.1f", b - a }')
echo "  the $release_label's sources add $added s to the build ($added_cpu s of processor time; goal: at most 15 s on 2 cores)"
row "compiling the $release_label's generated sources, over the own payload's" \
  "$added s more on the clock, two at a time ($added_cpu s more processor time)" "at most 15 s on 2 cores"

# ---- the log viewer on logs of 10 MB and 50 MB against reading the file alone, each run a
# process of its own.
echo "== the log viewer on big logs against reading the file alone, under Wine"
mkdir -p "$win/bench-logs"
viewer=$("$root/scripts/wine-run.sh" "$prefix" "$win/win_logviewer.exe" "Z:$win/bench-logs")
echo "$viewer"
rm -rf "$win/bench-logs"
while read -r size; do
  text=$(awk -v s="  $size MB log:" 'index($0, s) == 1 { on = 1 } on && /^  [0-9]+ MB log:/ && index($0, s) != 1 { on = 0 }
    on { sub(/^ +/, ""); printf "%s%s", sep, $0; sep = "; " }' <<<"$viewer")
  row "the log viewer on a $size MB log" "$text" "first text at most 3 s; at most 4 x the file in memory"
done < <(sed -n 's/^  \([0-9]*\) MB log:.*/\1/p' <<<"$viewer")

# ---- the README's table, between its markers
begin='<!-- bench-table: begin (written by make bench) -->'
end='<!-- bench-table: end -->'
if grep -qF "$begin" "$readme" && grep -qF "$end" "$readme"; then
  table=$work/table.md
  {
    echo "$begin"
    echo "Measured by \`make bench\` on $(date -u +%Y-%m-%d), on a machine with $cores cores ($(wine --version 2>/dev/null || echo Wine)):"
    echo
    echo "| Benchmark | Measured | Goal |"
    echo "|---|---|---|"
    for r in "${rows[@]}"; do
      IFS='|' read -r a b c <<<"$r"
      echo "| $a | $b | $c |"
    done
    echo "$end"
  } >"$table"
  awk -v b="$begin" -v e="$end" -v t="$table" '
    $0 == b { while ((getline line < t) > 0) print line; skip = 1; next }
    $0 == e { skip = 0; next }
    !skip { print }' "$readme" >"$work/readme.new"
  cat "$work/readme.new" >"$readme"
  echo "== the performance table in $(basename "$readme") is rewritten"
else
  echo "== $(basename "$readme") has no bench-table markers; the table is not written" >&2
fi
