#pragma once
// Little-endian field writers and readers of the garage's save layout. Records are written field
// by field, so their layout in memory (interface pointers, padding) never reaches a save.
#include <cstddef>
#include <cstdint>
#include <cstring>

struct SaveWriter
{
    uint8_t *At;

    explicit SaveWriter(uint8_t *out) : At(out) {}
    void Word(uint32_t value)
    {
        At[0] = (uint8_t)value;
        At[1] = (uint8_t)(value >> 8);
        At[2] = (uint8_t)(value >> 16);
        At[3] = (uint8_t)(value >> 24);
        At += 4;
    }
    void Float(float value)
    {
        uint32_t bits;
        memcpy(&bits, &value, 4);
        Word(bits);
    }
    void Words(const uint32_t *values, int count)
    {
        for (int i = 0; i < count; i++)
            Word(values[i]);
    }
    void Byte(uint8_t value) { *At++ = value; }
    void Bytes(const void *data, size_t size)
    {
        memcpy(At, data, size);
        At += size;
    }
};

struct SaveReader
{
    const uint8_t *At;

    explicit SaveReader(const uint8_t *in) : At(in) {}
    uint32_t Word()
    {
        const uint32_t value = (uint32_t)At[0] | ((uint32_t)At[1] << 8) | ((uint32_t)At[2] << 16) |
                               ((uint32_t)At[3] << 24);
        At += 4;
        return value;
    }
    float Float()
    {
        const uint32_t bits = Word();
        float value;
        memcpy(&value, &bits, 4);
        return value;
    }
    void Words(uint32_t *values, int count)
    {
        for (int i = 0; i < count; i++)
            values[i] = Word();
    }
    uint8_t Byte() { return *At++; }
    void Bytes(void *data, size_t size)
    {
        memcpy(data, At, size);
        At += size;
    }
};

// The 32-bit little-endian word at `at`.
inline uint32_t ReadSaveWord(const uint8_t *at)
{
    return SaveReader(at).Word();
}
