// Fuzz target: the game link's receive path. A transport stand-in delivers
// the input's datagrams to one link (as the windowed datagram transport
// would, with its news callback), and the input also drives the game's
// receives, the game's sends and the passing of time. The input is a run of
// steps, each an operation byte, a length byte and that many bytes:
//   op & 3 == 0: the bytes arrive as one datagram
//   op & 3 == 1: the game receives with room for length x 8 bytes (1 when 0)
//   op & 3 == 2: the game sends the bytes as a record of type op >> 4
//                (the timing bit added when op & 4)
//   op & 3 == 3: the clock advances by length x 4 ms
// Bit 3 of the operation adds 256 to the length.
// No socket is opened and no thread started.
#include "FuzzNetMemory.h"
#include "net/lib/GameLink.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <vector>

struct FeedTransport : CommTransport
{
    uint32_t Clock;
    int Status;
    CommNotifyCallback Callback;
    std::deque<std::vector<uint8_t>> Waiting;
};

static FeedTransport *Feed(CommTransport *t)
{
    return static_cast<FeedTransport *>(t);
}

static CommTransport *FeedCreate(int, int, int)
{
    return nullptr;
}

static void FeedDestroy(CommTransport *)
{
}

static int FeedListen(CommTransport *, const char *)
{
    return 0;
}

static int FeedNone(CommTransport *)
{
    return 0;
}

static int FeedDisconnect(CommTransport *t)
{
    Feed(t)->Status = COMM_STATUS_IDLE;
    return 0;
}

static CommTransport *FeedSetNotify(CommTransport *t, CommNotifyCallback callback)
{
    Feed(t)->Callback = callback;
    return t;
}

static int FeedStatus(CommTransport *t)
{
    return Feed(t)->Status;
}

static uint32_t FeedTime(CommTransport *t)
{
    return Feed(t)->Clock;
}

// Every send is taken; a queue figure of 1 lets keep-alives go.
static int FeedSend(CommTransport *t, const void *payload, int length, int)
{
    if (length == 0) return 1;
    if (payload == nullptr || length < 0 || length > 526) std::abort();
    return Feed(t)->Status == COMM_STATUS_ONLINE ? 1 : -2;
}

static int FeedTake(CommTransport *t, void *buffer, int capacity, uint32_t *arrival, bool remove)
{
    FeedTransport *f = Feed(t);
    if (f->Waiting.empty()) return COMM_ERROR_NOTHING;
    const std::vector<uint8_t> &d = f->Waiting.front();
    const int length = (int)d.size();
    std::memcpy(buffer, d.data(), (size_t)(length < capacity ? length : capacity));
    if (arrival != nullptr) *arrival = f->Clock;
    if (remove) f->Waiting.pop_front();
    return length;
}

static int FeedPeek(CommTransport *t, void *buffer, int capacity, uint32_t *arrival)
{
    return FeedTake(t, buffer, capacity, arrival, false);
}

static int FeedReceive(CommTransport *t, void *buffer, int capacity, uint32_t *arrival)
{
    return FeedTake(t, buffer, capacity, arrival, true);
}

static const CommTransportOps kFeedOps = {FeedCreate,    FeedDestroy,  CommResolveNone, CommReservedNone, FeedListen,
                                          FeedNone,      FeedListen,   FeedDisconnect,  FeedSetNotify,    FeedStatus,
                                          FeedTime,      FeedSend,     FeedPeek,        FeedReceive};

// The records a receive handed out lie back to back, each holding its data.
static void CheckRecords(const uint8_t *out, int got, int room)
{
    if (got < 0 || got > room) std::abort();
    int at = 0;
    while (at < got)
    {
        LinkPacketRecord head;
        std::memcpy(&head, out + at, sizeof(head));
        if (head.Size < LINK_RECORD_HEAD || (head.Size & 3) != 0 || LINK_RECORD_HEAD + head.Length > (int)head.Size ||
            (head.Type & LINK_TYPE_TIMING) != 0 || head.Type == LINK_TYPE_NOTHING || head.Type == LINK_TYPE_ECHO ||
            head.Type == LINK_TYPE_DISCONNECT)
            std::abort();
        at += (int)head.Size;
    }
    if (at != got) std::abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 16384) return 0;
    FeedTransport *t = new FeedTransport();
    CommHeaderInit(t, kFeedOps, "UDP ");
    t->Clock = 1;
    t->Status = COMM_STATUS_ONLINE;
    GameLink *link = GameLinkCreate(t, false, 2048);
    if (link == nullptr) std::abort();
    static uint8_t out[4096];
    static LinkMessageRecord record;
    size_t at = 0;
    while (at + 2 <= size)
    {
        const int op = data[at];
        const int length = data[at + 1] + ((op & 8) != 0 ? 256 : 0);
        at += 2;
        const int n = (size_t)length <= size - at ? length : (int)(size - at);
        const uint8_t *bytes = data + at;
        at += (size_t)n;
        switch (op & 3)
        {
        case 0:
            t->Waiting.emplace_back(bytes, bytes + n);
            if (t->Callback != nullptr) t->Callback(t, COMM_NOTIFY_RECEIVED);
            break;
        case 1:
        {
            const int room = length == 0 ? 1 : (length * 8 < (int)sizeof(out) ? length * 8 : (int)sizeof(out));
            const int got = GameLinkReceive(link, out, room);
            CheckRecords(out, got, room == 1 ? (int)sizeof(LinkMessageRecord) : room);
            break;
        }
        case 2:
        {
            std::memset(&record, 0, sizeof(record));
            record.Head.Type = (uint8_t)((op >> 4) | ((op & 4) != 0 ? LINK_TYPE_TIMING : 0));
            record.Head.Length = (uint16_t)n;
            std::memcpy(record.Data, bytes, (size_t)(n < (int)sizeof(record.Data) ? n : (int)sizeof(record.Data)));
            const int consumed = GameLinkSend(link, &record, 1);
            const bool disconnect = (record.Head.Type & ~LINK_TYPE_TIMING) == LINK_TYPE_DISCONNECT;
            if (consumed != 0 && ((n > LINK_DATA_MAX && !disconnect) || consumed != ((n + 27) & ~3))) std::abort();
            if (record.Head.Length != n) std::abort();
            break;
        }
        default:
            t->Clock += (uint32_t)n * 4 + 1;
            if (t->Callback != nullptr) t->Callback(t, COMM_NOTIFY_TICK);
            break;
        }
        if (link->Fill < 0 || link->Fill > link->Capacity) std::abort();
        const GameLinkStatusBlock *s = GameLinkStatus(link);
        if (s->HistoryIndex >= LINK_HISTORY || s->Now != t->Clock) std::abort();
    }
    GameLinkDestroy(link);
    delete t;
    return 0;
}
