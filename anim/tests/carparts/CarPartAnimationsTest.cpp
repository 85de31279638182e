// Car-part animations: the 0x37100 records make a parts scene per car type with an animation per
// part style; parts open and close on request, reverse from where they are, doors close the way
// they opened, and the renderer's questions are answered for parts with and without clips.
#include "anim/AnimPools.h"
#include "base/SlotPool.h"
#include "anim/banks/AnimBanks.h"
#include "anim/banks/AnimGraphics.h"
#include "anim/carparts/CarPartAnimations.h"
#include "anim/controllers/AnimCtrl.h"
#include "base/MemoryPool.h"
#include "base/StringHash.h"
#include "base/WorldTime.h"
#include "base/core/tests/AlertCapture.h"
#include "base/files/bChunk.h"
#include "cars/parts/CarPartDatabase.h"
#include "cars/parts/CarTypeInfo.h"
#include "gfxlib/ZJGLMemory.h"
#include "gfxlib/animation/AnimMemoryPool.h"
#include "gfxlib/loader/DynamicRecord.h"
#include "gfxlib/loader/SymbolTypeRegistry.h"
#include "race/world/SpaceNode.h"
#include "tools/CarDataWriter.h"
#include "tools/ChunkWriter.h"
#include "tools/DemoSceneData.h"
#include "tools/DemoSkeleton.h"
#include "tools/ElfImageWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{

const uint32_t COUPE = bStringHash("COUPE");
const uint32_t HATCH = bStringHash("HATCH");   // no clips of its own
// Must spell the name SetUp gives to car type 8, since its key is the hash of that name.
const uint32_t NO_WIDE = bStringHash("TYPE8"); // car type 8

// Loads car types, a skeleton, an animation bank and three parts records from chunks built in
// memory, then unloads them after each test. The scenes, remembered styles and clock are global,
// so SetUp and TearDown have to leave nothing behind for the next test.
class CarPartAnimationsTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        InitAnimationMemoryHooks();
        CreateAnimCtrlPool();
        // Remembered door styles outlive the scenes. Without this, the style one test opened a
        // door with could decide how a door closes in another.
        PartsAnimations::ForgetRememberedStyles();
        gWorldTime.Ticks4000 = 0;
        // Car types 0..10; type 8 is the one whose record is loaded below.
        CarDataWriter cars;
        for (int i = 0; i <= 10; i++)
            cars.AddCarType({"TYPE" + std::to_string(i)});
        mCarTypes = Place(cars.BuildCarTypeChunk());
        // The car types go in before the parts records, because the record with the NO_WIDE key
        // belongs to type 8 and gets fewer rows for it.
        ASSERT_EQ(LoadCarPartChunks((bChunk *)mCarTypes), 1);
        ASSERT_NE(GetCarTypeInfoByIndex(8), nullptr);
        ASSERT_EQ(GetCarTypeInfoByIndex(8)->Key, NO_WIDE);

        std::vector<uint8_t> tree;
        AppendDemoSkeletonChunks(&tree);
        ChunkWriter w;
        // Skeletons come first, then the bank with the clips, then the records that use them. The
        // loading loop below walks the buffer in this order, so moving a block here changes the
        // load order.
        w.Bytes().WriteBytes(tree.data(), tree.size());
        AddResourceObjectChunk(&w, BCHUNK_ANIMATION_BANK, BuildDemoCarPartBankImage());
        for (uint32_t key : {COUPE, HATCH, NO_WIDE})
        {
            w.AlignNextPayload(16);
            w.AddChunk(BCHUNK_CAR_PART_ANIMATIONS, BuildDemoCarPartRecord(key).data(), sizeof(CarPartAnimRecord));
        }
        mSize = w.Bytes().Size();
        mBuffer = Place(w.Bytes().Bytes());
        // Each chunk is offered to the three loaders in turn, and the loop does not look at their
        // results. Whether a record really made its scene is left to the tests.
        for (bChunk *c = First(); c < End(); c = c->GetNext())
        {
            LoadSkeletonChunk(c);
            LoadAnimationBankChunk(c);
            LoadCarPartsChunk(c);
        }
    }
    void TearDown() override
    {
        for (bChunk *c = First(); c < End(); c = c->GetNext())
        {
            UnloadCarPartsChunk(c);
            UnloadAnimationBankChunk(c);
            UnloadSkeletonChunk(c);
        }
        // These two checks run after each test, also when parts were left in mid-motion, so a
        // controller that unloading fails to return to its pool shows up here.
        EXPECT_EQ(PartsAnimations::FindScene(COUPE), nullptr);
        EXPECT_EQ(GetAnimCtrlPool()->CountAllocated(), 0);
        // Removed space nodes wait in a queue, so it is emptied while the memory pools and their
        // free function still exist.
        ReleaseQueuedSpaceNodes();
        UnloadCarPartChunks((bChunk *)mCarTypes);
        ResetCarPartDatabase();
        // The buffers are freed after their chunks are unloaded, because unloading walks the chunk
        // headers inside them.
        bFree(mBuffer);
        bFree(mCarTypes);
        ZJGL::DestroyAnimMemoryPools();
        ZJGL::gSymbolTypes.Destroy();
        // The hooks installed at the start of SetUp are cleared last, after the pools and the
        // symbol types have been destroyed.
        ZJGL::SetAllocFunction(nullptr);
        ZJGL::SetFreeFunction(nullptr);
    }
    // Copies the bytes into a 16-byte aligned block, matching the alignment the records ask for in
    // the chunk writer. The caller owns the block and returns it with bFree.
    static uint8_t *Place(const std::vector<uint8_t> &bytes)
    {
        uint8_t *b = (uint8_t *)bMalloc((int)bytes.size(), ALLOC_ALIGN(16));
        std::memcpy(b, bytes.data(), bytes.size());
        return b;
    }
    bChunk *First() const { return (bChunk *)mBuffer; }
    bChunk *End() const { return (bChunk *)(mBuffer + mSize); }
    // Sets the world clock to an absolute time at 4000 ticks a second, so At(10.25f) gives 41000.
    // Adding a half rounds to the nearest tick instead of cutting off.
    static void At(float seconds) { gWorldTime.Ticks4000 = (int32_t)(seconds * 4000.0f + 0.5f); }

    uint8_t *mBuffer = nullptr;
    uint8_t *mCarTypes = nullptr;
    size_t mSize = 0;
};

int CountAnimations(CAnimCarPartsScene *scene, bool withController)
{
    int n = 0;
    // The list ends at its own end marker, not at null. Without the flag each node counts; with
    // it, just those that have a controller.
    for (CarPartAnimation *a = scene->Animations.GetHead(); a != scene->Animations.EndOfList(); a = a->GetNext())
        n += !withController || a->Ctrl != nullptr;
    return n;
}

TEST_F(CarPartAnimationsTest, EachRecordMakesAPartsSceneAndTypesEightToTenHaveNoWideDoors)
{
    CAnimCarPartsScene *coupe = PartsAnimations::FindScene(COUPE);
    ASSERT_NE(coupe, nullptr);
    EXPECT_EQ(coupe->NameHash, bStringHashAppend("PartsAnimations", COUPE));
    EXPECT_EQ(CountAnimations(coupe, false), CAR_PART_TABLE_ROWS);
    // One each for hood and trunk, and two doors times two styles make the six. The remaining rows
    // still get an animation, but with no controller.
    EXPECT_EQ(CountAnimations(coupe, true), 6); // hood, trunk, both doors in two styles
    // The hood is looked up by position, as the second node, so this check also depends on the
    // order of the rows in the parts table.
    const CarPartAnimation *hood = coupe->Animations.GetHead()->GetNext();
    EXPECT_EQ(hood->PartHash, bStringHash("COUPE_ZAM_HOOD_REG"));
    ASSERT_NE(hood->Ctrl, nullptr);
    EXPECT_EQ(hood->Ctrl->Flags, 0x2Au | ANIMCTRL_START_DELAY);
    EXPECT_EQ(hood->Ctrl->OwnerTag, (int32_t)hood->PartHash);

    EXPECT_EQ(CountAnimations(PartsAnimations::FindScene(HATCH), false), CAR_PART_TABLE_ROWS);
    // A type without clips still gets a node for each row, which is what lets its parts be
    // requested and drawn at rest.
    EXPECT_EQ(CountAnimations(PartsAnimations::FindScene(HATCH), true), 0);
    // Eight rows fewer: the wide doors are left out for this type instead of being added without a
    // controller.
    EXPECT_EQ(CountAnimations(PartsAnimations::FindScene(NO_WIDE), false), CAR_PART_TABLE_ROWS - 8);
}

TEST_F(CarPartAnimationsTest, WithoutASceneOrAStatePartsAreClosedAndNothingIsRequested)
{
    EXPECT_EQ(PartsAnimations::Find(bStringHash("NOCAR"), CAR_PART_HOOD), CAR_PART_CLOSED);
    // COUPE has a scene here but no part of it has been requested yet. The answer is the same as
    // for an unknown car, and GetMatrix returns false until a request has made a state.
    EXPECT_EQ(PartsAnimations::Find(COUPE, CAR_PART_HOOD), CAR_PART_CLOSED);
    EXPECT_EQ(PartsAnimations::Request(bStringHash("NOCAR"), CAR_PART_HOOD, 1, 0, 1.0f, 0), nullptr);
    bMatrix4 m;
    EXPECT_FALSE(PartsAnimations::GetMatrix(COUPE, CAR_PART_HOOD, &m, 0));
    EXPECT_EQ(PartsAnimations::GetValue(COUPE, CAR_PART_HOOD, 0), 0.0f);
}

TEST_F(CarPartAnimationsTest, APartWithoutClipsHasNoValueAndShowsItsRestMatrix)
{
    // The request succeeds and makes a state even though there is nothing to play, so GetMatrix
    // below returns true and falls back to the rest matrix.
    ASSERT_NE(PartsAnimations::Request(HATCH, CAR_PART_TRUNK, 1, 0, 1.0f, 0), nullptr);
    EXPECT_EQ(PartsAnimations::GetValue(HATCH, CAR_PART_TRUNK, 0), 0.0f);
    bMatrix4 m, rest;
    ASSERT_TRUE(PartsAnimations::GetMatrix(HATCH, CAR_PART_TRUNK, &m, 0));
    ASSERT_TRUE(PartsAnimations::GetRestMatrix(HATCH, CAR_PART_TRUNK, &rest, 0));
    // Compared byte for byte, since the rest matrix should come through unchanged and not merely
    // close.
    EXPECT_EQ(std::memcmp(&m, &rest, sizeof(m)), 0);
    EXPECT_EQ(rest.v3.y, -1.6f); // the trunk's place in the record
}

TEST_F(CarPartAnimationsTest, AHoodOpensOverItsClipAndReversesFromWhereItIs)
{
    // Starting at 10 and not 0 shows that progress counts from the time of the request. The clip
    // lasts one second, so 10.25 gives 0.25.
    At(10.0f);
    CarPartStateEntry *state = PartsAnimations::Request(COUPE, CAR_PART_HOOD, 1, 0, 1.0f, 0);
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->State, CAR_PART_OPENING);
    bMatrix4 quarter, half, m;
    At(10.25f);
    ASSERT_TRUE(PartsAnimations::GetMatrix(COUPE, CAR_PART_HOOD, &quarter, 0));
    EXPECT_NEAR(PartsAnimations::GetValue(COUPE, CAR_PART_HOOD, 0), 0.25f, 1e-3f);
    At(10.5f);
    ASSERT_TRUE(PartsAnimations::GetMatrix(COUPE, CAR_PART_HOOD, &half, 0));
    EXPECT_NE(std::memcmp(&quarter, &half, sizeof(m)), 0);
    EXPECT_NEAR(half.v3.y, 1.2f, 1e-5f); // the hinge of the clip

    // Asked to close half-way, it starts closing from the angle it has.
    PartsAnimations::Request(COUPE, CAR_PART_HOOD, 0, 0, 1.0f, 0);
    EXPECT_EQ(PartsAnimations::Find(COUPE, CAR_PART_HOOD), CAR_PART_CLOSING);
    // The clock has not moved since the half-way matrix was read, so any difference here would be
    // a visible jump at the moment of reversal.
    ASSERT_TRUE(PartsAnimations::GetMatrix(COUPE, CAR_PART_HOOD, &m, 0));
    for (int k = 0; k < 16; k++)
        EXPECT_NEAR((&m.v0.x)[k], (&half.v0.x)[k], 1e-5f);
    // A quarter second after turning back at 0.5 the hood is at 0.25 again, so it must match the
    // matrix taken on the way up. It is shut at 11.0, just before the next time set.
    At(10.75f);
    ASSERT_TRUE(PartsAnimations::GetMatrix(COUPE, CAR_PART_HOOD, &m, 0));
    for (int k = 0; k < 16; k++)
        EXPECT_NEAR((&m.v0.x)[k], (&quarter.v0.x)[k], 1e-5f);
    At(11.05f);
    // Called for its effect and not its result: drawing the part after the clip's end lets the
    // state move on from closing to closed.
    PartsAnimations::GetMatrix(COUPE, CAR_PART_HOOD, &m, 0);
    EXPECT_EQ(PartsAnimations::Find(COUPE, CAR_PART_HOOD), CAR_PART_CLOSED);

    // A close request while closed changes nothing.
    PartsAnimations::Request(COUPE, CAR_PART_HOOD, 0, 0, 1.0f, 0);
    EXPECT_EQ(PartsAnimations::Find(COUPE, CAR_PART_HOOD), CAR_PART_CLOSED);
}

TEST_F(CarPartAnimationsTest, AFirstRequestToCloseMakesNoMotion)
{
    // The request still returns a state, but one that is closed already. Five seconds later
    // nothing has moved, while GetMatrix now succeeds because the state exists.
    ASSERT_NE(PartsAnimations::Request(COUPE, CAR_PART_TRUNK, 0, 0, 1.0f, 0), nullptr);
    EXPECT_EQ(PartsAnimations::Find(COUPE, CAR_PART_TRUNK), CAR_PART_CLOSED);
    At(5.0f);
    bMatrix4 m;
    ASSERT_TRUE(PartsAnimations::GetMatrix(COUPE, CAR_PART_TRUNK, &m, 0));
    EXPECT_EQ(PartsAnimations::Find(COUPE, CAR_PART_TRUNK), CAR_PART_CLOSED);
    EXPECT_EQ(PartsAnimations::GetValue(COUPE, CAR_PART_TRUNK, 0), 0.0f);
}

TEST_F(CarPartAnimationsTest, ADoorOpenedWithAStyleClosesWithIt)
{
    ASSERT_NE(PartsAnimations::Request(COUPE, CAR_PART_LEFT_DOOR, 1, 4, 1.0f, 0), nullptr);
    EXPECT_EQ(PartsAnimations::GetRememberedStyle(CAR_PART_LEFT_DOOR), 4);
    bMatrix4 m;
    At(1.0f);
    PartsAnimations::GetMatrix(COUPE, CAR_PART_LEFT_DOOR, &m, 0); // no wide-door clips: open at once
    EXPECT_EQ(PartsAnimations::Find(COUPE, CAR_PART_LEFT_DOOR), CAR_PART_OPEN);
    // The close request passes style 0, yet the door keeps 4, the style it was opened with. Taking
    // the request's style would swap the door to another hinge as it starts to close.
    PartsAnimations::Request(COUPE, CAR_PART_LEFT_DOOR, 0, 0, 1.0f, 0);
    EXPECT_EQ(PartsAnimations::Find(COUPE, CAR_PART_LEFT_DOOR), CAR_PART_CLOSING);
    EXPECT_EQ(PartsAnimations::GetStyle(COUPE, CAR_PART_LEFT_DOOR, 0), 4);
    bMatrix4 rest;
    ASSERT_TRUE(PartsAnimations::GetRestMatrix(COUPE, CAR_PART_LEFT_DOOR, &rest, 0));
    EXPECT_EQ(rest.v3.x, -0.8f);

    // Reopened with the scissor style, it closes as a scissor door, even half-way.
    At(2.0f);
    // Drawn at 2.0 so that the wide door's closing is finished before the next request; the
    // scissor style then starts from a closed door.
    PartsAnimations::GetMatrix(COUPE, CAR_PART_LEFT_DOOR, &m, 0);
    PartsAnimations::Request(COUPE, CAR_PART_LEFT_DOOR, 1, 1, 1.0f, 0);
    At(2.5f);
    // Half a second into the opening the door is still moving, and style 1 must hold although the
    // request again says 0.
    PartsAnimations::Request(COUPE, CAR_PART_LEFT_DOOR, 0, 0, 1.0f, 0);
    EXPECT_EQ(PartsAnimations::GetStyle(COUPE, CAR_PART_LEFT_DOOR, 0), 1);
}

TEST_F(CarPartAnimationsTest, SplitHoodsShowOneHalfPerSideAndResetsDropDoorsAndSpecialHoods)
{
    PartsAnimations::Request(COUPE, CAR_PART_HOOD, 1, 2, 1.0f, 0);
    PartsAnimations::Request(COUPE, CAR_PART_RIGHT_DOOR, 1, 0, 1.0f, 0);
    PartsAnimations::Request(COUPE, CAR_PART_TRUNK, 1, 0, 1.0f, 0);
    // One request with style 2 covers both halves: side 0 is drawn with style 2 and side 1 with
    // style 3.
    const int cases[][3] = {{0, 2, 2}, {1, 2, 3}}; // side, request style, drawing style
    for (const int *c : cases)
        EXPECT_EQ(PartsAnimations::GetStyle(COUPE, CAR_PART_HOOD, c[0]), c[2]);
    bMatrix4 rest;
    EXPECT_TRUE(PartsAnimations::GetRestMatrix(COUPE, CAR_PART_HOOD, &rest, 1));
    // The reset closes the door and the hood opened with the split style, but the trunk goes on
    // opening. Callers cannot count on it to shut each part.
    PartsAnimations::ResetStates();
    EXPECT_EQ(PartsAnimations::Find(COUPE, CAR_PART_HOOD), CAR_PART_CLOSED);
    EXPECT_EQ(PartsAnimations::Find(COUPE, CAR_PART_RIGHT_DOOR), CAR_PART_CLOSED);
    EXPECT_EQ(PartsAnimations::Find(COUPE, CAR_PART_TRUNK), CAR_PART_OPENING);
}

TEST_F(CarPartAnimationsTest, AShortRecordIsRefusedAndDeletingScenesDropsThem)
{
    ChunkWriter w;
    w.AlignNextPayload(16);
    // The record is built whole, but just its first 100 bytes go into the chunk, so the size is
    // what the loader has to object to.
    w.AddChunk(BCHUNK_CAR_PART_ANIMATIONS, BuildDemoCarPartRecord(bStringHash("SHORT")).data(), 100);
    uint8_t *b = Place(w.Bytes().Bytes());
    bChunk *c = (bChunk *)b;
    // Aligning the payload can put padding ahead of the record, so the first chunk in the buffer
    // need not be the one wanted.
    while (c->GetID() != BCHUNK_CAR_PART_ANIMATIONS)
        c = c->GetNext();
    {
        AlertCapture alerts;
        // The loader returns 1 for a refused record too: the chunk counts as handled, and the
        // alert is what tells of the refusal. Unloading it below must also cope with there being
        // no scene.
        EXPECT_EQ(LoadCarPartsChunk(c), 1);
        EXPECT_NE(alerts.Get().find("refused"), std::string::npos);
    }
    EXPECT_EQ(PartsAnimations::FindScene(bStringHash("SHORT")), nullptr);
    EXPECT_EQ(UnloadCarPartsChunk(c), 1);
    bFree(b);

    // The HATCH record stays loaded, so TearDown unloads it after its scene has gone; unloading
    // has to accept that.
    PartsAnimations::DeleteScenes(HATCH);
    EXPECT_EQ(PartsAnimations::FindScene(HATCH), nullptr);
    EXPECT_NE(PartsAnimations::FindScene(COUPE), nullptr);
}

} // namespace
