#!/usr/bin/env bash
# Two copies of the game race each other on this machine and print both
# result tables.
#
#   bash scripts/run-online-demo.sh --lan   # on the local network, no server program
#
# --lan: the host plays "DemoLanHost.inputscript" (hosts as HOSTA: its LAN
# server module starts in the game, plain TCP on 127.0.0.1:9900, which asks no
# password), makes a game of two laps of the demo circuit in the lobby room and
# starts it once the joiner is ready; the joiner plays "DemoLanJoin.inputscript"
# (joins HOSTA as JOINB, joins the game, ready). Each copy runs in its own copy
# of the demo data folder (hard links) with its own empty XDG_DATA_HOME and
# XDG_CONFIG_HOME, VX_NET_LOOPBACK_ONLY=1, on the real clock, without a window.
# The race's sticks come from the demo drive tool's closed-loop driver (a race
# on the real clock does not replay a script to the frame); the joiner's car
# stands 3 s on the grid first. Each run's wall time is printed at its end.
set -euo pipefail
cd "$(dirname "$0")/.."
mode="${1:-}"
if [ "$mode" != --lan ]; then
  echo "usage: bash scripts/run-online-demo.sh --lan" >&2
  exit 2
fi
bash scripts/setup.sh
bash scripts/build.sh release vexorun vexorun-demodata vexorun-demodrive server_module
root="$(pwd)/build/release"
generator="$root/tools/vexorun-demodata"
drive="$root/shell/vexorun-demodrive"
work="$(mktemp -d /tmp/vexorun-online-demo.XXXXXX)"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
"$generator" "$work/demodata" >/dev/null

# start NAME SCRIPT [HOLD]: one copy in its own data folder; its output in $work/NAME.txt.
start() {
  local name="$1" script="$2" hold="${3:-}"
  mkdir -p "$work/$name/data" "$work/$name/home" "$work/$name/config"
  cp -al "$work/demodata/." "$work/$name/data/"
  (
    cd "$work/$name/data"
    exec env XDG_DATA_HOME="$work/$name/home" XDG_CONFIG_HOME="$work/$name/config" \
      VX_NET_LOOPBACK_ONLY=1 VX_VIRTUAL_CLOCK=0 VX_RENDER_DEVICE=none VX_JOYLOG=0 \
      VX_EXIT_AFTER_FRAMES=2000000 VX_TRACE=fe,net VX_RACE_REPORT=1 VX_INPUT_SCRIPT="$script" \
      "$drive" "$work/$name/race.inputscript" --menus $hold
  ) >"$work/$name.txt" 2>&1 &
  pids+=("$!")
}

# wait_for FILE TEXT SECONDS
wait_for() {
  local waited=0
  until grep -qF "$2" "$1" 2>/dev/null; do
    sleep 1
    waited=$((waited + 1))
    if [ "$waited" -ge "$3" ]; then
      echo "run-online-demo: \"$2\" not seen within $3 s; the output is in $1" >&2
      trap - EXIT
      for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
      exit 1
    fi
  done
}

began=$(date +%s)
start host DemoLanHost.inputscript
wait_for "$work/host.txt" "PC_OL_GameRoom.fng" 120
start join DemoLanJoin.inputscript 180
wait_for "$work/host.txt" "RACE REPORT: place 2" 300
wait_for "$work/join.txt" "RACE REPORT: place 2" 60
for name in host join; do
  echo "== $name's result table"
  grep -F "RACE REPORT: place" "$work/$name.txt" | sed 's/ wall .*//'
done
echo "== wall time $(( $(date +%s) - began )) s"
