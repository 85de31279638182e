#!/usr/bin/env bash
# Two copies of the game race each other on this machine and print both
# result tables.
#
#   bash scripts/run-online-demo.sh         # through the lobby server program
#   bash scripts/run-online-demo.sh --lan   # on the local network, no server program
#
# Online: a lobby server is made with --init in a temporary folder (counting
# every game toward the rankings, since the game's lobby room makes unranked
# ones) and started on free ports of 127.0.0.1, with the accounts RACERA and RACERB (the password
# the demo scripts type, given to the server on standard input). Each copy's
# data folder holds the server's CA as NET/LobbyCA.pem and its settings.ini
# names the server ("LobbyHost" "*localhost", "LobbyPort", "LobbyCA"). The host
# plays "DemoOnlineHost.inputscript" (logs in as RACERA, makes its persona and a
# game of two laps of the demo circuit for two racers, starts it once the joiner
# is ready); the joiner plays "DemoOnlineJoin.inputscript" (logs in as RACERB,
# joins the game from the lobby room's list, ready). After the results both log
# in again from the lobby room (the race's rank report sent on the way), leave
# to the main menu and quit; each one's exit code, the server's log and the
# rankings it recorded (vexorun-lobby --rankings) are printed at the end.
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
if [ -n "$mode" ] && [ "$mode" != --lan ]; then
  echo "usage: bash scripts/run-online-demo.sh [--lan]" >&2
  exit 2
fi
bash scripts/setup.sh
bash scripts/build.sh release vexorun vexorun-demodata vexorun-demodrive server_module vexorun-lobby
root="$(pwd)/build/release"
generator="$root/tools/vexorun-demodata"
drive="$root/shell/vexorun-demodrive"
server="$root/server/vexorun-lobby"
work="$(mktemp -d /tmp/vexorun-online-demo.XXXXXX)"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
"$generator" "$work/demodata" >/dev/null

# The password the online demo scripts type for both accounts, and the key of
# the game's settings file under which it reads the lobby's address.
password=Grid2Lap
settings_key='Software\ZJ Games\Quorvane Halvenmoor 2 Demo'
redirector=
if [ -z "$mode" ]; then
  mkdir -p "$work/lobby"
  "$server" --init "$work/lobby" >/dev/null
  # The game's lobby room makes unranked games: this server counts every game toward the
  # rankings (a later line of the bounds file replaces an earlier one).
  echo RANKED_ONLY=0 >>"$work/lobby/race-bounds.txt"
  for account in RACERA RACERB; do
    echo "$password" | "$server" --data "$work/lobby" --add-account "$account" >/dev/null
  done
  "$server" --data "$work/lobby" --redirector-port 0 --lobby-port 0 --web-port 0 --messenger-port 0 \
    >"$work/server.txt" 2>&1 &
  pids+=("$!")
  for _ in $(seq 100); do
    redirector=$(sed -n '1s/^vexorun-lobby redirector [0-9.]*:\([0-9]*\) .*/\1/p' "$work/server.txt")
    [ -n "$redirector" ] && break
    sleep 0.1
  done
  if [ -z "$redirector" ]; then
    echo "run-online-demo: the lobby server did not start:" >&2
    cat "$work/server.txt" >&2
    exit 1
  fi
fi

# start NAME SCRIPT [HOLD]: one copy in its own data folder; its output in $work/NAME.txt.
start() {
  local name="$1" script="$2" hold="${3:-}"
  mkdir -p "$work/$name/data" "$work/$name/home" "$work/$name/config"
  cp -al "$work/demodata/." "$work/$name/data/"
  if [ -n "$redirector" ]; then
    # The server's CA in the copy's own data folder; its settings name the server.
    mkdir -p "$work/$name/data/NET" "$work/$name/config/vexorun"
    rm -f "$work/$name/data/NET/LobbyCA.pem"
    cp "$work/lobby/lobby-ca.pem" "$work/$name/data/NET/LobbyCA.pem"
    printf '[HKEY_LOCAL_MACHINE\\%s]\nLobbyHost=*localhost\nLobbyPort=%d\nLobbyCA=NET/LobbyCA.pem\n' \
      "$settings_key" $((redirector - 1)) >"$work/$name/config/vexorun/settings.ini"
  fi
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
if [ -z "$mode" ]; then
  start host DemoOnlineHost.inputscript
  host_pid="${pids[-1]}"
  wait_for "$work/host.txt" "GAME ROOM: create answered 00000000" 150
  start join DemoOnlineJoin.inputscript 180
  join_pid="${pids[-1]}"
  wait_for "$work/host.txt" "NET: play: host" 150
  wait_for "$work/join.txt" "NET: play: client" 30
  echo "== the server handed the game over to the race:"
  grep -hF "NET: play:" "$work/host.txt" "$work/join.txt"
else
  start host DemoLanHost.inputscript
  wait_for "$work/host.txt" "PC_OL_GameRoom.fng" 120
  start join DemoLanJoin.inputscript 180
fi
wait_for "$work/host.txt" "RACE REPORT: place 2" 300
wait_for "$work/join.txt" "RACE REPORT: place 2" 60
for name in host join; do
  echo "== $name's result table"
  grep -F "RACE REPORT: place" "$work/$name.txt" | sed 's/ wall .*//'
done
if [ -z "$mode" ]; then
  # Each copy logs in again from the lobby room (sending the race's rank report), leaves to the
  # main menu and quits on its own.
  for name in host join; do
    pid_var="${name}_pid"
    waited=0
    while kill -0 "${!pid_var}" 2>/dev/null && [ "$waited" -lt 120 ]; do
      sleep 1
      waited=$((waited + 1))
    done
    ended="quit"
    if kill -0 "${!pid_var}" 2>/dev/null; then
      echo "run-online-demo: $name did not quit within 120 s; stopped (its output is in $work/$name.txt)" >&2
      kill "${!pid_var}" 2>/dev/null || true
      ended="was stopped"
    fi
    code=0
    wait "${!pid_var}" || code=$?
    echo "== $name $ended with exit code $code"
    grep -F "ONLINE STATUS: rank report" "$work/$name.txt" || true
  done
  wait_for "$work/server.txt" "result of game" 60
  echo "== the server's log"
  cat "$work/server.txt"
  echo "== the rankings"
  "$server" --data "$work/lobby" --rankings
fi
echo "== wall time $(( $(date +%s) - began )) s"
