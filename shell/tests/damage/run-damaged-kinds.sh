#!/usr/bin/env bash
# Runs the built game over damaged data of five kinds (saves, settings, front-end packages,
# language chunks and input scripts), one damage a run, each run on a fresh copy of the demo data
# set with its own home, through the boot screens and the splash (where the save is read) to the
# main menu, and prints a table per kind: runs, refused (ended non-zero, saying why), ran on with a
# message (new "vexorun:" lines against an undamaged run), silent, crash (a signal or a sanitizer
# report) and hang (still running at the bound). A crash or a hang makes the script end with 1.
#
#   bash shell/tests/damage/run-damaged-kinds.sh [BUILD_DIR]     # build/release by default
#
# Bounded: each run has VX_EXIT_AFTER_FRAMES (4000 unless VX_DAMAGE_RUN_FRAMES says) and a
# wall-clock bound (VX_DAMAGE_RUN_SECONDS, 120 s by default); 43 runs, VX_DAMAGE_JOBS (4) at once.
set -uo pipefail
cd "$(dirname "$0")/../../.."
build="${1:-build/release}"
game="$PWD/$build/shell/vexorun"
demodata="$PWD/$build/tools/vexorun-demodata"
bound="${VX_DAMAGE_RUN_SECONDS:-120}"
frames="${VX_DAMAGE_RUN_FRAMES:-4000}"
for program in "$game" "$demodata"; do
  [ -x "$program" ] || { echo "run-damaged-kinds: $program is not built" >&2; exit 2; }
done
work="$(mktemp -d /tmp/vx-damaged-kinds.XXXXXX)"
trap 'chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"' EXIT
"$demodata" "$work/pristine" >/dev/null || { echo "run-damaged-kinds: no demo data" >&2; exit 2; }

save_size=54742
save_folder="data/vexorun/QRV Halvenmoor 2 Demo"
career_at=$((4 + 39230)) # the career block inside the save file

# The script that reaches the main menu: past the loading tips and the splash (the save is read
# there), then waits for the menu (a run that never gets there says so at its end).
cat >"$work/menu.inputscript" <<'EOF'
device gamepad 046D C216
device keyboard
wait fe:Loading_Tips.fng
wait splash
100 0 button 1 1
102 0 button 1 0
wait menu
EOF

# Bytes of a file: a number of bytes from a source, or a pattern.
bytes() { head -c "$2" "$1"; }

# A sound save: the header and a zeroed profile block.
good_save() {
  printf '\x01\x00\x01\x00'
  head -c $((save_size - 4)) /dev/zero
}

# Writes a 32-bit little-endian word into a file at an offset.
poke_word() {
  printf "$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $(($2 & 255)) $((($2 >> 8) & 255)) $((($2 >> 16) & 255)) \
    $((($2 >> 24) & 255)))" | dd of="$1" bs=1 seek="$3" conv=notrunc status=none
}

# Flips the byte at an offset.
flip_byte() {
  local old
  old=$(od -An -tu1 -j "$2" -N1 "$1" | tr -d ' ')
  printf "$(printf '\\x%02x' $((old ^ 0x5A)))" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none
}

kinds=(saves settings packages language inputscripts)
jobs_max="${VX_DAMAGE_JOBS:-4}"
baseline_file="$work/baseline.txt"
failed=0

# One run: kind, label, a function that damages the run's folders ($1 the data set, $2 the home)
# and the input script. Its verdict goes to a file of its own; the run's "vexorun:" lines are
# compared with the undamaged run's.
run_one() {
  local kind="$1" label="$2" damage="$3" script="${4:-$work/menu.inputscript}" n="$5"
  local dir="$work/run$n" code
  mkdir -p "$dir/home"
  cp -r "$work/pristine" "$dir/data"
  "$damage" "$dir/data" "$dir/home" "$dir"
  [ "$script" = damaged ] && script="$dir/damaged.inputscript"
  (cd "$dir/data" && env -i PATH="$PATH" HOME="$dir/home" XDG_CONFIG_HOME="$dir/home/config" \
    XDG_DATA_HOME="$dir/home/data" VX_VIRTUAL_CLOCK=100 VX_EXIT_AFTER_FRAMES="$frames" \
    VX_INPUT_SCRIPT="$script" ASAN_OPTIONS="${ASAN_OPTIONS:-}" \
    timeout -k 5 "$bound" "$game" >"$dir/out.txt" 2>&1)
  code=$?
  chmod -R u+w "$dir" 2>/dev/null
  # The start-up line names the run's own folder: it is left out.
  grep -a '^vexorun' "$dir/out.txt" | grep -av '^vexorun: running in ' | sort -u >"$dir/said.txt"
  if [ -z "$label" ]; then cp "$dir/said.txt" "$baseline_file"; rm -rf "$dir"; return; fi
  local new verdict
  new="$(comm -13 "$baseline_file" "$dir/said.txt" | grep -v '^$' | head -3)"
  if [ "$code" -eq 124 ] || [ "$code" -eq 137 ]; then verdict=hang
  elif [ "$code" -ge 128 ] || grep -aq 'ERROR: AddressSanitizer\|runtime error:' "$dir/out.txt"; then verdict=crash
  elif [ "$code" -ne 0 ]; then verdict=refused
  elif [ -n "$new" ]; then verdict=message
  else verdict=silent; fi
  printf '%s\t%s\t%s\t%s\t%s\n' "$kind" "$label" "$verdict" "$code" "$(printf '%s' "$new" | head -1 | cut -c1-110)" \
    >"$work/verdict.$n"
  rm -rf "$dir"
}

count=0
queue() {
  count=$((count + 1))
  run_one "$@" "$count" &
  while [ "$(jobs -rp | wc -l)" -ge "$jobs_max" ]; do wait -n; done
}

# ---- the damages ----------------------------------------------------------------------------
nothing() { :; }
save_file() { mkdir -p "$2/$save_folder"; printf '%s' "$2/$save_folder/DemoSave"; }
s_cut0() { : >"$(save_file "$@")"; }
s_cut3() { good_save | bytes /dev/stdin 3 >"$(save_file "$@")"; }
s_cut16() { good_save | bytes /dev/stdin 16 >"$(save_file "$@")"; }
s_half() { good_save | bytes /dev/stdin 27371 >"$(save_file "$@")"; }
s_more() { { good_save; printf '\x00'; } >"$(save_file "$@")"; }
s_twice() { { good_save; good_save; } >"$(save_file "$@")"; }
s_random() { head -c "$save_size" /dev/urandom >"$(save_file "$@")"; }
s_header() { { printf '\x01\x00\x7f\x00'; head -c $((save_size - 4)) /dev/zero; } >"$(save_file "$@")"; }
s_ones() { { printf '\x01\x00\x01\x00'; head -c $((save_size - 4)) /dev/zero | tr '\0' '\377'; } >"$(save_file "$@")"; }
s_count() { local f; f="$(save_file "$@")"; good_save >"$f"; poke_word "$f" 100000 $((career_at + 2071)); }
s_negative() { local f; f="$(save_file "$@")"; good_save >"$f"; poke_word "$f" 4294967295 $((career_at + 2071)); }
s_nan() { local f; f="$(save_file "$@")"; good_save >"$f"; poke_word "$f" 2143289344 $((career_at + 5154)); }
s_huge() { local f; f="$(save_file "$@")"; good_save >"$f"; poke_word "$f" 1870659584 $((career_at + 5158)); }

settings_file() { mkdir -p "$2/config/vexorun"; printf '%s' "$2/config/vexorun/settings.ini"; }
render_key='[HKEY_LOCAL_MACHINE\Software\ZJ Games\Quorvane Halvenmoor 2 Demo]'
set_value() { printf '%s\n%s\n' "$render_key" "$3" >"$(settings_file "$1" "$2")"; }
t_negative() { set_value "$1" "$2" 'g_FogEnable=-5'; }
t_huge() { set_value "$1" "$2" 'g_CarShadowEnable=99999999'; }
t_power() { set_value "$1" "$2" 'g_WorldLodLevel=2147483648'; }
t_level() { set_value "$1" "$2" 'g_PerformanceLevel=77'; }
t_text() { set_value "$1" "$2" 'g_RacingResolution=wide'; }
t_line() { { printf '%s\ng_FogEnable=' "$render_key"; head -c 1048576 /dev/zero | tr '\0' '7'; echo; } >"$(settings_file "$@")"; }
t_random() { head -c 4096 /dev/urandom >"$(settings_file "$@")"; }
t_unwritable() { mkdir -p "$2/config"; echo 'in the way' >"$2/config/vexorun"; } # a file where the folder goes

frontend_bundle() { find "$1" -iname 'FRONTB.LZC' -o -iname 'FRONTB*.BUN' | head -1; }
global_bundle() { find "$1" -iname 'GLOBALB.LZC' -o -iname 'GLOBALB*.BUN' | head -1; }
p_cut() { local f; f="$(frontend_bundle "$1")"; truncate -s $(($(stat -c %s "$f") / 2)) "$f"; }
p_flip() { local f n; f="$(frontend_bundle "$1")"; n=$(stat -c %s "$f"); flip_byte "$f" $((n * $3 / 16)); }
p_flip1() { p_flip "$1" "$2" 1; }
p_flip3() { p_flip "$1" "$2" 3; }
p_flip5() { p_flip "$1" "$2" 5; }
p_flip7() { p_flip "$1" "$2" 7; }
p_flip9() { p_flip "$1" "$2" 9; }
p_flip11() { p_flip "$1" "$2" 11; }
p_flip13() { p_flip "$1" "$2" 13; }
p_flip15() { p_flip "$1" "$2" 15; }
p_gcut() { local f; f="$(global_bundle "$1")"; truncate -s $(($(stat -c %s "$f") * 3 / 4)) "$f"; }
p_gflip() { local f n; f="$(global_bundle "$1")"; n=$(stat -c %s "$f"); flip_byte "$f" $((n / 3)); }

language_file() { find "$1" -ipath '*LANGUAGES*' -type f | sort | head -1; }
l_cut() { local f; f="$(language_file "$1")"; truncate -s $(($(stat -c %s "$f") / 2)) "$f"; }
l_flip() { local f n; f="$(language_file "$1")"; n=$(stat -c %s "$f"); flip_byte "$f" $((n * $3 / 8)); }
l_flip1() { l_flip "$1" "$2" 1; }
l_flip3() { l_flip "$1" "$2" 3; }
l_flip5() { l_flip "$1" "$2" 5; }
l_flip7() { l_flip "$1" "$2" 7; }
l_empty() { : >"$(language_file "$1")"; }

script_with() { local to="$1"; shift; printf '%s\n' "$@" >"$to/damaged.inputscript"; }
i_unmet() { script_with "$3" 'device gamepad 046D C216' 'wait never' '10 0 button 1 1'; }
i_garbage() { script_with "$3" 'device gamepad 046D C216' 'this is not a line' '5 0 bogus 1 1' 'wait splash' '100 0 button 1 1'; }
i_nodevice() { script_with "$3" 'wait splash' '100 7 button 1 1'; }
i_binary() { head -c 2048 /dev/urandom >"$3/damaged.inputscript"; }
i_missing() { rm -f "$3/damaged.inputscript"; }

run_one "" "" nothing "" 0
for d in cut0 cut3 cut16 half more twice random header ones count negative nan huge; do queue saves "save: $d" "s_$d" ""; done
for d in negative huge power level text line random unwritable; do queue settings "settings: $d" "t_$d" ""; done
for d in cut flip1 flip3 flip5 flip7 flip9 flip11 flip13 flip15 gcut gflip; do queue packages "package: $d" "p_$d" ""; done
for d in cut flip1 flip3 flip5 flip7 empty; do queue language "language: $d" "l_$d" ""; done
for d in unmet garbage nodevice binary missing; do queue inputscripts "input script: $d" "i_$d" damaged; done
wait

cat "$work"/verdict.* | sort | while IFS=$'\t' read -r kind label verdict code said; do
  printf '%-13s %-26s %-8s exit %3s  %s\n' "$kind" "$label" "$verdict" "$code" "$said"
done
echo
printf '%-13s %5s %8s %14s %7s %6s %5s\n' kind runs refused "ran-on+message" silent crash hang
for k in "${kinds[@]}"; do
  count_of() { cat "$work"/verdict.* | awk -F'\t' -v k="$k" -v v="$1" '$1 == k && (v == "" || $3 == v)' | wc -l; }
  printf '%-13s %5d %8d %14d %7d %6d %5d\n' "$k" "$(count_of '')" "$(count_of refused)" "$(count_of message)" \
    "$(count_of silent)" "$(count_of crash)" "$(count_of hang)"
  [ "$(count_of crash)" -eq 0 ] && [ "$(count_of hang)" -eq 0 ] || failed=1
done
exit $failed
