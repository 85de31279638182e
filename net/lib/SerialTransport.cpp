// The serial link transport: the protocol of SerialLink over a serial port,
// driven by one service thread that does all reading, writing and timing.
// The owner's calls queue and fetch packets under the object's lock and hand
// requests to the thread through the state word.
#include "net/lib/CommTransport.h"
#include "net/lib/NetClock.h"
#include "net/lib/SerialLink.h"
#include "platform/SerialPort.h"
#include "platform/Thread.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
// Shared by the owner's calls and the service thread. Lock guards the link's rings, sequences and
// output buffers; Link.State is atomic and is also polled without the lock.
struct SerialTransport : CommTransport
{
    int Port;
    SerialLink Link;
    NetLock Lock;
    PlatformThread Thread;
};

// How long an owner's call waits for the thread to answer a request; the
// thread answers within one pass (at most about 150 ms).
const uint32_t kAnswerWaitMs = 3000;

SerialTransport *Body(CommTransport *t)
{
    return static_cast<SerialTransport *>(t);
}

int WritePort(void *context, const uint8_t *data, int length)
{
    return SerialPortWrite(*(int *)context, data, length);
}

// The id is the object's address xor the clock. That gives 0 when the two are equal and the bare
// address when the clock is 0; the growing salt moves past both cases. An id of 0 means "none yet"
// to SerialLinkStep and is ignored by a listening link.
uint32_t NewConnectionId(SerialLink *link)
{
    const uint32_t self = (uint32_t)(uintptr_t)link;
    uint32_t id = 0;
    for (uint32_t salt = 0; id == 0 || id == self; salt++) id = self ^ (NetTickCount() + salt);
    return id;
}

// Reads what has arrived into the input buffer; false when nothing came.
bool ReadPort(SerialTransport *t, int waitMs)
{
    SerialLink &link = t->Link;
    // Input may still hold the start of a frame, so new bytes go behind it.
    const int room = SERIAL_BUFFER_SIZE - link.InputCount;
    if (room <= 0) return false;
    int n = SerialPortRead(t->Port, link.Input + link.InputCount, room);
    if (n == 0)
    {
        const int ready = SerialPortWaitReadable(t->Port, waitMs);
        if (ready > 0) n = SerialPortRead(t->Port, link.Input + link.InputCount, room);
        if (ready < 0) n = -1;
    }
    // A line that hung up (a pseudo-terminal whose far end is closed) is
    // tried again a wait later rather than spun on.
    if (n < 0) PlatformSleep((uint32_t)waitMs);
    if (n <= 0) return false;
    link.InputCount += n;
    return true;
}

// Handles at most one record per pass. Frames left over from an earlier read are taken first,
// without waiting on the port, so a burst is worked off pass by pass.
void ActivePass(SerialTransport *t)
{
    SerialLink &link = t->Link;
    SerialRecord record;
    bool have = SerialFrameParse(link.Input, &link.InputCount, NetTickCount(), &record) == 1;
    // The wait of up to 100 ms happens outside the lock, so it does not hold up the owner's calls.
    if (!have && ReadPort(t, 100))
        have = SerialFrameParse(link.Input, &link.InputCount, NetTickCount(), &record) == 1;
    NetLockAcquire(&t->Lock);
    const uint32_t now = NetTickCount();
    // Runs before the record is handled, so a record that ends a silence beyond the limit comes
    // too late: the state has moved to closing, and SerialLinkHandleRecord ignores it.
    SerialLinkStep(&link, now, NewConnectionId, t);
    if (have) SerialLinkHandleRecord(&link, record, now, t);
    NetLockRelease(&t->Lock);
    // Comes after the release, so the lock is not held during the notification.
    CommNotifyDeliver(t, &link.Notify);
}

// The owner writes requests into the state word and the thread answers by moving it on. In the
// idle and opened states the thread just sleeps and leaves the port alone, which lets the owner
// open or replace it.
void ServiceThread(void *argument)
{
    SerialTransport *t = static_cast<SerialTransport *>(argument);
    SerialLink &link = t->Link;
    for (;;)
    {
        const int32_t state = link.State;
        if (state == SERIAL_STATE_END) break;
        switch (state)
        {
        case SERIAL_STATE_CLOSE:
            // This change is the answer SerialDisconnect waits for. From here the thread stays off
            // the port until the next open, so the port can be closed.
            link.State = SERIAL_STATE_IDLE;
            PlatformSleep(50);
            break;
        case SERIAL_STATE_CLOSING:
        {
            // Output is drained but nothing is read any more. The state stays at closing until the
            // owner asks for something else; the sleep is shorter while bytes remain.
            NetLockAcquire(&t->Lock);
            const bool pending = SerialLinkOutputPending(&link);
            if (pending) SerialLinkFlush(&link);
            NetLockRelease(&t->Lock);
            PlatformSleep(pending ? 25 : 50);
            break;
        }
        case SERIAL_STATE_CONNECTING:
        case SERIAL_STATE_LISTENING:
        case SERIAL_STATE_CONNECTED:
        case SERIAL_STATE_DISCONNECT: ActivePass(t); break;
        default: PlatformSleep(50); break;
        }
    }
    link.State = SERIAL_STATE_IDLE;
}

// Waits until the thread moves the state away from the given one; false when
// it did not answer in time.
bool AwaitLeave(SerialTransport *t, int32_t state)
{
    // Polls without the lock, which the thread needs to finish its pass. Any other state counts as
    // an answer: a disconnect request normally leads to closing, a close request to idle.
    const uint32_t start = PlatformMilliseconds();
    while (t->Link.State == state)
    {
        if (PlatformMilliseconds() - start > kAnswerWaitMs) return false;
        PlatformSleep(5);
    }
    return true;
}

// Hands a request to the thread; under the lock, so that no pass of the
// thread overwrites it.
void Request(SerialTransport *t, int32_t state)
{
    NetLockAcquire(&t->Lock);
    t->Link.State = state;
    NetLockRelease(&t->Lock);
}

void ClosePort(SerialTransport *t)
{
    SerialPortClose(t->Port);
    // Open closes whatever port is still recorded here, so a closed one must not stay behind.
    t->Port = SERIAL_PORT_INVALID;
}

// Device text: name up to ":" (at most 31 characters in all), then options.
struct DeviceText
{
    char Name[32];
    SerialPortSettings Settings;
};

// "/dev/ttyS0:19200,+RTS" gives the name /dev/ttyS0, 19200 baud and the RTS handshake. The colon
// and commas become NULs in the local copy, which makes each option a string of its own. Unknown
// options are skipped, and the last of two contradicting ones wins.
DeviceText ReadDeviceText(const char *text)
{
    DeviceText d = {};
    char copy[32];
    // Longer text is cut here without an error, so options at its end can be lost.
    std::snprintf(copy, sizeof(copy), "%s", text);
    char *colon = std::strchr(copy, ':');
    if (colon != nullptr) *colon = 0;
    std::snprintf(d.Name, sizeof(d.Name), "%s", copy);
    for (char *option = colon != nullptr ? colon + 1 : nullptr; option != nullptr && *option != 0;)
    {
        char *comma = std::strchr(option, ',');
        if (comma != nullptr) *comma = 0;
        if (std::strcmp(option, "+RTS") == 0)
            d.Settings.RtsHandshake = true;
        else if (std::strcmp(option, "-RTS") == 0)
            d.Settings.RtsHandshake = false;
        else if (std::strcmp(option, "+CTS") == 0)
            d.Settings.CtsFlow = true;
        else if (std::strcmp(option, "-CTS") == 0)
            d.Settings.CtsFlow = false;
        else if (*option >= '0' && *option <= '9')
            d.Settings.Baud = std::atoi(option);
        option = comma != nullptr ? comma + 1 : nullptr;
    }
    return d;
}

// The side argument is the state to enter, listening or connecting. When the open fails, the state
// and any port already held stay as they were.
int Open(SerialTransport *t, const char *text, int32_t side)
{
    if (text == nullptr || *text == 0) return COMM_ERROR_STATE;
    NetLockAcquire(&t->Lock);
    int result = 0;
    const int32_t state = t->Link.State;
    if (state != SERIAL_STATE_IDLE && state != SERIAL_STATE_OPENED)
        result = -8;
    else
    {
        // Done from idle only: in the opened state packets may already be queued and numbered, and
        // a reset would lose them.
        if (state == SERIAL_STATE_IDLE) SerialLinkReset(&t->Link, NetTickCount());
        const DeviceText device = ReadDeviceText(text);
        // A modem line is handed over by the modem transport, which this system does not offer.
        const int port = std::strncmp(device.Name, "TAPI", 4) == 0 ? SERIAL_PORT_INVALID
                                                                   : SerialPortOpen(device.Name, device.Settings);
        if (port == SERIAL_PORT_INVALID)
            result = COMM_ERROR_SOCKET;
        else
        {
            // The old port is given up only after its replacement has opened.
            if (t->Port != SERIAL_PORT_INVALID) SerialPortClose(t->Port);
            t->Port = port;
            // Set last, because this change is what makes the service thread start using the port.
            t->Link.State = side;
        }
    }
    NetLockRelease(&t->Lock);
    return result;
}

int SerialListen(CommTransport *transport, const char *text)
{
    return Open(Body(transport), text, SERIAL_STATE_LISTENING);
}

int SerialConnect(CommTransport *transport, const char *text)
{
    return Open(Body(transport), text, SERIAL_STATE_CONNECTING);
}

// Goes down in steps. The disconnect request lets the thread write its disconnect record, the
// close request takes it off the port, and then the port is closed. The lock is free during the
// waits, since the thread's pass needs it.
int SerialDisconnect(CommTransport *transport)
{
    SerialTransport *t = Body(transport);
    if (t->Link.State == SERIAL_STATE_IDLE) return 0;
    if (t->Link.State == SERIAL_STATE_CONNECTED)
    {
        Request(t, SERIAL_STATE_DISCONNECT);
        AwaitLeave(t, SERIAL_STATE_DISCONNECT);
    }
    // Give the closing state's drain one more pass before the port goes.
    PlatformSleep(30);
    Request(t, SERIAL_STATE_CLOSE);
    AwaitLeave(t, SERIAL_STATE_CLOSE);
    NetLockAcquire(&t->Lock);
    ClosePort(t);
    t->Link.State = SERIAL_STATE_IDLE;
    NetLockRelease(&t->Lock);
    return 0;
}

void SerialDestroy(CommTransport *transport)
{
    SerialTransport *t = Body(transport);
    if (t->Link.State == SERIAL_STATE_CONNECTED)
    {
        Request(t, SERIAL_STATE_DISCONNECT);
        AwaitLeave(t, SERIAL_STATE_DISCONNECT);
        PlatformSleep(30);
    }
    // The thread must have ended before the port, lock and rings go, because a pass uses all
    // three. Unlike AwaitLeave, the wait that follows has no time limit.
    Request(t, SERIAL_STATE_END);
    while (!PlatformThreadIsDone(t->Thread)) PlatformSleep(5);
    PlatformThreadClose(t->Thread);
    ClosePort(t);
    NetLockDelete(&t->Lock);
    SerialLinkFree(&t->Link);
    CommDeleteTransport(t);
}

int SerialResolve(CommTransport *, const char *name, char *out, int outSize, int separator)
{
    if (out == nullptr || outSize < 3) return COMM_ERROR_TOO_LONG;
    // The literal holds three bytes, '*' and two NULs. This is what the caller finds in out when
    // one of the next two checks returns early.
    std::memcpy(out, "*\0", 3);
    if (name == nullptr || *name == 0) return -1;
    const int nameLength = (int)std::strlen(name);
    // The name needs two NULs behind it. The minimum of 64 also covers the list built below: four
    // names of 10 characters, three separators and two NULs make 45.
    if (outSize < 64 || outSize < nameLength + 2) return COMM_ERROR_TOO_LONG;
    if (std::strcmp(name, "localhost") != 0)
    {
        std::memcpy(out, name, (size_t)nameLength);
        out[nameLength] = 0;
        out[nameLength + 1] = 0;
        return 1;
    }
    // The machine's first four serial lines, each that can be opened.
    int at = 0;
    for (int i = 0; i < 4; i++)
    {
        char device[16];
        std::snprintf(device, sizeof(device), "/dev/ttyS%d", i);
        const int port = SerialPortOpen(device, SerialPortSettings{});
        if (port == SERIAL_PORT_INVALID) continue;
        SerialPortClose(port);
        const int length = (int)std::strlen(device);
        // The 3 stands for a separator and the two closing NULs.
        if (at + length + 3 > outSize) break;
        if (at > 0) out[at++] = (char)separator;
        std::memcpy(out + at, device, (size_t)length);
        at += length;
    }
    // If no line could be opened, this leaves an empty list, and the result is still 1.
    out[at] = 0;
    out[at + 1] = 0;
    return 1;
}

int SerialUnused(CommTransport *)
{
    return 0;
}

CommTransport *SerialSetNotify(CommTransport *transport, CommNotifyCallback)
{
    return transport;
}

int SerialStatus(CommTransport *transport)
{
    // Closing already reads as idle, although the port stays open until the owner disconnects. The
    // default also covers the disconnect and close requests, so a poll during a shutdown can
    // briefly see an error.
    switch (Body(transport)->Link.State)
    {
    case SERIAL_STATE_IDLE:
    case SERIAL_STATE_CLOSING: return COMM_STATUS_IDLE;
    case SERIAL_STATE_CONNECTING:
    case SERIAL_STATE_LISTENING: return COMM_STATUS_PENDING;
    case SERIAL_STATE_CONNECTED:
    case SERIAL_STATE_OPENED: return COMM_STATUS_ONLINE;
    default: return COMM_STATUS_ERROR;
    }
}

int SerialSend(CommTransport *transport, const void *payload, int length, int)
{
    SerialTransport *t = Body(transport);
    NetLockAcquire(&t->Lock);
    // On a connected link this also runs the sender, so the port may be written from the caller's
    // thread; the lock keeps that apart from the service thread's own writes.
    const int result = SerialLinkSend(&t->Link, payload, length, NetTickCount(), t);
    NetLockRelease(&t->Lock);
    return result;
}

// The state is not checked, so packets received before a disconnect can still be fetched until the
// next open from idle resets the rings.
int Take(CommTransport *transport, void *buffer, int capacity, uint32_t *arrival, bool remove)
{
    SerialTransport *t = Body(transport);
    NetLockAcquire(&t->Lock);
    const int result = SerialLinkTake(&t->Link, buffer, capacity, arrival, remove);
    NetLockRelease(&t->Lock);
    return result;
}

int SerialPeek(CommTransport *transport, void *buffer, int capacity, uint32_t *arrival)
{
    return Take(transport, buffer, capacity, arrival, false);
}

int SerialReceive(CommTransport *transport, void *buffer, int capacity, uint32_t *arrival)
{
    return Take(transport, buffer, capacity, arrival, true);
}

// Entries are matched to the fields of CommTransportOps by position, so their order must follow
// that struct.
const CommTransportOps kSerialOps = {SerialTransportCreate, SerialDestroy,   SerialResolve,  SerialUnused,
                                     SerialListen,          SerialDisconnect, SerialConnect, SerialDisconnect,
                                     SerialSetNotify,       SerialStatus,     CommTime,      SerialSend,
                                     SerialPeek,            SerialReceive};
} // namespace

CommTransport *SerialTransportCreate(int packetSize, int inCount, int outCount)
{
    if (packetSize <= 0) return nullptr;
    SerialTransport *t = CommNewTransport<SerialTransport>();
    if (t == nullptr) return nullptr;
    CommHeaderInit(t, kSerialOps, "SERIAL");
    // Must be set before the first Open, which closes any port recorded here unless it has this
    // value.
    t->Port = SERIAL_PORT_INVALID;
    t->Link.State = SERIAL_STATE_IDLE;
    t->Link.Write = WritePort;
    // Points at the field instead of copying its value, so WritePort uses whichever port is open
    // at the time. The object must therefore stay where it is in memory.
    t->Link.WriteContext = &t->Port;
    NetLockInit(&t->Lock);
    if (!SerialLinkMake(&t->Link, packetSize, inCount, outCount))
    {
        NetLockDelete(&t->Lock);
        CommDeleteTransport(t);
        return nullptr;
    }
    SerialLinkReset(&t->Link, NetTickCount());
    // Started last, because the thread reads the state at once and needs the link and the lock
    // ready. If it cannot start, the pieces made so far are released again.
    t->Thread = PlatformThreadCreate(ServiceThread, t, 0);
    if (t->Thread == nullptr)
    {
        SerialLinkFree(&t->Link);
        NetLockDelete(&t->Lock);
        CommDeleteTransport(t);
        return nullptr;
    }
    PlatformThreadSetPriority(t->Thread, 2);
    return t;
}
