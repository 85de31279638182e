// The music library's test fixture: a recording double of the music stream
// layer (slots, queued segments, volumes, a clock the test sets) and helpers
// that write and load music data.
#pragma once

#include "medialib/music/MpxLinks.h"
#include "medialib/music/Music.h"
#include "tools/MusicDataWriter.h"

#include <gtest/gtest.h>

#include <vector>

// One recorded call of QueueSegment. The double fills it by position, so the order of the fields
// must stay in step with the initialiser there. Hold is -1 for a segment that waits to be released
// and 0 for one that follows on.
struct MpxSegment
{
    int32_t Id, Hold;
    uint32_t Position;
    int32_t Length, Volume;
};
// State of one stream. Queued only grows until a test clears it or the slot is opened again, and
// Elapsed and Remaining hold whatever the test last wrote, whatever the clock says.
struct MpxSlot
{
    bool Open = false;
    std::vector<MpxSegment> Queued;
    int32_t Volume = 0, Pan = 64, Pitch = 64, Elapsed = 0, Remaining = 0, Paused = 0, Stops = 0, Released = 0;
    std::vector<int32_t> Volumes;  // every volume set
};

// Stands in for the stream layer by filling gMpxLinks with lambdas. They capture nothing, so the
// state is static and shared by all tests; Install must run before each one to drop what the last
// test left.
struct MpxDouble
{
    static inline MpxSlot Slots[24];
    static inline uint32_t Now = 0;
    static inline int32_t NextId = 0;
    static inline int Opens = 0, Closes = 0;

    static void Install()
    {
        for (MpxSlot &slot : Slots) slot = MpxSlot{};
        Now = 100000;
        NextId = 0;
        Opens = Closes = 0;
        // The comma counts the call and then returns 0 for success; several links below use the
        // same form.
        gMpxLinks.Open = [](MpxServiceFunction, MpxServiceFunction) { return ++Opens, 0; };
        gMpxLinks.Close = [] { Closes++; };
        // Hands out the lowest closed slot, or -13 when all 24 are open. The reset comes before
        // Open is set, since it would clear the flag again.
        gMpxLinks.OpenStream = [](const char *, int32_t, int32_t, int32_t, void *, int32_t) {
            for (int i = 0; i < 24; i++)
                if (!Slots[i].Open)
                {
                    Slots[i] = MpxSlot{};
                    Slots[i].Open = true;
                    return i;
                }
            return -13;
        };
        // Closing keeps the slot's records, so a test can still read them until the slot is
        // reused.
        gMpxLinks.CloseStream = [](int32_t slot) { return Slots[slot].Open = false, 0; };
        gMpxLinks.BankMemorySize = [](int32_t records, int32_t) { return 1024 + 64 * records; };
        gMpxLinks.QueueSegment = [](int32_t slot, int32_t hold, const char *, uint32_t position, int32_t length, int32_t volume,
                                    int32_t, int32_t) {
            // The record and the return value carry the same id, because NextId moves on only
            // after it is returned.
            Slots[slot].Queued.push_back(MpxSegment{NextId, hold, position, length, volume});
            return NextId++;
        };
        // Adds 1 for a position of 0, which is how a held segment is let go, and nothing for other
        // values.
        gMpxLinks.SetPosition = [](int32_t slot, int32_t value) { Slots[slot].Released += value == 0; };
        gMpxLinks.GetCount = [](int32_t slot) { return (int32_t)Slots[slot].Queued.size(); };
        gMpxLinks.Poll = [](int32_t slot, int32_t *elapsed, int32_t *remaining) {
            *elapsed = Slots[slot].Elapsed;
            *remaining = Slots[slot].Remaining;
            return 0;
        };
        gMpxLinks.GetVolume = [](int32_t slot) { return Slots[slot].Volume; };
        gMpxLinks.SetVolume = [](int32_t slot, int32_t volume) {
            Slots[slot].Volumes.push_back(volume);
            return Slots[slot].Volume = volume, 0;
        };
        gMpxLinks.GetPan = [](int32_t slot) { return Slots[slot].Pan; };
        gMpxLinks.GetPitch = [](int32_t slot) { return Slots[slot].Pitch; };
        gMpxLinks.SetPitch = [](int32_t slot, int32_t value) { return Slots[slot].Pitch = value, 0; };
        gMpxLinks.SetPan = [](int32_t slot, int32_t, int32_t value) { return Slots[slot].Pan = value, 0; };
        gMpxLinks.Pause = [](int32_t slot, int32_t on) { return Slots[slot].Paused = on, 0; };
        gMpxLinks.Stop = [](int32_t slot) { return Slots[slot].Stops++, 0; };
        gMpxLinks.TimeMs = [] { return Now; };
    }
};

// The order in the set-up and tear-down matters: the double is in place before PATH_init, and the
// links are reset only after PATH_shutdown, so the library's closing calls still reach the double.
class MusicTest : public testing::Test
{
protected:
    void SetUp() override
    {
        MpxDouble::Install();
        PATH_init();
    }
    void TearDown() override
    {
        PATH_shutdown();
        ResetMpxLinks();
    }

    // A playing node: its Kind is the segment's number, counted from 1. With Data, segment n lies
    // at position 1000 * n, so Segment(3) queues position 3000.
    static MusicNodeDesc Segment(int16_t segment, uint8_t part = 0, std::vector<MusicBranchDesc> branches = {})
    {
        MusicNodeDesc node;
        node.Kind = segment;
        node.Part = part;
        node.Bars = 2;
        node.BeatsPerBar = 4;
        node.Branches = std::move(branches);
        return node;
    }

    // Data of three parts whose segments are 4000 ms (2 bars of 4 beats).
    static MusicDataDesc Data()
    {
        MusicDataDesc desc;
        for (int s = 0; s < 8; s++) desc.Segments.push_back(MusicSegmentDesc{(uint32_t)(1000 * (s + 1)), 4000});
        desc.Tempo = {{0, 4, 4000, 4}, {}, {}};
        return desc;
    }

    // Returns what PATH_load gives: the data's id, or an error code. The block is stored in the
    // fixture so that its bytes outlive the call.
    int32_t Load(const MusicDataDesc &desc)
    {
        Blocks.push_back(WriteMusicData(desc).Bytes());
        return PATH_load(Blocks.back().data(), Blocks.back().size());
    }

    // Opens a part of data 0 (first instance); its slot.
    int32_t Open(int part)
    {
        // Words of 8 bytes keep the memory aligned, and the extra one covers the remainder of the
        // division: 100 bytes would get 13 words, or 104 bytes.
        Memory.emplace_back(PATH_partmemsize(4, 0) / 8 + 1);
        EXPECT_EQ(PATH_openpart(Handle(part), "music/Race Part.abc", 100, 0, 4, 0, Memory.back().data(),
                                PATH_partmemsize(4, 0)),
                  0);
        return PATH_partslot(Handle(part));
    }

    // Bit n of the low part selects part n, so Handle(1) is 0x11000002. Bits can be joined to
    // address several parts; the top byte fixes the player to the first instance of data 0.
    static uint32_t Handle(int part) { return 0x11000000u | 1u << part; }

    static void Service(uint32_t advanceMs = 0)
    {
        // The clock moves before the service runs, so the library sees the new time in this call.
        MpxDouble::Now += advanceMs;
        PATH_service(PATH_SERVICE_NORMAL);
    }

    // Brings a part onto a node and lets its segment start.
    static void Start(int part, int node)
    {
        ASSERT_EQ(PATH_branchto(Handle(part), node), 0);
        Service();
        Service();
    }

    // Growing the outer vectors moves the inner ones without moving their buffers, so pointers
    // already given to the library stay valid. As members they also outlast TearDown.
    std::vector<std::vector<uint8_t>> Blocks;
    std::vector<std::vector<uint64_t>> Memory;
};
