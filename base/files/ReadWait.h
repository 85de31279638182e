// Waiting for reads: the one way the program waits for data it cannot go on
// without. Each round of a wait services the reads (the file layer, the queued
// reads or the bundles as well, by the wait's level), runs the due alarms and
// yields the processor, until the wait's condition holds.
//
// A wait is bounded: when reads are outstanding and none has started or
// completed for the stall limit (real time), the reads are stalled (a device
// that never answers). The wait then gives up: it names the file of the oldest
// outstanding queued read on the alert channel, remembers it, and returns
// false. The reads are left as they are, so the caller must not free what a
// stalled read may still write into. Once the run has been asked to end (a
// termination signal), the limit is READ_STALL_TERMINATING_LIMIT_MS at most,
// so that a wait on a device that never answers does not hold the end up.
#pragma once

#include <cstdint>

// What a wait services between two looks at its condition.
enum ReadWaitLevel
{
    READ_WAIT_FILE_READS = 0,   // the file layer's completions (bServiceReads)
    READ_WAIT_QUEUED_READS = 1, // and the queued reads (ServiceQueuedFiles)
    READ_WAIT_BUNDLES = 2,      // and the bundles (ServiceResourceFiles)
};

enum
{
    READ_STALL_DEFAULT_LIMIT_MS = 30000,
    READ_STALL_TERMINATING_LIMIT_MS = 2000,
    READ_STALL_NAME_LENGTH = 64,
};

typedef bool (*ReadWaitDone)(void *context);

// Waits until done(context) holds: true when it does, false when the reads
// stalled first. what names the waiting code in the report.
bool bWaitForReads(ReadWaitDone done, void *context, int level, const char *what);

// The reads' progress: the file layer and the queued reads note every read
// they start or complete.
void bNoteReadProgress();
// True when reads are outstanding and none started or completed for the limit
// (at once while a reported stall lasts, so later waits give up without
// waiting the limit again).
bool bIsReadStalled();
// Reports a stall (the waiting code's name and the file of the oldest
// outstanding queued read) on the alert channel, once per stall, and
// remembers the file; returns its name.
const char *bReportReadStall(const char *what);
// The file named by the last stall report ("" when none); the reset forgets the
// stall too, so the next wait starts a fresh stall clock.
const char *bGetStalledReadFile();
void bClearReadStall();

// The stall limit in milliseconds of real time (tests shorten it).
void bSetReadStallLimit(int milliseconds);
int bGetReadStallLimit();

// The clock the stall limit is measured on, in milliseconds: the real clock
// (PlatformMilliseconds) unless a test installs its own; nullptr restores it.
typedef uint32_t (*ReadStallClock)();
void bSetReadStallClock(ReadStallClock clock);
