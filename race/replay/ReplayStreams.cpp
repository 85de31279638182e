/*
 * Allocates snapshot streams together with their data buffer, and converts them to byte images and
 * back. An image is a 32-byte name and eight 4-byte words followed by the data, and
 * AppendSnapshotImage and DecodeSnapshotImage must agree on those offsets.
 */
#include "race/replay/ReplayStreams.h"

#include "base/MemoryPool.h"
#include "base/SnapshotStream.h"

#include <cstring>
#include <new>

static_assert(SNAPSHOT_NAME_LENGTH == 32, "the image carries a 32-byte name");

SnapshotStream *NewReplayStream(int capacity)
{
    if (capacity < 0) return nullptr;
    void *block = bMalloc((int)sizeof(SnapshotStream) + capacity, 0);
    if (block == nullptr) return nullptr;
    SnapshotStream *stream = new (block) SnapshotStream();
    // The buffer lies right behind the object in the same block, so one bFree releases both.
    stream->SetBuffer(static_cast<uint8_t *>(block) + sizeof(SnapshotStream), capacity);
    return stream;
}

void FreeReplayStream(SnapshotStream *stream)
{
    if (stream == nullptr) return;
    // Built by placement new, so the destructor has to be called by hand before the block goes.
    stream->~SnapshotStream();
    bFree(stream);
}

static void PutWord(std::vector<uint8_t> *out, uint32_t v)
{
    // Low byte first on any machine: 0x11223344 is stored as 44 33 22 11.
    for (int i = 0; i < 4; i++) out->push_back((uint8_t)(v >> (8 * i)));
}

static uint32_t GetWord(const uint8_t *p) { return p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24; }

void AppendSnapshotImage(const SnapshotStream *stream, std::vector<uint8_t> *out)
{
    // Size is held within the buffer, so the copy below cannot read past Data.
    const int size = stream->Size < 0 ? 0 : stream->Size > stream->Capacity ? stream->Capacity : stream->Size;
    char name[SNAPSHOT_NAME_LENGTH] = {};
    memcpy(name, stream->Name, strnlen(stream->Name, SNAPSHOT_NAME_LENGTH - 1));
    out->insert(out->end(), name, name + SNAPSHOT_NAME_LENGTH);
    PutWord(out, (uint32_t)stream->CreatedTime);
    PutWord(out, (uint32_t)stream->StampTime);
    PutWord(out, (uint32_t)stream->CreatedFrame);
    PutWord(out, (uint32_t)stream->StampFrame);
    PutWord(out, (uint32_t)stream->Loaded);
    uint32_t score;
    memcpy(&score, &stream->Score, 4);
    PutWord(out, score);
    PutWord(out, (uint32_t)size);
    PutWord(out, 0);
    out->insert(out->end(), stream->Data, stream->Data + size);
}

SnapshotStream *DecodeSnapshotImage(const void *image, size_t length)
{
    if (image == nullptr || length < SNAPSHOT_IMAGE_HEAD) return nullptr;
    const uint8_t *p = static_cast<const uint8_t *>(image);
    const uint32_t size = GetWord(p + 56);
    // The length test above keeps this subtraction from wrapping; the second bound keeps object
    // and data together within an int.
    if (size > length - SNAPSHOT_IMAGE_HEAD || size > 0x7FFFFFFFu - sizeof(SnapshotStream)) return nullptr;
    SnapshotStream *stream = NewReplayStream((int)size);
    if (stream == nullptr) return nullptr;
    char name[SNAPSHOT_NAME_LENGTH];
    memcpy(name, p, SNAPSHOT_NAME_LENGTH);
    name[SNAPSHOT_NAME_LENGTH - 1] = 0;
    stream->Init(name);
    stream->CreatedTime = (int32_t)GetWord(p + 32);
    stream->StampTime = (int32_t)GetWord(p + 36);
    stream->CreatedFrame = (int32_t)GetWord(p + 40);
    stream->StampFrame = (int32_t)GetWord(p + 44);
    const uint32_t score = GetWord(p + 52);
    memcpy(&stream->Score, &score, 4);
    memcpy(stream->Data, p + SNAPSHOT_IMAGE_HEAD, size);
    stream->Size = (int32_t)size;
    // Set whatever the image's own word says, as ReplayManager's destructor goes by this flag.
    stream->Loaded = 1;
    return stream;
}
