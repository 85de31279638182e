// Subtitle tables: parsing columns in any order with inherited values, keyword
// and byte cells, texts that make no table, and the look-ups by index and frame.
#include "medialib/movie/SubtitleTable.h"
#include "medialib/movie/tests/MovieTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{

using AV::SubtitleTable;

// The entries come from the library's hooks; each test frees what it made.
class SubtitleTables : public ::testing::Test
{
protected:
    void TearDown() override { EXPECT_EQ(Hooks.Memory.Live, 0); }
    movietest::ScopedHooks Hooks;
};

int32_t Parse(SubtitleTable *t, const std::string &text)
{
    return SubtitleTable::Parse(t, text.data(), (int32_t)text.size());
}

TEST_F(SubtitleTables, FrameAndStringColumnsWithDefaultsAndLookUps)
{
    SubtitleTable t;
    std::string text = "FRAME\tSTRINGID\n0\t5\n100\t6\n";
    EXPECT_EQ(Parse(&t, text), (int32_t)text.size());
    ASSERT_EQ(SubtitleTable::Count(&t), 2u);
    AV::SubtitleEntry *a = SubtitleTable::Entry(&t, 0), *b = SubtitleTable::Entry(&t, 1);
    EXPECT_EQ(a->Frame, 0);
    EXPECT_EQ(a->StringId, 5);
    EXPECT_EQ(b->Frame, 100);
    EXPECT_EQ(b->StringId, 6);
    EXPECT_EQ(b->X, 32);
    EXPECT_EQ(b->Y, 350);
    EXPECT_EQ(b->Width, 600);
    EXPECT_EQ(b->Height, 50);
    EXPECT_EQ(b->JustifyX, AV::JUSTIFY_CENTER);
    EXPECT_EQ(b->A, 255);
    EXPECT_EQ(SubtitleTable::Entry(&t, 2), nullptr);

    struct Case
    {
        uint32_t Frame;
        int Index;
    } cases[] = {{0, 0}, {1, 0}, {100, 0}, {101, 1}, {0xFFFFFFFFu, 1}};
    for (const Case &c : cases)
        EXPECT_EQ(SubtitleTable::EntryForFrame(&t, c.Frame), &t.Entries[c.Index]) << c.Frame;
    SubtitleTable::Free(&t);
    EXPECT_EQ(SubtitleTable::EntryForFrame(&t, 5), nullptr);
}

TEST_F(SubtitleTables, CellsInheritAndReadKeywordsAndBytes)
{
    SubtitleTable t;
    // Columns out of order, an unnamed column, a carriage return before the line feed, an
    // unreadable number, and a last line without a line feed that is no entry.
    std::string text = " R\tJUSTIFY_X\tBOGUS\tX\r\n"
                       "300\tleft\t7\t-12\r\n"
                       "\tMiddle\t8\tabc\r\n"
                       "1\tBOTTOM\t9\t+4\r\n"
                       "2\tright\t9\t5";
    Parse(&t, text);
    ASSERT_EQ(SubtitleTable::Count(&t), 3u);
    EXPECT_EQ(t.Entries[0].R, 44);
    EXPECT_EQ(t.Entries[0].JustifyX, AV::JUSTIFY_LEFT);
    EXPECT_EQ(t.Entries[0].X, -12);
    EXPECT_EQ(t.Entries[1].R, 44);
    EXPECT_EQ(t.Entries[1].JustifyX, AV::JUSTIFY_LEFT);
    EXPECT_EQ(t.Entries[1].X, -12);
    EXPECT_EQ(t.Entries[2].R, 1);
    EXPECT_EQ(t.Entries[2].JustifyX, AV::JUSTIFY_BOTTOM);
    EXPECT_EQ(t.Entries[2].X, 4);
    EXPECT_EQ(t.Entries[2].StringId, -1);
    SubtitleTable::Free(&t);
}

TEST_F(SubtitleTables, TextsThatMakeNoTable)
{
    const char *texts[] = {"", "hello\tworld\n1\t2\n", "FRAME\tSTRINGID", "FRAME\tSTRINGID\n", "FRAME\t1\t2"};
    for (const char *text : texts)
    {
        SubtitleTable t;
        Parse(&t, text);
        EXPECT_EQ(SubtitleTable::Count(&t), 0u) << text;
        EXPECT_EQ(SubtitleTable::Entry(&t, 0), nullptr);
        EXPECT_EQ(SubtitleTable::EntryForFrame(&t, 0), nullptr);
    }
}

TEST_F(SubtitleTables, MadeTablesNumberTheirStrings)
{
    SubtitleTable t;
    ASSERT_TRUE(SubtitleTable::Make(&t, 3, 10, 20, 300, 40));
    ASSERT_EQ(SubtitleTable::Count(&t), 3u);
    EXPECT_EQ(t.Entries[0].Frame, 0);
    EXPECT_EQ(t.Entries[1].Frame, -1);
    EXPECT_EQ(t.Entries[2].StringId, 2);
    EXPECT_EQ(t.Entries[2].Width, 300);
    // FRAME -1 is the greatest unsigned frame: entries 1 and 2 never become current.
    EXPECT_EQ(SubtitleTable::EntryForFrame(&t, 5000), &t.Entries[0]);
    SubtitleTable::SetFrame(&t.Entries[1], 10);
    EXPECT_EQ(SubtitleTable::EntryForFrame(&t, 11), &t.Entries[1]);
    SubtitleTable::Free(&t);
}

} // namespace
