// ZJGL::Shape: the graphics library's image container, a chain of blocks in one
// piece of memory. Each block starts with the header below (offsets relative
// to the block itself, so a chain can lie in loaded data); the first block is
// usually an image of some texel type, followed by a palette, a text, a name
// or a grid. Shapes arrive in loaded data (front-end fonts and images) or are
// made from a ShapeDesc for movie frames.
#pragma once

#include "base/Allocator.h"
#include "gfxlib/shape/ShapeDesc.h"

#include <cstdint>

namespace ZJGL
{

// Header word bits.
enum : uint32_t
{
    SHAPE_CODE_MASK = 0xFF,           // block code; the texel type of an image
    SHAPE_CREATED = 0x100,            // made by Shape::Create
    SHAPE_FLAG_200 = 0x200,
    SHAPE_OWNS_ALLOCATION = 0x400,    // Destroy frees the block
    SHAPE_SEPARATE_DATA = 0x800,      // Destroy frees the data at the data offset
    SHAPE_MIP_SHIFT = 28,             // bits 28-31: extra mip levels
};

// Block kinds (Shape::Kind).
enum : int
{
    SHAPE_KIND_NONE = 0,
    SHAPE_KIND_129 = 1,
    SHAPE_KIND_IMAGE = 2,
    SHAPE_KIND_PALETTE = 4,
    SHAPE_KIND_GRID = 16,
    SHAPE_KIND_TEXT = 32,
    SHAPE_KIND_NAME = 128,
};

// The 32-byte block header (blocks of codes 105 and 111 have only the first 16 bytes).
struct Shape
{
    uint32_t Header;
    uint32_t NextOffset; // to the next block, 0 at the end of the chain
    int32_t DataOffset;  // to the block's data (32 or 16 for data after the header), 0 for none
    uint32_t DataSize;
    uint32_t Values[2];  // images, codes 122 and 124
    uint32_t Width;      // images; a palette's entry count
    uint32_t Height;     // images; 1 for a palette

    // The kind of a block code.
    static int Kind(uint32_t code);

    // Allocates ShapeDesc::ByteSize bytes through the shape allocator (128-byte
    // aligned image data, the flags as its high-end placement) and lays the
    // blocks out. Null when there is no allocator, the size is 0 or the
    // allocation fails. The first block owns the allocation and no other block
    // does; only blocks whose data is external carry the separate-data bit, and
    // they have no data until AttachData.
    static Shape *Create(const ShapeDesc *desc, int allocationFlags);

    // Destroys a created shape: the chain after the block first, then each
    // block's separate data and the block itself where its bits say so, through
    // the shape allocator (size 0).
    static void Destroy(Shape *block);

    // Points the block's data at memory of the caller (null: no data). False,
    // changing nothing, when the data lies 2 GiB or more from the block.
    static bool AttachData(Shape *block, void *data, uint32_t size);

    // The first block of a kind on the chain from block on, null when none.
    // bytes is the memory from block on: a next offset that leaves it (or is
    // not a multiple of 4) ends the walk, so a damaged chain in loaded data is
    // never followed outside its bytes.
    static Shape *FindBlock(Shape *block, uint32_t bytes, int kind);
    static Shape *FindImageBlock(Shape *block, uint32_t bytes) { return FindBlock(block, bytes, SHAPE_KIND_IMAGE); }

    // Header plus data for images, palettes and grids (32), texts and names (16); 0 otherwise.
    static uint32_t BlockByteSize(const Shape *block);

    // The block's data, null when its offset is 0.
    uint8_t *Data() { return DataOffset != 0 ? (uint8_t *)this + DataOffset : nullptr; }
};
static_assert(sizeof(Shape) == 32, "shape block header layout");

// The allocator shapes are created through and freed to; null until installed.
extern Allocator *ShapeAllocator;
void SetShapeAllocator(Allocator *allocator);

} // namespace ZJGL
