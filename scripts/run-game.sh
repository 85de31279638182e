#!/usr/bin/env bash
# Installs what is missing, builds, writes the demo data set when it is missing
# or older than its generator, and runs the game headless from the data folder
# (the game's data folder is its working directory) until it exits.
# VX_EXIT_AFTER_FRAMES asks the headless window to close after that many frames.
# VX_JOYLOG=1 plays ReplayJoylog.jlg from the data folder when it is there, else
# records the run to CaptureJoylog.jlg; VX_BOOT_TO_RACE=1 starts a race on the demo
# track instead of the front end.
# The run uses the virtual clock (100 us a counter read: as fast as the frames'
# work allows); VX_VIRTUAL_CLOCK=0 runs it on the real clock, for a person watching.
set -euo pipefail
cd "$(dirname "$0")/.."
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
export VX_EXIT_AFTER_FRAMES="${VX_EXIT_AFTER_FRAMES:-600}"
export VX_VIRTUAL_CLOCK="${VX_VIRTUAL_CLOCK-100}"
export VX_JOYLOG="${VX_JOYLOG:-0}"
export VX_BOOT_TO_RACE="${VX_BOOT_TO_RACE:-0}"
cd "$data"
exec "$root/shell/vexorun" "$@"
