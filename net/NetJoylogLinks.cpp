#include "net/NetJoylogLinks.h"

#include "net/lib/NetRecordLinks.h"
#include "race/replay/Joylog.h"

static uint32_t JoylogNetValue(uint32_t live)
{
    return JoylogValue(live, 32, JOYLOG_CHANNEL_NETWORK);
}

// A result, then its bytes when it carries some: recorded as they came,
// played back into the caller's buffer (cut to its capacity).
static int JoylogNetBytes(int result, void *data, int capacity)
{
    const bool playing = JoylogIsPlaying();
    const int used = (int)JoylogValue((uint32_t)result, 32, JOYLOG_CHANNEL_NETWORK);
    if (used <= 0) return used;
    const int count = used < capacity ? used : capacity;
    if (playing)
        JoylogReadBytes(data, count, JOYLOG_CHANNEL_NETWORK);
    else
        JoylogRecordBytes(data, count, JOYLOG_CHANNEL_NETWORK);
    return used;
}

void InstallNetJoylogLinks()
{
    gNetRecordLinks.Playback = JoylogIsPlaying;
    gNetRecordLinks.Value = JoylogNetValue;
    gNetRecordLinks.Bytes = JoylogNetBytes;
}
