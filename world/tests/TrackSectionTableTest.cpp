/*
 * Checks how a section number becomes a table index, and that a lookup through the global table
 * gives null when that index falls outside it.
 */
#include "world/TrackSectionTable.h"

#include <gtest/gtest.h>

namespace
{

TEST(TrackSectionTable, SectionIndexFoldsTheCollisionBank)
{
    struct Case
    {
        int number;
        int index;
    };
    // 120 lies past the folded 10 to 19, so it lands on 20, where 210 folds to as well.
    const Case cases[] = {{0, 0}, {112, 2}, {105, 5}, {210, 20}, {119, 9}, {120, 20}, {2601, 501}};
    for (const Case &c : cases)
        EXPECT_EQ(GetSectionIndex(c.number), c.index) << c.number;
}

TEST(TrackSectionTable, LookupIsBoundsChecked)
{
    TrackSection *sections[22] = {};
    TrackSection *a = (TrackSection *)&sections[0]; // any distinct addresses serve as records
    TrackSection *b = (TrackSection *)&sections[1];
    sections[0] = a;
    sections[21] = b;
    EXPECT_EQ(TrackSectionTable::GetSection(0), nullptr) << "no table loaded";
    TheTrackSectionTable = {sections, 22};
    EXPECT_EQ(TrackSectionTable::GetSection(0), a);
    // 201 gives 20 + 1 = 21, the last of 22 slots; 202 gives 22 and is refused.
    EXPECT_EQ(TrackSectionTable::GetSection(201), b);
    EXPECT_EQ(TrackSectionTable::GetSection(202), nullptr) << "past the table";
    EXPECT_EQ(TrackSectionTable::GetSection(5), nullptr) << "below the first letter";
    EXPECT_EQ(TrackSectionTable::GetSection(-300), nullptr);
    // The global points at a local array and must let go of it before the test returns.
    TheTrackSectionTable = {nullptr, 0};
}

} // namespace
