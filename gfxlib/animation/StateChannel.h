// ZJGL::StateChannel (type 16): keys of small bit-packed records. For a time
// it unpacks the record of the key in force into the caller's record of
// ANIM_STATE_RECORD_SIZE bytes; it also finds the first later key whose record
// passes a test. Each field descriptor says how many bits or bytes to read and
// where, and how wide, to store the value.
#pragma once

#include "gfxlib/animation/AnimChannel.h"

#include <cstdint>

namespace ZJGL
{

struct StateChannelData
{
    uint16_t Type; // 16
    uint16_t Kind;
    uint16_t Length; // frames
    uint16_t KeyCount;
    uint8_t FieldCount;
    uint8_t KeyBytes; // a key record: its time (float), then the packed fields
    // FieldCount 16-bit descriptors, then from the next 4-byte boundary the key records
};
static_assert(sizeof(StateChannelData) == 10, "state channel head");

// Field descriptor: bits 15-13 the read (STATE_READ_*), bits 12-11 the store
// width (STATE_STORE_*), bits 7-0 the byte offset in the record.
enum : uint32_t
{
    STATE_READ_BIT = 0,
    STATE_READ_2_BITS = 1,
    STATE_READ_4_BITS = 2,
    STATE_READ_BYTE = 3,
    STATE_READ_16 = 4,
    STATE_READ_32 = 5, // 6 and 7: no read, the previous field's value again
    STATE_STORE_BYTE = 0,
    STATE_STORE_16 = 1,
    STATE_STORE_NONE = 2,
    STATE_STORE_32 = 3,
};

inline uint16_t StateField(uint32_t read, uint32_t store, uint32_t offset)
{
    return (uint16_t)((read << 13) | (store << 11) | (offset & 0xFF));
}

struct StateChannel : AnimChannel
{
    int32_t LastKey;
};

// Unpacks one key record's fields into the record (stores that would reach
// past ANIM_STATE_RECORD_SIZE bytes are dropped); bytes no field writes stay.
void UnpackStateKey(const uint16_t *fields, uint32_t fieldCount, const uint8_t *packed, uint8_t *record);
// The packed bytes a list of fields reads.
uint32_t StateKeyBytes(const uint16_t *fields, uint32_t fieldCount);

} // namespace ZJGL
