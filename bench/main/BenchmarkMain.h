#pragma once
// The benchmarks' main: runs the cases the command line selects and exits
// non-zero when a case stopped with an error (SkipWithError), so that a
// benchmark run under CTest that measured nothing fails instead of passing.

// Runs the selected benchmarks; 1 when any case reported an error, 0 otherwise
// (2 for an option the library does not know).
int VxRunBenchmarks(int *argc, char **argv);
