#!/usr/bin/env bash
# Runs a fuzz target over its seeds and a few thousand mutations of them (4000
# inputs, or as many as 120 s give, which libFuzzer measures itself), and fails
# when the target itself printed anything: a fuzz target prints nothing per
# input (only libFuzzer's own status lines may appear). The inputs are chosen
# without libFuzzer's entropic schedule: for a target with many coverage
# features and a corpus that grows fast (the world snapshot's: some 10,000
# features, 800 new inputs in 4000) its bookkeeping took as long as the target.
# Usage: check_quiet.sh <fuzz binary> <scratch corpus folder> <seed folder>
set -uo pipefail
binary="$1"
scratch="$2"
seeds="$3"
rm -rf "$scratch"
mkdir -p "$scratch"
output="$("$binary" -runs=4000 -max_total_time=120 -timeout=25 -entropic=0 -seed=1 -print_final_stats=0 \
  -print_funcs=0 "$scratch" "$seeds" 2>&1)"
status=$?
rm -rf "$scratch"
own="$(printf '%s\n' "$output" |
  grep -vE '^(#[0-9]+[[:space:]]|INFO:|Done [0-9]+ runs|###### |".*" # Uses: [0-9]+$|[[:space:]]*$)')"
if [ "$status" -ne 0 ]; then
  printf '%s\n' "$output" | tail -40
  echo "fuzz target failed (exit $status)"
  exit 1
fi
if [ -n "$own" ]; then
  printf '%s\n' "$own" | head -20
  echo "the fuzz target printed $(printf '%s\n' "$own" | wc -l) line(s) of its own"
  exit 1
fi
exit 0
