// The serializer of game state: one stream that writes, reads or hashes the
// same fields, so a class describes its saved state once. Blocks are named
// after the class ("Average", "WorldTime") and may nest. In hashing mode every
// field is reduced to a 16-bit hash (h = 0xFFFFFFFF, h = byte + h * 33) that is
// written in place of the field, so two hashed streams compare cheaply.
#pragma once

#include <cstdint>

enum SnapshotMode
{
    SNAPSHOT_WRITE = 0,
    SNAPSHOT_READ = 1,
    SNAPSHOT_HASH = 2,
};

static const int SNAPSHOT_LOCAL_CAPACITY = 2048;
static const int SNAPSHOT_MAX_DEPTH = 16;

struct SnapshotStream
{
    int32_t Mode;
    int32_t WritePosition;
    int32_t ReadPosition;
    int32_t Capacity;
    uint8_t *Buffer;
    int32_t Depth;
    bool Failed;   // a write ran out of room, a read ran past the data or a block did not match
    uint8_t LocalBuffer[SNAPSHOT_LOCAL_CAPACITY];

    // A stream over the caller's buffer.
    void Init(int mode, uint8_t *buffer, int capacity);

    // A stream over its own 2048-byte buffer (streams kept on the stack).
    void InitLocal(int mode = SNAPSHOT_WRITE);

    // Starts reading back what was written, from the beginning, in the given mode.
    void Rewind(int mode);

    bool IsWriting() const { return Mode == SNAPSHOT_WRITE; }
    bool IsReading() const { return Mode == SNAPSHOT_READ; }
    bool IsHashing() const { return Mode == SNAPSHOT_HASH; }

    // Opens and closes a named block; reading checks that the name matches.
    void BeginBlock(const char *name);
    void EndBlock();

    bool WriteBytes(const void *data, int length);
    bool ReadBytes(void *data, int length);

    // Writes, reads or hashes count elements of element_size bytes in place.
    void Bytes(void *data, int element_size, int count);
    void Value8(uint8_t *value) { Bytes(value, 1, 1); }
    void Value16(void *value) { Bytes(value, 2, 1); }
    void Value32(void *value) { Bytes(value, 4, 1); }
    void FloatArray(float *values, int count) { Bytes(values, 4, count); }

    // Marks the stream as failed (a block refused what it read).
    void Fail() { Failed = true; }

    static uint32_t Hash(const void *data, int length);
};
