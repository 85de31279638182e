#pragma once
// Traffic statistics of the in-race messages: a record per message id and
// the records "Combined", "reliable" and "unreliable"; and four meters of
// bytes per 1000 ms window (host send and receive, client send and receive).
#include "net/peer/NetMessages.h"

#include <cstdint>

enum
{
    NET_STAT_NAME = 500,
    NET_STAT_COMBINED = NET_MESSAGE_TYPES,
    NET_STAT_RELIABLE = NET_MESSAGE_TYPES + 1,
    NET_STAT_UNRELIABLE = NET_MESSAGE_TYPES + 2,
    NET_STAT_RECORDS = NET_MESSAGE_TYPES + 3,
    NET_RATE_WINDOW_MS = 1000,
};

struct NetStatRecord
{
    char Name[NET_STAT_NAME];
    uint32_t MessagesSent;
    uint32_t BytesSent;
    uint32_t MessagesReceived;
    uint32_t BytesReceived;
};

extern NetStatRecord gNetStats[NET_STAT_RECORDS];

// Names the records and clears their counts.
void NetStatsInit();
// Counts one message in its record, "Combined" and "reliable" or "unreliable".
void NetStatsSent(int id, int bytes, bool reliable);
void NetStatsReceived(int id, int bytes, bool reliable);

// Bytes per window: the window start, the sum so far and the last full window's sum.
struct NetRateMeter
{
    int32_t WindowStart;
    int32_t Current;
    int32_t LastFull;

    void Reset() { WindowStart = Current = LastFull = 0; }
    void Update(int32_t nowMs, int32_t bytes);
};

extern NetRateMeter gNetHostSendMeter;
extern NetRateMeter gNetHostReceiveMeter;
extern NetRateMeter gNetClientSendMeter;
extern NetRateMeter gNetClientReceiveMeter;
