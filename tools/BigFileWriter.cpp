/*
 * Collects named members in memory and lays them out as one archive. Build first measures the
 * directory, since the members' offsets depend on where it ends, then writes the header, the
 * entries, padding, the optional trailer and the member bytes. Members keep the order in which
 * they were added, in the directory and in the data alike.
 */
#include "tools/BigFileWriter.h"

void BigFileWriter::Add(const std::string &name, const void *data, size_t size)
{
    const uint8_t *in = static_cast<const uint8_t *>(data);
    mMembers.push_back(Member{name, std::vector<uint8_t>(in, in + size)});
}

// Appends a big-endian number of width bytes; false when it does not fit.
static bool PutBigEndian(std::vector<uint8_t> *out, uint64_t value, int width)
{
    // The width test also avoids shifting a 64-bit value by 64. With 3 bytes, 0x1000000 leaves 1
    // after the shift and is refused.
    if (width < 8 && (value >> (8 * width)) != 0)
    {
        return false;
    }
    for (int i = width - 1; i >= 0; --i)
    {
        out->push_back(uint8_t(value >> (8 * i)));
    }
    return true;
}

// Overwrites bytes already in the buffer and drops high bits that do not fit, so the caller checks
// the range where it matters.
static void PatchBigEndian(std::vector<uint8_t> *out, size_t at, uint64_t value, int width)
{
    for (int i = 0; i < width; ++i)
    {
        (*out)[at + size_t(i)] = uint8_t(value >> (8 * (width - 1 - i)));
    }
}

std::vector<uint8_t> BigFileWriter::Build(int kind, char digit, char trailerLetter, int version, uint32_t value,
                                          int minHeaderLength) const
{
    int offsetWidth = 3, sizeWidth = 3;
    size_t first = 6;
    if (kind == 2)
    {
        offsetWidth = sizeWidth = 4;
        first = 16;
    }
    else if (kind == 3)
    {
        // Digit '3' gives 3-byte offsets and sizes, '5' gives 5-byte offsets with 4-byte sizes.
        offsetWidth = digit - '0';
        sizeWidth = digit < '5' ? offsetWidth : 4;
        first = 16;
    }
    // The directory size does not depend on the offsets, so lay it out once.
    size_t directory = first;
    for (const Member &member : mMembers)
    {
        // An entry is offset, size, name and a closing zero: "a.bin" with 4-byte fields takes 4 +
        // 4 + 5 + 1 = 14 bytes.
        directory += size_t(offsetWidth + sizeWidth) + member.Name.size() + 1;
    }
    size_t trailer = trailerLetter != 0 ? 8 : 0;
    size_t headerLength = directory + trailer;
    if (headerLength < size_t(minHeaderLength))
    {
        headerLength = size_t(minHeaderLength);
    }
    std::vector<uint8_t> out;
    if (kind == 1)
    {
        out = {0xC0, 0xFB, 0, 0, 0, 0};
        // This kind stores the header length less 4 and the member count in two bytes each, so
        // larger values give an empty result.
        if (headerLength - 4 > 0xFFFF || mMembers.size() > 0xFFFF)
        {
            return {};
        }
        PatchBigEndian(&out, 2, headerLength - 4, 2);
        PatchBigEndian(&out, 4, mMembers.size(), 2);
    }
    else
    {
        out.assign(16, 0);
        if (kind == 2)
        {
            out[0] = 'B', out[1] = 'I', out[2] = 'G', out[3] = 'F';
        }
        else
        {
            out[0] = 'B', out[1] = 'I', out[2] = 'G', out[3] = uint8_t(digit);
        }
        PatchBigEndian(&out, 8, mMembers.size(), 4);
        PatchBigEndian(&out, 12, headerLength, 4);
    }
    // Offsets count from the start of the archive, so the first member sits right behind the
    // header.
    uint64_t offset = headerLength;
    for (const Member &member : mMembers)
    {
        if (!PutBigEndian(&out, offset, offsetWidth) || !PutBigEndian(&out, member.Data.size(), sizeWidth))
        {
            return {};
        }
        out.insert(out.end(), member.Name.begin(), member.Name.end());
        out.push_back(0);
        offset += member.Data.size();
    }
    // Zeros fill the gap so that the trailer ends exactly at headerLength: with a length of 64 it
    // takes bytes 56 to 63.
    out.resize(headerLength - trailer, 0);
    if (trailer != 0)
    {
        out.push_back(uint8_t(trailerLetter));
        // Three digits are always written, so version 7 becomes 007.
        out.push_back(uint8_t('0' + (version / 100) % 10));
        out.push_back(uint8_t('0' + (version / 10) % 10));
        out.push_back(uint8_t('0' + version % 10));
        PutBigEndian(&out, value, 4);
    }
    for (const Member &member : mMembers)
    {
        out.insert(out.end(), member.Data.begin(), member.Data.end());
    }
    return out;
}
