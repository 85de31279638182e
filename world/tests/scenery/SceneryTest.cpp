// Section scenery: packed transforms, model binding and mirroring at load, the
// override groups, the instance tree walk of a view and the sections a view draws.
#include "base/FrameMalloc.h"
#include "base/StringHash.h"
#include "base/bMatrix.h"
#include "tools/TrackDataWriter.h"
#include "world/scenery/SceneryDraw.h"
#include "world/scenery/SceneryGroups.h"
#include "world/scenery/SceneryInstance.h"
#include "world/scenery/SectionScenery.h"
#include "world/sections/SectionSlotTable.h"
#include "world/sections/ViewSections.h"
#include "world/sections/VisibleSectionManager.h"
#include "world/tests/WorldTestData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <set>

namespace
{
// Takes section scenery from load to draw and checks what happens at each stage. The fixture
// installs callbacks that record model handles in these vectors and answer with sDirection and
// sView, so a test steers the world by setting those two. Sections are described, written as
// chunks and loaded through a LoadedTree, then found in the SectionSlotTable. Drawing needs a
// fixed order: BeginSceneryView takes in the view, CollectSectionScenery fills the draw context,
// and DrawCollectedScenery passes the entries on to RenderModel.
std::vector<uint32_t> sBound;
std::vector<uint32_t> sReleased;
int sDirection;
WorldViewInfo sView;
std::vector<uint32_t> sDrawn;

// The name's hash serves as the model handle, so a test can compare handles with bStringHash
// directly. A released set reads 0.
uint32_t InitModel(uint32_t hash)
{
    sBound.push_back(hash);
    return hash;
}
void UnInitModel(uint32_t model)
{
    sReleased.push_back(model);
}
int Direction()
{
    return sDirection;
}
// Hands out a copy of sView for whichever view is asked for. A change to sView therefore takes
// effect at the next BeginSceneryView.
bool ViewInfo(int, WorldViewInfo *info)
{
    *info = sView;
    return true;
}
void RenderModel(int, uint32_t model, const bMatrix4 *, uint32_t, bool)
{
    sDrawn.push_back(model);
}

// An unturned instance of scale 1 on the x axis. The last field, -1, gives it no visibility row,
// so the view's visibility bit does not affect it.
SceneryInstanceDesc Instance(int model, float x, uint16_t flags)
{
    return {model, bVector3(x, 0.0f, 0.0f), 0.0f, bVector3(1.0f, 1.0f, 1.0f), flags, -1};
}

// Set 0 names TREE twice, set 1 has no models and set 2 has one, which covers shared, empty and
// partly filled sets. The instances use set 0 and stand 10 apart from x = 0.
SectionSceneryDesc Section(int number, int instances)
{
    SectionSceneryDesc d;
    d.SectionNumber = number;
    d.Models.push_back({{"TREE_LOW", "TREE", "TREE"}, 2.0f});
    d.Models.push_back({{"", "", ""}, 2.0f});
    d.Models.push_back({{"ROCK", "", ""}, 1.0f});
    for (int i = 0; i < instances; i++)
        d.Instances.push_back(Instance(0, 10.0f * i, 0x60));
    return d;
}

class SceneryTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ResetWorldLinks();
        gWorldRenderLinks.InitModel = InitModel;
        gWorldRenderLinks.UnInitModel = UnInitModel;
        gWorldRaceLinks.GetRaceDirection = Direction;
        gWorldRenderLinks.GetViewInfo = ViewInfo;
        gWorldRenderLinks.RenderModel = RenderModel;
        sBound.clear();
        sReleased.clear();
        sDrawn.clear();
        sDirection = 0;
        sView = WorldViewInfo();
        // The camera stands at x = -50 and looks along +x, so instances from x = 0 onwards lie
        // ahead of it.
        sView.CameraX = -50.0f;
        sView.DirectionX = 1.0f;
        sView.ProjectionScale = 400.0f;
        sView.VisibilityBit = -1;
        // Static because frame allocations go on using the memory after SetUp returns. The reset
        // hands each test the whole arena again.
        static char arena[65536];
        FrameMallocReset(arena, sizeof(arena));
    }
    void TearDown() override { ResetWorldLinks(); }
};

TEST_F(SceneryTest, PackedTransformsUnpackAndPackAgain)
{
    SceneryInstance s;
    std::memset(&s, 0, sizeof(s));
    bMatrix4 m;
    bIdentity(&m);
    // A quarter turn about z, whose entries are 0, 1 and -1, together with a whole-numbered
    // position. These survive packing without rounding, so the matrix read back can be compared
    // exactly.
    m.v0 = bVector4(0.0f, 1.0f, 0.0f, 0.0f);
    m.v1 = bVector4(-1.0f, 0.0f, 0.0f, 0.0f);
    m.v3 = bVector4(5.0f, 6.0f, 7.0f, 1.0f);
    s.SetMatrix(m);
    // Rotations are kept as 16-bit integers in which 8192 stands for 1.0.
    EXPECT_EQ(s.Rotation[0][1], 8192);
    EXPECT_EQ(s.Rotation[1][0], -8192);
    bMatrix4 back;
    s.GetMatrix(&back);
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++)
            EXPECT_EQ(back(r, c), m(r, c)) << r << "," << c;
    m.v2 = bVector4(0.0f, 0.0f, 9.0f, 0.0f);
    s.SetMatrix(m);
    // 9 x 8192 = 73728 does not fit, so the entry stops at 32767, just under 4.0. Without the hold
    // it would wrap to an unrelated value.
    EXPECT_EQ(s.Rotation[2][2], 32767) << "held inside 16 bits";
}

TEST_F(SceneryTest, MovedSceneryIsPutBack)
{
    SceneryInstance s;
    std::memset(&s, 0, sizeof(s));
    s.Rotation[0][0] = s.Rotation[1][1] = s.Rotation[2][2] = 8192;
    s.Position[0] = 4.0f;
    // The record has to be taken before the instance is changed, because it keeps the transform of
    // that moment for the release to put back.
    ASSERT_NE(RecordMovedScenery(&s), nullptr);
    s.Position[0] = 40.0f;
    s.Rotation[0][0] = 0;
    ReleaseAllMovedScenery();
    EXPECT_EQ(s.Position[0], 4.0f);
    EXPECT_EQ(s.Rotation[0][0], 8192);
    // A record of an instance whose section goes is forgotten, not restored.
    RecordMovedScenery(&s);
    s.Position[0] = 40.0f;
    // Takes a range of memory, so one call can cover a section's instances. The release writes
    // through the recorded pointers, so the range has to be forgotten before its memory is freed.
    ForgetMovedScenery(&s, sizeof(s));
    ReleaseAllMovedScenery();
    EXPECT_EQ(s.Position[0], 40.0f);
}

TEST_F(SceneryTest, ToggleKeyLeavesAHoleOrAppends)
{
    int16_t keys[4] = {0, 0, 0, 0};
    int count = 0;
    count = ToggleKey(keys, count, 4, 7);
    count = ToggleKey(keys, count, 4, 9);
    EXPECT_EQ(count, 2);
    // Toggling 7 a second time removes it by writing -1 into its slot. The count stays 2 because 9
    // keeps its place in slot 1.
    EXPECT_EQ(ToggleKey(keys, count, 4, 7), 2);
    EXPECT_EQ(keys[0], -1);
    // The hole in slot 0 is not filled: 5 and 6 go to slots 2 and 3, and 8, the fifth key
    // appended, goes to 4 % 4 = 0.
    count = ToggleKey(keys, count, 4, 5);
    count = ToggleKey(keys, count, 4, 6);
    count = ToggleKey(keys, count, 4, 8);
    // The count runs on past the capacity of 4, so it must not be used as the number of valid
    // slots.
    EXPECT_EQ(count, 5);
    EXPECT_EQ(keys[0], 8) << "the fifth key wraps to slot 0";
}

TEST_F(SceneryTest, ProjectedSizeIsFullAtTheCameraAndNothingBehindIt)
{
    SceneryDrawContext *c = GetSceneryDrawContext(0);
    // Fills the context from sView; the pointer taken above is to the same context, which the
    // sizes below are computed from.
    ASSERT_TRUE(BeginSceneryView(0));
    // The point is 0.5 from the camera, inside the radius of 1, so the size is the full projection
    // scale. The next line tests the edge, a distance of exactly 1.
    EXPECT_EQ(ProjectedSize(*c, bVector3(-50.0f, 0.5f, 0.0f), 1.0f), 400.0f);
    EXPECT_EQ(ProjectedSize(*c, bVector3(-49.0f, 0.0f, 0.0f), 1.0f), 400.0f) << "within the radius";
    // The point lies 10 behind the camera with a radius of 2, so no part of it reaches the view.
    EXPECT_EQ(ProjectedSize(*c, bVector3(-60.0f, 0.0f, 0.0f), 2.0f), 0.0f);
    // The distance of 40 is shortened by the radius to 38, and 2 x 400 / 38 is about 21.
    EXPECT_EQ(ProjectedSize(*c, bVector3(-10.0f, 0.0f, 0.0f), 2.0f), 2.0f * 400.0f / 38.0f);
    // An index beyond the contexts gives null and not a neighbouring one.
    EXPECT_EQ(GetSceneryDrawContext(22), nullptr);
}

TEST_F(SceneryTest, LoadingBindsEachDistinctModelOnceAndUnloadingReleasesThem)
{
    SectionSceneryDesc d = Section(105, 3);
    d.Models.push_back({{"SKY", "", ""}, 1.0f});
    ChunkWriter w;
    WriteSectionSceneryChunk(w, d);
    // A sky model hash in the last set is skipped.
    std::vector<uint8_t> bytes = w.Bytes().Bytes();
    // The writer stores the hash of a name, so the special sky hash cannot be asked for directly.
    // The loop below finds the hash of SKY on 4-byte steps and overwrites it before the load.
    const uint32_t sky = SKY_MODEL_HASH_A, skyName = bStringHash("SKY");
    for (size_t at = 0; at + 4 <= bytes.size(); at += 4)
        if (std::memcmp(bytes.data() + at, &skyName, 4) == 0)
            std::memcpy(bytes.data() + at, &sky, 4);
    LoadedTree tree(bytes);
    const SectionSlot *slot = SectionSlotTable::Get(105);
    ASSERT_NE(slot, nullptr);
    SectionScenery *s = slot->Scenery;
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->ModelCount, 4);
    EXPECT_EQ(s->InstanceCount, 3);
    EXPECT_EQ(s->OverridesApplied, 1);
    const std::vector<uint32_t> bound = {bStringHash("TREE_LOW"), bStringHash("TREE"), bStringHash("ROCK")};
    EXPECT_EQ(sBound, bound) << "TREE twice in a set binds once; SKY not at all";
    // The set's second model still gets its handle, although the model is bound just once for both
    // places that name it.
    EXPECT_EQ(s->Models.Get()[0].GetSecondModel(), bStringHash("TREE"));
    EXPECT_EQ(FindSceneryModelByKey(bStringHash("ROCK")), &s->Models.Get()[2]);
    EXPECT_EQ(FindSceneryInstanceByModelKey(bStringHash("TREE_LOW")), s->GetInstance(0));
    // A set released early (TREE_LOW and TREE once each) is not released again with its section.
    ReleaseSceneryModelSet(&s->Models.Get()[0]);
    // Two releases match the two binds of this set, TREE_LOW and the shared TREE. The handles are
    // set to 0, which keeps the unload from releasing them again.
    EXPECT_EQ(sReleased.size(), 2u);
    EXPECT_EQ(s->Models.Get()[0].GetModel(), 0u);
    EXPECT_EQ(s->Models.Get()[0].GetSecondModel(), 0u);
    ASSERT_TRUE(tree.Unload());
    EXPECT_EQ(SectionSlotTable::Get(105), nullptr);
    // The two from before plus ROCK.
    EXPECT_EQ(sReleased.size(), 3u);
    EXPECT_EQ(FindSceneryModelByKey(bStringHash("ROCK")), nullptr);
}

// A chunk whose first header is refused enters its section from a later one:
// the unload finds that header too, and the section leaves the list with its
// chunk (no record of freed memory stays behind for the next walk).
TEST_F(SceneryTest, ASectionEnteredFromALaterHeaderLeavesWithItsChunk)
{
    ChunkWriter w;
    w.BeginChunk(BCHUNK_SECTION_SCENERY);
    // Eight bytes are too few for a SectionScenery, so this first header is refused.
    const uint8_t tooShort[8] = {};
    w.AddChunk(BCHUNK_SCENERY_HEADER, tooShort, sizeof(tooShort));
    // Zeroed apart from the section number, so the section has no models, instances or tree and
    // the test is about the entry in the list alone.
    std::vector<uint8_t> header(sizeof(SectionScenery), 0);
    const int32_t number = 109;
    std::memcpy(header.data() + offsetof(SectionScenery, SectionNumber), &number, sizeof(number));
    w.AlignNextPayload(16);
    w.AddChunk(BCHUNK_SCENERY_HEADER, header.data(), header.size());
    w.EndChunk();
    LoadedTree tree;
    ASSERT_TRUE(tree.Load(w));
    const SectionSlot *slot = SectionSlotTable::Get(109);
    ASSERT_NE(slot, nullptr);
    ASSERT_NE(slot->Scenery, nullptr);
    EXPECT_EQ(SectionSceneryList.Head, slot->Scenery);
    // The unload must pass over the short header as the load did; stopping there would leave the
    // section in the list.
    ASSERT_TRUE(tree.Unload());
    EXPECT_EQ(SectionSlotTable::Get(109), nullptr);
    EXPECT_EQ(SectionSceneryList.Head, nullptr) << "the section left the list with its chunk";
}

TEST_F(SceneryTest, FlaggedInstancesAreMirroredForAReverseRace)
{
    SectionSceneryDesc d = Section(106, 0);
    d.Instances.push_back(Instance(0, 0.0f, 0x60 | SCENERY_FLAG_MIRROR));
    d.Instances.push_back(Instance(0, 5.0f, 0x60));
    ChunkWriter w;
    WriteSectionSceneryChunk(w, d);
    // Set before the load, because flagged instances are mirrored while their section is being
    // loaded.
    sDirection = 1;
    LoadedTree tree(w.Bytes().Bytes());
    SectionScenery *s = SectionSlotTable::Get(106)->Scenery;
    EXPECT_EQ(s->MirroredState, 1);
    // Mirroring turns the sign of the first rotation entry, from 8192 to -8192. The instance
    // without the flag keeps its value.
    EXPECT_EQ(s->GetInstance(0)->Rotation[0][0], -8192);
    EXPECT_EQ(s->GetInstance(1)->Rotation[0][0], 8192);
    sDirection = 0;
    // A section that is already loaded does not follow a change of direction by itself. This call
    // compares it with MirroredState and brings it back to the unmirrored form.
    MirrorAllSceneries();
    EXPECT_EQ(s->GetInstance(0)->Rotation[0][0], 8192);
    EXPECT_EQ(s->MirroredState, 0);
}

TEST_F(SceneryTest, GroupsShowAndHideTheirOverridesAndAnOverrideListedTwiceActsOnce)
{
    ChunkWriter w;
    SectionSceneryDesc d = Section(107, 3);
    // Instance 1 starts hidden, so enabling the group must change it and disabling must bring the
    // hidden flag back.
    d.Instances[1].Flags = 0x60 | SCENERY_FLAG_HIDDEN;
    WriteSectionSceneryChunk(w, d);
    // Sorted by their first byte: 300 & 0xFF = 44 comes before 107.
    WriteSceneryOverrideChunk(w, {{300, 0, 0x60, {0, 0}}, {107, 1, (uint16_t)(0x60 | SCENERY_FLAG_HIDDEN), {0, 0}},
                                  {107, 9, 0x60, {0, 0}}});
    // The numbers are positions in the override list written above. BARRIERS_1201 names override 1
    // twice, and OTHER names 40, which does not exist.
    WriteSceneryGroupChunk(w, {{"BARRIERS_1201", {1, 1}}, {"OTHER", {0, 2, 40}}});
    LoadedTree tree(w.Bytes().Bytes());
    SceneryGroup *g = FindSceneryGroup(bStringHash("BARRIERS_1201"));
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(FindSceneryGroup(bStringHash("NONE")), nullptr);
    SceneryInstance *barrier = SectionSlotTable::Get(107)->Scenery->GetInstance(1);
    g->Enable();
    EXPECT_EQ(barrier->Flags, 0x60);
    EXPECT_EQ(g->Active, 1u);
    g->Disable();
    EXPECT_EQ(barrier->Flags, 0x60 | SCENERY_FLAG_HIDDEN);
    // Override 2 names instance 9, but the section has three. Apply reports false and writes
    // nothing outside the instances.
    EXPECT_FALSE(GetSceneryOverride(2)->Apply()) << "no instance 9 in the section";
    EXPECT_FALSE(GetSceneryOverride(0)->Apply()) << "section 300 is not loaded";
    EXPECT_EQ(GetSceneryOverride(3), nullptr);
    FindSceneryGroup(bStringHash("OTHER"))->Enable();  // index 40 is skipped
    // Entry b holds the position of the first override whose section number has a low byte of b or
    // more, so the overrides for b run from entry b up to entry b + 1. For 107 that is 1 up to 3,
    // two overrides; for 44 it is 0 up to 1. Entry 256 closes the last range.
    EXPECT_EQ(SceneryOverrideIndex[0], 0);
    EXPECT_EQ(SceneryOverrideIndex[44], 0);
    EXPECT_EQ(SceneryOverrideIndex[45], 1);
    EXPECT_EQ(SceneryOverrideIndex[107], 1);
    EXPECT_EQ(SceneryOverrideIndex[108], 3);
    EXPECT_EQ(SceneryOverrideIndex[256], 3);
}

TEST_F(SceneryTest, AViewCollectsTheInstancesItShouldDraw)
{
    SectionSceneryDesc d = Section(108, 12);
    // 0x20 shares no bit with the view's flags of 0x40, while the usual 0x60 does.
    d.Instances[3].Flags = 0x20;                          // kind bits that this view lacks
    d.Instances[4].Flags = 0x60 | SCENERY_FLAG_NO_MATRIX;  // queued without a matrix
    d.Instances[5].Model = 1;                              // a set without models
    d.Instances[6].VisibilityRow = 0;                      // hidden by the view's bit
    d.Instances[7].Model = 9;                              // no such model set
    d.VisibilityRows = 1;
    ChunkWriter w;
    WriteSectionSceneryChunk(w, d);
    LoadedTree tree(w.Bytes().Bytes());
    SectionScenery *s = SectionSlotTable::Get(108)->Scenery;
    ASSERT_GT(s->TreeNodeCount, 1) << "more than five instances need inner nodes";
    // 0x04 is bit 2, the bit this view uses. Instance 6 points to this row and is hidden; the
    // others have no row and are not affected.
    s->VisibilityRows.Get()[0] = 0x04;  // bit 2
    sView.Flags = 0x40;
    sView.VisibilityBit = 2;
    ASSERT_TRUE(BeginSceneryView(1));
    SceneryDrawContext *c = GetSceneryDrawContext(1);
    CollectSectionScenery(s, c);
    std::set<int> collected;
    // Subtracting the address of instance 0 turns the pointer into an index. A set is used because
    // the tree decides the order of the entries.
    for (int i = 0; i < c->Count; i++)
        collected.insert((int)(c->Entries[i].Instance - s->GetInstance(0)));
    // Missing are 3 for its kind, 5 for its empty set, 6 for its visibility row and 7 for a set
    // number that does not exist. Instance 4 stays in but carries no matrix, as the loop below
    // checks.
    EXPECT_EQ(collected, (std::set<int>{0, 1, 2, 4, 8, 9, 10, 11}));
    for (int i = 0; i < c->Count; i++)
        EXPECT_EQ(c->Entries[i].Matrix == nullptr, c->Entries[i].Instance == s->GetInstance(4));
    // Far away they are too small.
    sView.CameraX = -100000.0f;
    // Beginning the view again is needed both to take in the moved camera and to empty the context
    // of the earlier entries.
    ASSERT_TRUE(BeginSceneryView(1));
    CollectSectionScenery(s, c);
    EXPECT_EQ(c->Count, 0);
    sView.CameraX = -50.0f;
    ASSERT_TRUE(BeginSceneryView(1));
    CollectSectionScenery(s, c);
    DrawCollectedScenery(s, 1, 0);
    // Each collected entry leads to one RenderModel call here.
    EXPECT_EQ((int)sDrawn.size(), c->Count);
}

TEST_F(SceneryTest, ATreeThatNamesAnAncestorIsNotWalked)
{
    SectionSceneryDesc d = Section(109, 12);
    ChunkWriter w;
    WriteSectionSceneryChunk(w, d);
    std::vector<uint8_t> bytes = w.Bytes().Bytes();
    // The root's first entry names a child (-1); make that child name the root's child again (-1).
    const size_t tree = FindChunkPayload(bytes, BCHUNK_SCENERY_TREE);
    // The position 0 means that the chunk was not found, so it must not be used as an offset.
    ASSERT_NE(tree, 0u);
    SceneryTreeNode *nodes = (SceneryTreeNode *)(bytes.data() + tree);
    ASSERT_EQ(nodes[0].Entries[0], -1);
    // A negative entry names a node: -1 is node 1. Written into node 1 itself, it makes the node
    // its own child, and a walk that followed it would not end.
    nodes[1].Entries[0] = -1;
    LoadedTree loaded(bytes);
    SectionScenery *s = SectionSlotTable::Get(109)->Scenery;
    // The load refuses the tree by setting its node count to 0. The section stays loaded, but
    // collecting from it yields nothing.
    EXPECT_EQ(s->TreeNodeCount, 0);
    ASSERT_TRUE(BeginSceneryView(0));
    CollectSectionScenery(s, GetSceneryDrawContext(0));
    EXPECT_EQ(GetSceneryDrawContext(0)->Count, 0);
}

TEST_F(SceneryTest, WithoutASectionUnderTheCameraOnlyLowNumbersAreDrawn)
{
    ChunkWriter w;
    for (int number : {105, 112, 2601, 2660, 204})
        WriteSectionSceneryChunk(w, Section(number, 1));
    LoadedTree tree(w.Bytes().Bytes());
    int16_t out[VIEW_SECTION_CAPACITY];
    // No section outlines are loaded yet, so the camera is in no section. 105, 204 and 2601 end in
    // 05, 04 and 01 and are seen; 112 and 2660 end in 12 and 60 and are left out.
    const int count = GetSectionsSeenFrom(bVector2(0.0f, 0.0f), out, VIEW_SECTION_CAPACITY);
    std::vector<int16_t> seen(out, out + count);
    // Sorted because the order does not matter in this case. The later comparison leaves the order
    // as it comes, since there it does.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<int16_t>{105, 204, 2601}));
    // With a section there: the Z sections, then the neighbours that have scenery.
    ChunkWriter sections;
    TrackSectionsDesc d;
    // A square from -10 to 10 around the origin, so the camera at (0, 0) stands in section 105.
    d.Sections.push_back({105, {bVector2(-10, -10), bVector2(10, -10), bVector2(10, 10), bVector2(-10, 10)}});
    // 106 has no scenery loaded and must drop out, while 112 is now drawn as a neighbour. 204 is
    // no neighbour and goes missing from the result.
    d.Neighbours.push_back({105, {105, 112, 106}});
    WriteTrackSectionsChunk(sections, d);
    LoadedTree table(sections.Bytes().Bytes());
    const int near = GetSectionsSeenFrom(bVector2(0.0f, 0.0f), out, VIEW_SECTION_CAPACITY);
    EXPECT_EQ(std::vector<int16_t>(out, out + near), (std::vector<int16_t>{2601, 2660, 105, 112}));
    // Four sections qualify, but the output holds three, so the list is cut there and the count
    // returned is what was written.
    EXPECT_EQ(GetSectionsSeenFrom(bVector2(0.0f, 0.0f), out, 3), 3);
}

TEST_F(SceneryTest, ThePrecullCellIsChosenByModeAndTheGrid)
{
    const bVector2 camera(40.0f, 70.0f);  // cell (1, 2)
    PrecullState state = {1, 0, 0.0f, 0};
    // Cells are 32 units wide: 40 / 32 gives column 1 and 70 / 32 gives row 2. The index is row *
    // 32 + column = 65.
    EXPECT_EQ(ChoosePrecullCell(camera, state), 2 * 32 + 1);
    state.Mode = 0;
    EXPECT_EQ(ChoosePrecullCell(camera, state), -1);
    // Mode 2 depends on the frame counter: 75 gives no cell, and 76 gives the same cell as mode 1.
    state.Mode = 2;
    state.FrameCounter = 61 + 14;
    EXPECT_EQ(ChoosePrecullCell(camera, state), -1);
    state.FrameCounter = 61 + 15;
    EXPECT_EQ(ChoosePrecullCell(camera, state), 65);
    // Mode 3 is tried with a camera speed of 18, at which the cell is still used.
    state.Mode = 3;
    state.CameraSpeed = 18.0f;
    EXPECT_EQ(ChoosePrecullCell(camera, state), 65);
    // A non-zero count turns the choice off, even though the mode and speed are those that gave a
    // cell just before.
    state.PrecullOffCount = 1;
    EXPECT_EQ(ChoosePrecullCell(camera, state), -1);
    // Row 40 of the grid folds to 8.
    state = {1, 0, 0.0f, 0};
    // y = 1281 lies in row 40. The grid has 32 rows, so 40 - 32 = 8 and the index is 8 * 32 + 1 =
    // 257, which keeps it within the grid.
    EXPECT_EQ(ChoosePrecullCell(bVector2(40.0f, 40.0f * 32.0f + 1.0f), state), 8 * 32 + 1);
}
}  // namespace
