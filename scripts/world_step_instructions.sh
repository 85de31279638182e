#!/usr/bin/env bash
# Counts the instructions of the world step in one or more builds of a world
# benchmark: callgrind collects only inside World::Update, so the figure is
# the same on every run of the same build whatever else the machine does (a
# timing on a shared machine is not), and two builds that step the same
# world compare by it directly. Prints, per build, the instructions, the world
# steps counted and the instructions per step.
#   bash scripts/world_step_instructions.sh FILTER BENCH [BENCH...]
# e.g. FILTER 'BM_TrafficWorldStep/5/16/2/' with bench_WorldBench of two builds.
# A benchmark that sets no fixed iteration count runs as many iterations as
# its minimum time gives under valgrind (VX_MIN_TIME, default 0.01 s), so
# compare such a benchmark by the per-step figure, or set VX_STEPS=K to count
# only the first K world steps of each build (each step's count is dumped on
# its own; the worlds step alike from their start whatever the timing, so two
# builds then count the same steps; raise VX_MIN_TIME when fewer than K ran).
# Needs valgrind.
set -euo pipefail
if [ $# -lt 2 ]; then
  echo "usage: $0 FILTER BENCH [BENCH...]" >&2
  exit 2
fi
filter="$1"
shift
command -v valgrind >/dev/null || { echo "valgrind is not installed" >&2; exit 2; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The first VX_STEPS world steps of one build: one dump per step, summed.
count_steps() {
  local bin="$1" want="$2" dir="$work/steps"
  rm -rf "$dir"
  mkdir -p "$dir"
  valgrind --tool=callgrind --callgrind-out-file="$dir/cg" --toggle-collect='World::Update(*' \
    --dump-after='World::Update(float)' \
    "$bin" --benchmark_filter="$filter" --benchmark_min_time="${VX_MIN_TIME:-0.01}" >/dev/null 2>&1
  local parts
  parts=$(find "$dir" -name 'cg.*' | wc -l)
  if [ "$parts" -lt "$want" ]; then
    echo "$bin: only $parts world steps ran, $want wanted (raise VX_MIN_TIME or ask for fewer)" >&2
    exit 1
  fi
  local total
  total=$(for i in $(seq 1 "$want"); do awk '/^summary:/ { print $2; exit }' "$dir/cg.$i"; done |
    awk '{ s += $1 } END { printf "%d", s }')
  echo "$bin: $total instructions in the first $want world steps, $((total / want)) per step"
}

for bin in "$@"; do
  if [ -n "${VX_STEPS:-}" ]; then
    count_steps "$bin" "$VX_STEPS"
    continue
  fi
  out="$work/callgrind.out"
  valgrind --tool=callgrind --callgrind-out-file="$out" --toggle-collect='World::Update(*' \
    "$bin" --benchmark_filter="$filter" --benchmark_min_time="${VX_MIN_TIME:-0.01}" >/dev/null 2>&1
  total=$(callgrind_annotate "$out" 2>/dev/null | awk '/PROGRAM TOTALS/ { gsub(",", "", $1); print $1 }')
  # The calls of World::Update: the caller lines of its block in the caller tree.
  steps=$(callgrind_annotate --tree=caller "$out" 2>/dev/null |
    awk 'BEGIN { RS = "" } /\*  [^\n]*World::Update\(float\)/ { print }' | { grep ' < ' || true; } |
    sed -E 's/.*\(([0-9,]+)x\).*/\1/' | tr -d , | awk '{ s += $1 } END { print s + 0 }')
  if [ -z "$total" ] || [ "$steps" -eq 0 ]; then
    echo "$bin: no world step ran (filter '$filter')" >&2
    exit 1
  fi
  echo "$bin: $total instructions in $steps world steps, $((total / steps)) per step"
done
