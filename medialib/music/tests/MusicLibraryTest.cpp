// The music library's calls: data blocks and their checks, handles over
// several parts, volume scales, parts and the stream service.
#include "medialib/music/tests/MusicFixture.h"

#include "medialib/music/MusicInternal.h"

#include <cstring>

// Cuts a valid block at each possible length, then damages one field at a time. The data has
// branches, a remap and an event with actions, so these tables are not empty and their bounds are
// put to the test.
TEST_F(MusicTest, DataBlocksWhoseTablesLeaveTheBlockAreRefused)
{
    MusicDataDesc desc = Data();
    desc.Nodes = {Segment(1, 0, {{0, 127, 1}}), Segment(2)};
    desc.Nodes[1].Remap = 1;
    desc.Remaps = {{1u << 16 | 0}};
    MusicEventDesc event;
    event.Actions.resize(2);
    desc.Events = {event};
    const std::vector<uint8_t> bytes = WriteMusicData(desc).Bytes();
    for (size_t size = 0; size < bytes.size(); size += 1)
    {
        // A copy of exactly the cut size, so that a read beyond it would leave the buffer rather
        // than find the valid bytes that follow. At size 0 the pointer may be null, and that is
        // refused as well.
        std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + (long)size);
        EXPECT_EQ(PATH_load(cut.data(), cut.size()), PATH_ERR_BAD_DATA) << size;
    }
    // One field at a time pointed outside: a node, an event, the part table
    // index, a remap bound, a segment number.
    PathPlayer player{};
    // Read once from the intact block to learn where its tables lie; the offsets below come from
    // it.
    ASSERT_TRUE(PathReadData(bytes.data(), bytes.size(), &player));
    const size_t remapBound = player.OffsetTable + 4;
    // Table offsets count words of 4 bytes: a block of 400 bytes gives 100, the first word past
    // its end.
    const uint16_t outside = (uint16_t)(bytes.size() / 4);
    struct Corruption
    {
        size_t At;
        uint32_t Value;
        int Width;
    };
    // The segment number 9 is one beyond the eight that Data provides; it is written over the
    // start of the second node, found through its table entry at byte 34.
    for (const Corruption &c : {Corruption{32, outside, 2}, Corruption{player.EventTable, outside, 2}, Corruption{16, 200, 1},
                                Corruption{remapBound, outside + 1u, 4}, Corruption{4 * (size_t)PathU16(&bytes[34]), 9, 2},
                                Corruption{4, 3, 4}})
    {
        std::vector<uint8_t> bad = bytes;
        // Copies the low Width bytes of Value, which relies on a little-endian host.
        std::memcpy(&bad[c.At], &c.Value, (size_t)c.Width);
        EXPECT_EQ(PATH_load(bad.data(), bad.size()), PATH_ERR_BAD_DATA) << c.At;
    }
    // The undamaged data loads, so the refusals came from the damage, and the many refused loads
    // used up no player.
    EXPECT_EQ(Load(desc), 0);
}

// The top byte of a handle is built from two bit fields: the high digit is the instance and the
// low digit is 1 shifted by the data's id. The second load of id 0 gives 0x21, and the first of id
// 2 gives 0x14. PATH_load returns the id, not the player's index, so both loads of id 2 return 2.
TEST_F(MusicTest, PlayersHandlesAndInstances)
{
    MusicDataDesc desc = Data();
    desc.Nodes = {Segment(1)};
    EXPECT_EQ(Load(desc), 0);
    EXPECT_EQ(Load(desc), 0);
    desc.Id = 2;
    EXPECT_EQ(Load(desc), 2);
    EXPECT_EQ(gPath.Players[0].Handle >> 24, 0x11u);
    EXPECT_EQ(gPath.Players[1].Handle >> 24, 0x21u);
    EXPECT_EQ(gPath.Players[2].Handle >> 24, 0x14u);
    EXPECT_EQ(Load(desc), 2);
    EXPECT_EQ(Load(desc), PATH_ERR_FULL);
}

// One call reaches all the parts whose bits are set in the handle. Scales are kept within 0 to
// 100, so 150 is stored as 100 and -5 as 0, and the call still returns 0.
TEST_F(MusicTest, AHandleOfThreePartsScalesAllThreeAndScalesAreClamped)
{
    MusicDataDesc desc = Data();
    desc.Nodes = {Segment(1)};
    ASSERT_EQ(Load(desc), 0);
    for (int part = 0; part < 3; part++) Open(part);
    const uint32_t three = 0x11000000u | 0x7;
    for (const auto &[scale, stored] : std::vector<std::pair<int32_t, int32_t>>{{40, 40}, {150, 100}, {-5, 0}})
    {
        ASSERT_EQ(PATH_setvolume(three, scale), 0);
        for (int part = 0; part < 3; part++) EXPECT_EQ(PATH_volumescale(Handle(part)), stored) << scale << " part " << part;
    }
    // Part 1 alone: the others keep theirs.
    PATH_setvolume(Handle(1), 60);
    EXPECT_EQ(PATH_volumescale(Handle(0)), 0);
    EXPECT_EQ(PATH_volumescale(Handle(1)), 60);
    // A query that can give one answer takes the lowest part in the handle.
    EXPECT_EQ(PATH_partslot(three), PATH_partslot(Handle(0)));
}

// The stream service is opened once for the first part and closed with the last one, which also
// unloads the player. Memory that is too small is refused before anything is counted as open.
TEST_F(MusicTest, PartsOpenStreamsAndTheLastCloseStopsTheService)
{
    MusicDataDesc desc = Data();
    desc.Nodes = {Segment(1)};
    ASSERT_EQ(Load(desc), 0);
    std::vector<uint64_t> small(8);
    EXPECT_EQ(PATH_openpart(Handle(0), "a.mpf", 100, 0, 4, 0, small.data(), 64), PATH_ERR_BAD_DATA);
    Open(0);
    Open(1);
    EXPECT_EQ(MpxDouble::Opens, 1);
    // The path and the extension are dropped, the letters lowered and a 1 put in front.
    EXPECT_STREQ(gPath.Players[0].Parts[0]->StreamName, "1race part");
    EXPECT_EQ(PATH_closepart(Handle(0)), 0);
    EXPECT_EQ(MpxDouble::Closes, 0);
    EXPECT_EQ(PATH_closepart(Handle(1)), 0);
    EXPECT_EQ(MpxDouble::Closes, 1);
    EXPECT_FALSE(gPath.Players[0].Loaded());
    EXPECT_EQ(PATH_closepart(Handle(1)), PATH_ERR_NO_PART);
}

// Follows one segment from request to end. The branch waits in the queue as an event until a
// service turns it into a held segment, and the same service releases the hold.
TEST_F(MusicTest, ASegmentIsQueuedHeldThenReleasedAndTheStateFollows)
{
    MusicDataDesc desc = Data();
    desc.Nodes = {Segment(3)};
    ASSERT_EQ(Load(desc), 0);
    const int32_t slot = Open(0);
    EXPECT_EQ(PATH_partstate(Handle(0)), PATH_STATE_IDLE);
    ASSERT_EQ(PATH_branchto(Handle(0), 0), 0);
    EXPECT_EQ(PATH_eventcount(Handle(0)), 1);
    Service();
    ASSERT_EQ(MpxDouble::Slots[slot].Queued.size(), 1u);
    EXPECT_EQ(MpxDouble::Slots[slot].Queued[0].Hold, -1);
    EXPECT_EQ(MpxDouble::Slots[slot].Queued[0].Position, 3000u);
    EXPECT_EQ(MpxDouble::Slots[slot].Queued[0].Length, 4000);
    EXPECT_EQ(PATH_eventcount(Handle(0)), 0);
    // The hold went within the look-ahead: the segment plays.
    EXPECT_EQ(MpxDouble::Slots[slot].Released, 1);
    // Near the end: the look-ahead (50) and the start offset (100).
    MpxDouble::Slots[slot].Remaining = 151;
    EXPECT_EQ(PATH_partstate(Handle(0)), PATH_STATE_PLAYING);
    // The limit is 50 + 100 = 150 and belongs to the ending state; at 151 the part still counts as
    // playing.
    MpxDouble::Slots[slot].Remaining = 150;
    EXPECT_EQ(PATH_partstate(Handle(0)), PATH_STATE_ENDING);
}
