// Fuzz target: the game link's receive path. The tests' scripted transport
// delivers the input's datagrams to one link (as the windowed datagram
// transport would, with its news callback), and the input also drives the game's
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
#include "FuzzSteps.h"
#include "net/lib/GameLink.h"
#include "net/lib/tests/ScriptedTransport.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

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
    ScriptedTransport *t = static_cast<ScriptedTransport *>(ScriptedCreate(114, 32, 32));
    t->Clock = 1;
    GameLink *link = GameLinkCreate(t, false, 2048);
    if (link == nullptr) std::abort();
    static uint8_t out[4096];
    static LinkMessageRecord record;
    size_t at = 0;
    FuzzStep step;
    while (FuzzNextStep(data, size, &at, true, &step))
    {
        const int op = step.Op;
        const int n = step.Count;
        switch (op & 3)
        {
        case 0:
            ScriptedQueue(t, std::vector<uint8_t>(step.Bytes, step.Bytes + n), t->Clock);
            if (t->Callback != nullptr) t->Callback(t, COMM_NOTIFY_RECEIVED);
            break;
        case 1:
        {
            const int room = step.Length == 0 ? 1 : (step.Length * 8 < (int)sizeof(out) ? step.Length * 8 : (int)sizeof(out));
            const int got = GameLinkReceive(link, out, room);
            CheckRecords(out, got, room == 1 ? (int)sizeof(LinkMessageRecord) : room);
            break;
        }
        case 2:
        {
            std::memset(&record, 0, sizeof(record));
            record.Head.Type = (uint8_t)((op >> 4) | ((op & 4) != 0 ? LINK_TYPE_TIMING : 0));
            record.Head.Length = (uint16_t)n;
            std::memcpy(record.Data, step.Bytes, (size_t)(n < (int)sizeof(record.Data) ? n : (int)sizeof(record.Data)));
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
        // What went on the wire: at most a full message with its block and type.
        for (const ScriptedDatagram &d : t->Sent)
            if (d.Bytes.empty() || d.Bytes.size() > LINK_DATA_MAX + LINK_TIMING_BYTES + 1) std::abort();
        t->Sent.clear();
        if (link->Fill < 0 || link->Fill > link->Capacity) std::abort();
        const GameLinkStatusBlock *s = GameLinkStatus(link);
        if (s->HistoryIndex >= LINK_HISTORY || s->Now != t->Clock) std::abort();
    }
    GameLinkDestroy(link);
    ScriptedReset();
    return 0;
}
