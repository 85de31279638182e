#include "net/NetJoylogLinks.h"

#include "net/lib/NetRecordLinks.h"
#include "race/replay/Joylog.h"

static_assert((int)NET_JOYLOG_CHANNEL == (int)JOYLOG_CHANNEL_NETWORK, "the network library records on the joylog's NETWORK channel");

static bool JoylogPlayback()
{
    return JoylogIsPlaying();
}

static uint32_t JoylogNetValue(uint32_t live)
{
    return JoylogValue(live, 32, NET_JOYLOG_CHANNEL);
}

// A result, then its bytes when it carries some: recorded as they came,
// played back into the caller's buffer (cut to its capacity).
static int JoylogNetBytes(int result, void *data, int capacity)
{
    const bool playing = JoylogIsPlaying();
    const int used = (int)JoylogValue((uint32_t)result, 32, NET_JOYLOG_CHANNEL);
    if (used <= 0) return used;
    const int count = used < capacity ? used : capacity;
    if (playing)
        JoylogReadBytes(data, count, NET_JOYLOG_CHANNEL);
    else
        JoylogRecordBytes(data, count, NET_JOYLOG_CHANNEL);
    return used;
}

bool InstallNetJoylogLinks()
{
    gNetRecordLinks.Playback = JoylogPlayback;
    gNetRecordLinks.Value = JoylogNetValue;
    gNetRecordLinks.Bytes = JoylogNetBytes;
    return true;
}
