#!/usr/bin/env bash
# Checks that two builds step the benchmark worlds to the same bits: runs the
# world benchmarks of both with VX_WORLD_HASH_TRACE set and compares the world
# hash of every step that both runs reached (a benchmark may run more timed
# steps in one build than in the other). Exits 0 when every compared step
# agrees, 1 when one differs or nothing could be compared, and names the first
# steps that differ.
#   bash scripts/compare_world_hashes.sh OLD/bench_WorldBench NEW/bench_WorldBench [filter]
# The filter is a benchmark regex (default: every world step benchmark).
set -euo pipefail
if [ $# -lt 2 ]; then
  echo "usage: $0 OLD_BENCH NEW_BENCH [benchmark filter]" >&2
  exit 2
fi
old="$1"
new="$2"
filter="${3:-WorldStep}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# One build's "benchmark/args step hash" lines, each once.
trace() {
  VX_WORLD_HASH_TRACE=1 "$1" --benchmark_filter="$filter" --benchmark_min_time=0.01 2>&1 >/dev/null |
    awk '$1 == "world_hash" { print $2 "@" $3, $4 }' | sort -u
}

status=0
for side in old new; do
  bin="${!side}"
  trace "$bin" > "$work/$side"
  # A step with two hashes in one run means the world is not deterministic
  # from its start, and nothing can be compared.
  twice=$(awk '{ print $1 }' "$work/$side" | uniq -d | head -3)
  if [ -n "$twice" ]; then
    echo "$side build: steps with two different hashes in one run:" $twice >&2
    status=1
  fi
done
join "$work/old" "$work/new" > "$work/both"
compared=$(wc -l < "$work/both")
differing=$(awk '$2 != $3' "$work/both" | sort -t@ -k1,1 -k2,2n)
if [ "$compared" -eq 0 ]; then
  echo "no step was traced by both builds (filter '$filter')" >&2
  exit 1
fi
if [ -n "$differing" ]; then
  echo "$(echo "$differing" | wc -l) of $compared steps differ; the first of each benchmark:" >&2
  echo "$differing" | awk -F@ '!seen[$1]++' | head -20 >&2
  exit 1
fi
echo "$compared steps compared, all the same"
exit $status
