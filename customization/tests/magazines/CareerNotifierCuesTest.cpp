// The career notifier's speech cues: the scheduled career events with and without a sink, the
// sponsor cue, found showcase items and the neighbourhood announcement.
#include "customization/magazines/CareerNotifier.h"
#include "customization/magazines/CareerNotifierLinks.h"
#include "customization/magazines/SpeechCue.h"

#include "audio/AudioManager.h"
#include "base/WorldTime.h"
#include "base/bRandom.h"
#include "runstate/FrameClock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace
{

// Each test drives a CareerNotifier by hand and reads back what it puts out. Speech cues land in
// the vector of a RecordingSink, while the changes to the career go through gCareerNotifierLinks
// into file-level records. The fixture prepares the links, the audio manager and the random seed
// but installs no sink, so a test that wants cues must call SetSpeechCueSink first. Setting Busy
// makes the speech count as playing, which holds back follow-ups that are due. Time moves either
// by writing CurrentTime or by calling Update with seconds of play.
class RecordingSink : public SpeechCueSink
{
  public:
    void Post(const SpeechCue &cue) override { Cues.push_back(cue); }
    bool IsPlaying() const override { return Busy; }
    bool IsQueued() const override { return false; }
    std::vector<SpeechCue> Cues;
    bool Busy = false;
};

// The link lambdas capture nothing, so what they record has to live at file level. These values
// outlast a test, which is why SetUp clears them.
static std::vector<int> sFlags;
static int sRebuilds;
static int sMinimaps;
static std::vector<uint32_t> sMessages;
static uint32_t sOffered;

class CareerNotifierCuesTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The global points into the fixture, so TearDown must set it back to null before the
        // fixture goes.
        TheAudioManager = &Audio;
        sFlags.clear();
        sMessages.clear();
        sRebuilds = sMinimaps = 0;
        sOffered = 0;
        gCareerNotifierLinks.SetCareerFlag = [](int index) { sFlags.push_back(index); };
        gCareerNotifierLinks.RebuildMarkers = [] { sRebuilds++; };
        gCareerNotifierLinks.DestroyMinimap = [] { sMinimaps++; };
        gCareerNotifierLinks.AddMessage = [](uint32_t hash) { sMessages.push_back(hash); };
        gCareerNotifierLinks.PickOfferedNeighbourhood = [] { return sOffered; };
        // With a fixed seed each run draws the same numbers. The neighbourhood test still accepts
        // both possible counts, so it does not depend on the seed's value.
        bSetRandomSeed(0x13579BDFu);
    }
    void TearDown() override
    {
        TheAudioManager = nullptr;
        SetSpeechCueSink(nullptr);
        ResetCareerNotifierLinks();
    }
    AudioManager Audio = {};
    RecordingSink Sink;
    CareerNotifier Notifier;
};

TEST_F(CareerNotifierCuesTest, WithoutASinkScheduledEventsStillChangeTheCareer)
{
    // A sink left behind by an earlier test would make the rest meaningless, so its absence is
    // checked first. Without one the speech counts as idle.
    ASSERT_EQ(GetSpeechCueSink(), nullptr);
    EXPECT_TRUE(IsSpeechIdle());
    for (int step = 0; step < 3; step++)
        Notifier.HandleScheduled(1, 0);
    EXPECT_EQ(Notifier.StageAnnouncement, 3);
    Notifier.HandleScheduled(2, 0);
    Notifier.HandleScheduled(4, 0);
    Notifier.HandleScheduled(6, 0);
    // Flag 2 and one rebuild come from the third type 1 event, as the next test shows on its own.
    // Flag 3 and the second rebuild therefore belong to types 2, 4 and 6.
    EXPECT_EQ(sFlags, (std::vector<int>{2, 3}));
    EXPECT_EQ(sRebuilds, 2);
    EXPECT_EQ(sMinimaps, 2);
    EXPECT_EQ(sMessages, (std::vector<uint32_t>{0x51B30CECu, 0x83914C51u}));
}

TEST_F(CareerNotifierCuesTest, StageAnnouncementsStepToThreeWithTheirCues)
{
    SetSpeechCueSink(&Sink);
    const int expectedState[5] = {1, 2, 3, 3, 3};
    for (int i = 0; i < 5; i++)
    {
        Notifier.HandleScheduled(1, 0);
        EXPECT_EQ(Notifier.StageAnnouncement, expectedState[i]) << i;
    }
    // An assertion that ends the test, because the loop below indexes three cues and must not read
    // past a shorter vector.
    ASSERT_EQ(Sink.Cues.size(), 3u) << "no cue once the state stays at 3";
    const uint32_t cues[3] = {1, 4, 8};
    for (int i = 0; i < 3; i++)
    {
        EXPECT_EQ(Sink.Cues[i].Kind, SPEECH_CUE_STAGE);
        EXPECT_EQ(Sink.Cues[i].Value, cues[i]);
    }
    EXPECT_EQ(sFlags, (std::vector<int>{2})) << "the third flag is set on the step to 3 only";
    EXPECT_EQ(sRebuilds, 1);
}

TEST_F(CareerNotifierCuesTest, ScheduledTypesPostTheirCues)
{
    SetSpeechCueSink(&Sink);
    struct Case
    {
        int Type;
        int32_t Value;
        int Kind;
        uint32_t CueValue;
        uint32_t Count;
    };
    // Type 14 has two rows: a subject the notifier knows gives its own value 1, while 0x777 is not
    // known and falls back to 0x10.
    const Case cases[] = {
        {5, 0, SPEECH_CUE_BIT, 1, 32},           {7, 0, SPEECH_CUE_BIT, 64, 32},
        {10, 0, SPEECH_CUE_BIT, 0x800000, 16},   {11, 0, SPEECH_CUE_BIT, 0x20000, 32},
        {14, (int32_t)0x601462B5u, SPEECH_CUE_MAGAZINE, 1, 1},
        {14, 0x777, SPEECH_CUE_MAGAZINE, 0x10, 1}, {15, 0x102, SPEECH_CUE_SHOWCASE, 4, 4},
    };
    for (const Case &c : cases)
    {
        // All rows share one notifier and one sink, so the sink is emptied to count the cues of
        // this row alone.
        Sink.Cues.clear();
        Notifier.HandleScheduled(c.Type, c.Value);
        ASSERT_EQ(Sink.Cues.size(), 1u) << c.Type;
        EXPECT_EQ(Sink.Cues[0].Kind, c.Kind) << c.Type;
        EXPECT_EQ(Sink.Cues[0].Value, c.CueValue) << c.Type;
        EXPECT_EQ(Sink.Cues[0].Count, c.Count) << c.Type;
    }
    Sink.Cues.clear();
    // The first row of the table already made type 5 speak on this notifier, so this is its second
    // call.
    Notifier.HandleScheduled(5, 0);
    Notifier.HandleScheduled(15, 0x104);
    Notifier.HandleScheduled(99, 0);
    EXPECT_TRUE(Sink.Cues.empty()) << "type 5 speaks once; a cue entry past the table and an unknown type say nothing";
    // Type 12 speaks from the announced stage and uses it up: 3 gives cue value 2, and the field
    // is back at 0 afterwards.
    Notifier.LastAnnouncedStage = 3;
    Notifier.HandleScheduled(12, 0);
    ASSERT_EQ(Sink.Cues.size(), 1u);
    EXPECT_EQ(Sink.Cues[0].Value, 2u);
    EXPECT_EQ(Notifier.LastAnnouncedStage, 0);
}

TEST_F(CareerNotifierCuesTest, TheFirstSponsorCuePostsOncePerCareer)
{
    SetSpeechCueSink(&Sink);
    Notifier.OnSponsorSigned();
    Notifier.OnSponsorSigned();
    ASSERT_EQ(Sink.Cues.size(), 1u) << "the cue flag holds until the sponsor is signed";
    EXPECT_EQ(Sink.Cues[0].Value, 0x8000000u);
    EXPECT_GE(Notifier.FindSlot(11), 0);
    // Stopping the cue lifts the hold but keeps the memory that the first cue was spoken, so the
    // next signing posts 16 instead of 0x8000000.
    Notifier.StopSponsorCue();
    Notifier.OnSponsorSigned();
    ASSERT_EQ(Sink.Cues.size(), 2u);
    EXPECT_EQ(Sink.Cues[1].Value, 16u);
    Notifier.ClearSchedule();
    Notifier.OnSponsorSigned();
    // The last cue was 16 until now, so finding 0x8000000 at the back proves that a new one was
    // posted.
    EXPECT_EQ(Sink.Cues.back().Value, 0x8000000u) << "a new career speaks the first cue again";
}

TEST_F(CareerNotifierCuesTest, FoundItemsAreAnnouncedOncePerSubject)
{
    Notifier.RegisterShowcaseItem(1, 0xAAA, 0);
    // The subject decides, not the first argument: 0xAAA comes with 1 and then with 3 and is
    // counted once.
    Notifier.RegisterShowcaseItem(3, 0xAAA, 0);
    EXPECT_EQ(Notifier.AnnouncedCount, 1);
    EXPECT_GE(Notifier.FindSlot(14), 0);
    Notifier.RegisterShowcaseItem(2, 0xBBB, 2);
    EXPECT_EQ(Notifier.AnnouncedCount, 1) << "showcase items wait for the notifier's showcase flag";
    Notifier.ShowcaseEnabled = 1;
    // The same call as the refused one now counts, so the refusal did not mark 0xBBB as known. The
    // count goes from 1 to 2 here and to 3 with 0xCCC.
    Notifier.RegisterShowcaseItem(2, 0xBBB, 2);
    Notifier.RegisterShowcaseItem(4, 0xCCC, 99);
    EXPECT_EQ(Notifier.AnnouncedCount, 3);
    EXPECT_EQ(Notifier.ShowcaseSeen, 1);
    EXPECT_EQ(Notifier.RatingFlags[2], 1);
    EXPECT_TRUE(Notifier.IsSubjectKnown(0xCCC));
}

TEST_F(CareerNotifierCuesTest, ANeighbourhoodChangeWithinFiveMinutesIsRememberedNotAnnounced)
{
    SetSpeechCueSink(&Sink);
    const uint32_t docks = 0x5A5D44A3u, airport = 0xAFA49DECu, unknown = 0x12345u;
    // Neither docks nor airport is offered at first, so the rule about the offered neighbourhood
    // cannot be what silences the early calls.
    sOffered = 0xB8FCE39Au;
    Notifier.CurrentTime = 1000;
    Notifier.AnnounceNeighbourhood(docks);
    // One tick short of the gap that began with the first look at 1000. The change to the airport
    // is stored without a cue.
    Notifier.CurrentTime = 1000 + CAREER_NEIGHBOURHOOD_GAP_TICKS - 1;
    Notifier.AnnounceNeighbourhood(airport);
    EXPECT_TRUE(Sink.Cues.empty());
    EXPECT_EQ(Notifier.LastNeighbourhood, airport);
    Notifier.CurrentTime = 1000 + CAREER_NEIGHBOURHOOD_GAP_TICKS;
    Notifier.AnnounceNeighbourhood(airport);
    EXPECT_TRUE(Sink.Cues.empty()) << "the same neighbourhood is not a change";
    // Exactly the full gap after 1000 is enough. The silent change one tick earlier did not
    // restart the gap, or this call would be silent too.
    Notifier.AnnounceNeighbourhood(docks);
    ASSERT_EQ(Sink.Cues.size(), 1u);
    EXPECT_EQ(Sink.Cues[0].Kind, SPEECH_CUE_NEIGHBOURHOOD);
    EXPECT_EQ(Sink.Cues[0].Value, 0x10u);
    EXPECT_TRUE(Sink.Cues[0].Count == 8 || Sink.Cues[0].Count == 16);
    EXPECT_EQ(Notifier.LastAnnouncement, 1000 + CAREER_NEIGHBOURHOOD_GAP_TICKS);
    // Twice the gap has passed, so time cannot be the reason why the next two calls stay silent.
    Notifier.CurrentTime += 2 * CAREER_NEIGHBOURHOOD_GAP_TICKS;
    sOffered = airport;
    Notifier.AnnounceNeighbourhood(airport);
    Notifier.AnnounceNeighbourhood(unknown);
    EXPECT_EQ(Sink.Cues.size(), 1u) << "the offered event's own neighbourhood and an unknown one are not announced";
}

TEST_F(CareerNotifierCuesTest, TheUpdateAnnouncesNeighbourhoodsFromStageTwoOnly)
{
    SetSpeechCueSink(&Sink);
    sOffered = 0xB8FCE39Au;
    const uint32_t docks = 0x5A5D44A3u, airport = 0xAFA49DECu;
    Notifier.Update(1.0f, 1, docks);
    Notifier.Update(400.0f, 1, airport);
    EXPECT_EQ(Notifier.NeighbourhoodKnown, 0) << "stages 0 and 1 never look";
    // Stage 1 left nothing behind, so this is a first look and posts nothing. The change to the
    // airport, more than five minutes later, gives the single cue 0x40.
    Notifier.Update(401.0f, 2, docks);
    Notifier.Update(800.0f, 2, airport);
    ASSERT_EQ(Sink.Cues.size(), 1u);
    EXPECT_EQ(Sink.Cues[0].Value, 0x40u);
}

// A due follow-up kept waiting by the speech counts on below 0 and stops at the lowest value
// instead of wrapping round to a far future.
TEST_F(CareerNotifierCuesTest, AWaitingFollowUpsDelayStopsAtTheLowestValue)
{
    SetSpeechCueSink(&Sink);
    Sink.Busy = true;
    ASSERT_FALSE(IsSpeechIdle());
    const struct
    {
        // One update takes 4000 ticks off: -10 becomes -4010 and 4000 becomes 0. INT32_MIN + 100
        // has room for 100 of them, so it stops at INT32_MIN.
        int32_t Before, After;
    } cases[] = {{INT32_MIN, INT32_MIN}, {INT32_MIN + 100, INT32_MIN}, {-10, -4010}, {4000, 0}};
    for (const auto &c : cases)
    {
        // A new notifier for each row makes the update a first step of 4000 ticks from time 0.
        CareerNotifier n;
        n.Slots[0] = CareerScheduleSlot{c.Before, 9, 0};
        n.Update(1.0f, 0, 0); // one second of play: 4000 ticks
        EXPECT_EQ(n.Slots[0].Delay, c.After) << c.Before;
        EXPECT_EQ(n.Slots[0].Kind, 9) << "still waiting for the speech";
    }
}

TEST_F(CareerNotifierCuesTest, TheUpdateRunsItsClocksAndPostsAPendingCueOnce)
{
    SetSpeechCueSink(&Sink);
    // Both clocks are globals that other tests can see, so their values are kept here and put back
    // at the end.
    const WorldTime savedWorld = gWorldTime;
    const int32_t savedReal = TheFrameClock.RealTime4000;
    gWorldTime.Ticks4000 = 10000;
    TheFrameClock.RealTime4000 = 0x7FFFFFFF - 100;
    Notifier.Update(0.0f, 0, 0);
    EXPECT_EQ(Notifier.WorldStamp, 10000);
    EXPECT_EQ(Notifier.WorldTotal, 0) << "the first update only starts the clocks";
    EXPECT_EQ(Notifier.RealTotal, 0);
    gWorldTime.Ticks4000 = 14000;
    // The real clock moves by 100 and lands on the value that means unset. The next update, at 50,
    // therefore starts it afresh instead of adding a huge negative difference.
    TheFrameClock.RealTime4000 = 0x7FFFFFFF;
    Notifier.Update(0.0f, 0, 0);
    EXPECT_EQ(Notifier.WorldTotal, 4000);
    EXPECT_EQ(Notifier.RealTotal, 100);
    TheFrameClock.RealTime4000 = 50;
    Notifier.Update(0.0f, 0, 0);
    EXPECT_EQ(Notifier.RealTotal, 100) << "a stamp of 0x7FFFFFFF counts as unset";
    EXPECT_EQ(Notifier.CurrentTime, 0) << "no play time, no step";

    // PendingPost asks for the post and PendingCue holds what to post. Suspension drops the
    // request but keeps the cue, so raising PendingPost again is enough to send it later.
    Notifier.PendingPost = 1;
    Notifier.PendingCue = 3;
    Notifier.Suspended = 1;
    Notifier.Update(0.0f, 0, 0);
    EXPECT_TRUE(Sink.Cues.empty()) << "suspended: the flag goes, nothing is posted";
    EXPECT_EQ(Notifier.PendingPost, 0);
    EXPECT_EQ(Notifier.PendingCue, 3);
    Notifier.Suspended = 0;
    Notifier.PendingPost = 1;
    Notifier.Update(0.0f, 0, 0);
    // A second update shows that the request was used up: still one cue, whose count 3 came from
    // PendingCue.
    Notifier.Update(0.0f, 0, 0);
    ASSERT_EQ(Sink.Cues.size(), 1u);
    EXPECT_EQ(Sink.Cues[0].Kind, SPEECH_CUE_LIST);
    EXPECT_EQ(Sink.Cues[0].Value, 15u);
    EXPECT_EQ(Sink.Cues[0].Count, 3u);
    EXPECT_EQ(Notifier.PendingCue, 0);
    gWorldTime = savedWorld;
    TheFrameClock.RealTime4000 = savedReal;
}

TEST_F(CareerNotifierCuesTest, TheEngageDialogSpeaksForAnEngagedMarkerOnly)
{
    SetSpeechCueSink(&Sink);
    // Both a story event and a subject are passed, so only the missing marker can explain the
    // silence.
    Notifier.OnEngageDialogShown(false, 0x1BCB7AB0u, 1, 0x601462B5u);
    EXPECT_TRUE(Sink.Cues.empty()) << "no marker engaged";
    Notifier.OnEngageDialogShown(true, 0x1BCB7AB0u, 0, 0);
    ASSERT_EQ(Sink.Cues.size(), 1u);
    EXPECT_EQ(Sink.Cues[0].Value, 0x200000u);
    EXPECT_EQ(Sink.Cues[0].Count, 512u);
    EXPECT_EQ(Notifier.CuePosted, 1);
    Notifier.OnEngageDialogShown(true, 0x1BCB7AB0u, 0, 0);
    EXPECT_EQ(Sink.Cues.size(), 1u) << "a story event's cue is posted once";
    // CuePosted tells about the latest call, not about the past: the repeat posts nothing and
    // takes it from 1 back to 0.
    EXPECT_EQ(Notifier.CuePosted, 0);
    Notifier.OnEngageDialogShown(true, 0, 3, 0x601462B5u);
    ASSERT_EQ(Sink.Cues.size(), 2u);
    EXPECT_EQ(Sink.Cues[1].Kind, SPEECH_CUE_MAGAZINE);
    EXPECT_EQ(Sink.Cues[1].Value, 1u);
    Notifier.OnEngageDialogShown(true, 0, 4, 0x42u);
    ASSERT_EQ(Sink.Cues.size(), 3u);
    EXPECT_EQ(Sink.Cues[2].Kind, SPEECH_CUE_SHOWCASE);
    EXPECT_EQ(Sink.Cues[2].Value, 0x10u) << "a subject outside the table takes 0x10";
}

} // namespace
