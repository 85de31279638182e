// The world models' pass: enabled, split-screen and hide-inside settings, the crowd option for
// models on an actor transform, and the reflection pass.
#include "carrender/WorldModelRender.h"

#include "base/StringHash.h"
#include "base/FrameMalloc.h"
#include "race/world/SpaceNode.h"
#include "race/world/WorldModel.h"
#include "render/lighting/eLightContext.h"
#include "render/engine/RenderOptions.h"
#include "render/packs/ModelPool.h"
#include "render/packs/Solids.h"
#include "render/passes/RenderFrame.h"
#include "render/tests/packs/PackTestData.h"
#include "render/views/ePlatformView.h"
#include "render/views/eView.h"
#include "tools/SolidPackWriter.h"

#include <gtest/gtest.h>

namespace
{
// Fixture with a pack of three boxes, each reaching 2 units from its centre on every axis, and a
// camera at z -40. Tests place models with At, change a setting and compare what Drawn returns.
struct WorldModelRenderTest : ::testing::Test
{
    PoolTree Pack;
    // Serves as the frame memory for the draws. SetUp resets it once, so a test that measures
    // memory has to reset it again itself.
    alignas(16) uint8_t Arena[4096];
    eView *View = nullptr;

    void SetUp() override
    {
        bInitMainPool();
        bInitPNodeSlotPool(512);
        eSetSectionLoading(false);
        eSetSectionMoveDelta(0);
        SolidDesc solids[3] = {{"BOX", bVector3(-2, -2, -2), bVector3(2, 2, 2), bVector3(0, 0, 0), 2.0f},
                               {"BOX_REFLECTION", bVector3(-2, -2, -2), bVector3(2, 2, 2), bVector3(0, 0, 0), 2.0f},
                               {"LIT_BOX", bVector3(-2, -2, -2), bVector3(2, 2, 2), bVector3(0, 0, 0), 2.0f}};
        solids[2].Flags = SOLID_FLAG_QUERIED; // wants a light context of its own
        ChunkWriter w;
        WriteSolidPackChunk(w, "WORLD_MODEL_TEST", solids, 3);
        Pack.Set(w.Bytes().Bytes());
        // The pack must be loaded before any model is created, since models name their solids by
        // hash.
        ASSERT_EQ(LoadSolidPackChunk(Pack.Chunks()[0]), 1);
        FrameMallocReset(Arena, (int)sizeof(Arena));
        View = eGetView(1);
        ePlatformView *record = eGetPlatformView(1);
        *record = ePlatformView{};
        const bVector4 planes[6] = {{1, 0, 0, 100}, {-1, 0, 0, 100}, {0, 1, 0, 100},
                                    {0, -1, 0, 100}, {0, 0, 1, 100}, {0, 0, -1, 100}};
        // Two planes per axis, each 100 units from the origin, enclose a cube from -100 to 100.
        // The tests' models all stand well inside it, so a missing model is due to the setting
        // under test and not to culling.
        for (int i = 0; i < 6; i++) record->Planes[i] = planes[i];
        bMatrix4 camera;
        bIdentity(&camera);
        camera.v3 = bVector4(0, 0, -40, 1);
        View->SetCamera(camera, 0x4000);
        View->ProjectionScale = 100.0f;
        View->ModelsDrawn = 0;
        // The crowd option and the view mode are globals that tests change, so both are set here
        // before each test.
        TheRenderOptions.CrowdEnable = 1;
        eSetViewMode(1);
        CreateWorldModelPool();
        InitSpaceNodePool();
    }
    void TearDown() override
    {
        // Models go before the pack is unloaded, because they use its solids. This also frees the
        // ones that tests create and never release.
        ReleaseAllWorldModels();
        eSetViewMode(0);
        View->SetCamera(nullptr);
        UnloadSolidPackChunk(Pack.Chunks()[0]);
    }
    // Places a BOX model, unrotated, with its centre at the given point. The caller need not
    // release it; TearDown does.
    WorldModel *At(float x, float y, float z)
    {
        bMatrix4 m;
        bIdentity(&m);
        m.v3 = bVector4(x, y, z, 1);
        return WorldModel::Create(bStringHash("BOX"), &m);
    }
    // Runs one pass over all world models and returns how many were drawn. The count is cleared
    // first, but the frame memory is not reset.
    int Drawn(int flags = 0)
    {
        View->ModelsDrawn = 0;
        RenderWorldModels(View, flags);
        return View->ModelsDrawn;
    }
};
} // namespace

TEST_F(WorldModelRenderTest, EnabledSplitScreenAndCrowdSettingsDecideWhatIsDrawn)
{
    WorldModel *a = At(0, 0, 0);
    WorldModel *b = At(5, 0, 0);
    ASSERT_NE(a, nullptr);
    // A model without geometry would draw nothing, and the counts below would then say nothing
    // about the settings.
    ASSERT_TRUE(a->Model->HasGeometry());
    EXPECT_EQ(Drawn(), 2);
    a->Enabled = 0;
    EXPECT_EQ(Drawn(), 1);
    a->Enabled = 1;
    // The same model is drawn in view mode 1 and left out in mode 3, so the flag matters in split
    // screen only.
    b->SplitVisible = 0;
    EXPECT_EQ(Drawn(), 2);
    eSetViewMode(3);
    EXPECT_EQ(Drawn(), 1) << "split-visible 0 is never drawn in split screen";
    eSetViewMode(1);
    EXPECT_EQ(Drawn(WORLD_MODEL_REFLECTION_PASS), 0) << "no reflection model: nothing in the reflection pass";
}

TEST_F(WorldModelRenderTest, AHideInsideModelVanishesAsTheCameraEntersIt)
{
    // The box spans z -38 to -34, so the camera at -40 is 4 units from its centre and 2 outside
    // its near face.
    WorldModel *a = At(0, 0, -36);
    a->HideInside = 1;
    EXPECT_EQ(Drawn(), 1) << "the camera 4 m away";
    bMatrix4 camera;
    bIdentity(&camera);
    // At -37.5 the camera is 1.5 units from the centre, half a unit past the near face and so
    // inside the box.
    camera.v3 = bVector4(0, 0, -37.5f, 1);
    View->SetCamera(camera, 0x4000);
    EXPECT_EQ(Drawn(), 0) << "the camera inside the box";
    // With the flag off and the camera still inside, the model is drawn again, so it was the flag
    // that hid it and not the camera's place.
    a->HideInside = 0;
    EXPECT_EQ(Drawn(), 1);
}

TEST_F(WorldModelRenderTest, ActorAttachedModelsNeedTheCrowdAndReflectionsTheirOwnModel)
{
    WorldModel *plain = At(0, 0, 0);
    bMatrix4 actor;
    bIdentity(&actor);
    // The first entry names the model for the normal pass and the last one the model for the
    // reflection pass; the two between are left empty.
    const uint32_t descriptor[4] = {bStringHash("BOX"), 0, 0, bStringHash("BOX_REFLECTION")};
    SpaceNode *node = SpaceNode::Create(nullptr);
    ASSERT_NE(node, nullptr);
    bIdentity(&node->Local);
    // Local was written directly, so the node has to be told that its transform changed.
    node->MarkDirty();
    WorldModel *crowd = WorldModel::CreateOnNode(node, descriptor, 1);
    node->Release(); // the model holds the node now
    // Being attached to an actor's transform is what ties this model to the crowd option; the
    // plain model has none and ignores it.
    crowd->Attached = &actor;
    EXPECT_EQ(Drawn(), 2);
    TheRenderOptions.CrowdEnable = 0;
    EXPECT_EQ(Drawn(), 1) << "without the crowd only the plain model";
    TheRenderOptions.CrowdEnable = 1;
    View->ModelsDrawn = 0;
    EXPECT_EQ(Drawn(WORLD_MODEL_REFLECTION_PASS), 1) << "only the model with a reflection model";
    EXPECT_LT(View->LastMatrix.v2.z, 0.0f) << "drawn upside down";
    (void)plain;
}

// A lit model (its solid flagged 0x40) is drawn with a light context of its own from the frame
// memory: it takes a context's worth more of that memory than an unlit model, and without room
// for the context it is not drawn, while an unlit model still is.
TEST_F(WorldModelRenderTest, ALitModelTakesItsLightContextFromTheFrameMemoryOrIsNotDrawn)
{
    WorldModel *plain = At(0, 0, 0);
    bMatrix4 m;
    bIdentity(&m);
    WorldModel *lit = WorldModel::Create(bStringHash("LIT_BOX"), &m);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(lit, nullptr);
    EXPECT_EQ(plain->Lit, 0);
    EXPECT_EQ(lit->Lit, 1);
    // The memory one model's draw takes.
    auto used = [&](WorldModel *only, int arena) {
        // Leaves just one of the two models enabled, gives the frame memory the asked size and
        // measures how far its top moved during the draw. The result is -1 when nothing was drawn,
        // which keeps that apart from a draw that took 0 bytes.
        plain->Enabled = only == plain ? 1 : 0;
        lit->Enabled = only == lit ? 1 : 0;
        FrameMallocReset(Arena, arena);
        const int drawn = Drawn();
        return drawn == 0 ? -1 : (int)(bFrameArena.Top - (char *)Arena);
    };
    const int plainUse = used(plain, (int)sizeof(Arena));
    ASSERT_GE(plainUse, 0);
    // Both models are the same size and stand at the same place, so the light context is the only
    // difference in the memory they take.
    EXPECT_EQ(used(lit, (int)sizeof(Arena)), plainUse + (int)sizeof(eLightContext));
    // Room for all but the context.
    const int tight = plainUse + (int)sizeof(eLightContext);
    EXPECT_EQ(used(lit, tight), -1) << "no context, not drawn";
    EXPECT_EQ(used(plain, tight), plainUse) << "an unlit model needs none";
    // The last measurement left the frame memory at the tight size, so its full size is put back.
    FrameMallocReset(Arena, (int)sizeof(Arena));
}
