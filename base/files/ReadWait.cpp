#include "base/files/ReadWait.h"

#include "base/bString.h"
#include "base/core/PrintChannels.h"
#include "base/core/SysThread.h"
#include "base/core/SysTicks.h"
#include "base/files/QueuedFile.h"
#include "base/files/ResourceFile.h"
#include "base/files/bFile.h"
#include "platform/Thread.h"
#include "platform/Process.h"

#include <atomic>

static std::atomic<uint32_t> sLastProgressMs{0};
static std::atomic<ReadStallClock> sClock{nullptr};
static int sStallLimitMs = READ_STALL_DEFAULT_LIMIT_MS;
static std::atomic<bool> sStallReported{false};
static char sStalledFile[READ_STALL_NAME_LENGTH];

static uint32_t Now()
{
    const ReadStallClock clock = sClock.load();
    return clock != nullptr ? clock() : PlatformMilliseconds();
}

void bNoteReadProgress()
{
    sLastProgressMs.store(Now());
    sStallReported.store(false);
}

// The stall limit in force: shorter once the run has been asked to end.
static int StallLimitMs()
{
    if (PlatformTerminationRequested() && sStallLimitMs > READ_STALL_TERMINATING_LIMIT_MS)
        return READ_STALL_TERMINATING_LIMIT_MS;
    return sStallLimitMs;
}

bool bIsReadStalled()
{
    if (bGetReadsInFlight() == 0 && IsQueuedFileIdle())
    {
        // Nothing outstanding: a read that starts later counts from now.
        sLastProgressMs.store(Now());
        sStallReported.store(false);
        return false;
    }
    if (sStallReported.load())
        return true;
    // The read thread notes progress at any moment: a note made after this
    // look at the clock is later than now, which is no stall (unsigned, the
    // difference would wrap to a huge one).
    const uint32_t last = sLastProgressMs.load();
    const int32_t quiet = (int32_t)(Now() - last);
    return quiet > StallLimitMs();
}

const char *bReportReadStall(const char *what)
{
    // One report for one stall: the waits that give up after it stay quiet.
    if (sStallReported.exchange(true))
        return sStalledFile;
    const char *file = GetOldestQueuedFileName();
    bSafeStrCpy(sStalledFile, file != nullptr ? file : "(a direct file read)", READ_STALL_NAME_LENGTH);
    SysPrintAlert("%s: gave up waiting for \"%s\": no read started or completed for %d ms%s\n",
                  what != nullptr ? what : "a wait", sStalledFile, StallLimitMs(),
                  PlatformTerminationRequested() ? " while the run was asked to end" : "");
    return sStalledFile;
}

const char *bGetStalledReadFile()
{
    return sStalledFile;
}

void bClearReadStall()
{
    sStalledFile[0] = 0;
    sStallReported.store(false);
    sLastProgressMs.store(Now());
}

void bSetReadStallLimit(int milliseconds)
{
    sStallLimitMs = milliseconds > 0 ? milliseconds : READ_STALL_DEFAULT_LIMIT_MS;
}

int bGetReadStallLimit()
{
    return sStallLimitMs;
}

void bSetReadStallClock(ReadStallClock clock)
{
    sClock.store(clock);
    sLastProgressMs.store(Now());
}

static void ServiceLevel(int level)
{
    if (level >= READ_WAIT_BUNDLES)
        ServiceResourceFiles();
    else if (level == READ_WAIT_QUEUED_READS)
        ServiceQueuedFiles();
    else
        bServiceReads();
    SysPollAlarms();
}

bool bWaitForReads(ReadWaitDone done, void *context, int level, const char *what)
{
    // The wait starts with a fresh stall clock (time spent before it is not the
    // reads' fault) unless a stall has been reported and nothing moved since.
    if (!sStallReported.load())
        sLastProgressMs.store(Now());
    while (!done(context))
    {
        ServiceLevel(level);
        if (done(context))
            break;
        if (bIsReadStalled())
        {
            bReportReadStall(what);
            return false;
        }
        SysSleep(0);
    }
    return true;
}
