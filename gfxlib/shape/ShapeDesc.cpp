/*
 * Works out how many bytes a described shape needs, block by block, before anything is allocated.
 * ByteSize adds the image, palette, values, grid, name and text in the order in which
 * Shape::Create lays them out, with the same rounding to 16 between them. Sums are kept in 64 bits
 * and compared with the signed 32-bit limit, so a result of 0 means that the description is
 * invalid, too large or empty.
 */
#include "gfxlib/shape/ShapeDesc.h"

#include "gfxlib/shape/TexelType.h"

#include <cstring>

namespace ZJGL
{

static const uint64_t SHAPE_MAX_BYTES = 0x7FFFFFFF;

static uint64_t Round16(uint64_t size)
{
    return (size + 15) & ~(uint64_t)15;
}

void ShapeDesc::Init(ShapeDesc *desc)
{
    std::memset(desc, 0, sizeof(ShapeDesc));
    // The one default that is not zero.
    desc->NameSize = 64;
}

// Types 96-98 lie in 4 x 4 blocks, 104 in pairs along a row, 8-15 in tiles of
// 32 x 16 with extra bytes per level (p = 1, 2, 4, 8 by the type's column).
int32_t ShapeDesc::ImageByteSize(const ShapeDesc *desc)
{
    if (desc->ExternalImageData)
        return 32;
    if (desc->Width < 1 || desc->Height < 1 || (int64_t)desc->Width * desc->Height > 2147483647)
        return 0;
    // A negative count leaves just the header, so Create stores a data size of 0.
    if (desc->MipCount < 0)
        return 32;
    const int type = desc->TexelType;
    int bits = TexelType::BitsPerTexel(type);
    // 15-bit texels take up two whole bytes.
    if (bits == 15)
        bits = 16;
    uint64_t width = (uint64_t)desc->Width;
    uint64_t height = (uint64_t)desc->Height;
    uint64_t sum = 0;
    // Level 0 is the full image, so a MipCount of 2 adds up three levels.
    for (int level = 0; level <= desc->MipCount; level++)
    {
        uint64_t w = width, h = height;
        if (type >= 96 && type <= 98)
        {
            w = (w + 3) & ~(uint64_t)3;
            h = (h + 3) & ~(uint64_t)3;
        }
        else if (type == 104)
        {
            w = (w + 1) & ~(uint64_t)1;
        }
        else if (type >= 8 && type <= 15)
        {
            w = (w + 31) & ~(uint64_t)31;
            h = (h + 15) & ~(uint64_t)15;
        }
        // Rows are rounded up to whole bytes: 3 texels of 4 bits are 12 bits and take 2 bytes.
        sum += h * (((uint64_t)bits * w + 7) >> 3);
        // The divisor runs 2, 4, 8, 16 and repeats from type 12; one 32 x 16 tile of type 8 adds
        // 256 bytes.
        if (type >= 8 && type <= 15)
            sum += w * h / (2u << ((type - 8) & 3));
        if (sum > SHAPE_MAX_BYTES)
            return 0;
        // No level is smaller than 1 x 1: a 4 x 2 image stops after three levels, whatever the
        // count.
        if (width == 1 && height == 1)
            break;
        // Halves the true size, not the rounded w and h, which are worked out afresh for each
        // level.
        width = width > 1 ? width / 2 : 1;
        height = height > 1 ? height / 2 : 1;
    }
    return sum + 32 > SHAPE_MAX_BYTES ? 0 : (int32_t)(sum + 32);
}

int32_t ShapeDesc::PaletteEntryCount(const ShapeDesc *desc)
{
    // Type 123 ignores PaletteEntries, while 121 falls back to 16 only when it is 0.
    if (desc->TexelType == 123)
        return 256;
    if (desc->TexelType == 121 && desc->PaletteEntries == 0)
        return 16;
    return desc->PaletteEntries;
}

int32_t ShapeDesc::PaletteByteSize(const ShapeDesc *desc)
{
    if (desc->ExternalPaletteData)
        return 32;
    const int32_t entries = PaletteEntryCount(desc);
    if (entries < 0)
        return 0;
    // 256 entries of 32 bits give 1024 + 32 = 1056 bytes.
    const uint64_t size = (uint64_t)TexelType::BitsPerTexel(desc->PaletteTexelType) * (uint64_t)entries / 8 + 32;
    return size > SHAPE_MAX_BYTES ? 0 : (int32_t)size;
}

int32_t ShapeDesc::ByteSize(const ShapeDesc *desc)
{
    const uint32_t flags = desc->BlockFlags;
    uint64_t size = 0;
    if (flags & SHAPE_DESC_IMAGE)
    {
        const int32_t image = ImageByteSize(desc);
        if (image == 0)
            return 0;
        size = (uint64_t)image;
    }
    if (flags & SHAPE_DESC_PALETTE)
    {
        const int32_t palette = PaletteByteSize(desc);
        if (palette == 0)
            return 0;
        if (!desc->ExternalPaletteData)
            size = Round16(size);
        size += (uint64_t)palette;
    }
    if (flags & SHAPE_DESC_VALUES)
        size = Round16(size) + 32;
    if (flags & SHAPE_DESC_GRID)
    {
        if (desc->Width124 < 0 || desc->Height124 < 0)
            return 0;
        const uint64_t cells = (uint64_t)desc->Width124 * (uint64_t)desc->Height124; // below 2^62
        // Tested before the multiplication by 4, and it also keeps Create's 32-bit product in
        // range.
        if (cells > SHAPE_MAX_BYTES / 4)
            return 0;
        size = Round16(size) + cells * 4 + 32;
    }
    if (flags & SHAPE_DESC_NAME)
    {
        if (desc->NameSize < 0)
            return 0;
        size = Round16(size) + (uint64_t)desc->NameSize + 16;
    }
    if (flags & SHAPE_DESC_TEXT)
    {
        if (desc->TextLength < 0)
            return 0;
        // 17 is the 16-byte header plus the terminator. After a 100-byte image, a text of length 5
        // gives 112 + 5 + 17 = 134.
        size = Round16(size) + (uint64_t)desc->TextLength + 17;
    }
    return size > SHAPE_MAX_BYTES ? 0 : (int32_t)size;
}

} // namespace ZJGL
