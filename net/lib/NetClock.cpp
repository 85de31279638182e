/*
 * Takes both times from the system, or from the recording links alone during playback, when no
 * system clock is read.
 */
#include "net/lib/NetClock.h"

#include "net/lib/NetRecordLinks.h"
#include "platform/Thread.h"

#include <ctime>

uint32_t NetClockSeconds()
{
    if (NetRecordPlayback()) return NetRecordValue(0);
    return NetRecordValue((uint32_t)std::time(nullptr));
}

uint32_t NetTickCount()
{
    if (NetRecordPlayback()) return NetRecordValue(0);
    return NetRecordValue(PlatformMilliseconds());
}
