// Scene actors on the demo circuit: the demo intro's figure and podium, and actors of the test's
// own records. A figure's rate 0 plays at 1.0 and it stands 0.05 above the ground below it; a
// 24-bone figure is left out of a two-player intro; without ground a figure keeps its animated
// height and a static model its record's; only a figure with a flare row lights flares.
#include "anim/AnimPools.h"
#include "anim/SceneDirector.h"
#include "anim/banks/AnimBanks.h"
#include "anim/banks/AnimGraphics.h"
#include "anim/controllers/AnimCtrl.h"
#include "anim/scenes/AnimSceneManager.h"
#include "anim/scenes/SceneActors.h"
#include "anim/scenes/SceneData.h"
#include "anim/scenes/SceneEffects.h"
#include "ai/tests/drivers/DemoCircuitTest.h"
#include "base/SlotPool.h"
#include "base/StringHash.h"
#include "gfxlib/ZJGLMemory.h"
#include "gfxlib/animation/AnimMemoryPool.h"
#include "gfxlib/loader/SymbolTypeRegistry.h"
#include "race/RaceLinks.h"
#include "race/rules/RaceParameters.h"
#include "race/world/SpaceNode.h"
#include "runstate/FrameClock.h"
#include "tools/ChunkWriter.h"
#include "tools/DemoSceneData.h"
#include "tools/DemoSkeleton.h"
#include "tools/DemoTextureData.h"
#include "tools/ElfImageWriter.h"
#include "world/paths/TrackMarkers.h"
#include "world/surfaces/WorldCollider.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{

// Hashed once when the program starts; the intro test hands this value to CreateAndPlayScene,
// which looks the scene up by hash instead of by text.
const uint32_t kIntro = bStringHash(DEMO_INTRO_SCENE_NAME);

TEST(SceneActorFlagsTest, RecordPlayFlagsGiveTheControllerFlags)
{
    // Bit 0x10 swaps FORWARD for PINGPONG, 0x20 adds LOOP, and 0x40 adds RANGE together with LOOP,
    // so 0x060 gives the same flags as 0x040. START_DELAY is there whatever the record says. The
    // two random delays are checked as a pair through 0x600, so this table does not tell which bit
    // gives which.
    const struct
    {
        uint32_t Play, Controller;
    } kCases[] = {
        {0x000, ANIMCTRL_FORWARD | ANIMCTRL_START_DELAY},
        {0x020, ANIMCTRL_LOOP | ANIMCTRL_FORWARD | ANIMCTRL_START_DELAY},
        {0x040, ANIMCTRL_RANGE | ANIMCTRL_LOOP | ANIMCTRL_FORWARD | ANIMCTRL_START_DELAY},
        {0x060, ANIMCTRL_RANGE | ANIMCTRL_LOOP | ANIMCTRL_FORWARD | ANIMCTRL_START_DELAY},
        {0x010, ANIMCTRL_PINGPONG | ANIMCTRL_START_DELAY},
        {0x030, ANIMCTRL_LOOP | ANIMCTRL_PINGPONG | ANIMCTRL_START_DELAY},
        {0x100, ANIMCTRL_FORWARD | ANIMCTRL_START_DELAY | ANIMCTRL_CYCLE_DELAY},
        {0x600, ANIMCTRL_FORWARD | ANIMCTRL_START_DELAY | ANIMCTRL_RANDOM_START_DELAY | ANIMCTRL_RANDOM_CYCLE_DELAY},
        {0x008, ANIMCTRL_FORWARD | ANIMCTRL_START_DELAY}, // bits the table does not name are not copied
    };
    for (const auto &c : kCases)
        EXPECT_EQ(SceneActorControllerFlags(c.Play), c.Controller) << std::hex << c.Play;
    // Kinds 2 and 0 have no actor class to build, so the factory answers null and a caller has to
    // check for it.
    EXPECT_EQ(CreateSceneActor(2), nullptr);
    EXPECT_EQ(CreateSceneActor(0), nullptr);
}

// A scene description of the test's own: a scene of type 5 (placed at the origin) whose actor
// records the test writes.
struct OwnScene
{
    // The header points into this object: at Descriptor, and through Entries at Records. Keep it
    // in place, and don't resize either vector once the constructor has run, or those pointers
    // dangle.
    SceneDescriptor Descriptor = {};
    SceneHeader Header;
    std::vector<SceneActorFileRecord> Records;
    std::vector<SceneActorRecord> Entries;

    explicit OwnScene(const std::vector<SceneActorFileRecord> &records) : Records(records), Entries(records.size())
    {
        Descriptor.NameHash = bStringHash("OwnActors");
        Descriptor.Type = 5;
        Descriptor.LengthFrames = 300;
        Header.Descriptor = &Descriptor;
        Header.CameraData = nullptr;
        Header.Container = nullptr;
        for (size_t i = 0; i < Records.size(); i++)
        {
            Entries[i].Kind = Records[i].Kind;
            // The entry refers to the object's own copy of the record, not to the caller's vector,
            // which may be a temporary.
            Entries[i].Address = reinterpret_cast<const uint8_t *>(&Records[i]);
            Entries[i].Size = sizeof(SceneActorFileRecord);
            // Adding at the tail keeps the order of the records, which lets a test take actors[0]
            // for its first record and actors[1] for its second.
            Header.Actors.AddTail(&Entries[i]);
        }
    }
    // Members are destroyed in reverse order, so Entries would go before Header. Unlinking the
    // nodes here, while both still exist, keeps the list from holding links to freed entries.
    ~OwnScene()
    {
        while (!Header.Actors.IsEmpty())
            Header.Actors.GetHead()->Remove();
    }
};

// Starts from the demo intro's first record, so whatever is not overwritten here, such as the rate
// of 0, stays as in the intro.
SceneActorFileRecord Figure(const char *skeleton, const char *model, float x, float y, float z)
{
    SceneActorFileRecord r = BuildDemoSceneActorRecords()[0];
    r.NameHash = bStringHash(skeleton) ^ bStringHash(model);
    r.SkeletonHash = bStringHash(skeleton);
    r.Model[0] = bStringHash(model);
    // Elements 12 to 14 are the fourth row of the 4x4 matrix (3 * 4 = 12), the translation that
    // WorldPosition later reads from World.v3.
    r.Matrix[12] = x;
    r.Matrix[13] = y;
    r.Matrix[14] = z;
    return r;
}

SceneActorFileRecord Podium(float x, float y, float z)
{
    SceneActorFileRecord r = BuildDemoSceneActorRecords()[1];
    r.Matrix[12] = x;
    r.Matrix[13] = y;
    r.Matrix[14] = z;
    return r;
}

class SceneActorsTest : public aitest::DemoCircuitTest
{
  protected:
    bool WithMarkers() const override { return true; }

    // A failed ASSERT in here skips the test body, but TearDown still runs, so the teardown must
    // cope with a partly loaded fixture.
    void SetUp() override
    {
        DemoCircuitTest::SetUp();
        InitAnimationMemoryHooks();
        CreateAnimCtrlPool();
        ResetRaceLinks();
        // The links are installed after the reset, since the reset would otherwise take them away
        // again.
        InstallAnimRaceLinks();
        TheRaceParameters.SetDefaults();
        TheRaceParameters.GameMode = RACE_MODE_RACE;
        TheRaceParameters.NumPlayers = 1;
        std::vector<uint8_t> skeleton;
        AppendDemoSkeletonChunks(&skeleton);
        ASSERT_TRUE(Trees.Load(skeleton));
        for (const DemoFile &f : BuildDemoSceneFiles())
            ASSERT_TRUE(Trees.Load(f.Data)) << f.Name;
        // A 35-bone figure beside the intro's 24-bone one.
        ChunkWriter w;
        // The flare test needs this skeleton: its 35-bone figures can get a flare row, while the
        // 24-bone one gets a shadow row instead.
        AddResourceObjectChunk(&w, BCHUNK_SKELETON, BuildDemoSceneCharacterSkeletonImage("Figure35", 35));
        ASSERT_TRUE(Trees.Load(w.Bytes().Bytes()));
    }
    void TearDown() override
    {
        // Scenes go first, because the next two checks prove that their controllers returned to
        // the pool and that the flare effect went with them. The checks are EXPECTs, so a leak is
        // reported and the remaining cleanup still happens.
        DestroyAllScenes();
        EXPECT_EQ(GetAnimCtrlPool()->CountAllocated(), 0);
        EXPECT_EQ(GetFlagGirlFlareEffect(), nullptr);
        ResetRaceLinks();
        ResetMinFrameTime();
        DemoCircuitTest::TearDown();
        TheRaceParameters.SetDefaults();
        ReleaseQueuedSpaceNodes();
        ZJGL::DestroyAnimMemoryPools();
        ZJGL::gSymbolTypes.Destroy();
        // The hooks are cleared last, after the pools and the symbol types have been destroyed
        // with them still in place.
        ZJGL::SetAllocFunction(nullptr);
        ZJGL::SetFreeFunction(nullptr);
    }

    // The list is circular with HeadNode as its sentinel, so the walk ends on coming back to it,
    // and an empty list gives an empty vector. The pointers are borrowed and go stale once the
    // scene is stopped.
    static std::vector<CAnimSceneActor *> ActorsOf(CAnimScene *scene)
    {
        std::vector<CAnimSceneActor *> out;
        for (bNode *n = scene->Actors.HeadNode.Next; n != &scene->Actors.HeadNode; n = n->Next)
            out.push_back(SceneActorOfNode(n));
        return out;
    }

    // The world matrix is brought up to date before it is read; otherwise the position could be
    // that of an earlier update.
    static bVector3 WorldPosition(CAnimSceneActor *a)
    {
        SpaceNode *n = a->GetNode();
        n->UpdateWorldTransform();
        return bVector3(n->World.v3.x, n->World.v3.y, n->World.v3.z);
    }

    // The height is written even when nothing was found, so it means something only if the result
    // is true.
    static bool Ground(const bVector3 &at, float *height)
    {
        WorldCollider collider;
        int surface = 0, found = 0;
        bVector3 normal;
        *height = collider.GetWorldHeight(at, &surface, &normal, &found);
        return found != 0;
    }
};

TEST_F(SceneActorsTest, TheIntroFigurePlaysAtRateOneOnTheGroundAndIsLeftOutOfATwoPlayerIntro)
{
    const struct
    {
        int Players;
        bool FigureMade;
    } kCases[] = {{1, true}, {2, false}};
    for (const auto &c : kCases)
    {
        // The player count has to be set before the scene is created, as the figure is left out
        // while the actors are being made.
        TheRaceParameters.NumPlayers = c.Players;
        const int id = CreateAndPlayScene(kIntro, 0, 0, 0);
        CAnimScene *scene = FindScene(id);
        ASSERT_NE(scene, nullptr);
        const std::vector<CAnimSceneActor *> actors = ActorsOf(scene);
        ASSERT_EQ(actors.size(), c.FigureMade ? 2u : 1u) << c.Players;
        // The podium follows the figure in the list, so back() finds it in both cases: index 1 of
        // two actors, or index 0 of one.
        CAnimSceneActor *podium = actors.back();
        EXPECT_EQ(podium->GetKind(), (uint32_t)SCENE_ACTOR_STATIC_MODEL);
        float ground = 0.0f;
        // The probe starts 2.0 above the actor so that it looks down on the surface instead of
        // starting level with it.
        ASSERT_TRUE(Ground(WorldPosition(podium) + bVector3(0.0f, 0.0f, 2.0f), &ground));
        EXPECT_NEAR(WorldPosition(podium).z, ground, 1e-4f) << "the podium stands on the ground";
        if (c.FigureMade)
        {
            CAnimCharacter *figure = static_cast<CAnimCharacter *>(actors[0]);
            ASSERT_NE(figure->Ctrl, nullptr);
            EXPECT_EQ(figure->Ctrl->Rate, 1.0f) << "rate 0 in the record";
            EXPECT_EQ(figure->Ctrl->Pose.BoneCount, DEMO_SCENE_CHARACTER_BONES);
            EXPECT_EQ(figure->ShadowRow, 1);
            EXPECT_EQ(figure->FlareRow, -1);
            const float before = figure->Ctrl->ClipTime;
            for (int f = 0; f < 10; f++)
                UpdateScenes(0.05f);
            // Ten updates of 0.05 make 0.5 seconds; at rate 1.0 and 30 frames a second the clip
            // moves 15 frames. A rate taken literally as 0 would leave the difference at 0.
            EXPECT_NEAR(figure->Ctrl->ClipTime - before, 15.0f, 1e-3f) << "half a second at 30 frames a second";
            ASSERT_TRUE(Ground(WorldPosition(figure) + bVector3(0.0f, 0.0f, 2.0f), &ground));
            // The tolerance of 0.001 is far below the 0.05 offset, so a figure placed right on the
            // ground would fail.
            EXPECT_NEAR(WorldPosition(figure).z, ground + SCENE_ACTOR_GROUND_OFFSET, 1e-3f);
        }
        // Checked outside the figure's branch: the effect exists even in the two-player intro,
        // which has no figure.
        EXPECT_NE(GetFlagGirlFlareEffect(), nullptr);
        EXPECT_TRUE(StopScene(id, true));
        ReleaseQueuedSpaceNodes();
    }
}

TEST_F(SceneActorsTest, WithoutGroundBelowTheFigureKeepsItsAnimatedHeightAndTheModelItsRecordsHeight)
{
    // Far off the circuit there is no ground; on the grid's first place there is.
    const bVector3 off(-3000.0f, -3000.0f, 7.0f);
    float ground = 0.0f;
    // Guards the premise: with ground at this point the height checks below would prove nothing.
    ASSERT_FALSE(Ground(off, &ground));
    OwnScene own({Figure(DEMO_SCENE_CHARACTER_SKELETON, DEMO_SCENE_CHARACTER_MODEL, off.x, off.y, off.z),
                  Podium(off.x + 3.0f, off.y, off.z)});
    const int id = CreateScene(&own.Header, 0, 0, 0);
    ASSERT_TRUE(PlayScene(id));
    std::vector<CAnimSceneActor *> actors = ActorsOf(FindScene(id));
    ASSERT_EQ(actors.size(), 2u);
    for (int f = 0; f < 5; f++)
        UpdateScenes(0.1f);
    // Both stay at 7.0. Had the ground offset been added without any ground, the figure would
    // stand at 7.05.
    EXPECT_FLOAT_EQ(WorldPosition(actors[0]).z, off.z);
    EXPECT_FLOAT_EQ(WorldPosition(actors[1]).z, off.z);
    EXPECT_FALSE(static_cast<CAnimCharacter *>(actors[0])->GroundKnown);
    StopScene(id, true);
}

TEST_F(SceneActorsTest, OnlyAFigureWithAFlareRowLightsTheFlagGirlFlares)
{
    const TrackMarker *start = GetTrackMarkerByName("ForwardStartLine", 0);
    ASSERT_NE(start, nullptr);
    // The row depends on skeleton and model together: a flares model on the 35-bone figure gives
    // row 1 or 3, an ordinary model on it gives -1, and a flares model on the 24-bone figure gives
    // -1 as well.
    const struct
    {
        const char *Skeleton;
        const char *Model;
        int FlareRow, ShadowRow;
    } kCases[] = {
        {"Figure35", "FLAG_GIRL_MODEL_7_FLARES", 1, 0},
        {"Figure35", "FLAG_GIRL_MODEL_9_FLARES", 3, 0},
        {"Figure35", DEMO_SCENE_CHARACTER_MODEL, -1, 0},
        // A shadow row and no flare row: the flare table is never read.
        {DEMO_SCENE_CHARACTER_SKELETON, "FLAG_GIRL_MODEL_5_FLARES", -1, 1},
    };
    for (const auto &c : kCases)
    {
        OwnScene own({Figure(c.Skeleton, c.Model, start->X, start->Y, start->Z)});
        const int id = CreateScene(&own.Header, 0, 0, 0);
        ASSERT_TRUE(PlayScene(id));
        std::vector<CAnimSceneActor *> actors = ActorsOf(FindScene(id));
        ASSERT_EQ(actors.size(), 1u) << c.Skeleton;
        CAnimCharacter *figure = static_cast<CAnimCharacter *>(actors[0]);
        EXPECT_EQ(figure->FlareRow, c.FlareRow) << c.Model;
        EXPECT_EQ(figure->ShadowRow, c.ShadowRow) << c.Model;
        FlagGirlFlareEffect *effect = GetFlagGirlFlareEffect();
        ASSERT_NE(effect, nullptr);
        // One update of a single frame is enough for the lights to be switched on.
        UpdateScenes(1.0f / 30.0f);
        EXPECT_EQ(effect->LightsOn != 0, c.FlareRow >= 0) << c.Model;
        if (c.FlareRow >= 0)
        {
            const eLight &left = effect->Lights[0].Light;
            EXPECT_EQ(left.Colour, FLAG_GIRL_LIGHT_COLOUR);
            EXPECT_EQ(left.OuterRadius, 3.7f);
            // The left hand's flare base lies near the figure (its hand bone is within two metres).
            const bVector3 at = WorldPosition(figure);
            // This sums the distances along x and y. A hand two metres away gives at most about
            // 2.83, on the diagonal, which leaves room under 4.0 for the flare's own offset from
            // the hand.
            EXPECT_LT(std::fabs(left.Position[0] - at.x) + std::fabs(left.Position[1] - at.y), 4.0f);
            EXPECT_GT(left.Position[2], at.z);
        }
        // The scene is stopped before own leaves scope at the end of the pass, since it was
        // created from own's header.
        StopScene(id, true);
        ReleaseQueuedSpaceNodes();
    }
}

} // namespace
