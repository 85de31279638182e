/*
 * Runs one sequence of field visits in three ways: writing bytes into a buffer, reading them back,
 * or writing a 16-bit hash per field. Start picks the mode and rewinds, the primitives move
 * Position through Data, and Finish turns the position into Size, which bounds a later read. The
 * typed primitives all come down to Bytes or Store, while blocks only record lengths and times
 * around them. A short read sets Failed and the chain runs on, so the owner has to test it
 * afterwards.
 */
#include "base/SnapshotStream.h"

#include "base/WorldTime.h"
#include "base/bRandom.h"

#include <cstring>

static const float kQuantizedSteps = 16384.0f;
static const uint32_t kOneBits = 0x3F800000u;

SnapshotStream::SnapshotStream()
{
    Next = Prev = nullptr;
    Data = PlainData;
    Capacity = SNAPSHOT_PLAIN_CAPACITY;
    CreatedTime = StampTime = 0;
    Init("");
}

void SnapshotStream::SetBuffer(uint8_t *buffer, int capacity)
{
    if (buffer == nullptr || capacity < 0)
    {
        Data = PlainData;
        Capacity = SNAPSHOT_PLAIN_CAPACITY;
    }
    else
    {
        Data = buffer;
        Capacity = capacity;
    }
    if (Size > Capacity) Size = Capacity;
}

void SnapshotStream::Init(const char *name)
{
    strncpy(Name, name ? name : "", SNAPSHOT_NAME_LENGTH - 1);
    Name[SNAPSHOT_NAME_LENGTH - 1] = 0;
    CreatedTime = gWorldTime.Ticks4000;
    CreatedFrame = gWorldTime.FrameCounter;
    StampFrame = 0;
    Loaded = 0;
    Writing = Reading = Hashing = 0;
    Depth = -1;
    Measuring = strcmp(Name, "DUMMY_SNAPSHOT") == 0 ? 1 : 0;
    BlockCounter = 0;
    LargestBlock = 0;
    LargestBlockName = nullptr;
    memset(Blocks, 0, sizeof(Blocks));
    Score = 0.0f;
    Position = Size = 0;
    Failed = false;
    RefusedDepth = 0;
}

void SnapshotStream::Start(SnapshotMode mode)
{
    Writing = mode == SNAPSHOT_WRITE ? 1 : 0;
    Reading = mode == SNAPSHOT_READ ? 1 : 0;
    Hashing = mode == SNAPSHOT_HASH ? 1 : 0;
    Position = 0;
    Depth = -1;
    RefusedDepth = 0;
    Failed = false;
}

void SnapshotStream::Finish()
{
    // Position may have run past the buffer, because Store also counts the bytes it drops, so Size
    // is capped. The mode flags must still be set for this test.
    if (Writing || Hashing) Size = Position < Capacity ? Position : Capacity;
    Writing = Reading = Hashing = 0;
}

uint32_t SnapshotStream::Hash(const void *data, int length)
{
    const uint8_t *p = (const uint8_t *)data;
    uint32_t h = 0xFFFFFFFFu;
    // Unsigned arithmetic wraps modulo 2^32: the single byte 65 gives 0xFFFFFFFF * 33 + 65 = 32.
    for (int i = 0; i < length; i++)
        h = h * 33u + p[i];
    return h;
}

// The write rule: a field is stored only while it ends strictly below the
// capacity; the position counts on regardless.
void SnapshotStream::Store(const void *data, int length)
{
    // At position 2044 of 2048 a 4-byte field is dropped, since 2048 < 2048 fails, and the
    // position becomes 2048, which IsOverflowed reports. Until the position is reset, later fields
    // are dropped too.
    if ((int64_t)Position + length < (int64_t)Capacity)
        memcpy(Data + Position, data, (size_t)length);
    Position += length;
}

void SnapshotStream::StoreHash(const void *data, int length)
{
    const uint16_t h = (uint16_t)Hash(data, length);
    const uint8_t bytes[2] = {(uint8_t)(h & 0xFF), (uint8_t)(h >> 8)};
    Store(bytes, 2);
}

// The read rule: all the bytes must lie below the size, else nothing is taken
// and the position stays.
bool SnapshotStream::Load(void *data, int length)
{
    if (Position < 0 || (int64_t)Position + length > (int64_t)Size || Size > Capacity)
    {
        Failed = true;
        return false;
    }
    memcpy(data, Data + Position, (size_t)length);
    Position += length;
    return true;
}

// A write or a successful read moves the position by storedSize even when the field is smaller, so
// the following fields stay in step. A 2-byte field stored in 4 bytes is written with two zero
// bytes after it, and reading skips them.
int SnapshotStream::Bytes(void *field, int storedSize, int fieldSize, bool signExtend)
{
    if (fieldSize < 0) fieldSize = storedSize;
    if (storedSize <= 0) return fieldSize;
    // A field smaller than what travels for it takes only its own bytes.
    const int copied = storedSize < fieldSize ? storedSize : fieldSize;
    if (Writing)
    {
        if (copied == storedSize)
            Store(field, storedSize);
        else
        {
            uint8_t padded[16] = {};
            if (storedSize > (int)sizeof(padded))
            {
                Position += storedSize;
                return fieldSize;
            }
            memcpy(padded, field, (size_t)copied);
            Store(padded, storedSize);
        }
    }
    else if (Reading)
    {
        if (Position < 0 || (int64_t)Position + storedSize > (int64_t)Size || Size > Capacity)
        {
            Failed = true;
            return fieldSize;
        }
        uint8_t *out = (uint8_t *)field;
        memcpy(out, Data + Position, (size_t)copied);
        if (fieldSize > storedSize)
        {
            // The last stored byte holds the sign on a little-endian machine. Stored FE FF is -2,
            // and widening to 4 bytes adds FF FF with signExtend but 00 00 without.
            const bool negative = signExtend && (Data[Position + storedSize - 1] & 0x80) != 0;
            memset(out + storedSize, negative ? 0xFF : 0x00, (size_t)(fieldSize - storedSize));
        }
        Position += storedSize;
    }
    else if (Hashing)
    {
        StoreHash(field, copied);
    }
    return fieldSize;
}

void SnapshotStream::Value8(void *field)
{
    if (Writing)
        Store(field, 1);
    else
        Bytes(field, 1);
}

void SnapshotStream::Value16(void *field)
{
    if (Writing)
        Store(field, 2);
    else
        Bytes(field, 2);
}

void SnapshotStream::Value32(void *field)
{
    if (Writing)
        Store(field, 4);
    else
        Bytes(field, 4);
}

// Kind 0: a general matrix; kind 1: a rotation (fourth column 0, last element
// exactly 1) without translation; kind 2: a rotation with a translation.
static uint8_t MatrixKind(const float *m)
{
    uint32_t last;
    memcpy(&last, &m[15], 4);
    // The last element is compared by its exact bits. The upper 3x3 part is not tested and may
    // hold any values, since its rows are stored in full.
    if (m[3] != 0.0f || m[7] != 0.0f || m[11] != 0.0f || last != kOneBits) return 0;
    if (m[12] == 0.0f && m[13] == 0.0f && m[14] == 0.0f) return 1;
    return 2;
}

void SnapshotStream::Matrix(float *m)
{
    // When reading, the kind computed from the old matrix is replaced by the stored one. Written
    // sizes are 65 bytes for kind 0, 37 for kind 1 and 49 for kind 2.
    uint8_t kind = MatrixKind(m);
    Value8(&kind);
    if (kind == 0)
    {
        Bytes(m, 64);
        return;
    }
    // A kind read from a damaged stream above 2 is taken as a rotation with
    // translation: the rows it visits are the same size either way.
    Vector3(&m[0]);
    Vector3(&m[4]);
    Vector3(&m[8]);
    // Kinds 1 and 2 do not store these elements, so a reader must rebuild them.
    m[3] = m[7] = m[11] = 0.0f;
    m[15] = 1.0f;
    if (kind == 1)
        m[12] = m[13] = m[14] = 0.0f;
    else
        Vector3(&m[12]);
}

void SnapshotStream::QuantizedFloat(float *value, float range)
{
    // The negated test also catches a NaN range. Two bytes still travel to keep the layout, and
    // the value is left unchanged.
    if (!(range > 0.0f))
    {
        int16_t none = 0;
        Value16(&none);
        return;
    }
    // With range 100, a value of 50 gives scale 163.84 and q = 8192, which converts back to 50.
    const float scale = kQuantizedSteps / range;
    const float scaled = *value * scale;
    // Values beyond the 16-bit range are held at its ends rather than wrapped.
    int16_t q;
    if (scaled != scaled)
        q = 0;
    else if (scaled >= 32767.0f)
        q = 32767;
    else if (scaled <= -32768.0f)
        q = -32768;
    else
        q = (int16_t)scaled;
    Value16(&q);
    // The writer takes the rounded value too, so it goes on with the same number a reader will
    // get; hashing leaves the value as it was.
    if (Writing || Reading) *value = (float)q / scale;
}

// Shared walk of the two run-length forms: entries of size bytes, compared
// with the key bit for bit.
static void RunLength(SnapshotStream *s, uint8_t *values, int count, const void *key, int size)
{
    if (count <= 0 || values == nullptr) return;
    if (s->IsReading())
    {
        int filled = 0;
        while (filled < count)
        {
            uint8_t run = 0, literals = 0;
            // Value8 returns no status, so a short read shows only in the position not having
            // moved by both bytes.
            const int before = s->Position;
            s->Value8(&run);
            s->Value8(&literals);
            // A short stream or an empty group ends the walk: nothing more can follow.
            if (s->Position != before + 2 || (run == 0 && literals == 0))
            {
                s->Fail();
                return;
            }
            for (int i = 0; i < run && filled < count; i++, filled++)
                memcpy(values + filled * size, key, (size_t)size);
            for (int i = 0; i < literals; i++)
            {
                if (filled >= count)
                {
                    s->Fail();
                    return;
                }
                s->Bytes(values + filled * size, size);
                filled++;
            }
        }
        return;
    }
    int i = 0;
    while (i < count)
    {
        // With key K, the 16-bit entries K K 7 K become the groups (2, 1, 7) and (1, 0): 6 bytes
        // instead of 8. A run of 300 keys splits into 255 and 45. Each pass consumes at least one
        // entry, so no empty group is written and the reader can treat one as a failure.
        uint8_t run = 0;
        while (i < count && run < 255 && memcmp(values + i * size, key, (size_t)size) == 0)
        {
            run++;
            i++;
        }
        uint8_t literals = 0;
        int j = i;
        while (j < count && literals < 255 && memcmp(values + j * size, key, (size_t)size) != 0)
        {
            literals++;
            j++;
        }
        s->Value8(&run);
        s->Value8(&literals);
        for (; i < j; i++)
        {
            if (size == 2)
                s->Value16(values + i * size);
            else
                s->Value32(values + i * size);
        }
    }
}

void SnapshotStream::RunLength16(uint16_t *values, int count, uint16_t key)
{
    RunLength(this, (uint8_t *)values, count, &key, 2);
}

void SnapshotStream::RunLength32(uint32_t *values, int count, uint32_t keyBits)
{
    RunLength(this, (uint8_t *)values, count, &keyBits, 4);
}

void SnapshotStream::BeginBlock(int tag, const char *name)
{
    if (Depth == -1) BlockCounter = 0;
    // With 16 blocks open, Depth is 15 and a further block is only counted, so that its EndBlock
    // can be matched without touching the stack.
    if (Depth + 1 >= SNAPSHOT_MAX_DEPTH)
    {
        RefusedDepth++;
        Failed = true;
        return;
    }
    Depth++;
    SnapshotBlock &b = Blocks[Depth];
    b.Name = name;
    b.Tag = tag;
    b.Sequence = BlockCounter++;
    b.Reserved[0] = b.Reserved[1] = 0;
    b.Start = Position;
    b.StartTicks = (int32_t)bGetTicker();
    b.EndTicks = 0;
}

int SnapshotStream::EndBlock()
{
    if (RefusedDepth > 0)
    {
        RefusedDepth--;
        return Depth;
    }
    if (Depth < 0) return Depth;
    SnapshotBlock &b = Blocks[Depth];
    const int32_t length = Position - b.Start;
    b.Start = length;
    b.EndTicks = (int32_t)bGetTicker();
    if (Measuring)
    {
        if (length > LargestBlock)
        {
            LargestBlock = (int16_t)(length > 32767 ? 32767 : length);
            LargestBlockName = b.Name;
        }
        if (Depth == 0 && LargestBlock > 1024) LargestBlock = 0;
        Position = 0;
    }
    Depth--;
    return Depth;
}
