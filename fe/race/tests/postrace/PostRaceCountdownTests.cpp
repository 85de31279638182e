// The online countdown line: queued messages two seconds each, a full queue cutting the shown one
// short, and between messages the seconds left.
#include <gtest/gtest.h>

#include <string>

#include "fe/race/postrace/PostRaceCountdown.h"

namespace
{

const PostRaceCountdownState kOnline = {1, 0, 0.0f, 0.0f};

TEST(PostRaceCountdownTest, QueuedMessagesShowTwoSecondsEachInOrder)
{
    PostRaceCountdown c;
    c.AddLine("first");
    c.AddLine("second");
    EXPECT_EQ(c.Update(0.1f, kOnline), COUNTDOWN_MESSAGE);
    EXPECT_EQ(std::string(c.Shown), "first");
    float shown = 0.0f;
    PostRaceCountdownShow s;
    while ((s = c.Update(0.1f, kOnline)) == COUNTDOWN_SHOWING) shown += 0.1f;
    EXPECT_NEAR(shown, 1.9f, 0.11f) << "two seconds on show";
    EXPECT_EQ(s, COUNTDOWN_MESSAGE);
    EXPECT_EQ(std::string(c.Shown), "second");
    PostRaceCountdownState offline = kOnline;
    offline.Online = 0;
    EXPECT_EQ(c.Update(0.1f, offline), COUNTDOWN_HIDDEN) << "offline the line hides";
}

TEST(PostRaceCountdownTest, AFullQueueCutsTheShownMessageShort)
{
    PostRaceCountdown c;
    c.AddLine("shown");
    ASSERT_EQ(c.Update(0.0f, kOnline), COUNTDOWN_MESSAGE);
    for (int i = 0; i < POSTRACE_COUNTDOWN_LINES; i++) c.AddLine("queued");
    EXPECT_EQ(c.Update(0.0f, kOnline), COUNTDOWN_SHOWING) << "room left: the shown message stays";
    c.AddLine("last");
    EXPECT_EQ(c.Count, POSTRACE_COUNTDOWN_LINES);
    EXPECT_EQ(c.Update(0.0f, kOnline), COUNTDOWN_MESSAGE) << "the next update shows the next message";
}

TEST(PostRaceCountdownTest, BetweenMessagesTheLineCountsDownTheTimeLeft)
{
    struct Case
    {
        const char *What;
        uint8_t EndTimeSet, EndTimeOff, Awaited;
        float EndLeft, NextLeft;
        PostRaceCountdownShow Show;
        uint32_t Label;
        int Seconds;
    };
    const Case cases[] = {
        {"results closing", 1, 0, 0, 7.6f, 0.0f, COUNTDOWN_END_TIME, POSTRACE_COUNTDOWN_SECONDS_LEFT, 7},
        {"time is up", 1, 0, 0, 0.4f, 0.0f, COUNTDOWN_END_TIME, POSTRACE_COUNTDOWN_TIME_UP, 0},
        {"end time off: the next race", 1, 1, 1, 7.6f, 4.5f, COUNTDOWN_NEXT_RACE, POSTRACE_COUNTDOWN_NEXT_START, 4},
        {"the next race within a second", 0, 1, 1, 0.0f, 0.8f, COUNTDOWN_HIDDEN, 0, 0},
        {"nothing to count", 0, 1, 0, 0.0f, 9.0f, COUNTDOWN_HIDDEN, 0, 0},
    };
    for (const Case &k : cases)
    {
        PostRaceCountdown c;
        c.EndTimeSet = k.EndTimeSet;
        c.EndTimeOff = k.EndTimeOff;
        const PostRaceCountdownState state = {1, k.Awaited, k.EndLeft, k.NextLeft};
        EXPECT_EQ(c.Update(0.1f, state), k.Show) << k.What;
        EXPECT_EQ(c.ShownLabel, k.Label) << k.What;
        EXPECT_EQ(c.ShownSeconds, k.Seconds) << k.What;
    }
}

} // namespace
