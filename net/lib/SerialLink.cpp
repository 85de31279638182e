/*
 * Turns an unreliable byte line into ordered packets by resending from the first gap. Outgoing
 * payloads wait in the Out ring until the peer acknowledges them, and are framed into one of two
 * output buffers while the other is being written. Incoming bytes are parsed into records, whose
 * acknowledgements free Out slots and whose payloads enter the In ring in sequence order.
 * SerialLinkStep does what depends on time, SerialLinkHandleRecord what depends on input. Nothing
 * here locks, so callers must serialise calls on one link, and SerialLinkMake and SerialLinkReset
 * must come before any traffic.
 */
#include "net/lib/SerialLink.h"

#include <cstring>

namespace
{
// Writes low byte first, one byte at a time, so the result depends on neither the host's byte
// order nor alignment: 0x01020304 becomes 04 03 02 01.
void PutWord(uint8_t *at, uint32_t value)
{
    at[0] = (uint8_t)value;
    at[1] = (uint8_t)(value >> 8);
    at[2] = (uint8_t)(value >> 16);
    at[3] = (uint8_t)(value >> 24);
}

uint32_t GetWord(const uint8_t *at)
{
    // Each byte is widened before its shift; a plain int shifted left by 24 would overflow for a
    // top byte of 128 or more.
    return (uint32_t)at[0] | ((uint32_t)at[1] << 8) | ((uint32_t)at[2] << 16) | ((uint32_t)at[3] << 24);
}

// Slot fields: length, time, word 0, word 1, payload.
struct SlotView
{
    uint8_t *Base;
    int32_t Length() const { return (int32_t)GetWord(Base); }
    uint32_t Time() const { return GetWord(Base + 4); }
    uint32_t Word0() const { return GetWord(Base + 8); }
    uint32_t Word1() const { return GetWord(Base + 12); }
    uint8_t *Payload() const { return Base + SERIAL_SLOT_HEAD; }
    void Set(int32_t length, uint32_t time, uint32_t word0, uint32_t word1)
    {
        PutWord(Base, (uint32_t)length);
        PutWord(Base + 4, time);
        PutWord(Base + 8, word0);
        PutWord(Base + 12, word1);
    }
};

SlotView Slot(const CommRing &ring, int32_t offset)
{
    return SlotView{CommRingSlot(&ring, offset)};
}

// Whether the bytes seen so far can start a frame.
bool PlausibleHead(const uint8_t *b, int32_t count)
{
    // Each test waits until its byte has arrived, so a partial head such as 'G' 'S' 5 still
    // passes. The length is checked against its complement once the fourth byte is there: 5 needs
    // 250.
    if (count < 1 || b[0] != 'G') return false;
    if (count >= 2 && b[1] != 'S') return false;
    if (count >= 4 && b[3] != (uint8_t)~b[2]) return false;
    return true;
}

void Discard(uint8_t *buffer, int32_t *count, int32_t n)
{
    if (n >= *count)
    {
        *count = 0;
        return;
    }
    // Source and target may overlap, which memcpy does not allow.
    std::memmove(buffer, buffer + n, (size_t)(*count - n));
    *count -= n;
}

// Acknowledgements are cumulative: queued packets up to the acknowledged sequence leave the Out
// ring. A negative one names the sequence the peer still expects, so NAK 105 frees everything
// through 104 and then resends from 105 onwards, including later packets that had already been
// sent.
void Acknowledge(SerialLink *link, uint32_t word0, uint32_t word1, uint32_t now, CommTransport *observed)
{
    const bool negative = word0 == SERIAL_RECORD_NAK;
    const uint32_t a = negative ? word1 - 1 : word1;
    while (!CommRingEmpty(&link->Out) && Slot(link->Out, link->Out.Read).Word0() <= a)
    {
        // Keeps NextToSend from falling behind Read when the freed slot was itself next to go; the
        // sender walks from Read up to NextToSend and would otherwise miss its end.
        if (link->NextToSend == link->Out.Read) link->NextToSend = CommRingNext(&link->Out, link->NextToSend);
        link->Out.Read = CommRingNext(&link->Out, link->Out.Read);
    }
    if (negative)
    {
        link->NextToSend = link->Out.Read;
        SerialLinkSender(link, now, observed);
    }
}

// Accepts only the packet whose sequence is exactly Expected. Older ones are duplicates from a
// resend and are dropped; a newer one reveals a gap, so 105 arriving while 103 is expected sends
// NAK 103.
void Deliver(SerialLink *link, const SerialRecord &record, uint32_t now, CommTransport *observed)
{
    // Without room the packet is dropped and Expected stays put, so it is never acknowledged and
    // the peer has to keep it.
    if (CommRingFull(&link->In)) return;
    if (record.Word0 < link->Expected) return;
    if (record.Word0 > link->Expected)
    {
        SerialLinkWriteRecord(link, SERIAL_RECORD_NAK, link->Expected, nullptr, 0, now);
        return;
    }
    // Length 0 marks an acknowledgement-only record, whose work is done once it has passed the
    // sequence checks above. A payload longer than PacketSize would overrun the slot.
    if (record.Length == 0 || record.Length > link->PacketSize) return;
    SlotView slot = Slot(link->In, link->In.Write);
    slot.Set(record.Length, record.Time, record.Word0, record.Word1);
    std::memcpy(slot.Payload(), record.Payload, (size_t)record.Length);
    link->In.Write = CommRingNext(&link->In, link->In.Write);
    // No reply is written here; the new value travels back as Expected - 1 in the next packet or
    // idle record.
    link->Expected++;
    if (observed != nullptr) CommObserveReceived(observed, &link->Notify, record.Payload, record.Length, record.Time);
    link->Notify.Pending |= COMM_NOTIFY_RECEIVED;
}

void Control(SerialLink *link, const SerialRecord &record, uint32_t now)
{
    // A control record has no payload and must name the current connection, so leftovers of an
    // earlier one are ignored.
    if (record.Length != 0 || record.Word1 != link->ConnectionId) return;
    switch (record.Word0)
    {
    case SERIAL_RECORD_CONNECT:
        // Repeated requests are answered again, which helps a peer whose first accept was lost.
        SerialLinkWriteRecord(link, SERIAL_RECORD_ACCEPT, link->ConnectionId, nullptr, 0, now);
        break;
    case SERIAL_RECORD_ACCEPT:
        if (link->State == SERIAL_STATE_CONNECTING) link->State = SERIAL_STATE_CONNECTED;
        break;
    case SERIAL_RECORD_DISCONNECT:
        if (link->State == SERIAL_STATE_CONNECTED) link->State = SERIAL_STATE_CLOSING;
        break;
    default: break;
    }
}
} // namespace

// Wraps modulo 65536. The multiplication makes byte order count: 1, 2 gives 1 * 13 + 2 = 15, while
// 2, 1 gives 27.
uint16_t SerialChecksum(const uint8_t *bytes, int length)
{
    uint16_t c = 0;
    for (int i = 0; i < length; i++) c = (uint16_t)(c * 13u + bytes[i]);
    return c;
}

int SerialFrameEncode(uint8_t *out, int room, uint32_t word0, uint32_t word1, const void *payload, int length)
{
    if (length < 0 || length > SERIAL_FRAME_MAX_PAYLOAD || room < length + SERIAL_FRAME_EXTRA) return 0;
    out[0] = 'G';
    out[1] = 'S';
    out[2] = (uint8_t)length;
    out[3] = (uint8_t)~(uint8_t)length;
    PutWord(out + 4, word0);
    PutWord(out + 8, word1);
    if (length > 0) std::memcpy(out + SERIAL_FRAME_HEAD, payload, (size_t)length);
    // The four head bytes are left out; the length is guarded by its complement instead.
    const uint16_t c = SerialChecksum(out + 4, length + 8);
    out[SERIAL_FRAME_HEAD + length] = (uint8_t)c;
    out[SERIAL_FRAME_HEAD + length + 1] = (uint8_t)(c >> 8);
    out[SERIAL_FRAME_HEAD + length + 2] = 13;
    out[SERIAL_FRAME_HEAD + length + 3] = 10;
    return length + SERIAL_FRAME_EXTRA;
}

// A candidate that fails its checksum or CR LF loses just its first byte, so a real frame
// beginning inside the false one can still be found.
int SerialFrameParse(uint8_t *buffer, int32_t *count, uint32_t now, SerialRecord *record)
{
    while (*count > 0)
    {
        if (*count >= 4 && PlausibleHead(buffer, *count))
        {
            const int length = buffer[2];
            const int size = length + SERIAL_FRAME_EXTRA;
            // A frame is at most 255 + 16 = 271 bytes, so waiting for the rest cannot fill the
            // 2048-byte input buffer.
            if (*count < size) return 0;
            const uint8_t *tail = buffer + SERIAL_FRAME_HEAD + length;
            const uint16_t sum = (uint16_t)(tail[0] | (tail[1] << 8));
            if (tail[2] == 13 && tail[3] == 10 && sum == SerialChecksum(buffer + 4, length + 8))
            {
                record->Length = length;
                record->Time = now;
                record->Word0 = GetWord(buffer + 4);
                record->Word1 = GetWord(buffer + 8);
                std::memcpy(record->Payload, buffer + SERIAL_FRAME_HEAD, (size_t)length);
                Discard(buffer, count, size);
                return 1;
            }
            // Not a frame after all: the search below starts past its first byte.
            buffer[0] = 0;
        }
        else if (PlausibleHead(buffer, *count))
        {
            return 0;  // the start of a head; more bytes decide
        }
        // Position 0 has been ruled out, so at least one byte goes and the loop ends. A possible
        // head at the very end is kept; without one the buffer is emptied.
        int32_t at = 1;
        while (at < *count && !PlausibleHead(buffer + at, *count - at)) at++;
        Discard(buffer, count, at);
    }
    return 0;
}

bool SerialLinkMake(SerialLink *link, int packetSize, int inCount, int outCount)
{
    link->PacketSize = packetSize;
    return CommRingsMake(&link->In, &link->Out, packetSize + SERIAL_SLOT_HEAD, inCount, outCount);
}

void SerialLinkFree(SerialLink *link)
{
    CommRingsFree(&link->In, &link->Out);
}

// Both ends must begin at the same sequence, or packets would look like gaps or duplicates. State
// and ConnectionId are left as they are.
void SerialLinkReset(SerialLink *link, uint32_t now)
{
    CommRingReset(&link->In);
    CommRingReset(&link->Out);
    link->NextToSend = 0;
    link->Expected = SERIAL_FIRST_SEQUENCE;
    link->NextSequence = SERIAL_FIRST_SEQUENCE;
    link->InputCount = 0;
    link->OutputPending = 0;
    link->OutputIndex = 0;
    link->WriteOffset = 0;
    link->WriteLeft = 0;
    // Five seconds back is beyond the one-second interval in SerialLinkStep, so the first connect
    // request need not wait.
    link->LastSend = now - 5000;
    link->LastReceive = now;
}

bool SerialLinkOutputPending(const SerialLink *link)
{
    return link->OutputPending > 0 || link->WriteLeft > 0;
}

// Records collect in Output[OutputIndex] while the other buffer is written. When that write is
// finished the two swap roles and the loop writes on at once, until the device takes less than
// offered or nothing is pending.
void SerialLinkFlush(SerialLink *link)
{
    for (;;)
    {
        if (link->WriteLeft > 0)
        {
            const uint8_t *previous = link->Output[link->OutputIndex ^ 1] + link->WriteOffset;
            const int n = link->Write != nullptr ? link->Write(link->WriteContext, previous, link->WriteLeft)
                                                 : link->WriteLeft;
            // A failed line loses what was under way; the peer's acknowledgements recover it.
            if (n < 0) link->WriteLeft = 0;
            if (n <= 0) return;
            link->WriteOffset += n;
            link->WriteLeft -= n;
            if (link->WriteLeft > 0) return;
        }
        if (link->OutputPending == 0) return;
        link->WriteOffset = 0;
        link->WriteLeft = link->OutputPending;
        link->OutputPending = 0;
        link->OutputIndex ^= 1;
    }
}

bool SerialLinkWriteRecord(SerialLink *link, uint32_t word0, uint32_t word1, const void *payload, int length,
                           uint32_t now)
{
    uint8_t *buffer = link->Output[link->OutputIndex];
    const int size = SerialFrameEncode(buffer + link->OutputPending, SERIAL_BUFFER_SIZE - link->OutputPending, word0,
                                       word1, payload, length);
    // A record that finds no room leaves the buffer unchanged, so it can be tried again later.
    if (size == 0) return false;
    link->OutputPending += size;
    link->LastSend = now;
    SerialLinkFlush(link);
    return true;
}

void SerialLinkSender(SerialLink *link, uint32_t now, CommTransport *observed)
{
    // The budget counts payload bytes only. With 255-byte packets, eight in flight use 8 * 255 =
    // 2040, and the ninth waits because 8 bytes remain.
    int budget = SERIAL_BUFFER_SIZE;
    for (int32_t at = link->Out.Read; at != link->NextToSend; at = CommRingNext(&link->Out, at))
        budget -= Slot(link->Out, at).Length();
    while (link->NextToSend != link->Out.Write)
    {
        SlotView slot = Slot(link->Out, link->NextToSend);
        const int length = slot.Length();
        if (link->NextToSend != link->Out.Read && length > budget) return;
        budget -= length;
        // The acknowledgement stored when the packet was queued may be out of date by now, above
        // all on a resend.
        slot.Set(length, slot.Time(), slot.Word0(), link->Expected - 1);
        if (observed != nullptr && observed->SendObserver != nullptr)
            observed->SendObserver(observed, slot.Payload(), length, 0);
        // NextToSend stays on a packet that found no room, and a later call takes it up again.
        if (!SerialLinkWriteRecord(link, slot.Word0(), slot.Word1(), slot.Payload(), length, now)) return;
        link->NextToSend = CommRingNext(&link->Out, link->NextToSend);
    }
}

// A zero length queues nothing and returns the count that one more packet would bring; a full ring
// gives 0.
int SerialLinkSend(SerialLink *link, const void *payload, int length, uint32_t now, CommTransport *observed)
{
    const int32_t state = link->State;
    if (state != SERIAL_STATE_CONNECTED && state != SERIAL_STATE_OPENED) return COMM_ERROR_STATE;
    if (CommRingFull(&link->Out)) return 0;
    if (length == 0) return CommRingCount(&link->Out) + 1;
    // A frame carries at most 255 payload bytes, whatever the slots could hold.
    if (length < 0 || length > link->PacketSize || length > SERIAL_FRAME_MAX_PAYLOAD) return COMM_ERROR_TOO_LONG;
    SlotView slot = Slot(link->Out, link->Out.Write);
    // The number is taken after the checks have passed; one spent on a refused packet would leave
    // the peer waiting for a gap that never fills.
    slot.Set(length, now, link->NextSequence++, link->Expected - 1);
    std::memcpy(slot.Payload(), payload, (size_t)length);
    link->Out.Write = CommRingNext(&link->Out, link->Out.Write);
    // In the opened state the packet just waits; SerialLinkStep sends it once the link is
    // connected.
    if (state == SERIAL_STATE_CONNECTED) SerialLinkSender(link, now, observed);
    const int queued = CommRingCount(&link->Out);
    return queued > 0 ? queued : 1;
}

// The last branch sends an idle record without payload, whose word 0 is the next unused sequence.
// Besides acknowledging, it exposes a lost last packet: if 103 went missing, word 0 is 104, and
// the peer, expecting 103, answers NAK 103.
void SerialLinkStep(SerialLink *link, uint32_t now, uint32_t (*newId)(SerialLink *), CommTransport *observed)
{
    SerialLinkFlush(link);
    // The unsigned difference stays right when the tick counter wraps. The new state is acted on
    // by the next test, in this same pass.
    if (link->State == SERIAL_STATE_CONNECTED && now - link->LastReceive > SERIAL_SILENCE_MS)
        link->State = SERIAL_STATE_DISCONNECT;
    if (link->State == SERIAL_STATE_DISCONNECT)
    {
        // Must be written before the id is cleared, since Control ignores a disconnect with
        // another id.
        SerialLinkWriteRecord(link, SERIAL_RECORD_DISCONNECT, link->ConnectionId, nullptr, 0, now);
        link->ConnectionId = 0;
        link->State = SERIAL_STATE_CLOSING;
        return;
    }
    if (link->State == SERIAL_STATE_CONNECTED && link->NextToSend != link->Out.Write)
        SerialLinkSender(link, now, observed);
    else if (link->State == SERIAL_STATE_CONNECTING && now - link->LastSend > 1000)
    {
        // Made once and kept for the repeats, so an accept for any of them matches.
        if (link->ConnectionId == 0) link->ConnectionId = newId(link);
        SerialLinkWriteRecord(link, SERIAL_RECORD_CONNECT, link->ConnectionId, nullptr, 0, now);
    }
    else if (link->State == SERIAL_STATE_CONNECTED && now - link->LastSend > 1000)
        SerialLinkWriteRecord(link, link->NextSequence, link->Expected - 1, nullptr, 0, now);
}

void SerialLinkHandleRecord(SerialLink *link, const SerialRecord &record, uint32_t now, CommTransport *observed)
{
    const int32_t state = link->State;
    if (state == SERIAL_STATE_CONNECTED || state == SERIAL_STATE_CONNECTING)
    {
        if (record.Word0 == SERIAL_RECORD_NAK)
            Acknowledge(link, record.Word0, record.Word1, now, observed);
        else if (record.Word0 >= SERIAL_RECORD_CONNECT && record.Word0 <= SERIAL_RECORD_DISCONNECT)
            Control(link, record, now);
        else
        {
            Acknowledge(link, record.Word0, record.Word1, now, observed);
            Deliver(link, record, now, observed);
        }
        // Even a duplicate shows that the line is alive and restarts the silence limit.
        link->LastReceive = now;
    }
    else if (state == SERIAL_STATE_LISTENING && record.Length == 0 && record.Word0 == SERIAL_RECORD_CONNECT &&
             record.Word1 != 0)
    {
        // The id is adopted before Control runs, because Control answers only records that carry
        // the current id.
        link->ConnectionId = record.Word1;
        link->State = SERIAL_STATE_CONNECTED;
        Control(link, record, now);
        link->LastReceive = now;
    }
}

int SerialLinkTake(SerialLink *link, void *buffer, int capacity, uint32_t *arrival, bool remove)
{
    if (CommRingEmpty(&link->In)) return COMM_ERROR_NOTHING;
    SlotView slot = Slot(link->In, link->In.Read);
    return CommTakePacket(&link->In, SERIAL_SLOT_HEAD, slot.Length(), slot.Time(), buffer, capacity, arrival, remove);
}
