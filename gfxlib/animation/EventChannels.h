// Timed events of a clip: ZJGL::EventChannel (type 1, events with float times
// and two payload words) and ZJGL::PackedEventChannel (type 24, events whose
// payload is a bit-packed list of fields described per event kind). FireEvents
// calls a handler for every event whose time is crossed between two
// evaluations, also across a loop of the clip.
#pragma once

#include "gfxlib/animation/AnimChannel.h"

#include <cstdint>

namespace ZJGL
{

struct EventChannelData
{
    uint16_t Type; // 1
    uint16_t Kind;
    uint32_t EventCount;
    // EventCount EventRecords, in ascending time
};
static_assert(sizeof(EventChannelData) == 8, "event channel head");

struct EventRecord
{
    uint32_t Handler; // index into the handler table
    float Time;       // frames
    uint32_t Payload[2];
};
static_assert(sizeof(EventRecord) == 16, "event record");

struct PackedEventChannelData
{
    uint16_t Type; // 24
    uint16_t Kind;
    uint32_t EventCount;
    uint32_t Descriptors;    // bRef32 PackedEventDescriptors
    uint32_t PayloadOffsets; // bRef32: 16-bit byte offsets into the bit stream, by payload index
    uint32_t BitStream;      // bRef32
    // EventCount PackedEventRecords, in ascending time
};
static_assert(sizeof(PackedEventChannelData) == 20, "packed event channel head");

struct PackedEventRecord
{
    uint16_t EventKind;
    uint16_t PayloadIndex;
    float Time;
};
static_assert(sizeof(PackedEventRecord) == 8, "packed event record");

struct PackedEventDescriptors
{
    uint32_t Unused;
    uint32_t Biases; // bRef32: a signed 32-bit bias per field
    uint32_t Widths; // bRef32: a bit count per field (bytes)
    // one PackedEventKind per event kind
};
static_assert(sizeof(PackedEventDescriptors) == 12, "packed event descriptors");

struct PackedEventKind
{
    uint32_t Handler;
    uint16_t FieldCount;
    uint16_t Word;       // handed to the handler
    uint32_t FirstField; // into the width and bias tables
};
static_assert(sizeof(PackedEventKind) == 12, "packed event kind");

// An event of more fields than this is not fired.
const uint32_t PACKED_EVENT_MAX_FIELDS = 252;

// What a packed event's handler receives: the event, and a pointer to its
// payload part.
struct PackedEventPayload
{
    void *Context;
    uint16_t Word;
    uint16_t FieldCount;
    const int32_t *Fields;
};

struct UnpackedEvent
{
    uint32_t Handler;
    float Time;
    uint32_t Zero[2];
    PackedEventPayload Payload;
};

struct EventChannel : AnimChannel
{
    uint32_t Cursor;    // the next event to consider
    float PreviousTime; // the second time of the previous call
};

// Reads count bits, least significant first, from a bit position of a byte
// stream, advancing the position.
uint32_t ReadPackedBits(const uint8_t *stream, uint32_t *bit, uint32_t count);

} // namespace ZJGL
