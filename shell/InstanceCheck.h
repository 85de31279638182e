#pragma once
// The single-instance test of the program: one copy per user and data folder,
// and one copy per save folder.

// Number of running processes whose executable carries the file name (letter
// case and a trailing ".exe" do not matter); -1 when the list cannot be read.
int CountProcessesNamed(const char *fileName);

enum InstanceCheckResult
{
    INSTANCE_CHECK_ALONE = 0,              // the run holds both of its locks
    INSTANCE_CHECK_DATA_FOLDER_TAKEN = 1,  // another copy of this user runs in the data folder
    INSTANCE_CHECK_SAVE_FOLDER_TAKEN = 2,  // another copy keeps its saves in the save folder
};

// Takes the run's two instance locks, held until the process ends: one in the
// user's runtime folder named after the data folder's full path, one in the
// save folder (made when missing). While a lock is held by another copy it
// waits 1 s and tries again, four tries in all, so that a copy that is just
// ending does not stop the new one. A lock that cannot be made at all (no
// runtime folder, a save folder that cannot be written) does not stop the run.
// On a refusal, reason receives one line saying why.
InstanceCheckResult TakeInstanceLocks(const char *dataFolder, const char *saveFolder, char *reason, int reasonSize);

// Releases the locks TakeInstanceLocks took (for tests; the program holds them to its end).
void ReleaseInstanceLocks();

// The wait between two tries: a sleep of the given milliseconds unless a test
// installs its own (to act while the check waits); null restores the sleep.
typedef void (*InstanceCheckWait)(int milliseconds);
void SetInstanceCheckWait(InstanceCheckWait wait);
