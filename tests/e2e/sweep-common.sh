# Shared by the sweeps (tests/e2e/kill-sweep.sh, tests/e2e/runs-meet.sh; sourced after they
# set `prefix`, `here` and `setup`): the places a per-user installation writes, their
# snapshots, the installed-programs entry, and starting Wine programs with a time limit and
# a second try when Wine itself failed to start the process.

company="Tarnwick IT Solutions LTD"
drive="$prefix/drive_c"
user_dir="$drive/users/$(id -un)"
user_menu="$user_dir/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/$company"
data_folder="$user_dir/Documents/$company/vantrelDL"
entry_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\vantrelDL'

# What Wine prints when it could not start a process at all (the program never ran).
wine_start_failure='^wine: (could not load|failed to start|cannot find|could not exec|chdir to|created the configuration)|^wine client error|wineserver: (could not|failed)'

# wine_timed SECONDS OUT_FILE PROGRAM ARGS...: runs a Windows program in the prefix with a
# time limit; its output (both streams) goes to OUT_FILE. Tried again (up to three times)
# only when Wine's own words say that the process could not be started. The exit code, -1
# as Windows gives it (255 here), 124 after the time limit, is left in `wine_rc`.
wine_timed() {
  local limit=$1 out=$2; shift 2
  local attempt code
  rm -f "$out.retries"
  for attempt in 1 2 3; do
    timeout --kill-after=10 "$limit" "$here/scripts/wine-run.sh" "$prefix" "$@" >"$out" 2>&1
    code=$?
    [ $code -ne 0 ] && grep -q -E "$wine_start_failure" "$out" && { echo "(Wine could not start it, try $attempt)" >>"$out.retries"; continue; }
    break
  done
  [ $code -eq 255 ] && code=-1
  wine_rc=$code
}

# The installation's places in the program folder's base $1 (Unix path): one line each, the
# path relative to the prefix's drive, its kind and its content's SHA-256 (links: their
# size, as their bytes hold the target's times).
snapshot() {
  local base=$1
  {
    for root in "$base" "$user_dir/Documents/$company" "$user_menu"; do
      [ -e "$root" ] || continue
      find "$root" -mindepth 0 | while IFS= read -r p; do
        rel=${p#"$drive"/}
        if [ -d "$p" ]; then echo "d $rel"
        elif [[ $p == *.lnk ]]; then echo "l $rel $(stat -c %s "$p")"
        else echo "f $rel $(sha256sum <"$p" | cut -c1-64)"; fi
      done
    done
    # The desktop link, and a backup or temporary of it that a run left.
    for link in "$user_dir/Desktop/vantrelDL.lnk"*; do
      [ -e "$link" ] && echo "l ${link#"$drive"/} $(stat -c %s "$link")"
    done
  } | LC_ALL=C sort
}

# The entry's values as `reg query` prints them, without its date (empty: no entry).
entry_values() {
  "$here/scripts/wine-run.sh" "$prefix" reg query "$entry_key" /reg:64 2>/dev/null | tr -d '\r' |
    sed -n 's/^ \{4\}\([A-Za-z]*\) \{4\}\(REG_[A-Z_]*\) \{4\}\(.*\)$/\1 \2 \3/p' | grep -v '^InstallDate ' || true
}
entry_value() { entry_values | sed -n "s/^$1 REG_[A-Z_]* //p"; }

# Removes every trace of a per-user installation below the base $1, and its entry.
clean_installation() {
  rm -rf "$1" "$user_dir/Documents/$company" "$user_menu"
  rm -f "$user_dir/Desktop/vantrelDL.lnk" "$user_dir/Desktop/vantrelDL.lnk".*
  "$here/scripts/wine-run.sh" "$prefix" reg delete "$entry_key" /f >/dev/null 2>&1 || true
}

# True while a copy of the uninstaller (which removes the uninstaller after it ended) runs
# in this prefix: the state may still change until it ended.
uninstaller_copy_runs() {
  local p
  for p in /proc/[0-9]*; do
    grep -q -a -e '--remove-after' "$p/cmdline" 2>/dev/null || continue
    grep -q -a -F -x "WINEPREFIX=$prefix" <(tr '\0' '\n' 2>/dev/null <"$p/environ") && return 0
  done
  return 1
}
# Waits (at most 60 s) until no copy of the uninstaller runs; false when one still does.
wait_for_uninstaller_copies() {
  local deadline=$((SECONDS + 60))
  while uninstaller_copy_runs; do
    [ $SECONDS -ge $deadline ] && return 1
    sleep 0.1
  done
  return 0
}

# The caller sets `base` (the folder above "$company\vantrelDL"), `program`, `logs` and
# `logs_win` (a folder outside the installation's places, Unix and Windows path), `switches`
# (the setup's silent switches) and `user_files`.

stash_places() {  # stash_places DIR: the installation's places and its entry, copied
  local to=$1
  mkdir -p "$to"
  for place in "$base" "$user_dir/Documents/$company" "$user_menu" "$user_dir/Desktop/vantrelDL.lnk"*; do
    [ -e "$place" ] || continue
    mkdir -p "$to/files$(dirname "${place#"$drive"}")"
    cp -a "$place" "$to/files$(dirname "${place#"$drive"}")/"
  done
  rm -f "$to/entry.reg"
  "$here/scripts/wine-run.sh" "$prefix" reg export "$entry_key" "$logs_win\\entry.reg" /y >/dev/null 2>&1 &&
    cp "$logs/entry.reg" "$to/entry.reg"
  return 0
}
restore_places() {  # restore_places DIR: the state that stash_places copied, exactly
  local from=$1
  clean_installation "$base"
  [ -d "$from/files" ] && cp -a "$from/files/." "$drive/"
  if [ -f "$from/entry.reg" ]; then
    cp "$from/entry.reg" "$logs/entry.reg"
    "$here/scripts/wine-run.sh" "$prefix" reg import "$logs_win\\entry.reg" >/dev/null 2>&1
  fi
  return 0
}
user_sums() { for f in "${user_files[@]}"; do [ -e "$f" ] && sha256sum <"$f" | cut -c1-64 || echo "missing ${f#"$drive"/}"; done; }

# The earlier installation of the upgrade: installed, its files marked (bytes appended, so
# that its programs still run), and the user's own files beside it.
prepare() {
  local scenario=$1
  clean_installation "$base"
  rm -rf "$logs"; mkdir -p "$logs"
  [ "$scenario" = fresh ] && return 0
  wine_timed 120 "$logs/earlier.out" "$setup" "${switches[@]}"
  [ "$wine_rc" = 0 ] || { echo "the earlier installation failed ($wine_rc)"; cat "$logs/earlier.out"; return 1; }
  for f in "$program"/*; do
    case $f in *.ini) continue ;; esac
    printf '\n-- earlier installation --\n' >>"$f"
  done
  printf 'the user'"'"'s own copy\r\n' >"$program/vantrelDL_gb.xml.old"
  printf 'notes of the user\r\n' >"$program/my notes.txt"
  mkdir -p "$data_folder"
  printf '<settings user="theirs"/>\r\n' >"$data_folder/settings.xml"
  printf 'https://example.org/file.bin\r\n' >"$data_folder/downloads.txt"
  return 0
}
