#include "net/NetJoylogLinks.h"

#include "net/lib/NetRecordLinks.h"
#include "race/replay/Joylog.h"

static uint32_t JoylogNetValue(uint32_t live)
{
    return JoylogValue(live, 32, JOYLOG_CHANNEL_NETWORK);
}

// A result, then its bytes when it carries some: recorded as they came,
// played back into the caller's buffer (cut to its capacity). A played-back
// result larger than the buffer (a damaged recording) is cut the same way:
// the caller never hears of bytes that are not in its buffer.
static int JoylogNetBytes(int result, void *data, int capacity)
{
    const bool playing = JoylogIsPlaying();
    const int used = (int)JoylogValue((uint32_t)result, 32, JOYLOG_CHANNEL_NETWORK);
    if (used <= 0) return used;
    const int room = capacity > 0 ? capacity : 0;
    const int count = used < room ? used : room;
    if (playing)
        JoylogReadBytes(data, count, JOYLOG_CHANNEL_NETWORK);
    else
        JoylogRecordBytes(data, count, JOYLOG_CHANNEL_NETWORK);
    return count;
}

void InstallNetJoylogLinks()
{
    gNetRecordLinks.Playback = JoylogIsPlaying;
    gNetRecordLinks.Value = JoylogNetValue;
    gNetRecordLinks.Bytes = JoylogNetBytes;
}
