#!/usr/bin/env bash
# Installs what is missing, builds, and runs the game headless until it exits.
# VX_EXIT_AFTER_FRAMES asks the headless window to close after that many frames.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh release
export VX_EXIT_AFTER_FRAMES="${VX_EXIT_AFTER_FRAMES:-600}"
exec build/release/shell/vexorun "$@"
