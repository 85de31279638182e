// The track streamer over a small stream file on disk: the wanted sections of
// two positions, the load order of the phases with at most two reads in flight,
// unloading what is no longer wanted, the collision sections switched on one per
// frame through the input log, user blocks that hold streaming, victim scores,
// bad records that are never read, section groups and the snapshot.
#include "base/SnapshotStream.h"
#include "base/files/ChunkLoader.h"
#include "base/files/QueuedFile.h"
#include "base/files/ResourceFile.h"
#include "base/files/bChunk.h"
#include "base/files/ReadWait.h"
#include "base/files/tests/SilentDevice.h"
#include "base/files/tests/TestDataFolder.h"
#include "tools/TrackDataWriter.h"
#include "world/sections/SectionNumber.h"
#include "world/sections/TrackStreamer.h"
#include "world/sections/VisibleSectionManager.h"
#include "world/tests/WorldTestData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>

namespace
{
// Each section's tree holds one chunk of this id whose payload starts with the
// section number; the test's loader notes every load and unload.
const uint32_t kSectionChunk = 0x3F001;
std::vector<int> gLoads;
std::vector<int> gUnloads;

int SectionNumberOf(bChunk *chunk)
{
    int32_t n = 0;
    std::memcpy(&n, chunk->GetData(), 4);
    return n;
}

int LoadSectionChunk(bChunk *chunk)
{
    if (chunk->GetID() != kSectionChunk)
        return 0;
    gLoads.push_back(SectionNumberOf(chunk));
    return 1;
}

int UnloadSectionChunk(bChunk *chunk)
{
    if (chunk->GetID() != kSectionChunk)
        return 0;
    gUnloads.push_back(SectionNumberOf(chunk));
    return 1;
}

ChunkLoader gSectionChunkLoader(kSectionChunk, LoadSectionChunk, UnloadSectionChunk);

std::vector<uint8_t> SectionTree(int number, int size)
{
    ChunkWriter w;
    w.BeginChunk(kSectionChunk);
    w.Bytes().WriteI32(number);
    w.Bytes().WriteFill(0x5A, (size_t)size);
    w.EndChunk();
    return w.Bytes().Bytes();
}

std::vector<bVector2> Box(float x0, float y0, float x1, float y1)
{
    return {bVector2(x0, y0), bVector2(x1, y0), bVector2(x1, y1), bVector2(x0, y1)};
}

const char kStreamFile[] = "TRACKS\\STREAMTEST.BUN";

struct JoylogCall
{
    uint32_t Value;
    int Bits, Channel;
};
std::vector<JoylogCall> gJoylog;

uint32_t RecordJoylogValue(uint32_t value, int bits, int channel)
{
    gJoylog.push_back({value, bits, channel});
    return value;
}

// Three drivable sections in a row (101, 102, 103 across x 0..300); a set lists
// 101, so a position there also wants the collision sections 111 and 112.
class TrackStreamerTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        gLoads.clear();
        gUnloads.clear();
        gJoylog.clear();
        ResetWorldLinks();
        ASSERT_TRUE(Data.Create("tstream"));
        InitQueuedFiles();
        InitResourceFiles();
    }

    void TearDown() override
    {
        TheTrackStreamer.DestroyArena();
        Region.Unload();
        ClearQueuedFiles();
        ResetWorldLinks();
    }

    // Sections and sizes of the stream file; Tweak may change the table entries.
    void Build(int arenaSize, void (*tweak)(std::vector<StreamingSectionDesc> *) = nullptr,
               const std::vector<SectionGroupDesc> &groups = {})
    {
        const std::vector<std::pair<int, int>> sections = {
            {2500, 1000}, {2510, 1000}, {2400, 1000}, {2410, 1000}, {2460, 1000}, {2600, 1000}, {101, 3000},
            {102, 3000},  {103, 3000},  {111, 2000},  {112, 2000},  {113, 2000},  {121, 500},
        };
        std::vector<StreamSectionData> data;
        for (auto &s : sections)
            data.push_back({s.first, SectionTree(s.first, s.second)});
        std::vector<StreamingSectionDesc> entries;
        Stream = BuildStreamFile(data, &entries);
        ASSERT_TRUE(Data.Write(kStreamFile, Stream.data(), Stream.size()));
        if (tweak != nullptr)
            tweak(&entries);
        Entries = entries;

        TrackSectionsDesc d;
        d.SectionsPerLetter = 10;
        d.Sections = {{101, Box(0, 0, 100, 100)}, {102, Box(100, 0, 200, 100)}, {103, Box(200, 0, 300, 100)}};
        d.Neighbours = {{101, {101, 102}}, {102, {101, 102, 103}}, {103, {102, 103}}};
        d.Sets = {{{101}, {}}};
        ChunkWriter w;
        WriteTrackSectionsChunk(w, d);
        WriteStreamingSectionChunk(w, entries);
        if (!groups.empty())
            WriteSectionGroupChunk(w, groups);
        ASSERT_TRUE(Region.Load(w));
        TheTrackStreamer.Init(kStreamFile);
        TheTrackStreamer.TwoPlayers = 0;
        ASSERT_TRUE(TheTrackStreamer.CreateArena(arenaSize));
    }

    // Streams until the phase machine is idle, noting the most reads in flight.
    void StreamUntilIdle()
    {
        for (int i = 0; i < 1000000 && TheTrackStreamer.Phase != LOADING_IDLE; i++)
        {
            TheTrackStreamer.Service();
            MostReads = std::max(MostReads, (int)TheTrackStreamer.ReadsInFlight);
            ServiceQueuedFiles();
        }
        ASSERT_EQ(TheTrackStreamer.Phase, LOADING_IDLE);
    }

    // Places position 0 and loads what it wants.
    void StreamAt(float x, float y)
    {
        TheTrackStreamer.SetStreamingPosition(0, bVector2(x, y));
        TheTrackStreamer.Update();
        StreamUntilIdle();
    }

    int StateOf(int number) const
    {
        const TrackStreamingSection *s = TheTrackStreamer.FindSection(number);
        return s != nullptr ? s->State : -1;
    }
    bool IsWanted(int number) const
    {
        const TrackStreamingSection *s = TheTrackStreamer.FindSection(number);
        return s != nullptr && s->WantedMask != 0;
    }

    TestDataFolder Data;
    LoadedTree Region;
    std::vector<uint8_t> Stream;
    std::vector<StreamingSectionDesc> Entries;
    int MostReads = 0;
};

TEST_F(TrackStreamerTest, TwoPlayersTakeTheSplitScreenSets)
{
    Build(256 * 1024);
    TheTrackStreamer.ExtraSections[0] = 2410;
    TheTrackStreamer.Refresh();
    EXPECT_TRUE(IsWanted(2410));
    TheTrackStreamer.TwoPlayers = 1;
    TheTrackStreamer.Refresh();
    EXPECT_FALSE(IsWanted(2410));
    EXPECT_TRUE(IsWanted(2460));
}

TEST_F(TrackStreamerTest, PhasesLoadTexturesThenGeometryThenTheRestTwoReadsAtATime)
{
    Build(256 * 1024);
    TheTrackStreamer.ExtraSections[0] = 2410;
    TheTrackStreamer.ExtraSections[1] = 2510;
    StreamAt(50.0f, 50.0f);
    EXPECT_LE(MostReads, 2);
    EXPECT_GE(MostReads, 1);

    // The texture phase takes 25xx and 2400, 2500, 2600; the geometry phase the
    // other 24xx; the regular phase the rest. Collision waits for its entry.
    ASSERT_EQ(gLoads.size(), 7u);
    const std::vector<int> first(gLoads.begin(), gLoads.begin() + 4);
    for (int n : {2500, 2510, 2400, 2600})
        EXPECT_NE(std::find(first.begin(), first.end(), n), first.end()) << n;
    EXPECT_EQ(gLoads[4], 2410);
    const std::vector<int> last(gLoads.begin() + 5, gLoads.end());
    EXPECT_NE(std::find(last.begin(), last.end(), 101), last.end());
    EXPECT_NE(std::find(last.begin(), last.end(), 102), last.end());
    EXPECT_EQ(StateOf(111), SECTION_LOADED);
    EXPECT_EQ(StateOf(112), SECTION_LOADED);
    EXPECT_EQ(StateOf(103), SECTION_NOT_RESIDENT);
    EXPECT_TRUE(TheTrackStreamer.IsIdle());
}

TEST_F(TrackStreamerTest, CollisionSectionsSwitchOnOnePerFrameThroughTheInputLog)
{
    Build(256 * 1024);
    gWorldStreamerLinks.JoylogValue = RecordJoylogValue;
    StreamAt(50.0f, 50.0f);
    gLoads.clear();
    gJoylog.clear();
    TheTrackStreamer.Update();
    ASSERT_EQ(gLoads.size(), 1u);
    EXPECT_EQ(gLoads[0], 111);
    TheTrackStreamer.Update();
    ASSERT_EQ(gLoads.size(), 2u);
    EXPECT_EQ(gLoads[1], 112);
    TheTrackStreamer.Update();
    EXPECT_EQ(gLoads.size(), 2u);
    ASSERT_EQ(gJoylog.size(), 3u);
    EXPECT_EQ(gJoylog[0].Value, 111u);
    EXPECT_EQ(gJoylog[0].Bits, 16);
    EXPECT_EQ(gJoylog[0].Channel, 9);
    EXPECT_EQ(gJoylog[2].Value, 0u);
}

bool ReplayPlays()
{
    return true;
}

uint32_t ReplayReadsNothing(int, int)
{
    return 0;
}

TEST_F(TrackStreamerTest, APlayingReplayDecidesTheCollisionEntry)
{
    Build(256 * 1024);
    gWorldStreamerLinks.IsReplayPlaying = ReplayPlays;
    gWorldStreamerLinks.ReplayReadInput = ReplayReadsNothing;
    StreamAt(50.0f, 50.0f);
    gLoads.clear();
    TheTrackStreamer.Update();
    EXPECT_TRUE(gLoads.empty());
    EXPECT_EQ(StateOf(111), SECTION_LOADED);
}

TEST_F(TrackStreamerTest, UnwantedSectionsLeaveTheSameFrameExceptGeometryAndTextures)
{
    Build(256 * 1024);
    TheTrackStreamer.ExtraSections[0] = 2410;
    TheTrackStreamer.ExtraSections[1] = 2510;
    StreamAt(50.0f, 50.0f);
    TheTrackStreamer.Update();  // 111 switched on
    gUnloads.clear();
    TheTrackStreamer.ExtraSections[0] = TheTrackStreamer.ExtraSections[1] = 0;
    TheTrackStreamer.SetStreamingPosition(0, bVector2(250.0f, 50.0f));  // 103: wants 102 and 103
    TheTrackStreamer.Update();
    std::sort(gUnloads.begin(), gUnloads.end());
    EXPECT_EQ(gUnloads, (std::vector<int>{101, 111}));
    EXPECT_EQ(StateOf(101), SECTION_NOT_RESIDENT);
    EXPECT_EQ(StateOf(102), SECTION_ACTIVE);
    EXPECT_EQ(StateOf(2410), SECTION_ACTIVE);
    EXPECT_EQ(StateOf(2510), SECTION_ACTIVE);
    EXPECT_FALSE(IsWanted(2410));
    // Loaded collision that is no longer wanted stays cached until room is needed.
    EXPECT_EQ(StateOf(112), SECTION_LOADED);
    // The geometry phase then lets the unwanted texture set go.
    StreamUntilIdle();
    EXPECT_EQ(StateOf(2510), SECTION_NOT_RESIDENT);
    EXPECT_EQ(StateOf(2410), SECTION_NOT_RESIDENT);
    EXPECT_EQ(StateOf(103), SECTION_ACTIVE);
}

TEST_F(TrackStreamerTest, AnOutstandingUserBlockHoldsStreamingUntilItIsFreed)
{
    Build(256 * 1024);
    void *block = TheTrackStreamer.AllocateUserMemory(129, "test block", 0);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(TheTrackStreamer.GetArenaFree(), 256 * 1024 - 256);
    TheTrackStreamer.SetStreamingPosition(0, bVector2(50.0f, 50.0f));
    TheTrackStreamer.Update();
    for (int i = 0; i < 100; i++)
    {
        TheTrackStreamer.Service();
        ServiceQueuedFiles();
    }
    EXPECT_EQ(TheTrackStreamer.Phase, ALLOCATING_TEXTURE_SECTIONS);
    EXPECT_TRUE(gLoads.empty());
    TheTrackStreamer.FreeUserMemory(block);
    EXPECT_EQ(TheTrackStreamer.UserBlocks, 0);
    StreamUntilIdle();
    EXPECT_EQ(StateOf(101), SECTION_ACTIVE);
}

TEST_F(TrackStreamerTest, UserMemoryMakesRoomByFreeingUnwantedSectionsFirst)
{
    // Room for the wanted set and little more.
    Build(16 * 1024);
    StreamAt(250.0f, 50.0f);  // 102 and 103
    EXPECT_EQ(StateOf(103), SECTION_ACTIVE);
    TheTrackStreamer.SetStreamingPosition(0, bVector2(150.0f, 50.0f));  // 101, 102, 103
    TheTrackStreamer.Update();
    StreamUntilIdle();
    TheTrackStreamer.SetStreamingPosition(0, bVector2(250.0f, 50.0f));
    TheTrackStreamer.Update();  // 101 unloads, 102 and 103 stay
    EXPECT_EQ(StateOf(101), SECTION_NOT_RESIDENT);
    const int largest = TheTrackStreamer.GetArenaLargestFree();
    // Nothing unwanted is left to free: a larger request fails without eviction.
    EXPECT_EQ(TheTrackStreamer.AllocateUserMemory(largest + 4096, "too big", 0), nullptr);
    EXPECT_EQ(StateOf(102), SECTION_ACTIVE);
    // With eviction the wanted regular sections go, the first of them first.
    EXPECT_TRUE(TheTrackStreamer.MakeRoom(largest + 4096, true));
    EXPECT_FALSE(IsWanted(102));
    EXPECT_EQ(StateOf(102), SECTION_NOT_RESIDENT);
    void *block = TheTrackStreamer.AllocateUserMemory(largest + 4096, "fits now", 0);
    EXPECT_NE(block, nullptr);
    TheTrackStreamer.FreeUserMemory(block);
}

TEST(TrackStreamerVictimTest, ScoresFollowTheTable)
{
    SetSectionsPerLetter(10);
    struct Case
    {
        int Number, State;
        bool Forced;
        int Score;
    } cases[] = {
        {121, SECTION_ACTIVE, false, 999}, {101, SECTION_ACTIVE, false, 10}, {101, SECTION_ALLOCATED, false, 11},
        {111, SECTION_LOADED, false, 0},   {111, SECTION_LOADED, true, 10},  {2400, SECTION_ACTIVE, false, 1},
        {2500, SECTION_NOT_RESIDENT, false, 2}, {2410, SECTION_ACTIVE, false, 2}, {2560, SECTION_LOADED, false, 2},
        {2600, SECTION_ACTIVE, false, 0},  {2601, SECTION_NOT_RESIDENT, false, 0},
    };
    for (const Case &c : cases)
    {
        TrackStreamingSection s = {};
        s.SectionNumber = (int16_t)c.Number;
        s.State = c.State;
        EXPECT_EQ(GetStreamerVictimScore(&s, c.Forced), c.Score) << c.Number << " state " << c.State;
    }
}

TEST_F(TrackStreamerTest, ASmallArenaDropsTheHighestScoringSectionFirst)
{
    // 121 (beyond the collision range) is wanted through the extra list, with
    // room for only part of the regular set.
    Build(12 * 1024);
    TheTrackStreamer.ExtraSections[0] = 121;
    StreamAt(150.0f, 50.0f);
    EXPECT_FALSE(IsWanted(121));
    EXPECT_NE(StateOf(121), SECTION_ACTIVE);
}

void BreakSomeRecords(std::vector<StreamingSectionDesc> *entries)
{
    for (StreamingSectionDesc &e : *entries)
    {
        if (e.Number == 102)
            e.FileIndex = 0;  // file 0 is never named
        if (e.Number == 103)
            e.Offset = 0x7FFFFF00;  // beyond the end of the file
        if (e.Number == 2600)
            e.Size += 1000000;  // runs past the end of the file
    }
}

TEST_F(TrackStreamerTest, BadRecordsAreNeverRead)
{
    Build(256 * 1024, BreakSomeRecords);
    StreamAt(150.0f, 50.0f);
    for (int n : {102, 103, 2600})
    {
        EXPECT_FALSE(IsWanted(n)) << n;
        EXPECT_EQ(StateOf(n), SECTION_NOT_RESIDENT) << n;
        EXPECT_EQ(std::count(gLoads.begin(), gLoads.end(), n), 0) << n;
    }
    EXPECT_EQ(StateOf(101), SECTION_ACTIVE);
    EXPECT_TRUE(TheTrackStreamer.IsIdle());
}

// A section whose tree holds a chunk no loader takes is refused whole: nothing
// of it loads, its memory goes and it is not read again.
TEST_F(TrackStreamerTest, ASectionTheLoadersRefuseIsNeverActive)
{
    Build(256 * 1024);
    for (const StreamingSectionDesc &e : Entries)
    {
        if (e.Number != 102)
            continue;
        const uint32_t unknown = kSectionChunk + 0xFE;
        std::memcpy(&Stream[e.Offset], &unknown, 4);
    }
    ASSERT_TRUE(Data.Write(kStreamFile, Stream.data(), Stream.size()));
    StreamAt(150.0f, 50.0f);
    EXPECT_EQ(StateOf(102), SECTION_NOT_RESIDENT);
    EXPECT_EQ(TheTrackStreamer.FindSection(102)->Memory.Get(), nullptr);
    EXPECT_NE(TheTrackStreamer.FindSection(102)->Marks & SECTION_MARK_REFUSED, 0);
    EXPECT_EQ(std::count(gLoads.begin(), gLoads.end(), 102), 0);
    EXPECT_EQ(StateOf(101), SECTION_ACTIVE);
    TheTrackStreamer.Refresh();
    StreamUntilIdle();
    EXPECT_EQ(StateOf(102), SECTION_NOT_RESIDENT) << "not read again";
}

// A section whose bytes are no chunk tree at all (random bytes of its size, as
// a damaged stream file gives) is read once and refused: it leaves the wanted
// set, so the load completes and no later frame, refresh or record check (a new
// arena, a group table) reads it again. Wanted by the initial load, it is
// counted as a section the start of the race needs.
TEST_F(TrackStreamerTest, ASectionRefusedForItsBytesStaysRefused)
{
    Build(256 * 1024);
    uint32_t random = 0x2545F491u;
    for (const StreamingSectionDesc &e : Entries)
        if (e.Number == 102)
            for (uint32_t i = 0; i < e.Size; i++)
            {
                random = random * 1664525u + 1013904223u;
                Stream[e.Offset + i] = (uint8_t)(random >> 24);
            }
    ASSERT_TRUE(Data.Write(kStreamFile, Stream.data(), Stream.size()));
    TheTrackStreamer.InitialLoad = 1;
    StreamAt(150.0f, 50.0f);
    const TrackStreamingSection *s = TheTrackStreamer.FindSection(102);
    EXPECT_EQ(s->State, SECTION_NOT_RESIDENT);
    EXPECT_NE(s->Marks & SECTION_MARK_REFUSED, 0);
    EXPECT_FALSE(IsWanted(102));
    EXPECT_TRUE(TheTrackStreamer.IsIdle());
    EXPECT_EQ(StateOf(101), SECTION_ACTIVE);
    EXPECT_EQ(TheTrackStreamer.NeededRefused, 1);
    EXPECT_EQ(TheTrackStreamer.FirstNeededRefused, 102);
    EXPECT_STREQ(TheTrackStreamer.FirstNeededRefusedWhy, "a malformed chunk tree");

    const int reads = TheTrackStreamer.CompletedLoads;
    for (int frame = 0; frame < 50; frame++)
    {
        TheTrackStreamer.SetStreamingPosition(0, bVector2(150.0f + (float)(frame % 3), 50.0f));
        TheTrackStreamer.Refresh();
        TheTrackStreamer.Service();
        ServiceQueuedFiles();
    }
    StreamUntilIdle();
    EXPECT_EQ(TheTrackStreamer.CompletedLoads, reads) << "read again";
    // The record itself is sound: checking the records again keeps the refusal.
    ASSERT_TRUE(TheTrackStreamer.CreateArena(256 * 1024));
    TheTrackStreamer.Refresh();
    StreamUntilIdle();
    EXPECT_NE(s->Marks & SECTION_MARK_REFUSED, 0);
    int resident = 0;
    for (int i = 0; i < TheTrackStreamer.SectionCount; i++)
        resident += TheTrackStreamer.Sections[i].State >= SECTION_LOADED ? 1 : 0;
    EXPECT_GT(resident, 0);
    EXPECT_EQ(TheTrackStreamer.CompletedLoads - reads, resident) << "only the sections now in were read anew";
    EXPECT_EQ(std::count(gLoads.begin(), gLoads.end(), 102), 0);
    EXPECT_EQ(TheTrackStreamer.NeededRefused, 1) << "counted once";
}

// Finds a section's entry.
const StreamingSectionDesc &EntryOf(const std::vector<StreamingSectionDesc> &entries, int number)
{
    for (const StreamingSectionDesc &e : entries)
        if (e.Number == number)
            return e;
    return entries[0];
}

TEST_F(TrackStreamerTest, AGroupIsPlacedTogetherAndReadWhole)
{
    // 111 and 112 lie one after the other in the file (each on a 128-byte boundary).
    Build(256 * 1024);
    const StreamingSectionDesc a = EntryOf(Entries, 111), b = EntryOf(Entries, 112);
    SectionGroupDesc group = {"COLL", a.Offset, b.Offset + b.Size - a.Offset, {{111, 0}, {112, b.Offset - a.Offset}}};
    TheTrackStreamer.DestroyArena();
    Region.Unload();
    Build(256 * 1024, nullptr, {group});
    StreamAt(50.0f, 50.0f);
    const TrackStreamingSection *s111 = TheTrackStreamer.FindSection(111);
    const TrackStreamingSection *s112 = TheTrackStreamer.FindSection(112);
    ASSERT_NE(s111->Group.Get(), nullptr);
    EXPECT_EQ(s111->State, SECTION_LOADED);
    EXPECT_EQ(s112->State, SECTION_LOADED);
    EXPECT_EQ(s112->Memory.Get() - s111->Memory.Get(), (long)(b.Offset - a.Offset));
    // The bytes read are the sections' own.
    int32_t number = 0;
    std::memcpy(&number, s112->Memory.Get() + 8, 4);
    EXPECT_EQ(number, 112);
}

TEST_F(TrackStreamerTest, AGroupWhoseMemberLeavesItIsNotUsed)
{
    Build(256 * 1024);
    const StreamingSectionDesc a = EntryOf(Entries, 111), b = EntryOf(Entries, 112);
    // The group stops short of 112's end.
    SectionGroupDesc group = {"COLL", a.Offset, b.Offset - a.Offset + 128, {{111, 0}, {112, b.Offset - a.Offset}}};
    TheTrackStreamer.DestroyArena();
    Region.Unload();
    Build(256 * 1024, nullptr, {group});
    StreamAt(50.0f, 50.0f);
    EXPECT_EQ(TheTrackStreamer.FindSection(111)->Group.Get(), nullptr);
    EXPECT_EQ(StateOf(111), SECTION_LOADED);
    EXPECT_EQ(StateOf(112), SECTION_LOADED);
}

TEST_F(TrackStreamerTest, TheSnapshotRoundTrips)
{
    Build(256 * 1024);
    StreamAt(50.0f, 50.0f);
    TheTrackStreamer.Update();  // 111 on, 112 still off
    TheTrackStreamer.ExtraSections[2] = 2410;
    SnapshotStream out;
    out.Start(SNAPSHOT_WRITE);
    TheTrackStreamer.DoSnapshot(&out);
    out.Finish();
    ASSERT_FALSE(out.IsOverflowed());

    TheTrackStreamer.ExtraSections[2] = 0;
    StreamAt(250.0f, 50.0f);
    EXPECT_EQ(StateOf(101), SECTION_NOT_RESIDENT);

    out.Start(SNAPSHOT_READ);
    TheTrackStreamer.DoSnapshot(&out);
    ASSERT_FALSE(out.Failed);
    EXPECT_EQ(TheTrackStreamer.Positions[0].X, 50.0f);
    EXPECT_EQ(TheTrackStreamer.Positions[0].CurrentSection, 101);
    EXPECT_EQ(TheTrackStreamer.ExtraSections[2], 2410);
    EXPECT_EQ(TheTrackStreamer.Phase, LOADING_IDLE);
    EXPECT_EQ(StateOf(101), SECTION_ACTIVE);
    EXPECT_EQ(StateOf(2410), SECTION_ACTIVE);
    EXPECT_EQ(StateOf(111), SECTION_ACTIVE);
    EXPECT_EQ(StateOf(112), SECTION_LOADED);
}

void OnStreamingDone(void *argument)
{
    (*(int *)argument)++;
}

TEST_F(TrackStreamerTest, TheCompletionIsHandedOnOnceWhenThePhasesFinish)
{
    Build(256 * 1024);
    int done = 0;
    TheTrackStreamer.InitialLoad = 1;
    TheTrackStreamer.SetStreamingPosition(0, bVector2(50.0f, 50.0f));
    TheTrackStreamer.Refresh();
    TheTrackStreamer.SetCompletionCallback(OnStreamingDone, &done);
    StreamUntilIdle();
    EXPECT_EQ(TheTrackStreamer.InitialLoad, 0);
    EXPECT_EQ(done, 0);  // runs at the next resource service
    ServiceResourceFiles();
    EXPECT_EQ(done, 1);
    TheTrackStreamer.Refresh();
    StreamUntilIdle();
    ServiceResourceFiles();
    EXPECT_EQ(done, 1);
}

// The stream file's reads never complete: the wait for them gives up after the
// stall limit, the unload leaves the sections being read with their memory and
// the arena stays; once the reads end (failing) everything goes.
TEST_F(TrackStreamerTest, ReadsThatNeverCompleteKeepTheirMemoryUntilTheyEnd)
{
    Build(256 * 1024);
    SilentDevice device("STREAMTEST.BUN", (int64_t)Stream.size());
    const int index = SysAddDevice(&device);
    ASSERT_GT(index, 0);
    ASSERT_TRUE(SysAddSearchPath("silent:", true));
    bSetReadStallClock(SilentDevice::StallClock);
    bSetReadStallLimit(200);
    TheTrackStreamer.SetStreamingPosition(0, bVector2(50.0f, 50.0f));
    TheTrackStreamer.Update();
    TheTrackStreamer.WaitUntilIdle();
    EXPECT_STRNE(bGetStalledReadFile(), "");
    ASSERT_GT(TheTrackStreamer.ReadsInFlight, 0);
    std::vector<int> reading;
    for (int i = 0; i < TheTrackStreamer.SectionCount; i++)
        if (TheTrackStreamer.Sections[i].State == SECTION_READING)
            reading.push_back(TheTrackStreamer.Sections[i].SectionNumber);
    ASSERT_FALSE(reading.empty());

    TheTrackStreamer.DestroyArena();
    EXPECT_TRUE(TheTrackStreamer.HasArena());
    for (int n : reading)
    {
        EXPECT_EQ(StateOf(n), SECTION_READING) << n;
        EXPECT_NE(TheTrackStreamer.FindSection(n)->Memory.Get(), nullptr) << n;
    }
    EXPECT_FALSE(TheTrackStreamer.CreateArena(128 * 1024));

    // The device answers at last, with a failure.
    SysRemoveSearchPath("silent:");
    PlatformEventSet(device.Gate);
    bSetReadStallLimit(0);
    bSetReadStallClock(nullptr);
    bClearReadStall();
    TheTrackStreamer.DestroyArena();
    EXPECT_FALSE(TheTrackStreamer.HasArena());
    EXPECT_EQ(TheTrackStreamer.ReadsInFlight, 0);
    for (int n : reading)
        EXPECT_EQ(StateOf(n), SECTION_NOT_RESIDENT) << n;
    EXPECT_TRUE(SysRemoveDevice(index));
}

TEST(TrackStreamerPhaseTest, PhasesHaveTheirNames)
{
    EXPECT_STREQ(GetStreamerPhaseName(0), "LOADING_IDLE");
    EXPECT_STREQ(GetStreamerPhaseName(3), "ALLOCATING_GEOMETRY_SECTIONS");
    EXPECT_STREQ(GetStreamerPhaseName(6), "LOADING_REGULAR_SECTIONS");
    EXPECT_STREQ(GetStreamerPhaseName(7), "?");
}
}  // namespace
