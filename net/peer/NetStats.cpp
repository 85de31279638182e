// Traffic statistics and byte-rate meters of the in-race messages.
#include "net/peer/NetStats.h"

#include <cstdio>
#include <cstring>

NetStatRecord gNetStats[NET_STAT_RECORDS];
NetRateMeter gNetHostSendMeter;
NetRateMeter gNetHostReceiveMeter;
NetRateMeter gNetClientSendMeter;
NetRateMeter gNetClientReceiveMeter;

void NetStatsInit()
{
    std::memset(gNetStats, 0, sizeof(gNetStats));
    for (int i = 0; i < NET_MESSAGE_TYPES; i++)
        std::snprintf(gNetStats[i].Name, sizeof(gNetStats[i].Name), "%s", NetMessageName(i));
    std::snprintf(gNetStats[NET_STAT_COMBINED].Name, NET_STAT_NAME, "%s", "Combined");
    std::snprintf(gNetStats[NET_STAT_RELIABLE].Name, NET_STAT_NAME, "%s", "reliable");
    std::snprintf(gNetStats[NET_STAT_UNRELIABLE].Name, NET_STAT_NAME, "%s", "unreliable");
    gNetHostSendMeter.Reset();
    gNetHostReceiveMeter.Reset();
    gNetClientSendMeter.Reset();
    gNetClientReceiveMeter.Reset();
}

static void Count(int id, int bytes, bool reliable, bool sent)
{
    if (id < 0 || id >= NET_MESSAGE_TYPES) return;
    const int records[3] = {id, NET_STAT_COMBINED, reliable ? NET_STAT_RELIABLE : NET_STAT_UNRELIABLE};
    for (int r : records)
    {
        NetStatRecord &s = gNetStats[r];
        if (sent)
        {
            s.MessagesSent++;
            s.BytesSent += (uint32_t)bytes;
        }
        else
        {
            s.MessagesReceived++;
            s.BytesReceived += (uint32_t)bytes;
        }
    }
}

void NetStatsSent(int id, int bytes, bool reliable)
{
    Count(id, bytes, reliable, true);
}

void NetStatsReceived(int id, int bytes, bool reliable)
{
    Count(id, bytes, reliable, false);
}

// A window still open takes the bytes; otherwise the start moves on by whole
// windows, the sum just closed becomes the last full one (none when more than
// one window passed) and the bytes open the new window.
void NetRateMeter::Update(int32_t nowMs, int32_t bytes)
{
    const int32_t elapsed = nowMs - WindowStart;
    if (elapsed < NET_RATE_WINDOW_MS)
    {
        Current += bytes;
        return;
    }
    const int32_t k = elapsed / NET_RATE_WINDOW_MS;
    WindowStart += k * NET_RATE_WINDOW_MS;
    LastFull = k == 1 ? Current : 0;
    Current = bytes;
}
