/*
 * Classifies, walks, builds and frees chains of shape blocks linked by relative offsets. Create
 * takes the total from ShapeDesc::ByteSize, makes one allocation, and lets NewBlock place and link
 * each block at a cursor that the caller then moves on. The cursor must follow the same block
 * order and rounding as ByteSize, or the last block would pass the end of the allocation. Blocks
 * with external data get it later through AttachData, and Destroy frees by the bits in each
 * header. Create and Destroy share the one installed allocator.
 */
#include "gfxlib/shape/Shape.h"

#include "gfxlib/shape/TexelType.h"

#include <cstdio>
#include <cstring>

namespace ZJGL
{

Allocator *ShapeAllocator;

void SetShapeAllocator(Allocator *allocator)
{
    // A shape does not record its allocator, so shapes still alive when this changes will be freed
    // through the new one.
    ShapeAllocator = allocator;
}

static const uint32_t SHORT_HEADER = 16;
static const uint32_t FULL_HEADER = 32;

int Shape::Kind(uint32_t code)
{
    // Only the low byte counts, so a whole header word can be passed. The listed codes are matched
    // before the texel table is asked, which keeps palettes from being taken for images.
    switch (code & SHAPE_CODE_MASK)
    {
    case 41:
    case 42:
    case 45:
    case 47:
    case 50:
        return SHAPE_KIND_PALETTE;
    case 105:
        return SHAPE_KIND_NAME;
    case 111:
        return SHAPE_KIND_TEXT;
    case 124:
        return SHAPE_KIND_GRID;
    case 129:
        return SHAPE_KIND_129;
    default:
        return TexelType::BitsPerTexel((int)(code & SHAPE_CODE_MASK)) != 0 ? SHAPE_KIND_IMAGE : SHAPE_KIND_NONE;
    }
}

// Gives header plus DataSize wherever the data lies, so it is no substitute for NextOffset when
// stepping along a chain.
uint32_t Shape::BlockByteSize(const Shape *block)
{
    switch (Kind(block->Header))
    {
    case SHAPE_KIND_IMAGE:
    case SHAPE_KIND_PALETTE:
    case SHAPE_KIND_GRID:
        return block->DataSize + FULL_HEADER;
    case SHAPE_KIND_TEXT:
    case SHAPE_KIND_NAME:
        return block->DataSize + SHORT_HEADER;
    default:
        return 0;
    }
}

Shape *Shape::FindBlock(Shape *block, uint32_t bytes, int kind)
{
    uint32_t left = bytes;
    // 16 bytes are enough to go on, because text and name blocks have no longer header.
    while (block != nullptr && left >= SHORT_HEADER)
    {
        if (Kind(block->Header) == kind)
            return block;
        const uint32_t next = block->NextOffset;
        // The offset is unsigned and not 0, so each step goes forward and shrinks left, which
        // means the walk must end. With 200 bytes and a next offset of 112, 88 bytes remain for
        // the following block.
        if (next == 0 || next >= left || next % 4 != 0)
            return nullptr;
        block = (Shape *)((uint8_t *)block + next);
        left -= next;
    }
    return nullptr;
}

bool Shape::AttachData(Shape *block, void *data, uint32_t size)
{
    if (data == nullptr)
    {
        block->DataOffset = 0;
        block->DataSize = 0;
        return true;
    }
    const intptr_t offset = (intptr_t)data - (intptr_t)block;
    // An offset of 0 is refused too, because Data() reads it as no data.
    if (offset == 0 || offset > INT32_MAX || offset < INT32_MIN)
        return false;
    // Data attached earlier is not freed here. The separate-data bit is left as it was: where
    // Create set it, Destroy will free the memory attached now.
    block->DataOffset = (int32_t)offset;
    block->DataSize = size;
    return true;
}

void Shape::Destroy(Shape *block)
{
    if (block == nullptr || ShapeAllocator == nullptr)
        return;
    // The rest of the chain goes first because the blocks of a created shape lie in the first
    // block's allocation; freeing that earlier would take the later headers with it. The recursion
    // is as deep as the chain is long.
    if (block->NextOffset != 0)
        Destroy((Shape *)((uint8_t *)block + block->NextOffset));
    // Must come before the block is freed, since the data's address is worked out from the header.
    if ((block->Header & SHAPE_SEPARATE_DATA) && block->DataOffset != 0)
        ShapeAllocator->Free(block->Data(), 0);
    if (block->Header & SHAPE_OWNS_ALLOCATION)
        ShapeAllocator->Free(block, 0);
}

// Lays the blocks of a created shape out one after another, each linked from
// the one before.
struct ShapeLayout
{
    uint8_t *Base;
    // Byte offset from Base at which the next block starts.
    uint32_t Cursor;
    Shape *First;
    Shape *Last;
    // Header bits given to every block of the shape.
    uint32_t CommonBits;
};

static Shape *NewBlock(ShapeLayout *layout, uint32_t headerBytes, uint32_t code)
{
    Shape *block = (Shape *)(layout->Base + layout->Cursor);
    // The zeroed header leaves NextOffset 0, which ends the chain until another block is linked,
    // and DataOffset 0, which means no data. Data after the header is not cleared.
    std::memset(block, 0, headerBytes);
    block->Header = layout->CommonBits | (code & SHAPE_CODE_MASK);
    if (layout->Last != nullptr)
        layout->Last->NextOffset = (uint32_t)((uint8_t *)block - (uint8_t *)layout->Last);
    else
        layout->First = block;
    layout->Last = block;
    return block;
}

static void AlignCursor(ShapeLayout *layout)
{
    // 50 becomes 64, and 64 stays 64.
    layout->Cursor = (layout->Cursor + 15) & ~15u;
}

// The 0x400000 switch applies to 8, 16 and 32-bit types that are not block-coded.
static bool TakesWideSwitch(int type)
{
    const int bits = TexelType::BitsPerTexel(type);
    return (bits == 8 || bits == 15 || bits == 16 || bits == 32) && !(type >= 96 && type <= 98) && type != 104;
}

Shape *Shape::Create(const ShapeDesc *desc, int allocationFlags)
{
    const int32_t size = ShapeDesc::ByteSize(desc);
    // A descriptor that asks for no block also has size 0, so layout.First is set by the time it
    // is used at the end.
    if (size == 0 || ShapeAllocator == nullptr)
        return nullptr;
    // name "Created Shape", source "shpcreate": labels no allocator reads.
    AllocatorParam name = {ALLOCATOR_PARAM_NAME, 0, nullptr};
    AllocatorParam alignment = {ALLOCATOR_PARAM_ALIGNMENT, 128, &name};
    // The 32 bytes in front are the first block's header, so the alignment falls on the image data
    // behind it.
    AllocatorParam front = {ALLOCATOR_PARAM_FRONT, (int32_t)FULL_HEADER, &alignment};
    AllocatorParam high = {ALLOCATOR_PARAM_HIGH_END, allocationFlags, &front};
    AllocatorParam file = {ALLOCATOR_PARAM_FILE, 0, &high};
    AllocatorParam line = {ALLOCATOR_PARAM_LINE, 722, &file};
    // The parameters form a list, each pointing to the one before, so passing the last hands over
    // all of them.
    uint8_t *memory = (uint8_t *)ShapeAllocator->Alloc(size, &line);
    if (memory == nullptr)
        return nullptr;

    ShapeLayout layout = {memory, 0, nullptr, nullptr, SHAPE_CREATED | (desc->Flag200 == 1 ? SHAPE_FLAG_200 : 0u)};
    const uint32_t separate = desc->SeparateData == 1 ? SHAPE_SEPARATE_DATA : 0u;
    const uint32_t flags = desc->BlockFlags;
    if (flags & SHAPE_DESC_IMAGE)
    {
        const uint32_t imageBytes = (uint32_t)ShapeDesc::ImageByteSize(desc);
        Shape *image = NewBlock(&layout, FULL_HEADER, (uint32_t)desc->TexelType);
        for (int k = 0; k < 9; k++)
        {
            // Only switch 0 depends on the texel type; the others are taken as given.
            if (desc->ImageSwitches[k] == 1 && (k != 0 || TakesWideSwitch(desc->TexelType)))
                image->Header |= SHAPE_IMAGE_SWITCH_BITS[k];
        }
        // The header has four bits for this, so 20 is stored as 15 and -1 as 0.
        const uint32_t mips = desc->MipCount < 0 ? 0 : desc->MipCount > 15 ? 15 : (uint32_t)desc->MipCount;
        image->Header |= mips << SHAPE_MIP_SHIFT;
        if (desc->ExternalImageData)
        {
            image->Header |= separate;
        }
        else
        {
            image->DataOffset = (int32_t)FULL_HEADER;
            image->DataSize = imageBytes - FULL_HEADER;
        }
        image->Values[0] = desc->ImageValues[0];
        image->Values[1] = desc->ImageValues[1];
        image->Width = (uint32_t)desc->Width;
        image->Height = (uint32_t)desc->Height;
        layout.Cursor += imageBytes;
    }
    if (flags & SHAPE_DESC_PALETTE)
    {
        const uint32_t paletteBytes = (uint32_t)ShapeDesc::PaletteByteSize(desc);
        // ByteSize leaves out the rounding for an external palette as well; change both together.
        if (!desc->ExternalPaletteData)
            AlignCursor(&layout);
        Shape *palette = NewBlock(&layout, FULL_HEADER, (uint32_t)desc->PaletteTexelType);
        if (desc->PaletteFlag400000 == 1)
            palette->Header |= 0x400000;
        if (desc->ExternalPaletteData)
        {
            palette->Header |= separate;
        }
        else
        {
            palette->DataOffset = (int32_t)FULL_HEADER;
            palette->DataSize = paletteBytes - FULL_HEADER;
        }
        palette->Width = (uint32_t)ShapeDesc::PaletteEntryCount(desc);
        palette->Height = 1;
        layout.Cursor += paletteBytes;
    }
    if (flags & SHAPE_DESC_VALUES)
    {
        AlignCursor(&layout);
        Shape *values = NewBlock(&layout, FULL_HEADER, 122);
        // The four values lie in the header itself, so DataSize stays 0 although the offset is
        // set.
        values->DataOffset = (int32_t)FULL_HEADER;
        values->Values[0] = desc->Values122[0];
        values->Values[1] = desc->Values122[1];
        values->Width = desc->Values122[2];
        values->Height = desc->Values122[3];
        layout.Cursor += FULL_HEADER;
    }
    if (flags & SHAPE_DESC_GRID)
    {
        AlignCursor(&layout);
        Shape *grid = NewBlock(&layout, FULL_HEADER, 124);
        grid->DataOffset = (int32_t)FULL_HEADER;
        // Cannot overflow, because ByteSize has refused larger grids. A 10 x 6 grid has 240 data
        // bytes and moves the cursor by 272; the cells are left for the caller to fill.
        grid->DataSize = (uint32_t)desc->Width124 * (uint32_t)desc->Height124 * 4;
        grid->Values[0] = desc->Values124[0];
        grid->Values[1] = desc->Values124[1];
        grid->Width = (uint32_t)desc->Width124;
        grid->Height = (uint32_t)desc->Height124;
        layout.Cursor += FULL_HEADER + grid->DataSize;
    }
    if (flags & SHAPE_DESC_NAME)
    {
        AlignCursor(&layout);
        Shape *name105 = NewBlock(&layout, SHORT_HEADER, 105);
        name105->DataOffset = (int32_t)SHORT_HEADER;
        name105->DataSize = (uint32_t)desc->NameSize;
        // Cut to fit with its terminator: a size of 64 gives "ZJGL64", a size of 4 gives "ZJG".
        if (desc->NameSize > 0)
            std::snprintf((char *)name105->Data(), (size_t)desc->NameSize, "ZJGL%d", desc->NameSize);
        layout.Cursor += SHORT_HEADER + (uint32_t)desc->NameSize;
    }
    if (flags & SHAPE_DESC_TEXT)
    {
        AlignCursor(&layout);
        Shape *text = NewBlock(&layout, SHORT_HEADER, 111);
        text->DataOffset = (int32_t)SHORT_HEADER;
        // One byte more than the length, for the terminator.
        text->DataSize = (uint32_t)desc->TextLength + 1;
        text->Data()[0] = 0; // the text is the caller's
        layout.Cursor += SHORT_HEADER + text->DataSize;
    }
    // The blocks share one allocation: the first block owns it, whatever the
    // descriptor's switch says of the others.
    layout.First->Header |= SHAPE_OWNS_ALLOCATION;
    return layout.First;
}

} // namespace ZJGL
