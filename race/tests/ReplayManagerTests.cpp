/*
 * Checks how ReplayManager::PreUpdate picks playback or recording from its flags, frame range and
 * world frame, and when it holds back the world's step. One test runs a table with a zeroed
 * manager per row; the other keeps one manager and changes its flags between calls, so there the
 * order matters.
 */
#include <gtest/gtest.h>

#include "race/ReplayManager.h"

namespace
{
struct DecisionCase
{
    const char *name;
    uint8_t armed, hold, noRecord;
    bool instantRequest;
    int32_t worldFrame;
    bool playing, recording;
};

// At frame 200 the flags decide: Hold plays on, NoRecord leaves both off, and with neither it
// records. A request plays even at 50, outside the range, but not while unarmed.
TEST(ReplayManagerTest, PreUpdateChoosesRecordingOrPlayback)
{
    // Range [100, 200).
    const DecisionCase cases[] = {
        {"not armed", 0, 0, 0, true, 150, false, false},
        {"instant replay request", 1, 0, 0, true, 50, true, false},
        {"range end records", 1, 0, 0, false, 200, false, true},
        {"range end with hold plays", 1, 1, 0, false, 200, true, false},
        {"range end without recording", 1, 0, 1, false, 200, false, false},
        {"inside the range plays", 1, 0, 0, false, 100, true, false},
        {"before the range", 1, 0, 0, false, 99, false, false},
    };
    for (const DecisionCase &c : cases)
    {
        SCOPED_TRACE(c.name);
        ReplayManager replay = {};
        replay.Armed = c.armed;
        replay.Hold = c.hold;
        replay.NoRecord = c.noRecord;
        replay.RangeStart = 100;
        replay.RangeEnd = 200;
        InstantReplayRequested = c.instantRequest;
        replay.PreUpdate(c.worldFrame, 0);
        EXPECT_EQ(replay.PlayingBack != 0, c.playing);
        EXPECT_EQ(replay.Recording != 0, c.recording);
        EXPECT_EQ(replay.UpdatedThisFrame, 1);
    }
    // The request is a global that outlives each manager, so it must not leak into later tests.
    InstantReplayRequested = false;
}

TEST(ReplayManagerTest, SlowPlaybackStepsTheWorldOneFrameInFour)
{
    ReplayManager replay = {};
    replay.PlayingBack = 1;
    replay.Slow = 1;
    int stepped = 0;
    // Frames 0 to 7 make two groups of four, hence two steps.
    for (int frame = 0; frame < 8; frame++)
    {
        replay.PreUpdate(1000, frame);
        if (!replay.SkipWorldStep) stepped++;
    }
    EXPECT_EQ(stepped, 2);

    replay.Hold = 1;  // holding never steps
    replay.PreUpdate(1000, 8);
    EXPECT_EQ(replay.SkipWorldStep, 1);

    replay.Hold = 0;
    replay.Slow = 0;
    replay.MarkedFrame = 1000;
    replay.PreUpdate(1000, 9);
    EXPECT_EQ(replay.SkipWorldStep, 0);
    EXPECT_EQ(replay.AtMarkedFrame, 1);
}
}  // namespace
