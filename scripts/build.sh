#!/usr/bin/env bash
# Configures and builds one preset (release by default): every target, or only
# the targets named after the preset (and what they need).
#   bash scripts/build.sh                       # release, everything
#   bash scripts/build.sh release vexorun       # release, the game only
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-release}"
[ $# -gt 0 ] && shift
# Clones of the tree in other folders (CI's among them) share the machine's compiler cache: paths
# inside the tree are hashed relative to it and the build folder's own path is left out.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}" CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
cmake --preset "$preset" >/dev/null
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build --preset "$preset" -j "$(nproc)" "${targets[@]}"
