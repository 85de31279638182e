#!/usr/bin/env bash
# Installs what is missing, builds, and runs the tests of one preset: release
# (the default) runs every test (the fuzz label replays each fuzz target's seeds
# and kept inputs); asan runs them all with the address and undefined-behaviour
# sanitizers; tsan runs the threaded libraries' tests with the thread sanitizer;
# fuzz builds the fuzz targets with clang and libFuzzer and runs each for a
# bounded time. asan-lifetimes builds and runs, with the address and
# undefined-behaviour sanitizers, only the tests labelled "lifetimes" (the
# libraries whose objects come and go as the player moves through the game,
# VX_LIFETIME_LIBRARIES in CMakeLists.txt).
# Arguments after the preset name go to ctest.
#   bash scripts/run-tests.sh            # release
#   bash scripts/run-tests.sh tsan -R Ticks
#   bash scripts/run-tests.sh asan-lifetimes
set -euo pipefail
cd "$(dirname "$0")/.."
preset=release
case "${1:-}" in
  release|debug|asan|tsan|fuzz) preset="$1"; shift ;;
  asan-lifetimes)
    shift
    bash scripts/setup.sh
    bash scripts/build.sh asan lifetime_tests
    exec ctest --preset asan -L '^lifetimes$' -j "$(nproc)" "$@"
    ;;
esac
bash scripts/setup.sh
bash scripts/build.sh "$preset"
ctest --preset "$preset" -j "$(nproc)" "$@"
