// The render targets on the recording device: what the options make, the
// table of entries, clearing, the half-size targets of an odd screen, the
// screen grid, the copy of the environment faces, and a failed creation
// turning its option and maximum off.
#include "render/tests/MeshFixture.h"

#include "base/core/PrintChannels.h"

#include <sstream>
#include <string>

// Adds two readers of the recording device's text log to the mesh fixture. The tests set the
// render options, open the device, start the renderer, and then compare what the log records with
// what the renderer's getters return.
class RenderTargetTest : public MeshFixture
{
protected:
    // Counts the log's creations of objects (as the device numbers them) up to and including
    // the first line holding the text; 0 when none does.
    static uint32_t CreationNumberOf(const std::string &log, const char *text)
    {
        std::istringstream in(log);
        std::string line;
        uint32_t n = 0;
        while (std::getline(in, line))
        {
            // Program creations are left out, so that the number returned can be handed to
            // FailCreationNumber to fail exactly the object found.
            if (line.rfind("create ", 0) != 0 || line.rfind("create program", 0) == 0) continue;
            n++;
            if (line.find(text) != std::string::npos) return n;
        }
        return 0;
    }

    static int Count(const std::string &log, const char *text)
    {
        int n = 0;
        // The search resumes one character past the last match, so overlapping matches count too.
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) n++;
        return n;
    }
};

TEST_F(RenderTargetTest, RoadReflectionLevelsMakeTheirTextures)
{
    for (int level : {0, 1, 2, 3})
    {
        TheRenderOptions.RoadReflectionEnable = level;
        ASSERT_TRUE(Open());
        StartRenderer();
        // Levels 1 and 2 both make one texture and level 3 makes two, which is why only level 3
        // has a texture at index 1.
        EXPECT_EQ(Count(Log(), "320x240 levels 1 A8R8G8B8 usage 0x1 DEFAULT"), level == 0 ? 0 : level == 3 ? 2 : 1)
            << level;
        EXPECT_EQ(eGetRoadReflectionTexture(0) != nullptr, level != 0);
        EXPECT_EQ(eGetRoadReflectionTexture(1) != nullptr, level == 3);
        // The table entry must carry the getter's surface at each level, level 0 included, where
        // no reflection texture exists.
        EXPECT_EQ(eGetRenderTarget(TARGET_ROAD_REFLECTION)->Color, eGetRoadReflectionSurface(0));
        Close();
    }
}

TEST_F(RenderTargetTest, TheTableServesItsViews)
{
    TheRenderOptions.CarEnvironmentMapEnable = 0;
    ASSERT_TRUE(Open());
    StartRenderer();
    // Indexed by target entry: entry 0 serves view 1, entry 1 view 4, and so on. A change in the
    // order of the entries has to be repeated here.
    static const int kViews[NUM_RENDER_TARGETS] = {1, 4, 0, 3, 17, 19, 20, 21, 16, 18};
    for (int i = 0; i < NUM_RENDER_TARGETS; i++)
    {
        const eRenderTarget *t = eGetRenderTarget(i);
        EXPECT_EQ(t->View, kViews[i]);
        EXPECT_EQ(t->InUse, 1);
        // The cube faces are the last entries of the table. With the option at 0 they stay in use
        // and keep their views, but have no colour surface.
        if (i >= TARGET_CUBE_FIRST) EXPECT_EQ(t->Color, nullptr) << "no environment map, no faces";
    }
    EXPECT_NE(eGetRenderTarget(TARGET_BACK_BUFFER)->Color, nullptr);
    EXPECT_EQ(eGetRenderTarget(TARGET_SCREEN)->Depth, nullptr);
    EXPECT_EQ(eGetRenderTarget(TARGET_MIRROR)->Width, MIRROR_SIZE);
    EXPECT_EQ(eGetDynamicCube(), nullptr);
    Close();

    // A second run in the same test, with the environment map on: the same entries now have colour
    // and depth surfaces of the cube's edge length.
    TheRenderOptions.CarEnvironmentMapEnable = 2;
    ASSERT_TRUE(Open());
    StartRenderer();
    ASSERT_NE(eGetDynamicCube(), nullptr);
    for (int i = TARGET_CUBE_FIRST; i < NUM_RENDER_TARGETS; i++)
    {
        EXPECT_NE(eGetRenderTarget(i)->Color, nullptr);
        EXPECT_NE(eGetRenderTarget(i)->Depth, nullptr);
        EXPECT_EQ(eGetRenderTarget(i)->Width, DYNAMIC_CUBE_EDGE);
    }
}

TEST_F(RenderTargetTest, ClearModes)
{
    ASSERT_TRUE(Open());
    StartRenderer();
    // The expected flags are bits: 1 clears the colour, 2 the depth, 4 the stencil. The screen
    // entry has no depth surface, so it clears with 0x1 alone, and mode 5 gives it the same opaque
    // black as TARGET_CLEAR.
    const struct
    {
        int Entry, Mode;
        const char *Expected;
    } kCases[] = {
        {TARGET_MIRROR, TARGET_CLEAR_TRANSPARENT, "Clear flags 0x3 color 0x00000000"},
        {TARGET_MIRROR, TARGET_CLEAR, "Clear flags 0x3 color 0xff000000"},
        {TARGET_BACK_BUFFER, TARGET_CLEAR, "Clear flags 0x7 color 0xff000000"},
        {TARGET_SCREEN, 5, "Clear flags 0x1 color 0xff000000"},
    };
    for (const auto &c : kCases)
    {
        // Emptied for each case, so that a clear from an earlier case or from the start of the
        // renderer cannot satisfy the search.
        ClearLog();
        eSetRenderTarget(c.Entry, c.Mode);
        EXPECT_NE(Log().find(c.Expected), std::string::npos) << c.Entry << " " << c.Mode << "\n" << Log();
        EXPECT_EQ(eGetCurrentRenderTargetEntry(), c.Entry);
    }
    ClearLog();
    eSetRenderTarget(TARGET_MIRROR, TARGET_NO_CLEAR);
    EXPECT_EQ(Log().find("Clear"), std::string::npos);
    // Choosing a target without a clear must still fit the viewport to it and leave no effect
    // current.
    RenderViewport viewport = {};
    Context.Device->GetViewport(&viewport);
    EXPECT_EQ(viewport.Width, (uint32_t)MIRROR_SIZE);
    EXPECT_EQ(eGetCurrentEffect(), nullptr);
}

TEST_F(RenderTargetTest, AnOddScreenHalvesDown)
{
    TheRenderOptions.OverBrightEnable = 1;
    // Both sides are odd: 641 / 2 and 481 / 2 round down to 320 and 240 for all three half-size
    // surfaces.
    ASSERT_TRUE(Open(nullptr, 641, 481));
    StartRenderer();
    for (int i = 0; i < 3; i++)
    {
        RenderSurfaceDesc d = {};
        ASSERT_NE(eGetHalfSurface(i), nullptr);
        eGetHalfSurface(i)->GetDesc(&d);
        EXPECT_EQ(d.Width, 320u);
        EXPECT_EQ(d.Height, 240u);
    }
    EXPECT_NE(eGetGlowSurface(), nullptr);
    EXPECT_EQ(eGetScreenCopySurface(0), nullptr) << "over-bright alone needs no screen copy";
}

// Quad (row, column) of the 10 x 10 grid uses a, a + 10, a + 11, a + 11, a + 1, a with a = 10 row + column.
TEST_F(RenderTargetTest, TheScreenGridIndices)
{
    ASSERT_TRUE(Open());
    StartRenderer();
    RenderIndexBuffer *ib = eGetScreenGridIndices();
    ASSERT_NE(ib, nullptr);
    // 10 x 10 vertices enclose 9 x 9 = 81 quads; 81 x 6 indices x 2 bytes = 972.
    EXPECT_EQ(ib->Size, 972u);
    void *data = nullptr;
    ASSERT_EQ(ib->Lock(0, 0, &data, RENDER_LOCK_READONLY), RENDER_OK);
    const uint16_t *i = (const uint16_t *)data;
    const uint16_t first[6] = {0, 10, 11, 11, 1, 0};
    // The last quad is row 8, column 8, so a = 88. Its number is 8 x 9 + 8 = 80, hence the offset
    // 80 * 6 in the loop below.
    const uint16_t last[6] = {88, 98, 99, 99, 89, 88};
    for (int k = 0; k < 6; k++)
    {
        EXPECT_EQ(i[k], first[k]);
        EXPECT_EQ(i[80 * 6 + k], last[k]);
    }
    ib->Unlock();
    // 100 vertices of 24 bytes.
    EXPECT_EQ(eGetScreenGridVertices()->Size, 2400u);
}

// A failed creation switches its feature off for the run and leaves nothing behind.
TEST_F(RenderTargetTest, AFailedCreationZeroesTheOptionAndItsMaximum)
{
    // The chained assignment raises the maximum and the option together; a failed creation zeroes
    // both, so both need a known start.
    TheRenderOptions.RoadReflectionEnable = TheRenderOptionMaxima.Of(RO_ROAD_REFLECTION) = 3;
    ASSERT_TRUE(Open());
    StartRenderer();
    const uint32_t reflection = CreationNumberOf(Log(), "320x240");
    const uint32_t cube = CreationNumberOf(Log(), "create cube");
    ASSERT_GT(reflection, 0u);
    Close();

    // Each case pairs the log text of the object to fail with the option it must switch off, as a
    // pointer to member, and the number of that option's maximum.
    const struct
    {
        const char *Text;
        int RenderOptions::*Option;
        int Number;
    } kCases[] = {
        {"320x240", &RenderOptions::RoadReflectionEnable, RO_ROAD_REFLECTION},
        {"create cube", &RenderOptions::CarEnvironmentMapEnable, RO_CAR_ENVIRONMENT_MAP},
        {"640x480 levels 1", &RenderOptions::MotionBlurEnable, RO_MOTION_BLUR},
    };
    for (const auto &c : kCases)
    {
        TheRenderOptions.RoadReflectionEnable = TheRenderOptionMaxima.Of(RO_ROAD_REFLECTION) = 3;
        TheRenderOptions.CarEnvironmentMapEnable = TheRenderOptionMaxima.Of(RO_CAR_ENVIRONMENT_MAP) = 1;
        TheRenderOptions.MotionBlurEnable = TheRenderOptionMaxima.Of(RO_MOTION_BLUR) = 1;
        TheRenderOptions.RainEnable = TheRenderOptionMaxima.Of(RO_RAIN) = 1;
        // A dry run finds which creation makes the object; the second run fails it.
        ASSERT_TRUE(Open());
        StartRenderer();
        const uint32_t n = CreationNumberOf(Log(), c.Text);
        ASSERT_GT(n, 0u) << c.Text;
        Close();
        // The options are set again exactly as for the dry run. The creation number only means the
        // same object when both runs create the same things in the same order.
        TheRenderOptions.RoadReflectionEnable = TheRenderOptionMaxima.Of(RO_ROAD_REFLECTION) = 3;
        TheRenderOptions.CarEnvironmentMapEnable = TheRenderOptionMaxima.Of(RO_CAR_ENVIRONMENT_MAP) = 1;
        TheRenderOptions.MotionBlurEnable = TheRenderOptionMaxima.Of(RO_MOTION_BLUR) = 1;
        TheRenderOptions.RainEnable = TheRenderOptionMaxima.Of(RO_RAIN) = 1;
        // Set before Open, because the count covers the creations from the opening of the device
        // on.
        Config.FailCreationNumber = n;
        ASSERT_TRUE(Open());
        StartRenderer();
        EXPECT_EQ(TheRenderOptions.*c.Option, 0) << c.Text;
        EXPECT_EQ(TheRenderOptionMaxima.Of(c.Number), 0) << c.Text;
        Close();
        // Back to 0, so that the dry run of the next case fails nothing.
        Config.FailCreationNumber = 0;
    }
    (void)cube;
}

// The faces "XPOS" .. "ZNEG" fill the static cube; a face of another size is skipped.
TEST_F(RenderTargetTest, EnvironmentFacesOfTheWrongSizeAreSkipped)
{
    TheRenderOptions.CarEnvironmentMapEnable = 1;
    ASSERT_TRUE(Open());
    StartRenderer();
    const char *names[2] = {"XPOS", "XNEG"};
    const int sizes[2] = {256, 128};
    TextureInfo *faces[2];
    for (int f = 0; f < 2; f++)
    {
        const int n = sizes[f];
        uint8_t *texels = (uint8_t *)bMalloc(n * n * 4, 0);
        Blocks.push_back(texels);
        // Each texel holds its own index in the low 24 bits under full alpha, so a copied texel
        // tells where it came from.
        for (int i = 0; i < n * n; i++) ((uint32_t *)texels)[i] = 0xFF000000u | (uint32_t)(i & 0xFFFFFF);
        faces[f] = (TextureInfo *)bMalloc((int)sizeof(TextureInfo), 0);
        Blocks.push_back(faces[f]);
        faces[f]->Init(names[f], texels, n, n, TEXTURE_FORMAT_32BIT, nullptr, 0, 0, 0);
        ASSERT_TRUE(eRegisterRuntimeTexture(faces[f]->NameHash, faces[f]));
    }
    eFillEnvironmentCubeMap();
    RenderLockedRect locked = {};
    ASSERT_EQ(eGetStaticCube()->LockRect(0, 0, &locked, nullptr, RENDER_LOCK_READONLY), RENDER_OK);
    // The second row is reached through the pitch, which need not equal 256 x 4 bytes.
    const uint32_t *row1 = (const uint32_t *)((const uint8_t *)locked.pBits + locked.Pitch);
    // Row 1, column 3 of the 256-wide face is index 256 + 3 = 259.
    EXPECT_EQ(row1[3], 0xFF000000u | 259u) << "texel (3, 1) of the +X face";
    eGetStaticCube()->UnlockRect(0, 0);
    ASSERT_EQ(eGetStaticCube()->LockRect(1, 0, &locked, nullptr, RENDER_LOCK_READONLY), RENDER_OK);
    // Had the small face been copied, this texel would read 0xFF000003.
    EXPECT_EQ(((const uint32_t *)locked.pBits)[3], 0u) << "the 128 x 128 face was not copied";
    eGetStaticCube()->UnlockRect(1, 0);
    for (TextureInfo *f : faces) eUnregisterRuntimeTexture(f->NameHash);
}
