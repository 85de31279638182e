#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh release
ctest --preset release -j "$(nproc)" --label-exclude fuzz "$@"
if ctest --test-dir build/release -N -L fuzz | grep -q 'Total Tests: [1-9]'; then
  ctest --test-dir build/release -L fuzz -j "$(nproc)" --output-on-failure
fi
