#!/usr/bin/env bash
# Installs what is missing, builds, and runs the tests of one preset: release
# (the default) runs every test (the fuzz label replays each fuzz target's seeds
# and kept inputs); asan runs them all with the address and undefined-behaviour
# sanitizers; tsan runs the threaded libraries' tests with the thread sanitizer;
# fuzz builds the fuzz targets with clang and libFuzzer and runs each for a
# bounded time.
# Arguments after the preset name go to ctest.
#   bash scripts/run-tests.sh            # release
#   bash scripts/run-tests.sh tsan -R Ticks
set -euo pipefail
cd "$(dirname "$0")/.."
preset=release
case "${1:-}" in
  release|debug|asan|tsan|fuzz) preset="$1"; shift ;;
esac
bash scripts/setup.sh
bash scripts/build.sh "$preset"
ctest --preset "$preset" -j "$(nproc)" "$@"
