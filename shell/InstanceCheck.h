#pragma once
// The single-instance test of the program.

// Number of running processes whose executable carries the file name (letter
// case and a trailing ".exe" do not matter); -1 when the list cannot be read.
int CountProcessesNamed(const char *fileName);

// True when more than allowedCount processes carry the file name. While too
// many are found it waits 1 s and looks again, four looks in all, so that a
// copy that is just ending does not stop the new one. A process list that
// cannot be read counts as no other instance.
bool IsAnotherInstanceRunning(const char *fileName, int allowedCount);

// The wait between two looks: a sleep of the given milliseconds unless a test
// installs its own (to act while the check waits); null restores the sleep.
typedef void (*InstanceCheckWait)(int milliseconds);
void SetInstanceCheckWait(InstanceCheckWait wait);
