// The serializer of game state. Every class that takes part in replays has a
// DoSnapshot operation that visits its fields with the primitives below; one
// call serves writing, reading back and hashing, selected by the stream's
// mode. The bytes are the fields in visiting order and nothing else: blocks
// are kept for bookkeeping (sizes and timing) and add no bytes, so a reader
// must make the same sequence of visits over the same objects as the writer.
//
// Writing stores a field only while position + size < capacity but always
// advances the position, so an owner detects overflow by position >= capacity
// after the chain. Reading takes a field only when all its bytes lie below
// size; otherwise the field keeps its value and the position stays. Hashing
// writes one 16-bit hash per field (h = 0xFFFFFFFF, h = h * 33 + byte).
#pragma once

#include "base/bList.h"

#include <cstdint>

enum SnapshotMode
{
    SNAPSHOT_OFF = -1,
    SNAPSHOT_WRITE = 0,
    SNAPSHOT_READ = 1,
    SNAPSHOT_HASH = 2,
};

enum
{
    SNAPSHOT_PLAIN_CAPACITY = 2048,
    SNAPSHOT_MAX_DEPTH = 16,
    SNAPSHOT_NAME_LENGTH = 32,
};

// One entry of the stack of open blocks.
struct SnapshotBlock
{
    const char *Name;     // the caller's string, valid until the block closes
    int32_t Tag;
    uint16_t Sequence;    // the stream's block counter when the block opened
    uint8_t Reserved[2];
    int32_t Start;        // position when opened; the block's length once closed
    int32_t StartTicks;
    int32_t EndTicks;
};

struct SnapshotStream : public bTNode<SnapshotStream>
{
    char Name[SNAPSHOT_NAME_LENGTH];
    int32_t CreatedTime;   // world ticks at Init
    int32_t StampTime;     // world ticks stamped by the replay manager
    int32_t CreatedFrame;  // world frame at Init
    int32_t StampFrame;
    int32_t Loaded;        // the image came from a recording
    uint8_t Writing;
    uint8_t Reading;
    uint8_t Hashing;
    int8_t Depth;          // innermost open block, -1 when none
    uint8_t Measuring;     // named "DUMMY_SNAPSHOT": position returns to 0 at every block end
    uint16_t BlockCounter;
    int16_t LargestBlock;  // largest block a measuring stream has seen
    const char *LargestBlockName;
    SnapshotBlock Blocks[SNAPSHOT_MAX_DEPTH];
    float Score;
    int32_t Position;
    int32_t Size;          // valid bytes: bounds every read
    int32_t Capacity;
    // Set when a read ran short, a block nested too deep or an owner refused
    // what it read; the primitives themselves never test it.
    bool Failed;
    int32_t RefusedDepth;  // blocks opened beyond the stack, closed first
    uint8_t *Data;
    uint8_t PlainData[SNAPSHOT_PLAIN_CAPACITY];

    // A plain stream over its own 2048 bytes: no mode, empty, unnamed.
    SnapshotStream();
    SnapshotStream(const SnapshotStream &) = delete;
    SnapshotStream &operator=(const SnapshotStream &) = delete;

    // Uses the caller's buffer of capacity bytes instead of the plain one
    // (the replay manager's large streams); a null buffer restores the plain one.
    void SetBuffer(uint8_t *buffer, int capacity);

    // Names the stream and stamps its creation with the world clock; clears
    // the mode, the blocks, the score, the position and the size.
    void Init(const char *name);

    // Gives the stream exactly one mode and starts its chain at position 0.
    // Reading keeps the size; writing and hashing fill it in at Finish.
    void Start(SnapshotMode mode);
    // Ends a chain: after writing or hashing, size = position; the mode is cleared.
    void Finish();

    bool IsWriting() const { return Writing != 0; }
    bool IsReading() const { return Reading != 0; }
    bool IsHashing() const { return Hashing != 0; }
    // The writes of the chain did not all fit.
    bool IsOverflowed() const { return Position >= Capacity; }
    void Fail() { Failed = true; }

    // Opens a block; a block nested deeper than 16 is refused (not recorded)
    // and marks the stream failed.
    void BeginBlock(int tag, const char *name);
    void BeginBlock(const char *name) { BeginBlock(0, name); }
    // Closes the innermost block; returns the new depth.
    int EndBlock();

    // The general primitive: a field of fieldSize bytes (-1: storedSize)
    // travels in storedSize bytes; on reading, the rest of the field is
    // filled with 0x00, or with 0xFF after a negative last byte when
    // signExtend is set. Returns the field size.
    int Bytes(void *field, int storedSize, int fieldSize = -1, bool signExtend = false);
    void Value8(void *field);
    void Value16(void *field);
    void Value32(void *field);
    void Vector3(void *field) { Bytes(field, 12); }
    // A 4x4 float matrix: a kind byte, then 64 bytes (kind 0), three rows
    // (kind 1, no translation) or three rows and the translation (kind 2).
    void Matrix(float *matrix);
    // A float in 16 bits: q = value * 16384 / range, cut toward zero and held
    // within the 16-bit range; writing and reading leave q / scale in the value.
    void QuantizedFloat(float *value, float range);
    // Arrays whose entries mostly equal a key: groups of (run of keys, count
    // of literals, the literals).
    void RunLength16(uint16_t *values, int count, uint16_t key);
    void RunLength32(uint32_t *values, int count, uint32_t keyBits);

    static uint32_t Hash(const void *data, int length);

  private:
    void Store(const void *data, int length);
    void StoreHash(const void *data, int length);
    bool Load(void *data, int length);
};
