// Track sections: outlines, the nearest-section rules, neighbour lists and sets,
// the section slot store, and the sections a view draws.
#include "base/StringHash.h"
#include "base/bVector.h"
#include "tools/TrackDataWriter.h"
#include "world/sections/SectionNumber.h"
#include "world/sections/SectionSlotTable.h"
#include "world/sections/ViewSections.h"
#include "world/sections/VisibleSectionManager.h"
#include "world/tests/WorldTestData.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
// Gives the corners in order around the rectangle without repeating the first. The closing edge
// from the last corner back to the first is implied: the distance of 20 measured from (20, 50) to
// section 105's left side depends on it.
std::vector<bVector2> Box(float x0, float y0, float x1, float y1)
{
    return {bVector2(x0, y0), bVector2(x1, y0), bVector2(x1, y1), bVector2(x0, y1)};
}

// Sections 105 and 103 side by side with a gap of 10 between them, an L-shaped
// 201, and 2450 (not drivable).
TrackSectionsDesc Sections()
{
    TrackSectionsDesc d;
    // Set expansion adds this number to form a collision number: 105 gives 115 and 103 gives 113.
    d.SectionsPerLetter = 10;
    d.Sections.push_back({105, Box(0, 0, 100, 100)});
    d.Sections.push_back({103, Box(110, 0, 210, 100)});
    d.Sections.push_back({201, {bVector2(0, 200), bVector2(100, 200), bVector2(100, 250), bVector2(50, 250),
                                bVector2(50, 300), bVector2(0, 300)}});
    d.Sections.push_back({2450, Box(1000, 1000, 1100, 1100)});
    d.Neighbours.push_back({105, {105, 103}});
    // No section is described for 2601, so it shows that expansion passes on a neighbour's number
    // without needing a loaded section.
    d.Neighbours.push_back({103, {103, 105, 2601}});
    d.TrackLists.push_back({1201, {2400, 2500}});
    // 105 stands in both lists, which lets the expansion test show that a repeated number comes
    // out once.
    d.Sets.push_back({{105, 103}, {2450, 105}});
    return d;
}

class VisibleSectionsTest : public ::testing::Test
{
  protected:
    // Each test starts from data written as a chunk and read back through the loader. A failed
    // load here is fatal, so the test body does not run.
    void SetUp() override
    {
        ChunkWriter w;
        WriteTrackSectionsChunk(w, Sections());
        ASSERT_TRUE(Tree.Load(w));
    }
    LoadedTree Tree;
    VisibleSectionManager &M = TheVisibleSectionManager;
};

TEST_F(VisibleSectionsTest, SectionsAreListedByKind)
{
    EXPECT_EQ(GetSectionsPerLetter(), 10);
    EXPECT_EQ(M.DrivableSections.Count, 3);
    EXPECT_EQ(M.OtherSections.Count, 1);
    ASSERT_NE(M.Find(2450), nullptr);
    EXPECT_EQ(M.Find(999), nullptr);
    // The neighbour list is tied to the loaded section object itself, not just to its number.
    EXPECT_EQ(M.FindNeighboursOf(103)->Section.Get(), M.Find(103));
    EXPECT_EQ(M.FindTrackSectionList(1201)->GetCount(), 2);
    ASSERT_TRUE(Tree.Unload());
    EXPECT_EQ(M.DrivableSections.Count, 0);
    EXPECT_EQ(M.Find(105), nullptr);
}

TEST_F(VisibleSectionsTest, ContainmentIncludesTheBoxEdgeAndFollowsTheOutline)
{
    const VisibleSection *a = M.Find(105);
    EXPECT_TRUE(a->Contains(bVector2(50, 50)));
    EXPECT_TRUE(a->Contains(bVector2(0, 50))) << "on the box's left edge";
    EXPECT_FALSE(a->Contains(bVector2(-0.01f, 50)));
    const VisibleSection *l = M.Find(201);
    EXPECT_TRUE(l->Contains(bVector2(25, 280)));
    EXPECT_FALSE(l->Contains(bVector2(75, 280))) << "inside the box, outside the L";
    // The nearest edge is the L's inner side at x = 50, so 75 - 50 = 25; the inner side at y = 250
    // is 30 away.
    EXPECT_EQ(l->DistanceTo(bVector2(75, 280), 100.0f), 25.0f);
    EXPECT_EQ(l->DistanceTo(bVector2(75, 280), 10.0f), 10.0f) << "held to the limit";
    EXPECT_EQ(a->DistanceTo(bVector2(500, 500), 10.0f), 10.0f);
    EXPECT_EQ(a->DistanceToOutline(bVector2(20, 50)), 20.0f);
    // A point outside gives 0, not its distance of 100 from the box, so this measure is only
    // useful from within a section.
    EXPECT_EQ(a->DistanceToOutline(bVector2(200, 50)), 0.0f);
}

TEST_F(VisibleSectionsTest, AtEqualDistanceTheSmallerNumberWins)
{
    float d = -1.0f;
    // x = 105 is the middle of the gap from 100 to 110, 5 from either box.
    VisibleSection *s = M.FindNearest(bVector2(105, 50), &d);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(d, 5.0f);
    EXPECT_EQ(s->SectionNumber, 103);
    s = M.FindNearest(bVector2(150, 50), &d);
    EXPECT_EQ(d, 0.0f);
    EXPECT_EQ(s->SectionNumber, 103);
    EXPECT_EQ(M.DrivableSections.Head, s) << "a containing section moves to the front";
    // Neighbours: only within 0.1 of a section.
    EXPECT_EQ(M.FindNeighbours(bVector2(105, 50)), nullptr);
    // 0.05 outside section 105 and 9.95 from 103, so only 105 is within reach.
    EXPECT_EQ(M.FindNeighbours(bVector2(100.05f, 50))->SectionNumber, 105);
}

TEST_F(VisibleSectionsTest, AFartherSectionCutOffAtTheLimitIsNoTie)
{
    // 105 at the front of the list: 103 is then asked with the limit of 105's
    // distance and answers the limit, which is no tie with 105 although 103 is
    // the smaller number.
    float d = -1.0f;
    // This lookup is made for its side effect: the containing section moves to the front, which
    // sets the search order for the next one.
    ASSERT_EQ(M.FindNearest(bVector2(50, 50), &d)->SectionNumber, 105);
    ASSERT_EQ(M.DrivableSections.Head->SectionNumber, 105);
    // 105 is 5 away and 103 is 115 away, but 103 asked with limit 5 also answers 5. Taking that
    // for a tie would wrongly pick 103.
    VisibleSection *s = M.FindNearest(bVector2(-5, 50), &d);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->SectionNumber, 105);
    EXPECT_EQ(d, 5.0f);
    SectionTracker t;
    // The tracker lookup takes its point from these fields, so they are set by hand instead of
    // through an update.
    t.LastX = -0.05f;
    t.LastY = 50.0f;
    ASSERT_NE(M.FindForTracker(t), nullptr);
    EXPECT_EQ(M.FindForTracker(t)->SectionNumber, 105);
    EXPECT_EQ(M.FindNeighbours(bVector2(-0.05f, 50))->SectionNumber, 105);
}

TEST_F(VisibleSectionsTest, SetsExpandToNeighboursAndCollisionNumbers)
{
    int16_t out[EXPANDED_SET_CAPACITY];
    const int count = M.ExpandSet(M.Sets.Head, out, EXPANDED_SET_CAPACITY);
    const std::vector<int16_t> expanded(out, out + count);
    // 105 brings itself and 103, each followed by its collision number; 103's list then adds only
    // 2601, and 2450 comes last. Neither 2601 nor 2450 gets a collision number.
    const std::vector<int16_t> expected = {105, 115, 103, 113, 2601, 2450};
    EXPECT_EQ(expanded, expected);
    // A short buffer cuts the result off, and the count returned is what was written, not what was
    // needed.
    EXPECT_EQ(M.ExpandSet(M.Sets.Head, out, 3), 3);
}

TEST_F(VisibleSectionsTest, TrackersKeepTheirSectionUntilTheyLeaveIt)
{
    SectionTracker t;
    t.Clear();
    EXPECT_TRUE(t.Update(bVector2(20, 50), 0.0f));
    ASSERT_NE(t.Section, nullptr);
    EXPECT_EQ(t.Section->SectionNumber, 105);
    // The nearest side of 105 is 20 away, so no move shorter than that can leave the section.
    EXPECT_EQ(t.Radius, 20.0f);
    // The move is about 11.2 long, under the radius of 20, so no new lookup is made.
    EXPECT_FALSE(t.Update(bVector2(30, 55), 0.0f)) << "moves within the radius change nothing";
    // The stored position stays where the radius was measured. If it followed small moves, they
    // could add up to leaving the section unnoticed.
    EXPECT_EQ(t.LastX, 20.0f);
    EXPECT_TRUE(t.Update(bVector2(150, 50), 0.0f));
    EXPECT_EQ(t.Section->SectionNumber, 103);
    // In 103 the radius became 40, the distance from (150, 50) to its left side; this move of 45
    // exceeds it and forces a lookup.
    EXPECT_TRUE(t.Update(bVector2(105, 50), 0.0f));
    EXPECT_EQ(t.Section, nullptr) << "between sections";
    EXPECT_EQ(t.Radius, 5.0f) << "the distance to the nearest section";
}

TEST_F(VisibleSectionsTest, EightGroupKeysAreKept)
{
    // The manager is shared by all tests, so groups left active earlier would use up some of the
    // eight places.
    M.ClearActiveGroups();
    for (uint32_t k = 1; k <= 9; k++)
        M.AddActiveGroup(k * 100);
    EXPECT_TRUE(M.IsGroupActive(800));
    // The ninth key is dropped; it does not push out an older one.
    EXPECT_FALSE(M.IsGroupActive(900)) << "all eight were used";
    EXPECT_FALSE(M.IsGroupActive(0));
    M.ClearActiveGroups();
    EXPECT_FALSE(M.IsGroupActive(100));
}

// Holds the argument of whichever callback ran last: the name hash after init, the model handle
// after release.
uint32_t sMarkerModel;
uint32_t MarkerInit(uint32_t hash)
{
    sMarkerModel = hash;
    return 77;
}
void MarkerUnInit(uint32_t model)
{
    sMarkerModel = model;
}

TEST(RegionSetupTest, TheMarkerBoundaryModelIsMadeOnceAndReleased)
{
    ResetWorldLinks();
    gWorldRenderLinks.InitModel = MarkerInit;
    gWorldRenderLinks.UnInitModel = MarkerUnInit;
    SetupRegion();
    EXPECT_EQ(sMarkerModel, bStringHash("MARKER_BOUNDARY"));
    // Cleared so that a second call to the init callback would show.
    sMarkerModel = 0;
    SetupRegion();
    EXPECT_EQ(sMarkerModel, 0u) << "made once";
    EXPECT_EQ(GetMarkerBoundaryModel(), 77u);
    ReleaseRegionSetup();
    // Release hands back the handle 77 that init returned, not the hash.
    EXPECT_EQ(sMarkerModel, 77u);
    EXPECT_EQ(GetMarkerBoundaryModel(), 0u);
    // Takes the test's callbacks out of the global links so that later tests do not call them.
    ResetWorldLinks();
}

TEST(SectionSlotTableTest, AnExhaustedStoreGivesNull)
{
    std::vector<int> taken;
    // Fills the store to its last slot, whatever was in use before. The number limit also bounds
    // the loop.
    for (int n = 0; n < SECTION_NUMBER_LIMIT && SectionSlotTable::CountInUse() < SECTION_SLOT_STORE_SIZE; n++)
    {
        // Acquiring a held number would only add a reference and use no new slot. Skipping it also
        // keeps numbers this test does not own out of the later release.
        if (SectionSlotTable::Get(n) != nullptr)
            continue;
        ASSERT_NE(SectionSlotTable::Acquire(n), nullptr);
        taken.push_back(n);
    }
    int free = -1;
    // Finds the highest number without a slot, so the next acquire needs a new one and fails for
    // lack of room, not for a bad number.
    for (int n = SECTION_NUMBER_LIMIT - 1; n >= 0 && free < 0; n--)
        if (SectionSlotTable::Get(n) == nullptr)
            free = n;
    EXPECT_EQ(SectionSlotTable::Acquire(free), nullptr);
    // Valid numbers run from 0 to one below the limit; both ends are refused.
    EXPECT_EQ(SectionSlotTable::Acquire(SECTION_NUMBER_LIMIT), nullptr);
    EXPECT_EQ(SectionSlotTable::Acquire(-1), nullptr);
    // A held slot gains references; the last release frees it.
    SectionSlot *slot = SectionSlotTable::Acquire(taken[0]);
    // One reference comes from the fill loop and one from the call above.
    EXPECT_EQ(slot->RefCount, 2);
    SectionSlotTable::Release(taken[0]);
    EXPECT_NE(SectionSlotTable::Get(taken[0]), nullptr);
    for (int n : taken)
        SectionSlotTable::Release(n);
    EXPECT_EQ(SectionSlotTable::Get(taken[0]), nullptr);
    // The number refused before now succeeds, which shows that the full store was the cause.
    EXPECT_NE(SectionSlotTable::Acquire(free), nullptr);
    SectionSlotTable::Release(free);
}
}  // namespace
