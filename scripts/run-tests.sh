#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (the fuzz label runs
# each fuzz target for a few seconds).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh release
ctest --preset release -j "$(nproc)" "$@"
