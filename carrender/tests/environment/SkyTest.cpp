/*
 * Runs the sky through simulated frames and checks which texture pair and blend it shows, where
 * the dome is drawn, and how it is loaded and let go. The fixture puts the sky in a racing world
 * with a load requested; the first SkyUpdate then resolves the dome, and SkyRender can draw it.
 * Time reaches the sky through gWorldTime, which Frame sets by hand. Sky state, options, clock and
 * links are global, so SetUp gives them known values, and TearDown unloads the sky and restores
 * the clock.
 */
#include "base/FrameMalloc.h"
#include "base/MemoryPool.h"
#include "base/StringHash.h"
#include "base/WorldTime.h"
#include "carrender/environment/Sky.h"
#include "render/engine/RenderOptions.h"
#include "render/packs/Solids.h"
#include "render/passes/RenderPassLinks.h"
#include "render/views/eView.h"
#include "render/tests/packs/PackTestData.h"
#include "tools/SolidPackWriter.h"
#include "tools/TrackDataWriter.h"
#include "world/WorldLinks.h"
#include "world/scenery/SceneryInstance.h"
#include "world/scenery/SectionScenery.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

class SkyTest : public ::testing::Test
{
  protected:
    // Backs the frame allocator that SkyRender draws from. It is reset once per test, not per
    // frame, so the draws of one test share these 4096 bytes.
    alignas(16) char Arena[4096];
    WorldTime SavedClock;

    void SetUp() override
    {
        bInitMainPool();
        eInitModelPool();
        FrameMallocReset(Arena, sizeof(Arena));
        ResetRenderPassLinks();
        // The dome resolves just while the game flow reports racing, so the fixture reports it
        // from the start.
        gRenderPassLinks.GetGameFlowState = [] { return (int)RENDER_GAMEFLOW_RACING; };
        SavedClock = gWorldTime;
        TheSkyState = SkyState{};
        AnimatedSkyOption = 0;
        TheRenderOptions.SkyMorphEnable = 1;
        // Resolving needs both calls: this one allows the sky in the world, the next asks for its
        // load.
        SkyInitForWorld();
        SkyRequestLoad();
    }
    void TearDown() override
    {
        SkyUnload();
        AnimatedSkyOption = 0;
        gWorldTime = SavedClock;
        ResetRenderPassLinks();
    }

    // One frame at a world second with a step.
    void Frame(float seconds, float step)
    {
        // Seconds and step are set independently and nothing advances them here, so a caller can
        // hold the clock still or jump it, and must keep the two consistent itself.
        gWorldTime.Seconds = seconds;
        gWorldTime.TimeStep = step;
        SkyUpdate();
    }
};

TEST_F(SkyTest, WithTheAnimatedSkyOffTheDomeShowsTheNightAndTheBlendIsOne)
{
    // 400 seconds pass second 60, where the animated sky would change its pair, so an index still
    // at 0 shows that the option holds it back.
    for (float t = 0.0f; t < 400.0f; t += 0.5f) Frame(t, 0.5f);
    EXPECT_EQ(TheSkyState.Resolved, 1);
    EXPECT_EQ(TheSkyState.Active, 1);
    EXPECT_EQ(SkyGetTextureIndex(), 0);
    EXPECT_FLOAT_EQ(SkyGetBlend(), 1.0f);
    eView view;
    view.ViewIndex = 1;
    ASSERT_EQ(SkyRender(&view), 1);
    // An assert, because the next lines read through the pointer that SkyRender filled.
    ASSERT_NE(TheSkyState.Replacements, nullptr);
    EXPECT_EQ(TheSkyState.Replacements[0].Hash, bStringHash("SKY_SUNRISE_A"));
    EXPECT_EQ(TheSkyState.Replacements[0].Replacement, bStringHash("SKY_NIGHT_A"));
    EXPECT_EQ(TheSkyState.Replacements[1].Replacement, bStringHash("SKY_NIGHT_A_CAP"));
    EXPECT_EQ(TheSkyState.Dome->ReplacementCount, 2u);

    // The render option of the morph takes the animation away even when the sky asks for it.
    AnimatedSkyOption = 1;
    TheRenderOptions.SkyMorphEnable = 0;
    // Second 60 is when an enabled animation moves to pair 2, so staying at 0 here is due to the
    // render option.
    Frame(60.0f, 0.5f);
    EXPECT_EQ(SkyGetTextureIndex(), 0);
}

TEST_F(SkyTest, AtSecondSixtyTheNextPairShowsAndFadesOverTwentySecondsOfWorldTime)
{
    AnimatedSkyOption = 1;
    Frame(59.5f, 0.5f);
    ASSERT_EQ(SkyGetTextureIndex(), 0);
    Frame(60.0f, 0.5f);
    EXPECT_EQ(SkyGetTextureIndex(), 2) << "in one frame";
    EXPECT_TRUE(SkyIsFading());
    // The world clock stands still: so does the fade, its blend at the half-way mark.
    for (int i = 0; i < 10; i++) Frame(60.0f, 0.0f);
    EXPECT_FLOAT_EQ(SkyGetFadeProgress(), 0.0f);
    EXPECT_FLOAT_EQ(SkyGetBlend(), 0.5f);
    float t = 60.0f;
    for (int i = 0; i < 39; i++) Frame(t += 0.5f, 0.5f); // 19.5 s
    EXPECT_TRUE(SkyIsFading());
    // Progress is elapsed step time over 20 s: 39 steps of 0.5 s make 19.5 / 20 = 0.975. In this
    // direction the blend falls from 0.5 toward 0, here to 0.0125.
    EXPECT_NEAR(SkyGetFadeProgress(), 0.975f, 1e-5f);
    EXPECT_NEAR(SkyGetBlend(), 1.0f - (0.5f + 0.5f * 0.975f), 1e-5f);
    Frame(t += 0.5f, 0.5f); // 20.0 s: not yet over
    EXPECT_TRUE(SkyIsFading());
    // The fade ends with the first frame past 20 s, at 20.5 s, and the blend direction flips with
    // it.
    Frame(t += 0.5f, 0.5f);
    EXPECT_FALSE(SkyIsFading());
    EXPECT_EQ(TheSkyState.BlendDirection, 1);
    EXPECT_EQ(SkyGetTextureIndex(), 2);
}

TEST_F(SkyTest, FourFadesBringThePairBackWithTheDirectionAlternating)
{
    AnimatedSkyOption = 1;
    int directions[4], pairs[4];
    for (int fade = 0; fade < 4; fade++)
    {
        // Read before the stretch runs, because the fade inside it flips the direction when it
        // ends.
        directions[fade] = TheSkyState.BlendDirection;
        const float start = 300.0f * (float)fade;
        // Each stretch is 300 s long and holds one fade. The clock continues from one stretch to
        // the next, and the pair index goes up by two, wrapping from 6 to 0.
        for (float t = start; t < start + 300.0f; t += 0.25f) Frame(t, 0.25f);
        pairs[fade] = SkyGetTextureIndex();
    }
    EXPECT_EQ(directions[0], 0);
    EXPECT_EQ(directions[1], 1);
    EXPECT_EQ(directions[2], 0);
    EXPECT_EQ(directions[3], 1);
    EXPECT_EQ(pairs[0], 2);
    EXPECT_EQ(pairs[1], 4);
    EXPECT_EQ(pairs[2], 6);
    EXPECT_EQ(pairs[3], 0);
}

TEST_F(SkyTest, OnlyThePlayerViewsAndTheEnvironmentFacesDrawTheDomeAtTheirScale)
{
    // Without one racing frame the dome would be unresolved and no view could draw it.
    Frame(1.0f, 0.1f);
    const struct
    {
        // The views on either side of each range, 0, 4, 15 and 22, are included to pin down where
        // drawing starts and stops.
        int View;
        int Drawn;
        float Scale;
    } cases[] = {{0, 0, 0}, {1, 1, 1.0f}, {3, 1, 1.0f}, {4, 0, 0}, {15, 0, 0},
                 {16, 1, 0.004525f * 0.004525f}, {21, 1, 0.004525f * 0.004525f}, {22, 0, 0}};
    for (const auto &c : cases)
    {
        eView view;
        view.ViewIndex = (uint32_t)c.View;
        view.SetCamera(&view.OwnCamera);
        view.OwnCamera.position = bVector4(10.0f, 20.0f, 3.0f, 1.0f);
        EXPECT_EQ(SkyRender(&view), c.Drawn) << c.View;
        EXPECT_EQ(view.ModelsDrawn, c.Drawn) << c.View;
        // LastMatrix says something about the dome only when this view has drawn it.
        if (c.Drawn == 0) continue;
        EXPECT_FLOAT_EQ(view.LastMatrix.v0.x, c.Scale) << c.View;
        EXPECT_FLOAT_EQ(view.LastMatrix.v2.z, c.Scale) << c.View;
        EXPECT_FLOAT_EQ(view.LastMatrix.v3.y, 20.0f) << "centred on the camera";
    }
    // A full arena: no dome.
    char tiny[16];
    // A size of 0 leaves the allocator no room. View 1 draws the dome above, so memory is what
    // makes SkyRender return 0.
    FrameMallocReset(tiny, 0);
    eView view;
    view.ViewIndex = 1;
    EXPECT_EQ(SkyRender(&view), 0);
}

TEST_F(SkyTest, AfterUnloadingTheNextTracksFirstRacingFrameResolvesTheDomeAgain)
{
    Frame(1.0f, 0.1f);
    ASSERT_EQ(TheSkyState.Resolved, 1);
    SkyUnload();
    EXPECT_EQ(TheSkyState.Active, 0);
    // The load request survives the unload, so the next world needs SkyInitForWorld and a racing
    // frame but no new SkyRequestLoad.
    EXPECT_EQ(TheSkyState.LoadRequested, 1);
    Frame(2.0f, 0.1f);
    EXPECT_EQ(TheSkyState.Resolved, 0) << "no world allows the sky yet";
    SkyInitForWorld();
    gRenderPassLinks.GetGameFlowState = [] { return (int)RENDER_GAMEFLOW_IN_FRONTEND; };
    Frame(3.0f, 0.1f);
    EXPECT_EQ(TheSkyState.Resolved, 0) << "not racing";
    gRenderPassLinks.GetGameFlowState = [] { return (int)RENDER_GAMEFLOW_RACING; };
    Frame(4.0f, 0.1f);
    EXPECT_EQ(TheSkyState.Resolved, 1);
    EXPECT_EQ(TheSkyState.Active, 1);
}

// A track section whose model set is keyed by the dome's solid binds its coarser levels as track
// models; when the sky takes the dome, that set lets them go and the track's other sets stay.
TEST_F(SkyTest, TheSkyTakingTheDomeReleasesTheTracksOwnCopy)
{
    // Static because the lambdas below become plain function pointers and cannot capture a local;
    // cleared because it outlives a run of the test.
    static std::vector<uint32_t> released;
    released.clear();
    // Returning the hash as the handle lets the checks below compare models with name hashes
    // directly.
    gWorldRenderLinks.InitModel = [](uint32_t hash) { return hash; };
    gWorldRenderLinks.UnInitModel = [](uint32_t model) { released.push_back(model); };
    SectionSceneryDesc d;
    d.SectionNumber = 7;
    d.Models.push_back({{"DOMEKEY", "DOME_B", "DOME_C"}, 100.0f});
    d.Models.push_back({{"TREE", "", ""}, 2.0f});
    d.Instances.push_back({0, bVector3(0, 0, 0), 0.0f, bVector3(1, 1, 1), 0x60, -1});
    d.Instances.push_back({1, bVector3(5, 0, 0), 0.0f, bVector3(1, 1, 1), 0x60, -1});
    ChunkWriter w;
    WriteSectionSceneryChunk(w, d);
    std::vector<uint8_t> bytes = w.Bytes().Bytes();
    // The dome's solid is known here by its hash, not by a name the writer could hash, so the
    // placeholder key is swapped for it in the written bytes, one aligned word at a time.
    const uint32_t key = bStringHash("DOMEKEY"), dome = SKY_DOME_SOLID;
    for (size_t at = 0; at + 4 <= bytes.size(); at += 4)
        if (std::memcmp(bytes.data() + at, &key, 4) == 0) std::memcpy(bytes.data() + at, &dome, 4);
    PoolTree scenery(bytes);
    ASSERT_EQ(LoadSectionSceneryChunk(scenery.Chunks()[0]), 1);
    SceneryModel *set = FindSceneryModelByKey(dome);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->GetModel(), bStringHash("DOME_B"));

    SolidDesc solid{"DOME", bVector3(-1, -1, -1), bVector3(1, 1, 1), bVector3(0, 0, 0), 1.0f};
    // Replaces the hash that the name DOME would give, so that the solid is found under the same
    // key as the scenery set.
    solid.NameHash = dome;
    ChunkWriter sw;
    WriteSolidPackChunk(sw, "SKY", &solid, 1);
    PoolTree solids(sw.Bytes().Bytes());
    ASSERT_EQ(LoadSolidPackChunk(solids.Chunks()[0]), 1);
    eModel *model = eNewModel();
    EXPECT_EQ(SkyLoadModel(model, dome), 1);
    // The set gives back its two coarser levels in order and its handles become 0, which is what
    // keeps a later unload from releasing them again.
    EXPECT_EQ(released, (std::vector<uint32_t>{bStringHash("DOME_B"), bStringHash("DOME_C")}));
    EXPECT_EQ(set->GetModel(), 0u);
    EXPECT_EQ(set->GetSecondModel(), 0u);
    EXPECT_EQ(FindSceneryModelByKey(bStringHash("TREE"))->GetLowDetailModel(), bStringHash("TREE")) << "other sets stay";
    EXPECT_EQ(SkyLoadModel(model, dome), 1) << "a model already named keeps its name";
    EXPECT_EQ(released.size(), 2u);

    // The model lets go of the solid before the pack holding it is unloaded.
    model->UnInit();
    eFreeModel(model);
    EXPECT_EQ(UnloadSolidPackChunk(solids.Chunks()[0]), 1);
    EXPECT_EQ(UnloadSectionSceneryChunk(scenery.Chunks()[0]), 1);
    // Three releases in all: DOME_B and DOME_C when the sky took the dome, and TREE now.
    EXPECT_EQ(released.size(), 3u) << "the tree goes with its section, the dome's levels not twice";
    ResetWorldLinks();
}
