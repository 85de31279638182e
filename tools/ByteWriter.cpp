/*
 * Appends values to the end of one byte vector, low byte first, and overwrites bytes already
 * there. The multi-byte writes shift the value, so the output does not depend on the host's byte
 * order. The Patch methods leave the size unchanged, so a caller can write a placeholder, go on,
 * and fill it in later.
 */
#include "tools/ByteWriter.h"

#include <cassert>
#include <cstring>

void ByteWriter::WriteU8(uint8_t value)
{
    mBytes.push_back(value);
}

void ByteWriter::WriteU16(uint16_t value)
{
    mBytes.push_back((uint8_t)value);
    mBytes.push_back((uint8_t)(value >> 8));
}

void ByteWriter::WriteU32(uint32_t value)
{
    for (int i = 0; i < 4; i++)
        mBytes.push_back((uint8_t)(value >> (8 * i)));
}

void ByteWriter::WriteF32(float value)
{
    uint32_t bits;
    // Copies the float's bit pattern, where a cast would convert its value.
    std::memcpy(&bits, &value, 4);
    WriteU32(bits);
}

void ByteWriter::WriteBytes(const void *data, size_t size)
{
    const uint8_t *p = (const uint8_t *)data;
    mBytes.insert(mBytes.end(), p, p + size);
}

void ByteWriter::WriteFill(uint8_t value, size_t count)
{
    mBytes.insert(mBytes.end(), count, value);
}

void ByteWriter::WriteFixedString(const char *text, size_t fieldSize)
{
    if (fieldSize == 0)
        return;
    size_t length = text != nullptr ? std::strlen(text) : 0;
    // Leaves room for a terminator: 20 characters in a 14-byte field become 13 and one zero.
    if (length > fieldSize - 1)
        length = fieldSize - 1;
    WriteBytes(text, length);
    WriteFill(0, fieldSize - length);
}

void ByteWriter::AlignTo(size_t alignment, uint8_t fill)
{
    // At size 10 with alignment 4 this adds 2 bytes.
    if (alignment > 1 && mBytes.size() % alignment != 0)
        WriteFill(fill, alignment - mBytes.size() % alignment);
}

void ByteWriter::PatchU8(size_t offset, uint8_t value)
{
    assert(offset + 1 <= mBytes.size());
    mBytes[offset] = value;
}

void ByteWriter::PatchU16(size_t offset, uint16_t value)
{
    assert(offset + 2 <= mBytes.size());
    mBytes[offset] = (uint8_t)value;
    mBytes[offset + 1] = (uint8_t)(value >> 8);
}

void ByteWriter::PatchU32(size_t offset, uint32_t value)
{
    assert(offset + 4 <= mBytes.size());
    for (int i = 0; i < 4; i++)
        mBytes[offset + i] = (uint8_t)(value >> (8 * i));
}
