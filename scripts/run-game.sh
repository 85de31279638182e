#!/usr/bin/env bash
# Installs what is missing, builds, writes the demo data set when it is missing
# or older than its generator, and runs the game headless from the data folder
# (the game's data folder is its working directory) until it exits.
#
# By default the run is the demo race: the demo's start-up log "BootToRace.jlg"
# is played back (VX_JOYLOG=1 with it as "ReplayJoylog.jlg", removed again after
# the run), which boots past the front end to the demo circuit's race, and the
# demo input script "DemoRace.inputscript" (VX_INPUT_SCRIPT) drives the car two
# laps to the finish; the HUD and the post-race screens print the race and its
# result table. With the argument --front-end the run loads the front end
# instead, with the switches below as given: the demo input script
# "DemoFrontEnd.inputscript" steps the main menu's icon strip and accepts.
#
# VX_EXIT_AFTER_FRAMES asks the headless window to close after that many frames.
# VX_JOYLOG=1 plays ReplayJoylog.jlg from the data folder when it is there, else
# records the run to CaptureJoylog.jlg; VX_BOOT_TO_RACE=1 starts a race on the demo
# track instead of the front end.
# The run uses the virtual clock (100 us a counter read: as fast as the frames'
# work allows); VX_VIRTUAL_CLOCK=0 runs it on the real clock, for a person watching.
set -euo pipefail
cd "$(dirname "$0")/.."
mode=race
if [ "${1:-}" = "--front-end" ]; then
  mode=frontend
  shift
fi
bash scripts/setup.sh
bash scripts/build.sh release
root="$(pwd)/build/release"
data="$root/demodata"
generator="$root/tools/vexorun-demodata"
if [ ! -f "$data/.generated" ] || [ "$generator" -nt "$data/.generated" ]; then
  rm -rf "$data"
  "$generator" "$data"
  touch "$data/.generated"
fi
export VX_VIRTUAL_CLOCK="${VX_VIRTUAL_CLOCK-100}"
cd "$data"
if [ "$mode" = frontend ]; then
  export VX_EXIT_AFTER_FRAMES="${VX_EXIT_AFTER_FRAMES:-600}"
  export VX_JOYLOG="${VX_JOYLOG:-0}"
  export VX_BOOT_TO_RACE="${VX_BOOT_TO_RACE:-0}"
  export VX_INPUT_SCRIPT="${VX_INPUT_SCRIPT:-DemoFrontEnd.inputscript}"
  exec "$root/shell/vexorun" "$@"
fi
export VX_EXIT_AFTER_FRAMES="${VX_EXIT_AFTER_FRAMES:-16000}"
export VX_INPUT_SCRIPT="${VX_INPUT_SCRIPT:-DemoRace.inputscript}"
export VX_JOYLOG=1
export VX_BOOT_TO_RACE=0
cp BootToRace.jlg ReplayJoylog.jlg
trap 'rm -f "$data/ReplayJoylog.jlg"' EXIT
"$root/shell/vexorun" "$@"
