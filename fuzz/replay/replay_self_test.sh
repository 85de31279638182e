#!/usr/bin/env bash
# The replay driver's own test, over ReplaySelfTarget: quiet inputs pass; an
# input that prints, ends the process or outlasts its time limit fails the run
# and is named; so do no input at all, an empty folder, a missing input, and a
# working folder left changed before the next input is read.
# Usage: replay_self_test.sh <replay self target> <scratch folder>
set -uo pipefail
target="$1"
scratch="$2"
rm -rf "$scratch"
mkdir -p "$scratch/quiet" "$scratch/empty"
cd "$scratch"
printf 'a' > quiet/1
printf 'bb' > quiet/2
for word in print abort sleep cd; do printf '%s' "$word" > "$word"; done
failures=0
# expect <pass|fail> <text the output must hold, or ""> <arguments...>
expect() {
  local want="$1" text="$2"
  shift 2
  local output status
  output="$("$target" "$@" 2>&1)"
  status=$?
  if { [ "$want" = pass ] && [ $status -ne 0 ]; } || { [ "$want" = fail ] && [ $status -eq 0 ]; }; then
    echo "expected the run over '$*' to $want; it exited $status with: $output"
    failures=$((failures + 1))
  elif [ -n "$text" ] && [[ "$output" != *"$text"* ]]; then
    echo "the run over '$*' did not say '$text': $output"
    failures=$((failures + 1))
  fi
}
expect pass "" quiet
expect pass "" -runs=10 -seed=1 quiet/1 quiet
expect fail "printed" quiet print
expect fail "on input abort" quiet abort
expect fail "time limit: sleep" -timeout=1 sleep
expect fail "no input" -runs=10
expect fail "no input" empty
expect fail "no such input" quiet missing
expect fail "cannot read quiet/1" cd quiet
[ $failures -eq 0 ]
