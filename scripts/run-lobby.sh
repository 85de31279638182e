#!/usr/bin/env bash
# Builds and runs the lobby server for the game's online play on this machine.
# The first run sets the server up in build/release/lobby (its own certificate
# authority, the server's key and certificate for localhost, 127.0.0.1 and ::1,
# and the account database); later runs keep them. The CA certificate is
# copied to the game's data folder as NET/LobbyCA.pem, the one certificate the
# game trusts. The server listens on 127.0.0.1: the redirector on 20991 (the
# game's LobbyPort 20990, plus one for TLS) and the lobby server on 20992,
# until Ctrl-C.
#
#   bash scripts/run-lobby.sh                      # loopback only
#   bash scripts/run-lobby.sh --listen 192.168.1.5 # another of this machine's addresses
#
# Options after the script's name go to the server (--listen, --redirector-port,
# --lobby-port). A --listen address given at the first run is written into the
# server's certificate too.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh release vexorun-lobby
root="$(pwd)/build/release"
server="$root/server/vexorun-lobby"
lobby="$root/lobby"
data="$root/demodata"
if [ ! -f "$lobby/lobby-server.pem" ]; then
  listen=()
  args=("$@")
  for ((i = 0; i < ${#args[@]}; i++)); do
    if [ "${args[$i]}" = --listen ] && [ $((i + 1)) -lt ${#args[@]} ]; then
      listen=(--listen "${args[$((i + 1))]}")
    fi
  done
  mkdir -p "$lobby"
  "$server" --init "$lobby" "${listen[@]}"
fi
mkdir -p "$data/NET"
cp "$lobby/lobby-ca.pem" "$data/NET/LobbyCA.pem"
exec "$server" --data "$lobby" "$@"
