#!/usr/bin/env bash
# Runs a fuzz target for a time it measures itself, from its seeds: the folder
# that collects what the run finds is emptied first, so every run replays the
# same small corpus before it fuzzes and takes the same bounded time however
# often it ran before (a folder kept from run to run grows without end, and
# libFuzzer replays all of it before its own clock starts to count). A single
# input that runs longer than the per-input limit fails the run.
# Usage: run_bounded.sh <fuzz binary> <seconds> <found folder> <seed folder>
set -uo pipefail
binary="$1"
seconds="$2"
found="$3"
seeds="$4"
rm -rf "$found"
mkdir -p "$found"
exec "$binary" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 -print_final_stats=1 "$found" "$seeds"
