/*
 * Checks the text record functions with tables of cases: looking up a field, putting one in,
 * deleting, merging, copying and formatting a whole record. The cases compare the complete record
 * text as well as the result, because a refused call must leave the record as it was and a stray
 * newline would otherwise go unseen. Nothing is shared between the tests; their records are plain
 * char arrays on the stack.
 */
#include "net/lib/TagFieldRecord.h"
#include "net/lib/TagFieldValues.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST(TagFieldRecord, FindMatchesWholeNamesWithoutCase)
{
    struct Case
    {
        const char *Record;
        const char *Name;
        const char *Value;  // null: not found
    };
    const Case cases[] = {
        {"NAME=x\n", "name", "x"},
        {"NAME=x\n", "AME", nullptr},
        {"NAME= x", "NAME", "x"},
        {"NAME=  x", "NAME", " x"},
        {"A=1\nNAME:y\n", "name", "y"},
        {"  \tROOM=3", "ROOM", "3"},
        {"A=1\n=\nB=2\n", "B", nullptr},  // a lone separator ends the search
        {"", "A", nullptr},
        {"A=1", "", nullptr},
        {"X=NAME=z\n", "NAME", nullptr},   // the character before a name must be a blank or start
        {"X=a NAME=z\n", "NAME", "z"},     // every separator is looked at, also inside values
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(std::string(c.Record) + " / " + c.Name);
        const char *value = TagFieldFind(c.Record, c.Name);
        if (c.Value == nullptr)
            EXPECT_EQ(value, nullptr);
        else
        {
            ASSERT_NE(value, nullptr);
            // The value points into the record and runs on past its own line, so it is cut at the
            // first newline before it is compared.
            EXPECT_EQ(std::string(value, std::strcspn(value, "\n")), c.Value);
        }
    }
    EXPECT_EQ(TagFieldFind(nullptr, "A"), nullptr);
    EXPECT_STREQ(TagFieldFindIndexed("OPID3=7\n", "OPID", 3), "7\n");
}

TEST(TagFieldRecord, AppendInsertsReplacesAndRefuses)
{
    struct Case
    {
        const char *Before;
        const char *Text;
        int Capacity;
        int Result;
        const char *After;
    };
    // A positive result is the length of the stored field without its newline: ROOM=4 gives 6. It
    // is 0 when nothing had to change and -1 when the field is refused.
    const Case cases[] = {
        {"NAME=a\nROOM=3\n", "ROOM=4", 64, 6, "NAME=a\nROOM=4\n"},
        {"NAME=a\nROOM=4\n", "ROOM=4", 64, 6, "NAME=a\nROOM=4\n"},   // text ends in its terminator
        {"NAME=a\nROOM=4\n", "ROOM=4\n", 64, 0, "NAME=a\nROOM=4\n"}, // exactly the same field
        {"NAME=a\n", "NAME:b", 64, 6, "NAME:b\n"},
        {"~NOTE=x\n", "~NOTE=x", 64, 7, "~NOTE=x\n~NOTE=x\n"},
        {"A=1\n=\nC=3\n", "B=2", 64, 3, "A=1\nB=2\n=\nC=3\n"},
        {"A=1", "B=2", 64, 3, "A=1\nB=2\n"},
        {"A=1\n", "LONGNAME=12345", 12, -1, "A=1\n"},
        {"A=1\n", " B=2", 64, -1, "A=1\n"},
        {"A-B=1\n", "A-B=2", 64, 5, "A-B=1\nA-B=2\n"},  // a name outside the table never matches
        {"", "A=1\r\nB=2", 64, 3, "A=1\n"},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(std::string(c.Before) + " + " + c.Text);
        char record[64];
        std::strcpy(record, c.Before);
        EXPECT_EQ(TagFieldAppend(record, c.Capacity, c.Text), c.Result);
        EXPECT_STREQ(record, c.After);
    }
    char record[8] = "A=1";
    EXPECT_EQ(TagFieldAppend(nullptr, 8, "A=1"), -1);
    EXPECT_EQ(TagFieldAppend(record, 8, nullptr), -1);
}

TEST(TagFieldRecord, DeleteMergeAndCopy)
{
    char record[64] = "A=1\nNAME=x\r\nB=2\n";
    // The whole line goes, \r\n included, and so does the newline at the end of the record.
    EXPECT_EQ(TagFieldDelete(record, "name"), 0);
    EXPECT_STREQ(record, "A=1\nB=2");
    EXPECT_EQ(TagFieldDelete(record, "C"), -1);

    char merged[64] = "A=0\n";
    // The lone separator ends the merge before C=3, so only B=2 counts.
    EXPECT_EQ(TagFieldMerge(merged, sizeof(merged), "B=2\n:\nC=3\n"), 1);
    EXPECT_STREQ(merged, "A=0\nB=2\n");
    EXPECT_EQ(TagFieldMerge(merged, sizeof(merged), "A=5\n  B=2\n"), 1);  // B=2 stood already
    EXPECT_STREQ(merged, "A=5\nB=2\n");

    char small[4];
    EXPECT_EQ(TagFieldCopy(small, sizeof(small), "ABCDEF"), 3);
    EXPECT_STREQ(small, "ABC");
    EXPECT_EQ(TagFieldCopy(small, 0, "ABCDEF"), 0);
}

TEST(TagFieldRecord, FormatBuildsWholeRecords)
{
    char out[128];
    // Blanks in the format become newlines: 7 + 1 + 5 + 1 + 6 = 20 characters.
    EXPECT_EQ(TagFieldFormat(out, sizeof(out), "TRACK=%d DIR=%d LAPS=%d", 2, 0, 3), 20);
    EXPECT_STREQ(out, "TRACK=2\nDIR=0\nLAPS=3");

    TagFieldFormat(out, sizeof(out), "NAME%s  ADDR%a FL%f", "a b", 0x0A000001u, 3u);
    EXPECT_STREQ(out, "NAME=\"a b\"\nADDR=10.0.0.1\nFL=@A");

    // %i supplies a record and %x copies a field from it by name, keeping its separator; the
    // absent B becomes an empty field, and the lone % at the end adds nothing.
    TagFieldFormat(out, sizeof(out), "%iA%x B%x C=%r%", "X=1\nA: v\n", "A", "B", "raw");
    EXPECT_STREQ(out, "A: v\nB=\nC=raw");

    char tiny[6];
    EXPECT_EQ(TagFieldFormat(tiny, sizeof(tiny), "A=%d", 123456), 5);
    EXPECT_STREQ(tiny, "A=123");
}
