// Creating, walking and destroying shapes through the shape allocator.
#include "gfxlib/shape/Shape.h"

#include "base/MemoryPool.h"
#include "tools/ByteWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

namespace
{

using ZJGL::Shape;
using ZJGL::ShapeDesc;

// Records what shapes ask of their allocator. Blocks come from the memory pools,
// as the game's shape allocator's do: a shape reaches separate data through a
// 32-bit offset, and the pools lie in one reserved range (the C heap of a
// sanitizer build can place two blocks further apart than that).
class RecordingAllocator : public Allocator
{
public:
    // Hands out pool memory and remembers it in Live until it is freed. Params is cleared first,
    // so it describes the latest request alone, in link order. The 0xEE fill makes a field that
    // Create leaves unwritten show up as garbage instead of passing as zero.
    void *Alloc(int size, const AllocatorParam *params) override
    {
        Params.clear();
        for (const AllocatorParam *p = params; p != nullptr; p = p->Next)
            Params.push_back({p->Type, p->Value});
        void *memory = bMalloc(size, ALLOC_ALIGN(128));
        std::memset(memory, 0xEE, (size_t)size);
        Live[memory] = size;
        return memory;
    }
    // Shapes are expected to free with size 0, leaving the allocator to know the block. The ASSERT
    // returns before the erase and bFree, so a pointer that was never handed out, or was already
    // freed, fails the test without reaching the pool.
    void Free(void *memory, int size) override
    {
        EXPECT_EQ(size, 0);
        ASSERT_EQ(Live.count(memory), 1u) << "freed memory that is no allocation";
        Live.erase(memory);
        bFree(memory);
    }

    std::vector<std::pair<int, int>> Params;
    std::map<void *, int> Live;
};

// Google Test builds a new fixture for each test, so Memory starts empty. SetUp makes it the shape
// allocator; TearDown detaches it and then requires Live to be empty, which turns a block left
// unfreed by a test into a failure.
class ShapeTest : public ::testing::Test
{
protected:
    void SetUp() override { ZJGL::SetShapeAllocator(&Memory); }
    void TearDown() override
    {
        ZJGL::SetShapeAllocator(nullptr);
        EXPECT_TRUE(Memory.Live.empty());
    }

    // A small 4-bit image: 3 texels take 2 bytes in one row, 34 bytes with the header. That is no
    // multiple of 16, so a following block needs padding. PaletteEntries stays 0, which gives type
    // 121 its default of 16 entries.
    static ShapeDesc Desc(uint32_t blocks)
    {
        ShapeDesc d;
        ShapeDesc::Init(&d);
        d.BlockFlags = blocks;
        d.TexelType = 121;
        d.Width = 3;
        d.Height = 1;
        d.PaletteTexelType = 42;
        return d;
    }

    RecordingAllocator Memory;
};

// The parameters are compared as an ordered list, so a change of order in Create fails as much as
// a change of value. 0x2005 is Create's second argument and must arrive unchanged as the HIGH_END
// value.
TEST_F(ShapeTest, CreateAsksForAlignedHighEndMemoryWithTheSixParameterKinds)
{
    const ShapeDesc d = Desc(ZJGL::SHAPE_DESC_IMAGE);
    Shape *shape = Shape::Create(&d, 0x2005);
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(Memory.Params, (std::vector<std::pair<int, int>>{{ALLOCATOR_PARAM_LINE, 722},
                                                               {ALLOCATOR_PARAM_FILE, 0},
                                                               {ALLOCATOR_PARAM_HIGH_END, 0x2005},
                                                               {ALLOCATOR_PARAM_FRONT, 32},
                                                               {ALLOCATOR_PARAM_ALIGNMENT, 128},
                                                               {ALLOCATOR_PARAM_NAME, 0}}));
    Shape::Destroy(shape);
}

TEST_F(ShapeTest, EveryBlockIsLaidLinkedAndMarked)
{
    ShapeDesc d = Desc(ZJGL::SHAPE_DESC_IMAGE | ZJGL::SHAPE_DESC_PALETTE | ZJGL::SHAPE_DESC_VALUES |
                       ZJGL::SHAPE_DESC_GRID | ZJGL::SHAPE_DESC_NAME | ZJGL::SHAPE_DESC_TEXT);
    d.Flag200 = 1;
    d.OwnsAllocation = 1;
    d.MipCount = 2;
    d.ImageValues[0] = 11;
    d.ImageSwitches[1] = 1; // 0x1000000
    d.ImageSwitches[0] = 1; // 0x400000: not for a 4-bit type
    d.PaletteFlag400000 = 1;
    d.Values122[2] = 7;
    d.Width124 = 2;
    d.Height124 = 3;
    d.NameSize = 10;
    d.TextLength = 5;
    Shape *image = Shape::Create(&d, 0);
    ASSERT_NE(image, nullptr);
    const uint32_t bytes = (uint32_t)ShapeDesc::ByteSize(&d);

    // The whole header word is compared, so a stray bit fails too. It also shows that
    // ImageSwitches[0] had no effect on type 121, since 0x400000 is absent, and that MipCount 2 is
    // stored shifted above the code.
    EXPECT_EQ(image->Header, 121u | ZJGL::SHAPE_CREATED | ZJGL::SHAPE_FLAG_200 | ZJGL::SHAPE_OWNS_ALLOCATION |
                                 0x1000000u | (2u << ZJGL::SHAPE_MIP_SHIFT));
    EXPECT_EQ(image->DataOffset, 32);
    EXPECT_EQ(image->Width, 3u);
    EXPECT_EQ(image->Values[0], 11u);

    // The blocks expected after the image, in chain order. The data sizes follow from the
    // descriptor: 16 entries of 4 bytes are 64, a 2 x 3 grid of 4-byte cells is 24, and a text of
    // 5 characters with its NUL is 6. Code 122 counts as an image kind but has no data.
    struct Expected
    {
        int Kind;
        uint32_t Code;
        uint32_t DataSize;
    } chain[] = {
        {ZJGL::SHAPE_KIND_PALETTE, 42, 64}, {ZJGL::SHAPE_KIND_IMAGE, 122, 0}, {ZJGL::SHAPE_KIND_GRID, 124, 24},
        {ZJGL::SHAPE_KIND_NAME, 105, 10},    {ZJGL::SHAPE_KIND_TEXT, 111, 6},
    };
    Shape *block = image;
    for (const Expected &e : chain)
    {
        // NextOffset counts from the block that holds it, not from the start of the shape, and 0
        // ends the chain. Without this stop a short chain would add 0 and check the same block
        // again.
        ASSERT_NE(block->NextOffset, 0u);
        block = (Shape *)((uint8_t *)block + block->NextOffset);
        EXPECT_EQ((uintptr_t)block % 16, 0u) << e.Code;
        EXPECT_EQ(block->Header & ZJGL::SHAPE_CODE_MASK, e.Code);
        EXPECT_EQ(Shape::Kind(block->Header), e.Kind);
        EXPECT_EQ(block->DataSize, e.DataSize) << e.Code;
        // Only the first block owns the allocation.
        EXPECT_EQ(block->Header & (ZJGL::SHAPE_OWNS_ALLOCATION | ZJGL::SHAPE_CREATED | ZJGL::SHAPE_FLAG_200),
                  ZJGL::SHAPE_CREATED | ZJGL::SHAPE_FLAG_200)
            << e.Code;
    }
    EXPECT_EQ(block->NextOffset, 0u);
    // The last block is the text, whose header takes 16 bytes, so its end is 16 + 6 bytes past its
    // start and must lie within the size ByteSize promised.
    EXPECT_LE((uint8_t *)block + 16 + block->DataSize, (uint8_t *)image + bytes);

    Shape *palette = Shape::FindBlock(image, bytes, ZJGL::SHAPE_KIND_PALETTE);
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(palette->Header & 0x400000u, 0x400000u);
    // A palette is stored as a single row with its entry count as the width.
    EXPECT_EQ(palette->Width, 16u);
    EXPECT_EQ(palette->Height, 1u);
    EXPECT_EQ(Shape::BlockByteSize(palette), 96u);
    Shape *name = Shape::FindBlock(image, bytes, ZJGL::SHAPE_KIND_NAME);
    ASSERT_NE(name, nullptr);
    // The test sets no name, only its size, so Create writes this text itself. Its 6 characters
    // and NUL fit in the 10 data bytes.
    EXPECT_STREQ((const char *)name->Data(), "ZJGL10");
    EXPECT_EQ(Shape::BlockByteSize(name), 26u);
    EXPECT_EQ(Shape::FindBlock(image, bytes, ZJGL::SHAPE_KIND_129), nullptr);
    Shape::Destroy(image); // frees the one allocation once
}

TEST_F(ShapeTest, FindImageBlockSkipsALeadingPalette)
{
    ShapeDesc d = Desc(ZJGL::SHAPE_DESC_PALETTE | ZJGL::SHAPE_DESC_GRID);
    d.PaletteTexelType = 42;
    d.PaletteEntries = 4;
    Shape *shape = Shape::Create(&d, 0);
    ASSERT_NE(shape, nullptr);
    const uint32_t bytes = (uint32_t)ShapeDesc::ByteSize(&d);
    // The shape holds only a palette and a grid, so the walk reaches the end of the chain without
    // an image.
    EXPECT_EQ(Shape::FindImageBlock(shape, bytes), nullptr);
    Shape *grid = Shape::FindBlock(shape, bytes, ZJGL::SHAPE_KIND_GRID);
    // A grid of code 124 is no image; give the grid an image code to find it behind the palette.
    grid->Header = (grid->Header & ~ZJGL::SHAPE_CODE_MASK) | 5;
    // Only the code bits were replaced, so the links are intact and the walk passes the palette
    // before it stops at the recoded block.
    EXPECT_EQ(Shape::FindImageBlock(shape, bytes), grid);
    Shape::Destroy(shape);
}

TEST_F(ShapeTest, ExternalDataIsAttachedByTheCallerAndFreedWithTheShape)
{
    ShapeDesc d = Desc(ZJGL::SHAPE_DESC_IMAGE | ZJGL::SHAPE_DESC_PALETTE);
    d.TexelType = 123;
    d.Width = 64;
    d.Height = 32;
    d.ExternalImageData = 1;
    d.ExternalPaletteData = 1;
    d.SeparateData = 1;
    Shape *image = Shape::Create(&d, 0);
    ASSERT_NE(image, nullptr);
    // With both data parts external only the two 32-byte headers remain. A DataOffset of 0 means
    // no data is attached yet.
    EXPECT_EQ(ShapeDesc::ByteSize(&d), 64);
    EXPECT_EQ(image->DataOffset, 0);
    Shape *palette = Shape::FindBlock(image, 64, ZJGL::SHAPE_KIND_PALETTE);
    ASSERT_EQ(palette, (Shape *)((uint8_t *)image + 32)); // right after the image header, linked
    // Type 123 gets 256 entries although PaletteEntries is 0.
    EXPECT_EQ(palette->Width, 256u);

    // Pixels and colours must come from Memory, because SeparateData makes Destroy free them
    // through the shape allocator. Their sizes match the descriptor: 64 x 32 texels of 8 bits are
    // 2048 bytes, and 256 entries of 32 bits are 1024.
    AllocatorParam none = {ALLOCATOR_PARAM_NAME, 0, nullptr};
    void *pixels = Memory.Alloc(64 * 32, &none);
    void *colours = Memory.Alloc(1024, &none);
    EXPECT_TRUE(Shape::AttachData(image, pixels, 64 * 32));
    EXPECT_TRUE(Shape::AttachData(palette, colours, 1024));
    EXPECT_EQ(image->Data(), pixels);
    EXPECT_EQ(palette->DataSize, 1024u);
    Shape::Destroy(image); // pixels, colours and the shape: Live ends empty
}

TEST_F(ShapeTest, ShapesThatCannotBeSizedAreNotCreated)
{
    ShapeDesc d = Desc(ZJGL::SHAPE_DESC_IMAGE);
    d.Width = 0;
    EXPECT_EQ(Shape::Create(&d, 0), nullptr);
    // 65536 x 65536 is 2^32 texels, which would wrap to 0 in 32-bit arithmetic; it has to be
    // refused rather than given a tiny allocation.
    d.Width = 65536;
    d.Height = 65536;
    EXPECT_EQ(Shape::Create(&d, 0), nullptr);
    EXPECT_TRUE(Memory.Live.empty());
    // A 4 x 4 image can be sized, so here the null result comes from the missing allocator alone.
    ZJGL::SetShapeAllocator(nullptr);
    d.Width = d.Height = 4;
    EXPECT_EQ(Shape::Create(&d, 0), nullptr);
}

TEST_F(ShapeTest, AWalkOfLoadedBytesStaysInsideThem)
{
    // Three blocks of loaded data: a name, a palette, then one whose next
    // offset points far outside; the image kind is never found.
    ByteWriter w;
    // The first word of each row is the header and the second the offset to the next block. The
    // name at byte 0 leads 16 bytes on, to the palette at byte 16.
    const uint32_t blocks[3][4] = {{105, 16, 16, 0}, {42, 32, 32, 0}, {41, 0x7FFFFFF0, 32, 0}};
    for (const auto &b : blocks)
    {
        for (uint32_t v : b)
            w.WriteU32(v);
    }
    w.WriteFill(0, 32);
    Shape *first = (Shape *)w.Data();
    EXPECT_EQ(Shape::FindBlock(first, (uint32_t)w.Size(), ZJGL::SHAPE_KIND_PALETTE), (Shape *)(w.Data() + 16));
    EXPECT_EQ(Shape::FindImageBlock(first, (uint32_t)w.Size()), nullptr);
    EXPECT_EQ(Shape::FindBlock(first, 15, ZJGL::SHAPE_KIND_NAME), nullptr); // not even one header fits
    // Exactly one header fits: the name can be read, but its link leads to byte 16, which is
    // already outside the given size.
    EXPECT_EQ(Shape::FindBlock(first, 16, ZJGL::SHAPE_KIND_PALETTE), nullptr);
    // Byte 4 is the first block's next offset. The palette still sits at byte 16, but the walk can
    // no longer reach it.
    w.PatchU32(4, 6); // an odd offset ends the walk
    EXPECT_EQ(Shape::FindBlock(first, (uint32_t)w.Size(), ZJGL::SHAPE_KIND_PALETTE), nullptr);
}

// The sizes show the two header lengths: with 8 data bytes, image, palette and grid blocks take 32
// + 8 = 40, while name and text blocks take 16 + 8 = 24. Codes 7 and 129 have no size and give 0.
TEST_F(ShapeTest, BlockKindsFollowTheCode)
{
    struct Case
    {
        uint32_t Code;
        int Kind;
        uint32_t Bytes; // with a data size of 8
    } cases[] = {
        {41, ZJGL::SHAPE_KIND_PALETTE, 40}, {50, ZJGL::SHAPE_KIND_PALETTE, 40}, {105, ZJGL::SHAPE_KIND_NAME, 24},
        {111, ZJGL::SHAPE_KIND_TEXT, 24},   {124, ZJGL::SHAPE_KIND_GRID, 40},   {129, ZJGL::SHAPE_KIND_129, 0},
        {97, ZJGL::SHAPE_KIND_IMAGE, 40},   {7, ZJGL::SHAPE_KIND_NONE, 0},      {122, ZJGL::SHAPE_KIND_IMAGE, 40},
    };
    for (const Case &c : cases)
    {
        Shape block = {};
        // The extra bits lie above the low 8 bits that hold the code, so Kind and BlockByteSize
        // must mask them off to recognise the block.
        block.Header = c.Code | 0x30000100u;
        block.DataSize = 8;
        EXPECT_EQ(Shape::Kind(block.Header), c.Kind) << c.Code;
        EXPECT_EQ(Shape::BlockByteSize(&block), c.Bytes) << c.Code;
    }
}

} // namespace
