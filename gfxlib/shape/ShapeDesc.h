// ZJGL::ShapeDesc: what ZJGL::Shape::Create makes, block by block, and the
// sizes of those blocks. Sizes are computed without overflow: a shape whose
// blocks would not fit in 2^31 - 1 bytes, or whose image or palette cannot be
// sized (no width, negative counts), has size 0 and is not created.
#pragma once

#include <cstdint>

namespace ZJGL
{

// Blocks a descriptor asks for.
enum : uint32_t
{
    SHAPE_DESC_IMAGE = 0x2,
    SHAPE_DESC_PALETTE = 0x4,
    SHAPE_DESC_GRID = 0x10,     // code 124
    SHAPE_DESC_TEXT = 0x20,     // code 111
    SHAPE_DESC_NAME = 0x80,     // code 105
    SHAPE_DESC_VALUES = 0x100,  // code 122
};

// Image header bits of the nine image switches, in the descriptor's order.
const uint32_t SHAPE_IMAGE_SWITCH_BITS[9] = {0x400000,  0x1000000, 0x10000,  0x20000, 0x40000,
                                             0x80000,   0x100000,  0x200000, 0x800000};

struct ShapeDesc
{
    uint32_t BlockFlags;
    int32_t OwnsAllocation; // kept for the tools; the first created block always owns the allocation
    int32_t SeparateData;   // 1: blocks with external data free it on Destroy
    int32_t Flag200;        // 1: header bit 0x200 on every block

    int32_t TexelType;
    int32_t Width;
    int32_t Height;
    uint32_t ImageValues[2]; // image header bytes 16 and 20
    int32_t MipCount;        // extra levels; 0 for one level
    int32_t ImageSwitches[9];
    int32_t ExternalImageData; // the image block gets a header only

    int32_t PaletteTexelType;
    int32_t PaletteFlag400000;
    int32_t PaletteEntries;
    int32_t ExternalPaletteData;

    uint32_t Values122[4];
    uint32_t Values124[2];
    int32_t Width124;
    int32_t Height124;
    int32_t NameSize;   // code 105 data bytes (64 after Init)
    int32_t TextLength; // code 111 text length without its NUL

    // Clears every field; the name block's size becomes 64.
    static void Init(ShapeDesc *desc);

    // The image block with its 32-byte header; 0 when it cannot be sized.
    static int32_t ImageByteSize(const ShapeDesc *desc);
    // The palette block with its 32-byte header; 0 when it cannot be sized.
    static int32_t PaletteByteSize(const ShapeDesc *desc);
    // The whole shape, blocks on 16-byte boundaries; 0 when it cannot be made.
    static int32_t ByteSize(const ShapeDesc *desc);

    // The palette entries the descriptor's image gets: 256 for type 123, 16 for
    // type 121 when none are given, else the descriptor's count.
    static int32_t PaletteEntryCount(const ShapeDesc *desc);
};

} // namespace ZJGL
