#pragma once
// The serial link's protocol, free of any device: frames on the line, the
// rings, sequences and acknowledgements, the connect handshake. The serial
// transport runs it on its service thread over a port; bytes leave through
// the write entry the owner sets.
//
// Frame: 'G' 'S' L ~L, word 0 and word 1 (little-endian 32-bit), L payload
// bytes, a little-endian 16-bit checksum (c = c * 13 + byte over the words
// and the payload), CR LF. Records (word 0, word 1): 1 connect request {id},
// 2 accept {id}, 3 disconnect {id}, 4 negative acknowledgement {expected};
// 101 and above a reliable packet {sequence, everything up to here received}.
#include "net/lib/CommTransport.h"

#include <atomic>
#include <cstdint>

enum
{
    SERIAL_FRAME_HEAD = 12,          // 'G' 'S' L ~L word0 word1
    SERIAL_FRAME_EXTRA = 16,         // head, checksum, CR LF
    SERIAL_FRAME_MAX_PAYLOAD = 255,  // one length byte
    SERIAL_BUFFER_SIZE = 2048,
    SERIAL_FIRST_SEQUENCE = 101,
    SERIAL_SLOT_HEAD = 16,           // length, time, word 0, word 1
    SERIAL_SILENCE_MS = 45000,
};

// Record kinds in word 0.
enum
{
    SERIAL_RECORD_CONNECT = 1,
    SERIAL_RECORD_ACCEPT = 2,
    SERIAL_RECORD_DISCONNECT = 3,
    SERIAL_RECORD_NAK = 4,
};

// States: 1 idle, 2 connecting, 3 listening, 4 connected, 5 port open before
// Listen or Connect names the side, 6 disconnect asked, 7 closing (output
// still drained), 8 close asked, 9 the thread is asked to end.
enum
{
    SERIAL_STATE_IDLE = 1,
    SERIAL_STATE_CONNECTING = 2,
    SERIAL_STATE_LISTENING = 3,
    SERIAL_STATE_CONNECTED = 4,
    SERIAL_STATE_OPENED = 5,
    SERIAL_STATE_DISCONNECT = 6,
    SERIAL_STATE_CLOSING = 7,
    SERIAL_STATE_CLOSE = 8,
    SERIAL_STATE_END = 9,
};

struct SerialRecord
{
    int Length;
    uint32_t Time;
    uint32_t Word0;
    uint32_t Word1;
    uint8_t Payload[SERIAL_FRAME_MAX_PAYLOAD];
};

// Bytes the device took (0 when it takes none now), or negative on failure.
typedef int (*SerialWriteBytes)(void *context, const uint8_t *data, int length);

struct SerialLink
{
    std::atomic<int32_t> State;
    uint32_t ConnectionId;
    int PacketSize;
    CommRing In;              // Write, Read
    uint32_t Expected;        // next reliable sequence to deliver
    CommRing Out;             // Write = end, Read = oldest
    int32_t NextToSend;
    uint32_t NextSequence;
    uint8_t Input[SERIAL_BUFFER_SIZE];
    int32_t InputCount;
    uint8_t Output[2][SERIAL_BUFFER_SIZE];
    int32_t OutputPending;    // bytes in the current buffer
    int32_t OutputIndex;      // the current buffer
    int32_t WriteOffset;      // progress of the write of the other buffer
    int32_t WriteLeft;        // 0 when the previous write has completed
    uint32_t LastSend;
    uint32_t LastReceive;
    CommNotifyWords Notify;
    SerialWriteBytes Write;
    void *WriteContext;
};

// The checksum of a frame's words and payload.
uint16_t SerialChecksum(const uint8_t *bytes, int length);
// Builds a frame into out; its size (length + 16), or 0 when room lacks or
// the payload is longer than a frame carries.
int SerialFrameEncode(uint8_t *out, int room, uint32_t word0, uint32_t word1, const void *payload, int length);
// Takes the first good frame from the buffer as a record (1) and removes it;
// discards bytes that cannot start one. 0 when more bytes are needed.
int SerialFrameParse(uint8_t *buffer, int32_t *count, uint32_t now, SerialRecord *record);

// Rings of slots of packetSize + 16 bytes; false (nothing kept) when memory runs out.
bool SerialLinkMake(SerialLink *link, int packetSize, int inCount, int outCount);
void SerialLinkFree(SerialLink *link);
// Empty rings and buffers, sequences 101, the last send long ago.
void SerialLinkReset(SerialLink *link, uint32_t now);

// Appends a record to the current output buffer and writes when the previous
// write has completed; false when the buffer lacks room.
bool SerialLinkWriteRecord(SerialLink *link, uint32_t word0, uint32_t word1, const void *payload, int length,
                           uint32_t now);
// Continues or starts the device write of what is pending.
void SerialLinkFlush(SerialLink *link);
bool SerialLinkOutputPending(const SerialLink *link);
// Sends queued packets within the 2048 bytes that may be unacknowledged.
void SerialLinkSender(SerialLink *link, uint32_t now, CommTransport *observed);
// Queues a reliable packet and runs the sender. Send's results.
int SerialLinkSend(SerialLink *link, const void *payload, int length, uint32_t now, CommTransport *observed);
// The timed part of a pass: silence, disconnect, connect requests, sending,
// acknowledgement-only records. newId makes a connection id that is never 0.
void SerialLinkStep(SerialLink *link, uint32_t now, uint32_t (*newId)(SerialLink *), CommTransport *observed);
// A record read in the current state.
void SerialLinkHandleRecord(SerialLink *link, const SerialRecord &record, uint32_t now, CommTransport *observed);
// Peek and Receive of the in ring.
int SerialLinkTake(SerialLink *link, void *buffer, int capacity, uint32_t *arrival, bool remove);
