#!/usr/bin/env bash
# Installs what is missing, builds the game and the demo data tool (nothing
# else), writes the demo data set when it is missing or older than its
# generator, and runs the game from the data folder (the game's data folder is
# its working directory) until it exits.
#
#   bash scripts/run-game.sh               # with a display: the game for you to play;
#                                          # without one: the scripted front end
#   bash scripts/run-game.sh --front-end   # the scripted front end, display or not
#   bash scripts/run-game.sh --demo-race   # the scripted demo race, display or not
#
# The game for a person (a display, DISPLAY or WAYLAND_DISPLAY, and no
# argument): the boot screens, the splash and the main menu in a window, with
# no input script, no start-up log played back and no frame limit, on the real
# clock; the keys and pad controls are in the README. It ends when you quit
# (Q, or the help bar's quit) or close the window.
#
# The scripted front end: the demo input script "DemoFrontEnd.inputscript"
# (VX_INPUT_SCRIPT) passes the boot screens and the splash, takes the main
# menu's quick race on a pad (the circuit, its listed track, two laps, three
# opponents, the first car, automatic), races the two laps to the finish,
# leaves by the post-race menu's quit for the main menu, types Q there and
# accepts: the marketing screen ends the run by itself.
#
# The scripted demo race: the demo's start-up log "BootToRace.jlg" is played
# back (VX_JOYLOG=1 with it as "ReplayJoylog.jlg", removed again after the
# run), which boots past the front end to the demo circuit's race, and the demo
# input script "DemoRace.inputscript" (VX_INPUT_SCRIPT) drives the car two laps
# to the finish, opens the replay and quits to the front end, where it quits
# again; the result table is printed.
#
# The scripted runs go by the virtual clock, the person's game by the real one
# (the program chooses; VX_VIRTUAL_CLOCK, when set, names the clock instead).
# VX_EXIT_AFTER_FRAMES asks the window to close after that many frames (24000
# for the demo race, 30000 for the front end, which both end well before, none for
# a person's game).
# VX_TRACE=hud,fe,postrace,flow (or all) prints what the run does.
set -euo pipefail
cd "$(dirname "$0")/.."
mode=frontend
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  mode=person
fi
case "${1:-}" in
  --front-end) mode=frontend; shift ;;
  --demo-race) mode=race; shift ;;
esac
bash scripts/setup.sh
bash scripts/build.sh release vexorun vexorun-demodata
root="$(pwd)/build/release"
data="$root/demodata"
generator="$root/tools/vexorun-demodata"
if [ ! -f "$data/.generated" ] || [ "$generator" -nt "$data/.generated" ]; then
  rm -rf "$data"
  "$generator" "$data"
  touch "$data/.generated"
fi
cd "$data"
case "$mode" in
  frontend)
    export VX_EXIT_AFTER_FRAMES="${VX_EXIT_AFTER_FRAMES:-30000}"
    export VX_JOYLOG="${VX_JOYLOG:-0}"
    export VX_BOOT_TO_RACE="${VX_BOOT_TO_RACE:-0}"
    export VX_INPUT_SCRIPT="${VX_INPUT_SCRIPT:-DemoFrontEnd.inputscript}"
    exec "$root/shell/vexorun" "$@"
    ;;
  person)
    unset VX_INPUT_SCRIPT VX_EXIT_AFTER_FRAMES
    export VX_BOOT_TO_RACE="${VX_BOOT_TO_RACE:-0}"
    export VX_JOYLOG="${VX_JOYLOG:-0}"
    # A start-up log left behind by a scripted run is not played back.
    if [ "$VX_JOYLOG" = 1 ] && [ -f ReplayJoylog.jlg ] && cmp -s ReplayJoylog.jlg BootToRace.jlg; then
      rm -f ReplayJoylog.jlg
    fi
    exec "$root/shell/vexorun" "$@"
    ;;
esac
export VX_EXIT_AFTER_FRAMES="${VX_EXIT_AFTER_FRAMES:-24000}"
export VX_INPUT_SCRIPT="${VX_INPUT_SCRIPT:-DemoRace.inputscript}"
export VX_JOYLOG=1
export VX_BOOT_TO_RACE=0
cp BootToRace.jlg ReplayJoylog.jlg
trap 'rm -f "$data/ReplayJoylog.jlg"' EXIT
"$root/shell/vexorun" "$@"
