/*
 * Implements a transport with no network behind it, so that a test can play the far side. The
 * static functions fill the operations table kOps, which is positional and has to follow the field
 * order of CommTransportOps. Calls are recorded in the object and answered from fields the test
 * sets. Destroying a transport only notes its pointer; the memory is freed in ScriptedReset, so a
 * test can still read what a destroyed transport recorded.
 */
#include "ScriptedTransport.h"

#include <algorithm>
#include <cstring>
#include <new>

static std::vector<ScriptedTransport *> gMade;
static std::vector<const ScriptedTransport *> gDestroyed;

static ScriptedTransport *Scripted(CommTransport *t)
{
    // The cast is unchecked and holds because the objects carrying kOps are made by
    // ScriptedCreate.
    return static_cast<ScriptedTransport *>(t);
}

static void Destroy(CommTransport *t)
{
    gDestroyed.push_back(Scripted(t));
}

static int Listen(CommTransport *t, const char *text)
{
    Scripted(t)->Calls.push_back(std::string("listen ") + text);
    return 0;
}

static int Unlisten(CommTransport *t)
{
    Scripted(t)->Calls.push_back("unlisten");
    return 0;
}

static int Connect(CommTransport *t, const char *text)
{
    Scripted(t)->Calls.push_back(std::string("connect ") + text);
    return 0;
}

static int Disconnect(CommTransport *t)
{
    Scripted(t)->Calls.push_back("disconnect");
    // Disconnecting takes effect at once, while Connect and Listen leave the status for the test
    // to set.
    Scripted(t)->StatusValue = COMM_STATUS_IDLE;
    return 0;
}

static CommTransport *SetNotify(CommTransport *t, CommNotifyCallback callback)
{
    Scripted(t)->Callback = callback;
    return t;
}

static int Status(CommTransport *t)
{
    return Scripted(t)->StatusValue;
}

static uint32_t Time(CommTransport *t)
{
    return Scripted(t)->Clock;
}

static int Send(CommTransport *t, const void *payload, int length, int flags)
{
    ScriptedTransport *s = Scripted(t);
    // A length of 0 asks for the queue figure; nothing is recorded as sent.
    if (length == 0) return s->QueueFigure;
    // With a result of 0 or below the send counts as refused, so neither the payload nor the
    // counters are kept.
    if (s->SendResult > 0)
    {
        const uint8_t *p = (const uint8_t *)payload;
        s->Sent.push_back({std::vector<uint8_t>(p, p + length), flags});
        s->BytesSent += (uint32_t)length;
        s->PacketsSent++;
    }
    return s->SendResult;
}

static int Take(CommTransport *t, void *buffer, int capacity, uint32_t *arrival, bool remove)
{
    ScriptedTransport *s = Scripted(t);
    if (s->Incoming.empty()) return COMM_ERROR_NOTHING;
    const ScriptedDatagram &d = s->Incoming.front();
    const int length = (int)d.Bytes.size();
    // Copies no more than the buffer holds but returns the full length: a datagram of 10 bytes
    // read into 4 writes 4 and returns 10.
    std::memcpy(buffer, d.Bytes.data(), (size_t)std::min(length, capacity));
    if (arrival != nullptr) *arrival = (uint32_t)d.Flags;
    // d refers to the front element and is gone after this, which is why the length was taken
    // earlier.
    if (remove) s->Incoming.pop_front();
    return length;
}

static int Peek(CommTransport *t, void *buffer, int capacity, uint32_t *arrival)
{
    return Take(t, buffer, capacity, arrival, false);
}

static int Receive(CommTransport *t, void *buffer, int capacity, uint32_t *arrival)
{
    return Take(t, buffer, capacity, arrival, true);
}

static const CommTransportOps kOps = {ScriptedCreate, Destroy,    CommResolveNone, CommReservedNone, Listen,
                                      Unlisten,       Connect,    Disconnect,      SetNotify,        Status,
                                      Time,           Send,       Peek,            Receive};

CommTransport *ScriptedCreate(int packetSize, int inCount, int outCount)
{
    ScriptedTransport *t = new ScriptedTransport();
    CommHeaderInit(t, kOps, "UDP ");
    t->CreatePacketSize = packetSize;
    t->CreateIn = inCount;
    t->CreateOut = outCount;
    gMade.push_back(t);
    return t;
}

std::vector<ScriptedTransport *> &ScriptedMade()
{
    return gMade;
}

bool ScriptedDestroyed(const ScriptedTransport *t)
{
    return std::find(gDestroyed.begin(), gDestroyed.end(), t) != gDestroyed.end();
}

void ScriptedReset()
{
    for (ScriptedTransport *t : gMade) delete t;
    gMade.clear();
    // Cleared together with the objects, since a new transport may get a freed one's address and
    // would then look destroyed.
    gDestroyed.clear();
}

void ScriptedQueue(ScriptedTransport *t, const std::vector<uint8_t> &bytes, uint32_t arrival)
{
    // The arrival time is kept in the int field and cast back in Take, so large ticks come out
    // unchanged.
    t->Incoming.push_back({bytes, (int)arrival});
}
