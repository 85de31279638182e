/*
 * Tests attribute instances, which bind by name to a loaded table and read the record that a tree
 * of quarters gives for their position. Table builds a sample that the tests alter, and
 * LoadedTables keeps it loaded until the end of its scope; instances bind and unbind along with
 * it. A plain instance switches records at once, while the blended kinds move values of their own
 * towards the new record. Damaged tables either stay unbound or bind and read as zero.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "base/core/tests/AlertCapture.h"
#include "base/files/bChunk.h"
#include "race/world/AttributeInstance.h"
#include "race/tests/world/LoadedAttributeTables.h"
#include "tools/AttributeTableWriter.h"

namespace
{
// West half: record 0; east half split into south (record 1) and north (record 2).
AttributeTableDesc Table(const char *name)
{
    AttributeTableDesc d;
    d.Name = name;
    d.MinX = 0.0f, d.MinY = 0.0f, d.MaxX = 400.0f, d.MaxY = 400.0f;
    d.Types = {ATTRIBUTE_FLOAT, ATTRIBUTE_INT, ATTRIBUTE_FLOAT};
    // Byte offsets into a record: the float at 0, the integer at 4, and -1 for an attribute that
    // is absent. Two 4-byte values make the record size of 8.
    d.Offsets = {0, 4, -1};
    d.RecordSize = 8;
    d.Records = {AttributeRecord({AttrFloat(0.0f), AttrInt(10)}), AttributeRecord({AttrFloat(100.0f), AttrInt(11)}),
                 AttributeRecord({AttrFloat(-50.0f), AttrInt(20)})};
    // The children stand in the order south-west, north-west, south-east, north-east. Node 1 is
    // named twice, so both western quarters share record 0.
    d.Tree = {AttributeInner(1, 1, 2, 3), AttributeLeaf(0), AttributeLeaf(1), AttributeLeaf(2)};
    return d;
}

TEST(AttributeInstanceTest, InstancesBindByNameAndReadTheRecordOfTheirPlace)
{
    // Made before a table is loaded, to show that a later load binds instances that already wait
    // for the name.
    AttributeInstance rain("Rain");
    EXPECT_FALSE(rain.IsBound());
    EXPECT_EQ(rain.GetFloat(3), 0.0f) << "unbound";
    {
        AttributeTableDesc other = Table("Ambience");
        other.Tree = {AttributeLeaf(2)};
        LoadedTables tables({Table("Rain"), other});
        AttributeInstance ambience("Ambience");
        ASSERT_TRUE(rain.IsBound());
        ASSERT_TRUE(ambience.IsBound()) << "an instance made after the load binds at once";
        EXPECT_EQ(rain.GetInt(1), 0) << "no record current yet";
        rain.SetPosition(100.0f, 350.0f);
        EXPECT_EQ(rain.GetFloat(0), 0.0f);
        // The integer proves that a record was found: record 0's float is 0, which an unbound
        // instance would return as well.
        EXPECT_EQ(rain.GetInt(1), 10);
        // The middle of 0 to 400 counts as east, so x = 200 with y just below the middle gives
        // record 1.
        rain.SetPosition(200.0f, 199.0f);
        EXPECT_EQ(rain.GetInt(1), 11);
        rain.SetPosition(200.0f, 200.0f);  // the middle belongs to the upper half
        EXPECT_EQ(rain.GetInt(1), 20);
        EXPECT_EQ(rain.GetInt(2), 0) << "an absent attribute";
        EXPECT_EQ(rain.GetInt(7), 0) << "beyond the attributes";
        // A root that is a leaf gives one record everywhere.
        for (float x : {-1000.0f, 0.0f, 399.0f, 5000.0f})
        {
            // The table's bounds do not limit the lookup: -1000 and 5000 still give record 2,
            // whose integer is 20.
            ambience.SetPosition(x, x);
            EXPECT_EQ(ambience.GetInt(1), 20) << x;
        }
    }
    EXPECT_FALSE(rain.IsBound()) << "the unload unbinds";
    EXPECT_EQ(rain.GetInt(1), 0);
    EXPECT_EQ(CountAttributeTables(), 0);
}

TEST(AttributeInstanceTest, BlendingByDistanceMovesPartWayAndIntegersTruncate)
{
    LoadedTables tables({Table("Wind")});
    DistanceBlendedAttributeInstance wind("Wind");
    ASSERT_TRUE(wind.IsBound());
    wind.SetPositionBlended(195.0f, 100.0f, 50.0f);  // first position: the record itself
    EXPECT_EQ(wind.GetFloat(0), 0.0f);
    // The distance is the way travelled from 195, not the 5 units past the border at 200: t = 10 /
    // 50 = 0.2, and 0 + 0.2 x 100 = 20.
    wind.SetPositionBlended(205.0f, 100.0f, 50.0f);  // 10 units into record 1
    EXPECT_FLOAT_EQ(wind.GetFloat(0), 20.0f);
    EXPECT_EQ(wind.GetInt(1), 10) << "10 + 0.2 x (11 - 10) truncates to 10";
    // 60 / 50 is held to 1, which lands on the record itself, so the integer reaches 11 too.
    wind.SetPositionBlended(265.0f, 100.0f, 50.0f);  // 60 units: the whole way
    EXPECT_FLOAT_EQ(wind.GetFloat(0), 100.0f);
    EXPECT_EQ(wind.GetInt(1), 11);

    BlendedAttributeInstance fog("Wind");
    // Here the caller gives t. The first position takes the record whole whatever t is; blending
    // up from zero would have made the integer 5 instead of 10.
    fog.SetPositionBlend(10.0f, 10.0f, 0.5f);
    fog.SetPositionBlend(300.0f, 10.0f, 0.5f);
    EXPECT_FLOAT_EQ(fog.GetFloat(0), 50.0f);
    EXPECT_EQ(fog.GetInt(1), 10) << "10 blended towards 11 with t = 0.5 stays 10";
}

TEST(AttributeInstanceTest, UnsoundTreesAndPartsGiveNoRecord)
{
    struct Case
    {
        const char *name;
        std::vector<std::array<uint16_t, 4>> tree;
    };
    // In the last case node 0 leads to node 1, which leads to itself for ever, so the lookup has
    // to limit its steps.
    const Case cases[] = {
        {"child beyond the nodes", {AttributeInner(9, 9, 9, 9), AttributeLeaf(0)}},
        {"record beyond the records", {AttributeLeaf(3)}},
        {"a node that is its own child", {AttributeInner(1, 1, 1, 1), AttributeInner(1, 1, 1, 1)}},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        AttributeTableDesc d = Table("Reverb");
        d.Tree = c.tree;
        LoadedTables tables({d});
        AttributeInstance reverb("Reverb");
        // Such a tree does not stop the table from binding. It shows at the lookup, which leaves
        // Current null, and reads then give 0.
        ASSERT_TRUE(reverb.IsBound());
        reverb.SetPosition(10.0f, 10.0f);
        EXPECT_EQ(reverb.Current, nullptr);
        EXPECT_EQ(reverb.GetInt(1), 0);
    }
    // Records whose size disagrees with the header are left out: the table binds and gives nothing.
    AttributeTableDesc d = Table("Volumes");
    // The records themselves are still 8 bytes long.
    d.RecordSize = 12;
    LoadedTables tables({d});
    AttributeInstance volumes("Volumes");
    ASSERT_TRUE(volumes.IsBound());
    volumes.SetPosition(10.0f, 10.0f);
    EXPECT_EQ(volumes.Current, nullptr);
}

// A header whose sizes could not fit its table is refused before anything is
// allocated for it (a blended instance allocates a record's size when it binds),
// and the refusal is said.
TEST(AttributeInstanceTest, AHeaderLargerThanItsTableIsRefusedAndSaid)
{
    AlertCapture alerts;
    // The largest int32_t is among the sizes because adding anything to it overflows. 4096 is a
    // modest size but still more than this table holds, so a fixed upper limit would not be
    // enough.
    for (const int32_t size : {0x74000000, 0x7FFFFFFF, 4096})
    {
        SCOPED_TRACE(size);
        // Drops the text of the round before, so that the message found below belongs to this
        // size.
        alerts.Clear();
        AttributeTableDesc d = Table("Wind");
        d.RecordSize = size;
        d.Records.clear();
        LoadedTables tables({d});
        DistanceBlendedAttributeInstance wind("Wind");
        EXPECT_FALSE(wind.IsBound());
        wind.SetPositionBlended(10.0f, 10.0f, 50.0f);
        EXPECT_EQ(wind.GetFloat(0), 0.0f);
        EXPECT_NE(alerts.Get().find("a table header refused"), std::string::npos) << alerts.Get();
    }
}
}  // namespace
