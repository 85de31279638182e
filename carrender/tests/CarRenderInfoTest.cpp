// Render data built from a ride: models, texture swaps, markers, neon tubes, wheels, and what
// its destruction gives back.
#include "carrender/tests/CarRenderTestData.h"

#include "base/bRandom.h"
#include "carrender/CarRenderCache.h"
#include "cars/CarLinks.h"
#include "render/particles/Particles.h"
#include "render/engine/RenderOptions.h"
#include "render/passes/MeshRender.h"
#include "tools/DemoEffectData.h"

namespace
{
// Creates render data from small test cars and compares its tables, counts and pools with expected
// values. A test first lets the fixture's Build load parts and solids and fill the ride, then
// calls CreateCarRenderInfo and, after its checks, DestroyCarRenderInfo, while the car data is
// still loaded. Inputs outside the ride, such as the static game flow state, have to be set before
// the creation that reads them. Tests that go through several cars call Clear between builds,
// because Build overwrites the pointer to the previous data. The constant here is the texture hash
// expected wherever something is to be invisible.
const uint32_t kDefaultAlpha = DEFAULTALPHA_TEXTURE_HASH;

// Names start and end markers with matching numbers from 0, so CabinMarkers(2) gives START_0,
// END_0, START_1, END_1.
std::vector<std::string> CabinMarkers(int pairs)
{
    std::vector<std::string> m;
    for (int i = 0; i < pairs; i++)
    {
        m.push_back("CABIN_NEON_START_" + std::to_string(i));
        m.push_back("CABIN_NEON_END_" + std::to_string(i));
    }
    return m;
}

TEST_F(CarRenderTest, WithoutTrunkAudioNoMarkersNoTrunkTubesAndBareDecalsVanish)
{
    Build({{CARSLOT_BASE, "COUPE_BASE"}, {CARSLOT_BODY, "COUPE_BODY"}});
    CarRenderInfo *info = CreateCarRenderInfo(Ride.get(), nullptr);
    ASSERT_NE(info, nullptr);
    for (const ePositionMarker *m : info->AudioMarkers) EXPECT_EQ(m, nullptr);
    EXPECT_EQ(info->NeonTubes[CAR_NEON_TRUNK].Count, 0);
    // Entries 46 to 72 are 27 texture swaps; with no decal part on the ride they have to end up at
    // the transparent texture, as do the decal groups below.
    for (int i = 46; i < 73; i++) EXPECT_EQ(info->BodyReplacements[i].Replacement, kDefaultAlpha) << i;
    for (auto &group : info->DecalReplacements)
        for (eReplacementTexture &r : group) EXPECT_EQ(r.Replacement, kDefaultAlpha);
    EXPECT_NE(info->PartModels[CARSLOT_BASE][0][0], nullptr);
    // The last index is the model level, 0 the finest, so this looks at the coarsest of the body's
    // four.
    EXPECT_NE(info->PartModels[CARSLOT_BODY][0][3], nullptr);
    DestroyCarRenderInfo(info);
}

TEST_F(CarRenderTest, TheDriverHidesInTheFrontEndAndShowsInARace)
{
    Build({{CARSLOT_BASE, "COUPE_BASE"}});
    for (int state : {(int)RENDER_GAMEFLOW_IN_FRONTEND, (int)RENDER_GAMEFLOW_RACING})
    {
        // The fixture's link returns this static when asked for the flow state, so it must be set
        // before the creation; the ride is the same in both rounds.
        sFlowState = state;
        CarRenderInfo *info = CreateCarRenderInfo(Ride.get(), nullptr);
        EXPECT_EQ(info->BodyReplacements[11].Hash, bStringHash("DRIVER"));
        EXPECT_EQ(info->BodyReplacements[11].Replacement,
                  state == RENDER_GAMEFLOW_IN_FRONTEND ? kDefaultAlpha : 0xA244D489u);
        DestroyCarRenderInfo(info);
    }
}

TEST_F(CarRenderTest, CabinFrameLevelPicksZeroOneThreeOrSixTubesAndNeverMore)
{
    // The frame's level field is three bits: 4..7 lie beyond the table and read as its top.
    const struct
    {
        int Level, Tubes;
    } cases[] = {{0, 0}, {1, 1}, {2, 3}, {3, 6}, {4, 6}, {7, 6}};
    for (const auto &c : cases)
    {
        // Eight marker pairs are more than the six tubes of the top level, so the count is limited
        // by the frame's level and not by a lack of markers.
        Build({{CARSLOT_BASE, "COUPE_BASE", 0, CabinMarkers(8)},
               {CarRenderCabinNeonFrameSlot(), "CABIN_FRAME", c.Level, {}, {}, false}});
        CarRenderInfo *info = CreateCarRenderInfo(Ride.get(), nullptr);
        // Count goes up by two for a tube: level 2 picks three tubes and gives 6, level 7 reads as
        // the top and gives 12.
        EXPECT_EQ(info->NeonTubes[CAR_NEON_CABIN].Count, 2 * c.Tubes) << "level " << c.Level;
        DestroyCarRenderInfo(info);
        // Without this the next Build would drop the pointer to the loaded car data and leave its
        // chunks in the part database.
        Clear();
    }
}

TEST_F(CarRenderTest, StockRimsHaveTheReferenceRadiusUpgradedOnesTheCarTypes)
{
    // The front rim is level 0 and the rear one level 2, so one car shows both rules: wheels 0 and
    // 1 take the fixed radius, wheel 2 the car type's.
    Build({{CARSLOT_BASE, "COUPE_BASE"}, {CARSLOT_FRONT_WHEEL, "RIM_STOCK", 0}, {CARSLOT_REAR_WHEEL, "RIM_RACE", 2}});
    CarRenderInfo *info = CreateCarRenderInfo(Ride.get(), nullptr);
    EXPECT_FLOAT_EQ(info->WheelRadius[0], 0.184f);
    EXPECT_FLOAT_EQ(info->WheelRadius[1], 0.184f);
    const float typeRadius = info->GetCarType()->PhysicsData.Base.Wheels[2].Radius;
    EXPECT_FLOAT_EQ(info->WheelRadius[2], typeRadius);
    // Guards the test itself: if the type's radius were also 0.184, the checks above would pass
    // whichever rule was used.
    EXPECT_NE(typeRadius, 0.184f) << "the data tells the two apart";
    DestroyCarRenderInfo(info);
}

TEST_F(CarRenderTest, AWideBodysNeonIsSearchedOnlyInTheWideBody)
{
    const std::vector<std::string> front = {"FRONT_NEON_0_START", "FRONT_NEON_0_END", "FRONT_NEON_1_START",
                                            "FRONT_NEON_1_END"};
    // The wide body has one of the bumper's two pairs, so the resulting count tells which part was
    // searched.
    const std::vector<std::string> wideOnly = {"FRONT_NEON_0_START", "FRONT_NEON_0_END"};
    for (int wideLevel : {0, 1})
    {
        Build({{CARSLOT_BASE, "COUPE_BASE"},
               {CARSLOT_FRONT_BUMPER, "BUMPER", 0, front},
               {CARSLOT_WIDE_BODY, "WIDE", wideLevel, wideOnly}});
        CarRenderInfo *info = CreateCarRenderInfo(Ride.get(), nullptr);
        // At level 0 the wide body counts as stock and the bumper's two pairs give 4; at level 1
        // the wide body's single pair gives 2, and the bumper's second pair must not be added.
        EXPECT_EQ(info->NeonTubes[CAR_NEON_BODY].Count, wideLevel == 0 ? 4 : 2) << wideLevel;
        DestroyCarRenderInfo(info);
        Clear();
    }
}

TEST_F(CarRenderTest, MarkersFeedTheirEmitterListsAndLightsTheirGroupLists)
{
    Build({{CARSLOT_BASE, "COUPE_BASE", 0, {"LEFT_HEADLIGHT", "RIGHT_BRAKELIGHT", "EXHAUST_LEFT", "EXHAUST", "ENGINE"}}});
    CarRenderInfo *info = CreateCarRenderInfo(Ride.get(), nullptr);
    EXPECT_EQ(info->CountEmitterPositions(0), 1);
    for (int l = 1; l <= 8; l++) EXPECT_EQ(info->CountEmitterPositions(l), 1) << l;
    EXPECT_EQ(info->CountEmitterPositions(9), 1);
    // EXHAUST_LEFT and EXHAUST share list 10, which is why it holds two positions where the others
    // checked here hold one.
    EXPECT_EQ(info->CountEmitterPositions(10), 2);
    EXPECT_EQ(info->CountEmitterPositions(18), 1);
    EXPECT_EQ(info->CountEmitterPositions(20), 1);
    EXPECT_EQ(info->CountEmitterPositions(19), 1);
    EXPECT_EQ(info->CountEmitterPositions(23), 1);
    // Of the five markers the headlight and the brake light make flares; the exhausts and the
    // engine do not.
    EXPECT_EQ(info->NumFlares, 2);
    DestroyCarRenderInfo(info);
}

TEST_F(CarRenderTest, DestructionGivesBackEveryModelNodeAndPaletteEntry)
{
    // Both baselines are taken before the build, so whatever the creations below take from the
    // pools must be back when they are compared again.
    const int models = GetCarPartModelPool()->CountAllocated();
    const int nodes = CountCarEmitterPositions();
    Build({{CARSLOT_BASE, "COUPE_BASE", 0, {"LEFT_HEADLIGHT", "EXHAUST", "ENGINE"}},
           {CARSLOT_BODY, "COUPE_BODY"},
           {CARSLOT_TRUNK_AUDIO, "AUDIO_BOX", 3, {"MARKER_AUDIO_COMP_0", "MARKER_TRUNK_NEON_START_0", "MARKER_TRUNK_NEON_END_0"}},
           {CARSLOT_NOS_PURGE, "PURGE", 1, {}, {{"HOODEMITTER", 0x1234}, {"WHEELEMITTER", 0x5678}, {"WHEELLEFT", 1}}, false}});
    sFlowState = RENDER_GAMEFLOW_IN_FRONTEND;
    CarRenderInfo *a = CreateCarRenderInfo(Ride.get(), nullptr);
    // A second car from the same ride shows that palette entries are taken per car: two cars use
    // four.
    CarRenderInfo *b = CreateCarRenderInfo(Ride.get(), nullptr);
    EXPECT_NE(a->AudioMarkers[0], nullptr);
    EXPECT_EQ(a->NeonTubes[CAR_NEON_TRUNK].Count, 2);
    EXPECT_EQ(a->CountEmitterPositions(29), 1);
    EXPECT_EQ(CountUsedPurgePalettes(), 4);
    EXPECT_GT(GetCarPartModelPool()->CountAllocated(), models);
    DestroyCarRenderInfo(a);
    DestroyCarRenderInfo(b);
    EXPECT_EQ(GetCarPartModelPool()->CountAllocated(), models);
    EXPECT_EQ(CountCarEmitterPositions(), nodes);
    EXPECT_EQ(CountUsedPurgePalettes(), 0);

    // A trunk audio box with only its finest solid: the coarser levels draw that model, which
    // the render data holds (and gives back) once.
    Clear();
    TestCarPart box(CARSLOT_TRUNK_AUDIO, "AUDIO_BOX", 3, {"MARKER_AUDIO_COMP_0"});
    // Leaves the box with level 0 alone, so the coarser levels find no solid.
    box.SolidLevels = 1;
    Build({{CARSLOT_BASE, "COUPE_BASE"}, box});
    CarRenderInfo *c = CreateCarRenderInfo(Ride.get(), nullptr);
    ASSERT_NE(c->TrunkAudioModels[0][0], nullptr);
    // Unlike the part models, which repeat the finer pointer in the coarser levels, the trunk
    // audio entries stay null here.
    for (int k = 1; k < CAR_MODEL_LEVELS; k++) EXPECT_EQ(c->TrunkAudioModels[0][k], nullptr) << k;
    EXPECT_NE(c->AudioMarkers[0], nullptr);
    DestroyCarRenderInfo(c);
    EXPECT_EQ(GetCarPartModelPool()->CountAllocated(), models) << "no model given back twice";
}

TEST_F(CarRenderTest, AModelWithoutItsSolidFallsBackToTheFinerLevel)
{
    Build({{CARSLOT_BASE, "COUPE_BASE"}});
    // Build has loaded the solids of the four levels; they go before the creation so that the
    // models cannot find them. The ride and its parts stay.
    UnloadSolids();
    // Only the finest solid comes back.
    ChunkWriter cw;
    SolidDesc a{"COUPE_BASE_A", bVector3(-2, -1, 0), bVector3(2, 1, 1.4f), bVector3(0, 0, 0.7f), 2.0f};
    WriteSolidPackChunk(cw, "ONE", &a, 1);
    // The new pack goes into the fixture's own member, because TearDown unloads through it.
    Solids.reset(new PoolTree(cw.Bytes().Bytes()));
    ASSERT_EQ(LoadSolidPackChunk(Solids->Chunks()[0]), 1);
    CarRenderInfo *info = CreateCarRenderInfo(Ride.get(), nullptr);
    eModel *const *levels = info->PartModels[CARSLOT_BASE][0];
    ASSERT_NE(levels[0], nullptr);
    // The coarser entries hold the same pointer as level 0, so code that releases the models must
    // not treat them as four separate ones.
    for (int k = 1; k < 4; k++) EXPECT_EQ(levels[k], levels[0]) << k;
    // The box is the solid's bounds grown by 0.1: -2 becomes -2.1 at the low end of x, and 1.4
    // becomes 1.5 at the top.
    EXPECT_FLOAT_EQ(info->BoxMin.x, -2.1f);
    EXPECT_FLOAT_EQ(info->BoxMax.z, 1.5f);
    const int models = GetCarPartModelPool()->CountAllocated();
    DestroyCarRenderInfo(info);
    EXPECT_LT(GetCarPartModelPool()->CountAllocated(), models);
}
} // namespace

namespace
{
TEST_F(CarRenderTest, ACacheDropMakesEveryReplacementLookItsTextureUpAgain)
{
    Build({{CARSLOT_BASE, "COUPE_BASE"}});
    CarRenderInfo *info = CreateCarRenderInfo(Ride.get(), nullptr);
    // One entry in each of four arrays is set to null, a value different from the look-up mark, so
    // an array the drop passed over would still show its null.
    info->BodyReplacements[0].Texture = nullptr;
    info->KitCarbonReplacements[72].Texture = nullptr;
    info->DecalReplacements[3][2].Texture = nullptr;
    info->RightBrakeReplacements[1].Texture = nullptr;
    // The drop is called through the link table, so the renderer's functions must be installed
    // first; the reset below keeps them from leaking into later tests.
    InstallCarRenderCarLinks();
    gCarLinks.DropCarRenderCache();
    EXPECT_EQ(info->BodyReplacements[0].Texture, EREPLACEMENT_LOOK_UP);
    EXPECT_EQ(info->KitCarbonReplacements[72].Texture, EREPLACEMENT_LOOK_UP);
    EXPECT_EQ(info->DecalReplacements[3][2].Texture, EREPLACEMENT_LOOK_UP);
    EXPECT_EQ(info->RightBrakeReplacements[1].Texture, EREPLACEMENT_LOOK_UP);
    ResetCarLinks();
    DestroyCarRenderInfo(info);
}
} // namespace

namespace
{
TEST_F(CarRenderTest, BuildingAndDrawingNeverDrawFromTheGlobalSequence)
{
    Build({{CARSLOT_BASE, "COUPE_BASE", 0, {"LEFT_HEADLIGHT"}}});
    bSetRandomSeed(1234);
    // Remembers the first number after the seed. The same seed is set again before the creation,
    // so if building took even one number, the draw afterwards would return a later one.
    const unsigned expected = bRandom(100000);
    bSetRandomSeed(1234);
    CarRenderInfo *info = CreateCarRenderInfo(Ride.get(), nullptr);
    EXPECT_LT(info->FlarePhase, 8u);
    EXPECT_EQ(bRandom(100000), expected);
    DestroyCarRenderInfo(info);
}
} // namespace

namespace
{
TEST_F(CarRenderTest, AnEffectFiresAtItsPositionListAndNeverPastTheThirtyLists)
{
    Build({{CARSLOT_BASE, "COUPE_BASE", 0, {"EXHAUST", "EXHAUST_LEFT"}}});
    CarRenderInfo *info = CreateCarRenderInfo(Ride.get(), nullptr);
    // These emitters live on the stack and are linked into the lists by hand, so no particle chunk
    // is needed to count updates.
    AcidEmitter smoke, purge;
    memset(&smoke, 0, sizeof(smoke));
    memset(&purge, 0, sizeof(purge));
    bIdentity(&smoke.Matrix);
    bIdentity(&purge.Matrix);
    smoke.Matrix.v3 = bVector4(1, 2, 3, 1);
    info->EmitterLists[11].AddTail(&smoke);
    info->EmitterLists[14].AddTail(&purge);
    bMatrix4 m;
    bIdentity(&m);
    const bVector3 at(10, 20, 0), v(1, 0, 0);
    // List 10 holds the two exhausts, so one emitter is updated twice. List 5, used further down,
    // holds one position and gives 1.
    EXPECT_EQ(info->UpdateEffect(11, 1.0f, 0, 10, at, m, v), 2) << "one update per exhaust";
    EXPECT_FLOAT_EQ(smoke.Matrix.v3.x, 1.0f) << "the emitter's own matrix comes back";
    EXPECT_FLOAT_EQ(smoke.Velocity[0], 1.0f);
    EXPECT_EQ(info->UpdateEffect(11, 1.0f, 0, 5, at, m, v), 1) << "wheel 0";
    EXPECT_EQ(info->UpdateEffect(11, 0.0f, 0, 10, at, m, v), 0) << "no intensity";
    // Position lists run from 0 to 29, so 30 is the first index past the end; -1 checks the lower
    // bound.
    for (int kind : {30, 45, -1}) EXPECT_EQ(info->UpdateEffect(11, 1.0f, 0, kind, at, m, v), 0) << kind;
    // Nothing was added to type 13; the 2 comes from the emitter in list 14, updated at both
    // exhausts.
    EXPECT_EQ(info->UpdateEffect(13, 1.0f, 0, 10, at, m, v), 2) << "the hood purge runs on into the wheel purge";
    EXPECT_EQ(info->UpdateEffect(30, 1.0f, 0, 10, at, m, v), 0);
    // The lists must let go of the stack emitters before the render data is destroyed with them.
    info->EmitterLists[11].Clear();
    info->EmitterLists[14].Clear();
    DestroyCarRenderInfo(info);
}
// The demo's car effect groups: each car's render data clones their templates, which wait until
// the car fires its effect (nitro here) at its emitter positions.
TEST_F(CarRenderTest, TheDemoCarEffectsAreClonedForEachCarAndWaitUntilFired)
{
    InitParticlePools();
    InitAcidParticlePool();
    AcidResetGroups();
    bMatrix4 identity;
    bIdentity(&identity);
    eGetView(1)->SetCamera(identity, 0x3000);
    eGetView(1)->Active = 1;
    // The options are global, so they are copied here and put back at the end for the tests that
    // follow.
    const RenderOptions saved = TheRenderOptions;
    TheRenderOptions.ParticleSystemEnable = 1;
    AcidGetWorldGroup()->Update(0.0f);
    ChunkWriter w;
    WriteDemoParticleChunk(w);
    PoolTree particles(w.Bytes().Bytes());
    std::vector<bChunk *> loaded;
    // Keeps the chunks the loader accepted, so that the cleanup unloads exactly those, in reverse
    // order.
    for (bChunk *c : particles.Chunks())
        if (LoadAcidEmitterChunk(c) == 1) loaded.push_back(c);
    ASSERT_FALSE(loaded.empty());
    for (const char *group : {"CARFX_SKID_SMOKE", "CARFX_NITRO", "CARFX_EXHAUST_SMOKE"})
        EXPECT_EQ(AcidCountGroupEmitters(bStringHash(group)), 1) << group;

    Build({{CARSLOT_BASE, "COUPE_BASE"}});
    CarRenderInfo *info = CreateCarRenderInfo(Ride.get(), nullptr);
    // Types 3, 10 and 11 each receive one clone, matching the single emitter counted in each of
    // the three groups.
    for (int type : {3, 10, 11}) EXPECT_EQ(info->CountEmitters(type), 1) << type;
    EXPECT_EQ(info->CountEmitters(4), 0) << "no group of that name";
    AcidGetWorldGroup()->Update(0.5f);
    EXPECT_EQ(AcidGetWorldGroup()->CountParticles(), 0) << "the templates and their clones wait";
    bMatrix4 m;
    bIdentity(&m);
    const bVector3 at(0, 0, 5), v(0, 0, 0);
    EXPECT_EQ(info->UpdateEffect(10, 1.0f, 0, 0, at, m, v), 1) << "one emitter at the car's origin";
    EXPECT_GT(AcidGetWorldGroup()->CountParticles(), 0);
    // The car goes before the chunks, as its emitters were cloned from the templates these hold.
    DestroyCarRenderInfo(info);

    for (auto it = loaded.rbegin(); it != loaded.rend(); ++it) UnloadAcidEmitterChunk(*it);
    AcidResetGroups();
    ReleaseAcidParticlePool();
    TheRenderOptions = saved;
    eGetView(1)->Active = 0;
}
} // namespace
