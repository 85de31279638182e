#include "base/SnapshotStream.h"

#include <cstring>

void SnapshotStream::Init(int mode, uint8_t *buffer, int capacity)
{
    Mode = mode;
    WritePosition = 0;
    ReadPosition = 0;
    Capacity = buffer ? capacity : 0;
    Buffer = buffer;
    Depth = 0;
    Failed = false;
}

void SnapshotStream::InitLocal(int mode)
{
    Init(mode, LocalBuffer, SNAPSHOT_LOCAL_CAPACITY);
}

void SnapshotStream::Rewind(int mode)
{
    Mode = mode;
    ReadPosition = 0;
    Depth = 0;
    Failed = false;
    if (mode != SNAPSHOT_READ)
        WritePosition = 0;
}

uint32_t SnapshotStream::Hash(const void *data, int length)
{
    const uint8_t *p = (const uint8_t *)data;
    uint32_t h = 0xFFFFFFFFu;
    for (int i = 0; i < length; i++)
        h = p[i] + h * 33;
    return h;
}

bool SnapshotStream::WriteBytes(const void *data, int length)
{
    if (Failed || length < 0 || WritePosition > Capacity - length)
    {
        Failed = true;
        return false;
    }
    memcpy(Buffer + WritePosition, data, (size_t)length);
    WritePosition += length;
    return true;
}

bool SnapshotStream::ReadBytes(void *data, int length)
{
    if (Failed || length < 0 || ReadPosition > WritePosition - length)
    {
        Failed = true;
        return false;
    }
    memcpy(data, Buffer + ReadPosition, (size_t)length);
    ReadPosition += length;
    return true;
}

void SnapshotStream::Bytes(void *data, int element_size, int count)
{
    int length = element_size * count;
    if (Mode == SNAPSHOT_WRITE)
        WriteBytes(data, length);
    else if (Mode == SNAPSHOT_READ)
        ReadBytes(data, length);
    else
    {
        uint16_t h = (uint16_t)Hash(data, length);
        WriteBytes(&h, 2);
    }
}

// A block is marked by the 32-bit hash of its name; reading a different
// name fails the stream, so a changed layout is caught at its first block.
void SnapshotStream::BeginBlock(const char *name)
{
    uint32_t tag = Hash(name, (int)strlen(name));
    if (Mode == SNAPSHOT_READ)
    {
        uint32_t found = 0;
        if (ReadBytes(&found, 4) && found != tag)
            Failed = true;
    }
    else if (Mode == SNAPSHOT_WRITE)
        WriteBytes(&tag, 4);
    if (++Depth > SNAPSHOT_MAX_DEPTH)
        Failed = true;
}

void SnapshotStream::EndBlock()
{
    if (Depth > 0)
        Depth--;
    else
        Failed = true;
}
