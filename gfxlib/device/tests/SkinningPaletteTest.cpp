// Skinning palettes: three- and two-bone entries blend, one-bone entries are
// transposed, the plain and the four-wide forms give the same bits, the
// processor's forms are chosen at load, and the packet commands put the
// palette in vertex registers or in memory for the processor's vertices.

#include "gfxlib/device/DeviceBuffers.h"
#include "gfxlib/device/RenderMethod.h"
#include "gfxlib/device/SkinningPalette.h"
#include "gfxlib/device/tests/LayerTestFixture.h"

#include <cstring>
#include <vector>

using namespace ZJGL;

namespace
{

// Each element differs from the others of its matrix, so a swapped row and column shows. Bone 1 at
// row 2, column 3 is 27 * 0.125 - 3 = 0.375, and such eighths are exact in a float.
std::vector<bMatrix4> Bones(uint32_t count)
{
    std::vector<bMatrix4> bones(count);
    for (uint32_t b = 0; b < count; b++)
        for (int r = 0; r < 4; r++)
            for (int c = 0; c < 4; c++)
                bones[b](r, c) = (float)(b * 16 + r * 4 + c) * 0.125f - 3.0f;
    return bones;
}

// Influence records with the sizes of their groups. The builder takes the records in order, first
// the three-bone ones, then the two-bone and the one-bone ones, so Records must be sorted that
// way.
struct Skin
{
    std::vector<SkinInfluence> Records;
    // How many records have three, two and one bones, in that order.
    uint32_t Groups[3];
};

// Two three-bone, one two-bone and two one-bone records.
Skin MakeSkin()
{
    Skin s;
    // MakeInfluence puts the weight and the bone number into one float. The unused places of a
    // record are 0.
    s.Records = {{{MakeInfluence(0.5f, 0), MakeInfluence(0.3f, 1), MakeInfluence(0.2f, 2), 0}},
                 {{MakeInfluence(0.25f, 3), MakeInfluence(0.25f, 2), MakeInfluence(0.5f, 1), 0}},
                 {{MakeInfluence(0.6f, 1), MakeInfluence(0.4f, 3), 0, 0}},
                 {{MakeInfluence(1.0f, 2), 0, 0, 0}},
                 {{MakeInfluence(1.0f, 3), 0, 0, 0}}};
    s.Groups[0] = 2;
    s.Groups[1] = 1;
    s.Groups[2] = 2;
    return s;
}

} // namespace

TEST(SkinningPalette, BlendedEntriesAreWeightedSumsAndOneBoneEntriesTransposed)
{
    const Skin skin = MakeSkin();
    const std::vector<bMatrix4> bones = Bones(4);
    bMatrix4 palette[5];
    ASSERT_EQ(BuildSkinningPalette(skin.Records.data(), 5, skin.Groups, bones.data(), 4, palette, 5, false), 5u);
    for (int r = 0; r < 4; r++)
    {
        for (int c = 0; c < 4; c++)
        {
            // The expected sums use the stored floats and not 0.5, 0.3 and 0.2, because the bone
            // number packed into a weight may change its value slightly.
            const float *w = skin.Records[0].Weights;
            EXPECT_FLOAT_EQ(palette[0](r, c), w[0] * bones[0](r, c) + w[1] * bones[1](r, c) + w[2] * bones[2](r, c));
            const float *v = skin.Records[2].Weights;
            EXPECT_FLOAT_EQ(palette[2](r, c), v[0] * bones[1](r, c) + v[1] * bones[3](r, c)) << "two bones";
            // A one-bone entry is a plain copy with rows and columns swapped, so it is compared
            // exactly.
            EXPECT_EQ(palette[3](r, c), bones[2](c, r));
            EXPECT_EQ(palette[4](r, c), bones[3](c, r));
        }
    }
    EXPECT_EQ(InfluenceBone(skin.Records[1].Weights[0]), 3u);
}

TEST(SkinningPalette, ThePlainAndTheFourWideFormsGiveTheSameBits)
{
    const Skin skin = MakeSkin();
    const std::vector<bMatrix4> bones = Bones(4);
    bMatrix4 plain[5], wide[5];
    BuildSkinningPalette(skin.Records.data(), 5, skin.Groups, bones.data(), 4, plain, 5, false);
    BuildSkinningPalette(skin.Records.data(), 5, skin.Groups, bones.data(), 4, wide, 5, true);
    // Comparing bytes is stricter than comparing floats: it also tells 0 from -0 and catches a
    // difference in the last bit.
    EXPECT_EQ(std::memcmp(plain, wide, sizeof(plain)), 0);
}

TEST(SkinningPalette, CountsAndBonesOutsideTheTablesAreBounded)
{
    Skin skin = MakeSkin();
    const std::vector<bMatrix4> bones = Bones(4);
    bMatrix4 palette[5];
    // The groups ask for 2 + 1 + 2 = 5 entries, but the palette is said to hold 3, so the result
    // is 3.
    EXPECT_EQ(BuildSkinningPalette(skin.Records.data(), 5, skin.Groups, bones.data(), 4, palette, 3, false), 3u)
        << "the capacity";
    // These sizes add up to 2, which limits the result although five records are passed.
    const uint32_t fewGroups[3] = {1, 1, 0};
    EXPECT_EQ(BuildSkinningPalette(skin.Records.data(), 5, fewGroups, bones.data(), 4, palette, 5, false), 2u)
        << "the groups";
    // A bone beyond the table adds nothing; a one-bone entry without its bone is the identity.
    skin.Records[0].Weights[2] = MakeInfluence(0.2f, 200);
    // The table has bones 0 to 3, so 4 is the first number outside it.
    skin.Records[3].Weights[0] = MakeInfluence(1.0f, 4);
    ASSERT_EQ(BuildSkinningPalette(skin.Records.data(), 5, skin.Groups, bones.data(), 4, palette, 5, false), 5u);
    const float *w = skin.Records[0].Weights;
    // The third term is missing and the other weights are not scaled up to make good for it: they
    // still add up to about 0.8.
    EXPECT_FLOAT_EQ(palette[0](1, 2), w[0] * bones[0](1, 2) + w[1] * bones[1](1, 2));
    bMatrix4 identity;
    bIdentity(&identity);
    EXPECT_EQ(std::memcmp(&palette[3], &identity, sizeof(identity)), 0);
}

TEST(SkinningPalette, TheProcessorsFormsAreChosenAtLoad)
{
    // Four commands of three words stand at words 0, 3, 6 and 9. Word 12 is a tag of length 0 and
    // word 13 a valid 19 behind it.
    const uint32_t program[] = {PacketTag(19, 3), 0, 16, PacketTag(22, 3), 0, 16, PacketTag(37, 3), 0, 16,
                                PacketTag(40, 3), 0, 16, PacketTag(19, 0), PacketTag(19, 1)};
    // With both flags set the four-wide form wins. With neither, the opcodes stay as they are.
    const struct
    {
        uint32_t Caps;
        uint32_t Opcodes[4];
    } cases[] = {{PROCESSOR_FOUR_WIDE | PROCESSOR_TWO_WIDE, {20, 23, 38, 41}},
                 {PROCESSOR_TWO_WIDE, {21, 24, 39, 42}},
                 {0, {19, 22, 37, 40}}};
    for (const auto &c : cases)
    {
        // The selection rewrites the tags in place, so each case needs a new copy.
        uint32_t copy[14];
        std::memcpy(copy, program, sizeof(copy));
        SelectPacketVariants(copy, 14, c.Caps);
        for (int i = 0; i < 4; i++)
        {
            EXPECT_EQ(PacketOpcode(copy[i * 3]), c.Opcodes[i]);
            // Only the opcode may change: the walk steps by the length, so another length would
            // lose the next command.
            EXPECT_EQ(PacketLength(copy[i * 3]), 3u);
        }
        EXPECT_EQ(copy[13], PacketTag(19, 1)) << "nothing after a broken tag changes";
    }
}

// Opcodes 28 and 19-21 put the palette in vertex registers (every form the
// same constants); 22-24 keep it in memory, transposed, and 75 moves the
// vertices by it into a ring buffer.
TEST_F(LayerTest, PacketCommandsPutThePaletteInRegistersOrInMemory)
{
    Start();
    const Skin skin = MakeSkin();
    const std::vector<bMatrix4> bones = Bones(4);
    std::string constants;
    for (uint32_t opcode : {19u, 20u, 21u})
    {
        // The 28 gives the group sizes 2, 1 and 2. The next command asks for 12 registers from 10
        // on, so only three of the five entries are uploaded.
        uint32_t program[] = {PacketTag(28, 4), 2, 1, 2, PacketTag(opcode, 3), 10, 12, 0};
        const RenderArgument arguments[] = {{5, skin.Records.data()}, {4, bones.data()}};
        PacketState state;
        PacketStateInit(&state, arguments, 2, 0);
        ClearLog();
        RunPackets(&state, program, 8);
        EXPECT_TRUE(Logged("SetVertexShaderConstantF 10 12 =")) << "three entries of four registers: " << Log();
        // The first opcode's log becomes the reference for the other two.
        if (constants.empty())
            constants = Log();
        EXPECT_EQ(Log(), constants) << "opcode " << opcode;
    }

    const uint32_t vertexCount = 5;
    std::vector<float> vertices(vertexCount * 4);
    for (uint32_t i = 0; i < vertexCount; i++)
    {
        vertices[i * 4 + 0] = 1.0f;
        vertices[i * 4 + 1] = 2.0f;
        vertices[i * 4 + 2] = 3.0f;
        // The four colour bytes are copied as they are into the place of the fourth float, which
        // makes a vertex of 16 bytes.
        std::memcpy(&vertices[i * 4 + 3], "\xff\x00\x00\xff", 4);
    }
    // 20 registers cover all five entries. The command 75 starts at word 7, which puts its ring
    // handle at word 11 and its capacity at word 12.
    uint32_t program[] = {PacketTag(28, 4), 2, 1, 2, PacketTag(23, 3), 0, 20,
                          PacketTag(75, 6), 0, 16, 0x42, 0xFFFFFFFF, 0, 0};
    const RenderArgument arguments[] = {{5, skin.Records.data()}, {4, bones.data()}, {vertexCount, vertices.data()}};
    PacketState state;
    PacketStateInit(&state, arguments, 3, 0);
    ClearLog();
    RunPackets(&state, program, 14);
    uint32_t count = 0;
    const bMatrix4 *memory = PacketMemoryPalette(&count);
    ASSERT_EQ(count, 5u);
    bMatrix4 registers[5];
    BuildSkinningPalette(skin.Records.data(), 5, skin.Groups, bones.data(), 4, registers, 5, false);
    // The palette in memory is the transpose of the one built for registers, hence the swapped
    // indices.
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++)
            EXPECT_EQ(memory[1](r, c), registers[1](c, r));
    EXPECT_TRUE(Logged("create vertexbuffer #")) << Log();
    EXPECT_TRUE(Logged("write #")) << "the moved vertices went into the ring";
    // 4 * 5 = 20, counted in vertices.
    EXPECT_EQ(program[12], 20u) << "the ring holds four times the vertices";
    // Kept in a local because releasing resets the word, and the last check needs the old handle.
    const int32_t handle = (int32_t)program[11];
    // The ring record has no vertices of its own. It names the vertex buffer that holds them,
    // which is looked up next.
    RingBufferRecord *ring = LayerRingBuffer(handle);
    ASSERT_NE(ring, nullptr);
    const VertexBufferRecord *buffer = LayerVertexBuffer(ring->VertexBuffer);
    const float *moved = (const float *)buffer->Buffer->Memory;
    // Vertex 3 is moved by its one-bone entry: bone 2 (transposed twice).
    const bMatrix4 &m = bones[2];
    // The position is a row vector with a fourth component of 1. For c = 0 bone 2 has 1, 1.5, 2
    // and 2.5 down its first column, so the result is 1 + 3 + 6 + 2.5 = 12.5.
    for (int c = 0; c < 3; c++)
        EXPECT_FLOAT_EQ(moved[3 * 4 + c], 1.0f * m(0, c) + 2.0f * m(1, c) + 3.0f * m(2, c) + m(3, c));
    EXPECT_EQ(std::memcmp(&moved[3 * 4 + 3], "\xff\x00\x00\xff", 4), 0) << "the colour is kept";
    ReleasePacketBuffers(program, 14);
    EXPECT_EQ(program[11], 0xFFFFFFFFu);
    EXPECT_EQ(LayerRingBuffer(handle), nullptr);
}
