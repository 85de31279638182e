/*
 * Runs the replay manager against a world made of nothing but a clock, and checks what it records,
 * which snapshots it keeps and whether playback reaches the same frames again. RunFrame stands for
 * the main loop: update, time step, checksum and post-update, in that order, before the clock
 * moves on. While recording, the steps and checksums go into the Input stream; after
 * RestoreSnapshot the same calls read them back until the present frame, where the manager freezes
 * the world. The links set in SetUp lead front-end messages, option changes and snapshots into
 * file-level variables. Other tests feed it damaged state, a full stream or failing allocations.
 */
#include <gtest/gtest.h>

#include <vector>

#include "base/MemoryPool.h"
#include "base/SnapshotStream.h"
#include "base/WorldTime.h"
#include "race/coordinator/RaceCoordinator.h"
#include "race/rules/RaceParameters.h"
#include "race/replay/ReplayManager.h"
#include "race/replay/bRepeat.h"

namespace
{
std::vector<uint32_t> sMessages;
int sMeasured;
std::vector<int> sApplied;

// The game state of these tests is the world clock alone.
void SnapshotClock(SnapshotStream *stream)
{
    if (strcmp(stream->Name, "DUMMY_SNAPSHOT") == 0) sMeasured++;
    gWorldTime.Serialize(stream);
}

class ReplayManagerTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        TheRaceParameters.SetDefaults();
        TheRaceParameters.GameMode = RACE_MODE_RACE;  // a race that records
        gWorldTime.Reset();
        gWorldTime.FrameCounter = 1000;
        ResetReplayLinks();
        gReplayLinks.SendFrontEndMessage = [](uint32_t m) { sMessages.push_back(m); };
        gReplayLinks.SnapshotRaceCoordinator = SnapshotClock;
        // Kind and value are folded into one number, so kind 1 with value 7 is noted as 107; the
        // middle argument is left out.
        gReplayLinks.ApplyOptionEvent = [](int kind, int, int value) { sApplied.push_back(kind * 100 + value); };
        sMessages.clear();
        sApplied.clear();
        sMeasured = 0;
        TheRaceCoordinator = &mCoordinator;
    }
    void TearDown() override
    {
        ResetReplayLinks();
        TheRaceCoordinator = nullptr;
        TheRaceParameters.SetDefaults();
        gWorldTime.Reset();
    }

    // One racing frame of the main loop: update, the step's input (time step
    // and a checksum made from the frame), the world step, post-update.
    // Returns true when the world stepped.
    bool RunFrame(ReplayManager &r, float step = 0.125f, uint8_t checksumXor = 0)
    {
        r.Update();
        // At a hold the manager freezes the world: no time step or checksum is taken from the
        // stream and the clock stands still, which is why callers count the true results.
        if (r.Frozen)
        {
            r.PostUpdate();
            return false;
        }
        // Gives the live step back while recording and the recorded one in playback, so the clock
        // below must be moved by dt and not by step.
        const float dt = r.GetReplayTimeStep(step);
        // The checksum depends on the frame number alone, so a faithful playback matches by
        // itself; a nonzero checksumXor imitates a world that has drifted.
        r.CheckWorldChecksum((uint8_t)(gWorldTime.FrameCounter ^ checksumXor));
        r.PostUpdate();
        gWorldTime.Ticks4000 += (int32_t)(dt * 4000.0f + 0.5f);
        // Derived from the running total and not added up frame by frame, so rounding does not
        // pile up: 500 ticks give 7, 1000 give 15. The product is formed in 64 bits because the
        // total times 60 could pass 32.
        gWorldTime.Ticks60 = (int32_t)((int64_t)gWorldTime.Ticks4000 * 60 / 4000);
        gWorldTime.FrameCounter++;
        return true;
    }

    RaceCoordinator mCoordinator;
};

TEST_F(ReplayManagerTest, FreeRoamOnlineAndSplitScreenRecordNothing)
{
    struct Case
    {
        const char *name;
        int gameMode, players;
    };
    const Case cases[] = {{"free roam", 0, 1}, {"get-away", 7, 1}, {"online", 5, 1}, {"split screen", 1, 2}};
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        TheRaceParameters.GameMode = c.gameMode;
        TheRaceParameters.NumPlayers = c.players;
        ReplayManager r;
        r.StartRecording();
        EXPECT_EQ(r.Input, nullptr);
        EXPECT_EQ(r.StartFrame, -1);
        // The frames show that a later Update does not start a recording that StartRecording
        // declined.
        for (int i = 0; i < 20; i++) RunFrame(r);
        EXPECT_EQ(r.TakeSnapshot("THE_PRESENT"), nullptr);
        EXPECT_EQ(r.GetSnapshot(0), nullptr);
    }
}

TEST_F(ReplayManagerTest, LapSnapshotsSpreadOverTheRaceAndTwoInstantReplaysAreKept)
{
    ReplayManager r;
    r.StartRecording();
    ASSERT_NE(r.Input, nullptr);
    const int32_t start = gWorldTime.Ticks4000;
    for (int i = 0; i <= 800; i++) RunFrame(r);  // 100.125 s in frames of 1/8 s
    std::vector<int> seconds;
    for (int n = 0; SnapshotStream *s = r.FindSnapshot("LAP_SNAPSHOT", n); n++) seconds.push_back((s->CreatedTime - start) / 4000);
    // The spacing is not 30 seconds from the start: the playback test below finds a second lap
    // snapshot within 17 seconds of racing. By 100 seconds the interval has grown, and the
    // snapshots in between are gone.
    EXPECT_EQ(seconds, (std::vector<int>{0, 30, 60, 90}));
    EXPECT_EQ(r.LapSnapshotCount, 4);
    EXPECT_EQ(r.LapInterval, 30.0f);
    ASSERT_EQ(r.InstantReplayCount, 2);
    SnapshotStream *older = r.FindSnapshot("INSTANT_REPLAY", 0);
    SnapshotStream *newer = r.FindSnapshot("INSTANT_REPLAY", 1);
    ASSERT_NE(newer, nullptr);
    // The two that are kept lie 5 seconds apart, in ticks of 1/4000 s.
    EXPECT_EQ(newer->CreatedTime - older->CreatedTime, 5 * 4000);
    EXPECT_EQ(r.FindSnapshot("INSTANT_REPLAY", 2), nullptr);
    // PostUpdate runs before the clock is advanced, so the present is the frame after the last one
    // recorded.
    EXPECT_EQ(r.PresentFrame, gWorldTime.FrameCounter);
    EXPECT_GT(r.LargestSnapshot, 0);
}

TEST_F(ReplayManagerTest, PlaybackFromASnapshotReachesThePresentHoldsAndSaysSoOnce)
{
    ReplayManager r;
    r.StartRecording();
    // Uneven steps of 1/16 and 1/8 s, and a live step of 0.1 s in playback that occurs nowhere in
    // the recording: a live step slipping through would change the final tick count.
    for (int i = 0; i < 160; i++) RunFrame(r, i % 3 == 0 ? 0.0625f : 0.125f);
    const int32_t present = r.PresentFrame;
    const int32_t presentTime = gWorldTime.Ticks4000;
    SnapshotStream *lap = r.FindSnapshot("LAP_SNAPSHOT", 1);
    ASSERT_NE(lap, nullptr);
    r.RestoreSnapshot(lap);
    EXPECT_EQ(gWorldTime.FrameCounter, lap->CreatedFrame);
    int stepped = 0;
    for (int i = 0; i < 60; i++) stepped += RunFrame(r, 0.1f) ? 1 : 0;
    // The loop makes more calls than there are recorded frames; those past the present are frozen
    // and do not count.
    EXPECT_EQ(stepped, present - lap->CreatedFrame);
    EXPECT_EQ(gWorldTime.FrameCounter, present);
    EXPECT_EQ(gWorldTime.Ticks4000, presentTime) << "the recorded time steps replace the live ones";
    EXPECT_EQ(r.HoldAtPresent, 1);
    EXPECT_EQ(r.Desynced, 0);
    // One message, although the manager goes on holding for the remaining calls.
    EXPECT_EQ(sMessages, (std::vector<uint32_t>{REPLAY_AT_PRESENT_MESSAGE}));

    // Played again on other input: the checksum departs and the coordinator hears of it.
    r.HoldAtPresent = 0;
    r.RestoreSnapshot(lap);
    // The altered checksum differs from the recorded one in the first replayed frame.
    RunFrame(r, 0.125f, 0x5A);
    EXPECT_EQ(r.Desynced, 1);
    ASSERT_EQ(mCoordinator.CountQueued(), 1);
    EXPECT_EQ(mCoordinator.Queue.GetHead()->Kind, REPLAY_MISMATCH_MESSAGE);
}

// After the race's end nothing is recorded: the world runs on live, option changes still apply but
// are not kept, and a replay from a snapshot holds at the race's end.
TEST_F(ReplayManagerTest, TheRaceEndClosesTheRecording)
{
    ReplayManager r;
    r.StartRecording();
    for (int i = 0; i < 80; i++) RunFrame(r);
    r.MarkRaceEnd();
    const int32_t raceEnd = r.PresentFrame;
    const int32_t events = r.OptionEventCount;
    // Update and PostUpdate are called without the step's input, and the frame counter is moved by
    // hand, to show that PresentFrame no longer follows it.
    for (int i = 0; i < 40; i++)
    {
        r.Update();
        EXPECT_FALSE(r.Recording || r.Playing) << "frame " << gWorldTime.FrameCounter;
        r.PostUpdate();
        gWorldTime.FrameCounter++;
    }
    EXPECT_EQ(r.PresentFrame, raceEnd);
    sApplied.clear();
    r.RecordOptionEvent(1, 0, 7, false);
    EXPECT_EQ(r.OptionEventCount, events);
    EXPECT_EQ(sApplied, std::vector<int>{107});

    r.RestoreSnapshot(r.FindSnapshot("LAP_SNAPSHOT", 0));
    int stepped = 0;
    for (int i = 0; i < 120; i++) stepped += RunFrame(r) ? 1 : 0;
    EXPECT_EQ(gWorldTime.FrameCounter, raceEnd);
    // The first lap snapshot was taken at frame 1000 and the race ended at 1080, so 80 of the 120
    // calls step the world.
    EXPECT_EQ(stepped, 80);
    EXPECT_EQ(r.HoldAtPresent, 1);
    EXPECT_EQ(r.Desynced, 0);
}

TEST_F(ReplayManagerTest, MeasuringSnapshotsRunAtTheSameFramesInRecordingAndPlayback)
{
    // Starts off the hundreds, so the first measuring snapshot falls at frame 1000 and not at the
    // start.
    gWorldTime.FrameCounter = 990;
    ReplayManager r;
    r.StartRecording();
    for (int i = 0; i < 215; i++)  // frames 990..1204
    {
        if (gWorldTime.FrameCounter == 1050)
        {
            // A snapshot taken outside the regular frames. Playback has to run a measuring one in
            // its place at 1050.
            ASSERT_NE(r.TakeSnapshot("THE_PRESENT"), nullptr);
        }
        RunFrame(r, 0.02f);
    }
    const int recorded = sMeasured;
    EXPECT_EQ(recorded, 3) << "frames 1000, 1100 and 1200";
    SnapshotStream *first = r.FindSnapshot("LAP_SNAPSHOT", 0);
    r.RestoreSnapshot(first);
    sMeasured = 0;
    for (int i = 0; i < 215; i++) RunFrame(r, 0.02f);
    // Plus the frames at which recording took snapshots (1050 and an instant replay's).
    int listed = 0;
    // Leaves out the starting frame, where playback begins, and the hundreds, which are measured
    // anyway. What remains is 1050 and the instant replay's frame.
    for (int i = 0; i < r.SnapshotFrameCount; i++)
        listed += r.SnapshotFrames[i] > 990 && r.SnapshotFrames[i] % 100 != 0 ? 1 : 0;
    EXPECT_EQ(listed, 2);
    // 3 regular frames and 2 listed ones make 5.
    EXPECT_EQ(sMeasured, recorded + listed);
}

TEST_F(ReplayManagerTest, OptionEventsCoalesceAndReplayInOrder)
{
    ReplayManager r;
    r.StartRecording();
    const int32_t frame = gWorldTime.FrameCounter;
    r.RecordOptionEvent(1, 0, 3, true);
    // With true as the last argument, a change of the same kind and index in the same frame
    // overwrites the one before it, so 3 gives way to 4. The change to kind 2 gets an entry of its
    // own.
    r.RecordOptionEvent(1, 0, 4, true);
    r.RecordOptionEvent(2, 0, 5, true);
    EXPECT_EQ(r.OptionEventCount, 2);
    EXPECT_EQ(r.OptionEvents[0].Value, 4);
    EXPECT_EQ(sApplied, (std::vector<int>{103, 104, 205})) << "every change applies at once";
    // Moves the present past the frame of the changes, so that playback has a frame in which to
    // apply them.
    RunFrame(r);
    sApplied.clear();
    r.RestoreSnapshot(r.FindSnapshot("LAP_SNAPSHOT", 0));
    ASSERT_EQ(gWorldTime.FrameCounter, frame);
    RunFrame(r);
    // 103 is missing because its entry was overwritten, although it did apply live.
    EXPECT_EQ(sApplied, (std::vector<int>{104, 205}));

    ReplayManager full;
    full.StartRecording();
    // With false, changes of one kind and index in one frame stay separate entries. The one beyond
    // the limit is dropped and raises Overflow.
    for (int i = 0; i < REPLAY_MAX_OPTION_EVENTS + 1; i++) full.RecordOptionEvent(0, 0, i, false);
    EXPECT_EQ(full.OptionEventCount, REPLAY_MAX_OPTION_EVENTS);
    EXPECT_EQ(full.Overflow, 1);
}

TEST_F(ReplayManagerTest, AManagerBlockWithTooManyEntriesIsRefused)
{
    struct Case
    {
        const char *name;
        int32_t frames, events;
        // Acceptable frames by default, so the cases that leave them out fail by their counts
        // alone.
        int32_t start = 5, present = 9;
    };
    const Case cases[] = {{"4097 snapshot frames", 4097, 0},
                          {"257 option events", 0, 257},
                          {"negative", -1, 0},
                          // The frames are counted on from: one at the largest word would overflow.
                          {"present frame at the largest word", 0, 0, 5, 0x7FFFFFFF},
                          {"start frame at the largest word", 0, 0, 0x7FFFFFFF, 9},
                          {"start frame below -1", 0, 0, -2, 9}};
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        SnapshotStream s;
        s.Init("REPLAY_MANAGER_STATE");
        s.Start(SNAPSHOT_WRITE);
        // The block starts with the start frame, the present frame and the two counts; no entries
        // are written after them.
        int32_t v[3] = {c.start, c.present, c.frames};
        for (int32_t &x : v) s.Value32(&x);
        int32_t events = c.events;
        s.Value32(&events);
        s.Finish();
        ReplayManager r;
        s.Start(SNAPSHOT_READ);
        r.DoSnapshot(&s);
        s.Finish();
        EXPECT_TRUE(s.Failed);
        // A refused block leaves the manager as it was built, with no counts or frames taken over
        // from it.
        EXPECT_EQ(r.SnapshotFrameCount, 0);
        EXPECT_EQ(r.OptionEventCount, 0);
        EXPECT_EQ(r.PresentFrame, -1);
    }
}

// The world clock's frame counter is compared and counted on from: a restored
// one outside what the clock can count on from is refused, and the clock stays.
TEST_F(ReplayManagerTest, AWorldClockBeyondItsCountIsRefused)
{
    const WorldTime before = gWorldTime;
    // The largest word, a negative frame and the first value above the limit.
    for (const int32_t frame : {0x7FFFFFFF, -5, WORLD_MAX_RESTORED_FRAME_COUNTER + 1})
    {
        SCOPED_TRACE(frame);
        // The bad frame goes into a copy, so the global clock still holds its old values when the
        // stream is read back.
        WorldTime written = before;
        written.FrameCounter = frame;
        SnapshotStream s;
        s.Init("LAP_SNAPSHOT");
        s.Start(SNAPSHOT_WRITE);
        written.Serialize(&s);
        s.Finish();
        s.Start(SNAPSHOT_READ);
        EXPECT_FALSE(gWorldTime.Serialize(&s));
        s.Finish();
        EXPECT_EQ(gWorldTime.FrameCounter, before.FrameCounter);
        // The tick count is unchanged as well: a refused clock is not taken over in part.
        EXPECT_EQ(gWorldTime.Ticks4000, before.Ticks4000);
    }
}

TEST_F(ReplayManagerTest, TheManagersOwnStateRoundTrips)
{
    ReplayManager r;
    r.StartRecording();
    for (int i = 0; i < 12; i++) RunFrame(r);
    r.RecordOptionEvent(3, 1, 7, false);
    // Under this name the stream holds the manager's own lists and frames, so another manager can
    // restore from it.
    SnapshotStream *state = r.TakeSnapshot("REPLAY_MANAGER_STATE");
    ASSERT_NE(state, nullptr);
    ReplayManager other;
    other.RestoreSnapshot(state);
    EXPECT_EQ(other.StartFrame, r.StartFrame);
    EXPECT_EQ(other.PresentFrame, r.PresentFrame);
    ASSERT_EQ(other.SnapshotFrameCount, r.SnapshotFrameCount);
    EXPECT_EQ(other.SnapshotFrames[r.SnapshotFrameCount - 1], r.SnapshotFrames[r.SnapshotFrameCount - 1]);
    ASSERT_EQ(other.OptionEventCount, 1);
    EXPECT_EQ(other.OptionEvents[0].Value, 7);
    // Sorting keeps equal frames in order and moves the named streams last.
    r.SortSnapshots("LAP_SNAPSHOT");
    EXPECT_STREQ(r.UsedStreams.GetTail()->Name, "LAP_SNAPSHOT");
    EXPECT_STREQ(r.GetSnapshot(0)->Name, "INSTANT_REPLAY");
    // The return value is the number of streams released, so a second call finds none.
    EXPECT_EQ(r.ReleaseSnapshotByName("REPLAY_MANAGER_STATE"), 1);
    EXPECT_EQ(r.ReleaseSnapshotByName("REPLAY_MANAGER_STATE"), 0);
}

TEST_F(ReplayManagerTest, AFullInputStreamEndsRecordingAndThePlaybackOfWhatWasRecordedWorks)
{
    ReplayManager r;
    r.StartRecording();
    for (int i = 0; i < 4; i++) RunFrame(r);
    // Leaves just the room kept for one record, so the next frame's writes run into the end of the
    // stream.
    r.Input->WriteBit = r.Input->SizeBytes * 8 - BREPEAT_RECORD_ROOM;  // as if filled
    RunFrame(r);
    EXPECT_EQ(r.Overflow, 1);
    const int32_t present = r.PresentFrame;
    // One more frame after the overflow: by its end Recording is 0 and the present has not moved.
    RunFrame(r);
    EXPECT_EQ(r.Recording, 0);
    EXPECT_EQ(r.PresentFrame, present) << "nothing more is recorded";
}

// A main pool that grants only so many more blocks; the blocks it grants come
// from the real pool and are freed there.
int sBlocksLeft;
MemoryPoolHook sScarceHook;

void *ScarceAlloc(void *, int size, const char *name, int line, int flags)
{
    // The count drops with every request, refused ones included, so once it has run out the later
    // requests fail too.
    if (sBlocksLeft-- <= 0) return nullptr;
    // The hook is taken off while the real pool serves the block; otherwise bMallocTagged would
    // come straight back here without end. It is put back for the next request.
    bSetAllocatorHook(0, nullptr);
    void *block = bMallocTagged(size, name, line, flags);
    bSetAllocatorHook(0, &sScarceHook);
    return block;
}

// No free-memory count stops recording (the main pool grows on demand, so its
// count says little): only a block that cannot be had does, and the race goes on.
TEST_F(ReplayManagerTest, AFailedAllocationEndsRecordingAndTheRaceRunsOn)
{
    // The last two callbacks report 0, and the case with all blocks granted must record all the
    // same.
    sScarceHook = {nullptr, nullptr, 0, ScarceAlloc, nullptr, [](void *) { return 0; }, [](void *) { return 0; }};
    struct Case
    {
        const char *name;
        int blocks;  // the input stream, then the eight preallocated snapshot streams
        bool records;
    };
    // With 4 blocks the input stream and three snapshot streams are granted and the fourth is
    // refused. What was already granted is given up as well: Input is null and the free list is
    // empty afterwards.
    const Case cases[] = {{"all granted", 1000, true}, {"no input stream", 0, false}, {"fourth stream", 4, false}};
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        ReplayManager r;
        sBlocksLeft = c.blocks;
        // Set after the manager is built and removed right after StartRecording, so the count
        // covers that call alone and the later TakeSnapshot fails for want of a recording, not of
        // memory.
        bSetAllocatorHook(0, &sScarceHook);
        r.StartRecording();
        bSetAllocatorHook(0, nullptr);
        EXPECT_EQ(r.Input != nullptr, c.records);
        EXPECT_EQ(r.StartFrame, c.records ? gWorldTime.FrameCounter : -1);
        EXPECT_EQ(r.FreeStreams.CountElements(), c.records ? REPLAY_PREALLOCATED_STREAMS : 0);
        const int32_t frame = gWorldTime.FrameCounter;
        for (int i = 0; i < 10; i++) EXPECT_TRUE(RunFrame(r)) << "the race runs on";
        EXPECT_EQ(gWorldTime.FrameCounter, frame + 10);
        EXPECT_EQ(r.TakeSnapshot("THE_PRESENT") != nullptr, c.records);
    }
}

TEST_F(ReplayManagerTest, ARecordWiderThanItsReadIsCutToTheReadsWidth)
{
    // A stream from a file whose time-step record holds 32 bits: the step
    // played back stays an 8-bit count of 1/1800 s.
    ReplayManager r;
    r.StartRecording();
    // Cut to 8 bits this is 0xF0, or 240, and 240 / 1800 s is about 0.133 s. Taken whole, it would
    // be a step of many days.
    r.Input->Write(0x7FFFF0F0u, 32, REPLAY_CHANNEL_TIMESTEP);
    // A playback window of exactly one frame, set by hand in place of a recorded race.
    r.StartFrame = gWorldTime.FrameCounter;
    r.PresentFrame = gWorldTime.FrameCounter + 1;
    r.Playing = 1;
    r.HoldAtPresent = 1;  // no pacing to real time
    EXPECT_FLOAT_EQ(r.GetReplayTimeStep(0.05f), 240.0f / 1800.0f);
    // The single record was enough for this read, so the stream does not count as run out.
    EXPECT_EQ(r.InputEnded, 0);
}
}  // namespace
