// A growing little-endian byte buffer: the bottom layer of the data tools. Record
// writers append fixed-width fields in file order, pad and align, and patch sizes
// and offsets once they are known.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class ByteWriter
{
public:
    size_t Size() const { return mBytes.size(); }
    uint8_t *Data() { return mBytes.data(); }
    const uint8_t *Data() const { return mBytes.data(); }
    const std::vector<uint8_t> &Bytes() const { return mBytes; }
    void Clear() { mBytes.clear(); }

    void WriteU8(uint8_t value);
    void WriteU16(uint16_t value);
    void WriteU32(uint32_t value);
    void WriteI16(int16_t value) { WriteU16((uint16_t)value); }
    void WriteI32(int32_t value) { WriteU32((uint32_t)value); }
    void WriteF32(float value);
    void WriteBytes(const void *data, size_t size);
    void WriteFill(uint8_t value, size_t count);
    // A text in a fixed-size field, cut to fieldSize - 1 characters and zero-filled.
    void WriteFixedString(const char *text, size_t fieldSize);

    // Appends fill bytes until the size is a multiple of alignment.
    void AlignTo(size_t alignment, uint8_t fill = 0);

    // Overwrite already written bytes at offset (which must lie inside the buffer).
    void PatchU8(size_t offset, uint8_t value);
    void PatchU16(size_t offset, uint16_t value);
    void PatchU32(size_t offset, uint32_t value);

private:
    std::vector<uint8_t> mBytes;
};
