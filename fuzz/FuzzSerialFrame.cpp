// Fuzz target: bytes as the serial link reads them from its line, in pieces of
// any size, mixed with its owner's sends, the passing of time and a line that
// takes only part of what is written. The link's protocol runs without a
// device or a thread. The input is a run of steps, an operation byte, a
// length byte and that many bytes:
//   op & 3 == 0: the bytes arrive on the line; every record in them is handled
//   op & 3 == 1: the owner sends them
//   op & 3 == 2: the clock advances by length x 16 ms and a timed step runs
//   op & 3 == 3: the line takes at most length bytes a write from now on
// A link starts listening; records may connect it.
#include "FuzzNetMemory.h"
#include "FuzzSteps.h"
#include "net/lib/SerialLink.h"

#include <cstdlib>
#include <cstring>

static int gLineRoom;
static long gWritten;

static int LineWrite(void *, const uint8_t *, int length)
{
    const int n = length < gLineRoom ? length : gLineRoom;
    gWritten += n;
    return n;
}

static uint32_t Id(SerialLink *)
{
    return 0x1234;
}

static void Check(SerialLink *link, int packetSize)
{
    if (link->InputCount < 0 || link->InputCount > SERIAL_BUFFER_SIZE) std::abort();
    if (link->OutputPending < 0 || link->OutputPending > SERIAL_BUFFER_SIZE) std::abort();
    if (link->WriteLeft < 0 || link->WriteOffset + link->WriteLeft > SERIAL_BUFFER_SIZE) std::abort();
    static uint8_t buffer[512];
    for (int i = 0; i < 64; i++)
    {
        const int peeked = SerialLinkTake(link, buffer, sizeof(buffer), nullptr, false);
        const int got = SerialLinkTake(link, buffer, sizeof(buffer), nullptr, true);
        if (got != peeked) std::abort();
        if (got == COMM_ERROR_NOTHING) return;
        if (got <= 0 || got > packetSize) std::abort();
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 16384) return 0;
    static SerialLink link;
    const int packetSize = 100;
    if (!SerialLinkMake(&link, packetSize, 8, 8)) std::abort();
    link.Write = LineWrite;
    link.WriteContext = nullptr;
    gLineRoom = 1 << 20;
    gWritten = 0;
    uint32_t clock = 1;
    SerialLinkReset(&link, clock);
    link.State = SERIAL_STATE_LISTENING;
    link.ConnectionId = 0;
    size_t at = 0;
    FuzzStep step;
    while (FuzzNextStep(data, size, &at, false, &step))
    {
        const int op = step.Op;
        const int length = step.Length;
        const int n = step.Count;
        const uint8_t *bytes = step.Bytes;
        switch (op & 3)
        {
        case 0:
        {
            int offered = 0;
            while (offered < n)
            {
                const int room = SERIAL_BUFFER_SIZE - link.InputCount;
                const int take = n - offered < room ? n - offered : room;
                std::memcpy(link.Input + link.InputCount, bytes + offered, (size_t)take);
                link.InputCount += take;
                offered += take;
                SerialRecord record;
                while (SerialFrameParse(link.Input, &link.InputCount, clock, &record) == 1)
                {
                    if (record.Length < 0 || record.Length > SERIAL_FRAME_MAX_PAYLOAD) std::abort();
                    SerialLinkHandleRecord(&link, record, clock, nullptr);
                }
                // A full buffer with no frame in it cannot happen: the parser
                // keeps at most one unfinished frame of 271 bytes.
                if (take == 0) std::abort();
            }
            break;
        }
        case 1:
        {
            const int r = SerialLinkSend(&link, bytes, n, clock, nullptr);
            if (r < COMM_ERROR_TOO_LONG || (r == COMM_ERROR_TOO_LONG && n <= packetSize)) std::abort();
            break;
        }
        case 2:
            clock += (uint32_t)length * 16 + 1;
            SerialLinkStep(&link, clock, Id, nullptr);
            break;
        default: gLineRoom = length; break;
        }
        Check(&link, packetSize);
    }
    SerialLinkFree(&link);
    return 0;
}
