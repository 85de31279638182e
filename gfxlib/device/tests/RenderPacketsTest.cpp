// Render packets on the recording device: the "Gouraud" method's calls, the
// dynamic buffers a program makes and gives back, draws with counts derived
// from the vertices, skipping draw commands, the walk's stops at broken tags,
// constants cut to the device's registers, the instance walker over a
// technique's passes, lighting, transforms and the begin command's fog.

#include "gfxlib/device/DeviceBuffers.h"
#include "gfxlib/device/DeviceView.h"
#include "gfxlib/device/RenderMethod.h"
#include "gfxlib/device/tests/GouraudScene.h"
#include "gfxlib/device/tests/LayerTestFixture.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

using namespace ZJGL;

namespace
{

// As a buffer handle this means that no buffer has been made yet, and ReleasePacketBuffers writes
// it back into the handle word. As the starting capacity it must not read as a huge number: the
// first run still has to make a buffer.
const uint32_t NONE = 0xFFFFFFFF;

uint32_t Tag(uint32_t opcode, uint32_t length)
{
    // The length is in words and counts the tag itself, so Tag(2, 3) heads a command with two
    // words after it.
    return PacketTag(opcode, length);
}

// A dynamic stream of position-and-colour vertices from the current argument.
void AddStream(std::vector<uint32_t> *p, uint32_t capacity = NONE)
{
    // Word 2 is the vertex size in bytes. The run writes into words 4 and 5, the buffer's handle
    // and its capacity in vertices, so tests that put the stream first read them as program[4] and
    // program[5].
    const uint32_t words[] = {Tag(5, 12), 0, 16, 0x42, NONE, capacity, 0xFFFFFFFE, 0, 0, 0, NONE, NONE};
    p->insert(p->end(), words, words + 12);
}

std::vector<BatchVertex> Vertices(uint32_t count)
{
    std::vector<BatchVertex> v(count);
    // No two vertices are alike: vertex 3 is 3, 1, 0.5 and 0xFF000003.
    for (uint32_t i = 0; i < count; i++)
        v[i] = {(float)i, (float)(i % 2), 0.5f, 0xFF000000u | i};
    return v;
}

class PacketTest : public LayerTest
{
protected:
    // Runs a program once inside a scene and returns its number of draws. The program is not const
    // because the run stores buffer handles and capacities in its words. A second Run of the same
    // vector therefore finds the buffers of the first, and the caller has to release them.
    uint32_t Run(std::vector<uint32_t> &program, const std::vector<RenderArgument> &arguments,
                 const Technique *technique = nullptr)
    {
        // Each run gets a new state, so the arguments are taken from the first one again and no
        // derived count carries over from an earlier run.
        PacketState state;
        PacketStateInit(&state, arguments.data(), (uint32_t)arguments.size(), 0);
        state.CurrentTechnique = technique;
        // The scene calls are logged too, so even a program that does nothing leaves two lines in
        // the log.
        gDevice.Device->BeginScene();
        const uint32_t draws = RunPackets(&state, program.data(), (uint32_t)program.size());
        gDevice.Device->EndScene();
        return draws;
    }
};

} // namespace

// The calls of one "Gouraud" draw, as the recording device logs them, equal
// the stored ones (VX_WRITE_REFERENCES writes them anew).
TEST_F(PacketTest, GouraudMakesTheStoredCalls)
{
    Start();
    GouraudScene scene(64, 64);
    scene.Triangle(0, 0, 0xFFFF0000, 64, 0, 0xFF00FF00, 0, 64, 0xFF0000FF);
    View *view = CreateView(Context);
    // Drops the calls made by setup and by creating the view, so the stored log starts at
    // ViewBegin.
    ClearLog();
    ASSERT_TRUE(ViewBegin(view));
    EXPECT_EQ(RunRenderMethod(FindRenderMethod("Gouraud"), scene.Build(), 8, 0, 0, false), 1u);
    ViewEnd(view);
    const std::string log = Log();
    // 0.03125 is 2 / 64: x = 64 becomes 64 * 0.03125 - 1 = 1 and x = 0 becomes -1, while y runs
    // the other way, from 1 down to -1. The offsets -1 and 1 stand fourth in their registers
    // because of the transposing.
    EXPECT_TRUE(Logged("SetVertexShaderConstantF 12 4 = 0.03125 0 0 -1 0 -0.03125 0 1 0 0 1 0 0 0 0 1"))
        << "the product matrix transposed into registers 12-15";
    EXPECT_TRUE(Logged("create vertexbuffer #")) << log;
    EXPECT_TRUE(Logged("DrawIndexedPrimitive TRIANGLELIST base 0 min 0 vertices 3 start 0 count 1"));
    const std::string path = std::string(VX_GFXLIB_DEVICE_TEST_DATA) + "/gouraud.log";
    // With the variable set the test writes the log into that folder and returns, so such a run
    // compares nothing with the stored file.
    if (const char *folder = std::getenv("VX_WRITE_REFERENCES"))
    {
        std::ofstream(std::string(folder) + "/gouraud.log") << log;
        return;
    }
    std::ifstream stored(path);
    // The assert stops the test here, so a missing file is reported by its path and not as a
    // difference from an empty text.
    ASSERT_TRUE(stored.good()) << "cannot read " << path;
    std::stringstream expected;
    expected << stored.rdbuf();
    // The whole text is compared, so an added, missing or reordered call fails, as does a changed
    // number format in the log.
    EXPECT_EQ(log, expected.str());
}

TEST_F(PacketTest, ADynamicStreamGrowsToFourTimesTheCountWhenTheVerticesDoNotFit)
{
    Start();
    std::vector<uint32_t> program;
    AddStream(&program);
    program.push_back(0);
    std::vector<BatchVertex> ten = Vertices(10), fifty = Vertices(50);
    // Taken before the first run, since only the difference counts: the layer may hold vertex
    // buffers that this program did not make.
    const uint32_t buffers = LayerVertexBufferCount();
    ClearLog();
    Run(program, {{10, ten.data()}});
    EXPECT_TRUE(Logged("create vertexbuffer #")) << Log();
    EXPECT_TRUE(Logged(" 640 bytes")) << "40 vertices of 16 bytes";
    // The capacity is kept in vertices, not bytes: 4 * 10 = 40.
    EXPECT_EQ(program[5], 40u);
    // Read from the program after the run, which put the new buffer's handle in place of NONE.
    const int32_t first = (int32_t)program[4];
    EXPECT_NE(LayerVertexBuffer(first), nullptr);
    EXPECT_TRUE(Logged("write #")) << "the vertices were uploaded";

    ClearLog();
    // Exactly the capacity, the largest count that must not make a new buffer.
    Run(program, {{40, fifty.data()}});
    EXPECT_FALSE(Logged("create vertexbuffer")) << "forty fit";
    ClearLog();
    // 50 is over 40, so the old buffer is released and one for 4 * 50 = 200 vertices is made, 200
    // * 16 = 3200 bytes.
    Run(program, {{50, fifty.data()}});
    EXPECT_TRUE(Logged("release #"));
    EXPECT_TRUE(Logged(" 3200 bytes"));
    EXPECT_EQ(program[5], 200u);
    // Still one more than at the start: growing replaces the buffer and does not leave the old one
    // behind.
    EXPECT_EQ(LayerVertexBufferCount(), buffers + 1);

    // Skipped uploads bind the buffer without writing it.
    PacketState state;
    const RenderArgument argument = {50, fifty.data()};
    PacketStateInit(&state, &argument, 1, 0);
    // Run builds its own state and offers no way to set this flag, so the state is set up by hand
    // here. The buffer made by the runs above is still in the program's words.
    state.SkipUploads = true;
    ClearLog();
    RunPackets(&state, program.data(), (uint32_t)program.size());
    EXPECT_FALSE(Logged("write #"));
    EXPECT_TRUE(Logged("SetStreams"));

    // The release walk gives the buffer back and resets the words.
    ReleasePacketBuffers(program.data(), (uint32_t)program.size());
    EXPECT_EQ(program[4], NONE);
    EXPECT_EQ(program[5], 0u);
    EXPECT_EQ(LayerVertexBufferCount(), buffers);
}

// Ten vertices give 10 - 2 triangles in a strip or fan, 10 / 3 = 3 in a list with one vertex left
// over, 10 / 2 lines in a list, 10 - 1 in a strip, and 10 points.
TEST_F(PacketTest, DerivedDrawsTakeTheirCountFromTheVerticesAndThePrimitiveType)
{
    Start();
    const struct
    {
        int32_t Type;
        const char *Logged;
    } cases[] = {
        {RENDER_PT_TRIANGLESTRIP, "DrawPrimitive TRIANGLESTRIP start 0 count 8"},
        {RENDER_PT_TRIANGLELIST, "DrawPrimitive TRIANGLELIST start 0 count 3"},
        {RENDER_PT_TRIANGLEFAN, "DrawPrimitive TRIANGLEFAN start 0 count 8"},
        {RENDER_PT_LINELIST, "DrawPrimitive LINELIST start 0 count 5"},
        {RENDER_PT_LINESTRIP, "DrawPrimitive LINESTRIP start 0 count 9"},
        {RENDER_PT_POINTLIST, "DrawPrimitive POINTLIST start 0 count 10"},
    };
    std::vector<BatchVertex> ten = Vertices(10);
    for (const auto &c : cases)
    {
        // The 33 takes the draw state from the first argument and the stream takes the vertices
        // from the second, so the argument list must keep that order.
        std::vector<uint32_t> program = {Tag(33, 1)};
        AddStream(&program);
        program.push_back(Tag(47, 2));
        program.push_back(2);
        program.push_back(Tag(16, 1)); // a plain draw takes the count derived last
        program.push_back(0);
        DrawState state;
        DrawStateDefaults(&state);
        state.PrimitiveType = c.Type;
        ClearLog();
        // Two draws, one from the 47 that derives the count and one from the 16 that reuses it.
        // Both must log the same call, hence the count of 2 below.
        EXPECT_EQ(Run(program, {{1, &state}, {10, ten.data()}}), 2u);
        EXPECT_EQ(Count(c.Logged), 2u) << Log();
        // Each case builds a new program, and the handle lives only in its words, so the buffer
        // has to be released before the vector goes.
        ReleasePacketBuffers(program.data(), (uint32_t)program.size());
    }
}

TEST_F(PacketTest, IndexedDrawsUseTheIndexBufferTheProgramMade)
{
    Start();
    std::vector<BatchVertex> four = Vertices(4);
    // Two triangles that share the edge 1-2, so six indices name only four vertices.
    const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
    std::vector<uint32_t> program;
    AddStream(&program);
    // The index command follows the 12 stream words, so its handle word, two words after its tag,
    // is program[14].
    const uint32_t index[] = {Tag(8, 6), 2, NONE, NONE, 0xFFFFFFFE, 0, Tag(48, 2), 2, 0};
    program.insert(program.end(), index, index + 9);
    ClearLog();
    EXPECT_EQ(Run(program, {{4, four.data()}, {6, indices}}), 1u);
    EXPECT_TRUE(Logged("create indexbuffer #"));
    EXPECT_TRUE(Logged(" 48 bytes INDEX16")) << "four times 6 indices of 2 bytes";
    // The 4 vertices come from the stream and the count from the indices: 6 / 3 = 2 triangles.
    EXPECT_TRUE(Logged("DrawIndexedPrimitive TRIANGLELIST base 0 min 0 vertices 4 start 0 count 2")) << Log();
    ReleasePacketBuffers(program.data(), (uint32_t)program.size());
    EXPECT_EQ(program[14], NONE);
    // Compared with 0 and not with an earlier count, so this test needs a layer that holds no
    // other index buffer.
    EXPECT_EQ(LayerIndexBufferCount(), 0u);
}

// Each step of the skip steps over a draw command (counting it) when one is current, then over the
// command after it whatever it is: a draw right after a counted one is stepped over uncounted, and
// a zero tag is one word to step over, not the end.
TEST(PacketSkip, EachStepSkipsACommandAndTheOneAfterItAZeroTagCountingOneWord)
{
    // 0: 69 (3 words), 3: 16, 4: 33, 5: 17, 6: 18, 7: 48 (2 words), 9: 65, 10: 2 (3 words), 13: 68, 14: end.
    const uint32_t program[] = {Tag(69, 3), 0, NONE, Tag(16, 1), Tag(33, 1), Tag(17, 1), Tag(18, 1),
                                Tag(48, 2),  2, Tag(65, 1), Tag(2, 3), 0, 4, Tag(68, 1), 0};
    const uint32_t words = sizeof(program) / 4;
    struct Case
    {
        int32_t N;
        int After; // words from the start; -1 for null
        const char *Why;
    };
    // For N = 1 the walk starts at word 0. The 69 is no draw, so the first step only moves on to
    // word 3; the next counts the 16 and also passes the 33, which ends at word 5.
    const Case cases[] = {
        {0, 0, "no step"},
        {1, 5, "over the 69, then the 16 and the 33 after it"},
        {2, 7, "the 17 and the 18 after it"},
        {3, 10, "the 48 and the 65 after it, which is not counted"},
        {4, -1, "the 65 went uncounted: the walk steps over the end tag and runs out"},
        {-1, -1, "a negative count"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SkipDrawCommands(program, words, c.N), c.After < 0 ? nullptr : program + c.After) << c.N << ": " << c.Why;
    EXPECT_EQ(SkipDrawCommands(nullptr, words, 1), nullptr);
    // The 16 is counted and the zero passed as the command after it, then the 17 is counted and
    // the 33 passed. That ends at word 4, the end of the array.
    const uint32_t zeroInside[] = {Tag(16, 1), 0, Tag(17, 1), Tag(33, 1)};
    EXPECT_EQ(SkipDrawCommands(zeroInside, 4, 2), zeroInside + 4) << "the zero tag is one word stepped over";
    // The one draw asked for has been counted already, but the step still has to pass the command
    // after it, and a length of 0 gives no way on.
    const uint32_t broken[] = {Tag(16, 1), Tag(16, 0), Tag(16, 1)};
    EXPECT_EQ(SkipDrawCommands(broken, 3, 1), nullptr) << "a tag of length 0 ends the walk";
    // Asking for one draw ends just past the last word, which is a valid result and not null, so a
    // caller must compare it with the end before reading a tag there.
    const uint32_t unterminated[] = {Tag(16, 1), Tag(16, 1)};
    EXPECT_EQ(SkipDrawCommands(unterminated, 2, 1), unterminated + 2);
    EXPECT_EQ(SkipDrawCommands(unterminated, 2, 2), nullptr) << "the second draw was stepped over; nothing is read past the words";
    // Here no command follows the counted draw, and that alone does not make the result null.
    const uint32_t single[] = {Tag(16, 1)};
    EXPECT_EQ(SkipDrawCommands(single, 1, 1), single + 1) << "a program ending on its n-th draw ends the walk there";
}

TEST_F(PacketTest, BrokenTagsEndTheWalkBeforeAnythingElseRuns)
{
    Start();
    std::vector<BatchVertex> three = Vertices(3);
    // The programs are not const because Run takes a program it may write to. In the second case
    // the tag claims 40 words where only 3 exist.
    struct Case
    {
        const char *Name;
        std::vector<uint32_t> Program;
    } cases[] = {
        {"zero length", {Tag(16, 0), Tag(16, 1)}},
        {"past the end", {Tag(2, 40), 0, 4}},
        {"opcode 78", {Tag(78, 1), Tag(16, 1)}},
        {"opcode 65535", {Tag(0xFFFF, 1), Tag(16, 1)}},
        {"zero tag", {0, Tag(16, 1)}},
    };
    for (Case &c : cases)
    {
        ClearLog();
        EXPECT_EQ(Run(c.Program, {{3, three.data()}}), 0u) << c.Name;
        // The log must match exactly, so any device call between the two scene calls fails the
        // case.
        EXPECT_EQ(Log(), "BeginScene\nEndScene\n") << c.Name;
    }
}

TEST_F(PacketTest, ConstantUploadsBeyondTheDevicesRegistersAreCut)
{
    Start();
    float values[64];
    for (int i = 0; i < 64; i++)
        values[i] = (float)i;
    bMatrix4 matrix;
    bIdentity(&matrix);
    // Counts are in floats, four to a register: 16 floats from 254 ask for 254 to 257, and only
    // 254 and 255 exist. The pixel registers end at 31 in the same way.
    std::vector<uint32_t> program = {Tag(2, 3),  254, 16,  // four registers from 254: two fit
                                     Tag(35, 2), 256,      // a matrix beyond: nothing
                                     Tag(72, 3), 30,  16,  // pixel registers 30-33: two fit
                                     Tag(2, 3),  0,   64,  // sixteen asked, the argument has eight floats
                                     0};
    ClearLog();
    Run(program, {{16, values}, {1, &matrix}, {16, values}, {8, values}});
    EXPECT_TRUE(Logged("SetVertexShaderConstantF 254 2 = 0 1 2 3 4 5 6 7\n")) << Log();
    EXPECT_TRUE(Logged("SetPixelShaderConstantF 30 2 ="));
    // Eight floats fill two registers. This limit belongs to the fourth argument, so the matrix
    // command used up its own argument although it set nothing.
    EXPECT_TRUE(Logged("SetVertexShaderConstantF 0 2 ="));
    // The text matches vertex and pixel uploads alike, so three lines in all show that the matrix
    // beyond the registers made no call.
    EXPECT_EQ(Count("ShaderConstantF"), 3u);
}

// The walker runs its commands once per pass, draws after each, and the
// walk goes on after the opcode 68 tag.
TEST_F(PacketTest, TheInstanceWalkerRunsItsCommandsAndDrawsForEveryPass)
{
    Start();
    std::vector<BatchVertex> six = Vertices(6);
    float constants[4] = {1, 2, 3, 4};
    DrawState state;
    DrawStateDefaults(&state);
    // An assignment names its target by byte offset in DrawState. The first pass changes the alpha
    // reference and the second the primitive type, so each pass leaves its own trace in the log.
    StateAssignment first[] = {{offsetof(DrawState, AlphaRef), 77, ASSIGN_DRAW_STATE, nullptr}};
    StateAssignment second[] = {{offsetof(DrawState, PrimitiveType), RENDER_PT_TRIANGLESTRIP, ASSIGN_DRAW_STATE,
                                 nullptr}};
    TechniquePass passes[2] = {{1, first}, {1, second}};
    Technique technique = {{0, nullptr}, 2, passes};
    std::vector<uint32_t> program = {Tag(33, 1)};
    AddStream(&program);
    // The commands between the 66 and the 68 are repeated for each pass. The upload to register 9
    // stands after the 68 and must run once.
    const uint32_t rest[] = {Tag(66, 1), Tag(2, 3), 8, 4, Tag(68, 1), Tag(2, 3), 9, 4, 0};
    program.insert(program.end(), rest, rest + 9);
    ClearLog();
    EXPECT_EQ(Run(program, {{1, &state}, {6, six.data()}, {4, constants}, {4, constants}}, &technique), 2u);
    EXPECT_EQ(Count("SetVertexShaderConstantF 8 1"), 2u) << "once a pass";
    EXPECT_TRUE(Logged("SetRenderState ALPHAREF 77"));
    // Six vertices make 6 / 3 = 2 triangles as a list. The second pass turns the state to a strip
    // before its draw, which gives 6 - 2 = 4 from the same vertices.
    EXPECT_TRUE(Logged("DrawPrimitive TRIANGLELIST start 0 count 2"));
    EXPECT_TRUE(Logged("DrawPrimitive TRIANGLESTRIP start 0 count 4")) << Log();
    EXPECT_EQ(Count("SetVertexShaderConstantF 9 1"), 1u) << "the command after the 68 tag";
    // The passes write into the caller's own DrawState, and the value stays there after the run.
    EXPECT_EQ(state.AlphaRef, 77);
    ReleasePacketBuffers(program.data(), (uint32_t)program.size());
}

TEST_F(PacketTest, LightingTransformsAndTheTextureFactorComeFromTheNamedParameters)
{
    Start();
    float p[28] = {};
    // Light 0 along -x, light 1 along -y: the negated columns of the 3 x 4 block.
    p[0] = 1;
    p[5] = 1;
    // The first light's diffuse colour, followed by the ambient colour in p[24] to p[27].
    p[12] = 0.5f, p[13] = 0.25f, p[14] = 1, p[15] = 1;
    p[24] = 1, p[25] = 0.5f, p[26] = 0, p[27] = 1;
    bMatrix4 world;
    bIdentity(&world);
    // The offset stands in the last row, which the log prints as the last group of WORLD.
    world(3, 0) = 5.0f;
    float factor[4] = {0, 1, 0, 0.5f};
    // The words after the 62, 51 and 77 tags pick an argument by its index, so argument 1 serves
    // as the world matrix four times.
    std::vector<uint32_t> program = {Tag(50, 3), 0, 1, Tag(62, 2), 1, Tag(62, 2), 1, Tag(51, 2), 1,
                                     Tag(62, 2), 1, Tag(77, 2),  2, 0};
    ClearLog();
    Run(program, {{28, p}, {1, &world}, {4, factor}});
    EXPECT_TRUE(Logged("SetRenderState LIGHTING 1"));
    // Alpha comes first, and 0.5 * 255 = 127.5 is cut to 0x7f, not rounded up to 0x80.
    EXPECT_TRUE(Logged("SetRenderState AMBIENT 0xffff7f00")) << Log();
    EXPECT_TRUE(Logged("SetLight 0 off type 3 diffuse 0.5 0.25 1 specular 0 0 0 direction -1 -0 -0"));
    EXPECT_TRUE(Logged("SetLight 1 off type 3 diffuse 0 0 0 specular 0 0 0 direction -0 -1 -0"));
    EXPECT_TRUE(Logged("SetLight 2 on"));
    EXPECT_EQ(Count("SetTransform WORLD (1 0 0 0 | 0 1 0 0 | 0 0 1 0 | 5 0 0 1)"), 4u);
    // The defaults are set by the first 62, and again only after a 51 clears the flag.
    EXPECT_EQ(Count("SetTransform VIEW"), 2u);
    EXPECT_EQ(Count("SetTransform PROJECTION"), 2u);
    EXPECT_TRUE(Logged("SetRenderState TEXTUREFACTOR 0x7f00ff00"));
    EXPECT_TRUE(gDevice.Lighting);
}

// Opcode 69: the vertex processing its word asks for, and the fog of the
// current context; adapters with flag 0x80 get negative start and end.
TEST_F(PacketTest, BeginSetsTheFogOfTheContextNegatedForTheFlaggedAdapters)
{
    // 0x0110 is the flagged adapter and 0x0020 the plain one, so the same fog is expected with
    // both signs.
    for (uint32_t device : {0x0110u, 0x0020u})
    {
        RenderRecordConfig config;
        config.HasIdentifier = true;
        config.Identifier.VendorId = 0x10DE;
        config.Identifier.DeviceId = device;
        Start(config);
        // The fog is set after Start because Start is what provides the context.
        Context->FogOn = 1;
        Context->FogStart = 10.0f;
        Context->FogEnd = 100.0f;
        Context->FogMode = FOG_EXP2;
        std::vector<uint32_t> program = {Tag(69, 3), 1, NONE, 0};
        ClearLog();
        Run(program, {});
        EXPECT_TRUE(Logged("SetSoftwareVertexProcessing 1"));
        EXPECT_TRUE(Logged("SetRenderState FOGENABLE 1"));
        EXPECT_TRUE(Logged("SetRenderState FOGTABLEMODE 2"));
        if (device == 0x0110)
        {
            EXPECT_TRUE(Logged("SetRenderState FOGSTART -10"));
            EXPECT_TRUE(Logged("SetRenderState FOGEND -100"));
            EXPECT_FALSE(Logged("TEXCOORDINDEX"));
        }
        else
        {
            EXPECT_TRUE(Logged("SetRenderState FOGSTART 10"));
            EXPECT_TRUE(Logged("SetRenderState FOGEND 100"));
            EXPECT_EQ(Count("TEXCOORDINDEX"), 0u) << "already the stages' own numbers";
        }
        // The device is taken down by hand so that the next round can start with another
        // identifier. GoogleTest calls TearDown once more after the body, so it has to work with
        // nothing started.
        TearDown();
    }
}

// A slot record is a whole record of the argument's, chosen by the instance:
// a stride that lands between two records, or past the last, takes none.
TEST_F(PacketTest, SlotRecordsAreWholeRecordsOfTheArgument)
{
    Start();
    RenderTexture *texture = nullptr;
    ASSERT_EQ(gDevice.Device->CreateTexture(4, 4, 1, 0, RENDER_FMT_A8R8G8B8, RENDER_POOL_MANAGED, &texture), RENDER_OK);
    TextureObject object = {texture, -1};
    // Only record 1 gets a texture, and it is the one that a full stride with instance 1 must
    // find.
    TextureSlot slots[2];
    TextureSlotDefaults(&slots[0], 0);
    TextureSlotDefaults(&slots[1], 0);
    slots[1].Texture = &object;
    const struct
    {
        uint32_t Stride;
        uint32_t Instance;
        // Instance times stride gives the byte offset: one whole record reaches slots[1], 8 bytes
        // end inside slots[0], and two records end past the array.
        bool Bound;
    } cases[] = {{sizeof(TextureSlot), 1, true}, {8, 1, false}, {sizeof(TextureSlot), 2, false}};
    for (const auto &c : cases)
    {
        uint32_t program[] = {PacketTag(32, 3), 0, c.Stride, PacketTag(16, 1), 0};
        const RenderArgument argument = {2, slots};
        PacketState state;
        PacketStateInit(&state, &argument, 1, c.Instance);
        // Nothing in this program derives a count, so the plain draw gets one here.
        state.PrimitiveCount = 1;
        EXPECT_EQ(state.Slots[0], nullptr);
        RunPackets(&state, program, 5);
        // Addresses are compared: the state points into the caller's array, which must therefore
        // outlive the run.
        EXPECT_EQ(state.Slots[0] == &slots[1], c.Bound) << c.Stride << " " << c.Instance;
        if (!c.Bound)
        {
            EXPECT_EQ(state.Slots[0], nullptr);
        }
    }
    texture->Release();
}
