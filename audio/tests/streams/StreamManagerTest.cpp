// The speech and scene streams: the scene files' arrival, the speech
// library's choice of the event streams, the event-stream player's rules of
// refusal and pre-emption, expiry and pause.
#include "audio/tests/streams/StreamTestSetup.h"

#include "base/StringHash.h"
#include "medialib/FrontEndMovie.h"

using namespace streamtest;

namespace
{

// Drives the stream manager and its two channels, speech and scene, over demo files that the base
// fixture writes and loads. A request normally passes from Play to the channel's queue, S->Update
// turns it into a stream offset, the library service reads its data, and StartPrepared makes it
// audible. Release ends a request in the player, while Purge only empties the channel. Tests about
// time and pauses go through the audio manager instead, which passes its time step on. The
// callback counter is shared, so it is reset before each test.
int sCallbacks;
void CountCallback(int32_t) { sCallbacks++; }

class StreamManagerTest : public StreamTest
{
  public:
    void SetUp() override
    {
        StreamTest::SetUp();
        sCallbacks = 0;
        // The objects are linked once the base has set the streams up, and the base's TearDown
        // deletes them.
        LinkObjects();
    }
    EventStreamPlayer *P() const { return S->Player; }
    StreamChannel *Scene() const { return S->Scene; }
    StreamChannel *Speech() const { return S->Speech; }
    // Returns 1 when the request was queued and 0 when it was refused; a queued request has no
    // data yet.
    int Play(int kind, const char *key, int variant = 0)
    {
        return P()->Play(kind, bStringHash(key), variant, CountCallback, 0);
    }
    // Serves the pending request of the scene channel and starts its stream.
    void StartScene()
    {
        // The update comes first because it hands the queued request to the stream; before that
        // there is nothing for the service to read.
        S->Update();
        ASSERT_TRUE(ServeUntilReady(Scene()));
        ASSERT_TRUE(Scene()->StartPrepared());
    }
};

TEST_F(StreamManagerTest, TheSceneFilesArriveAndMakeTheManagerReady)
{
    ASSERT_TRUE(S->IsReady());
    // Two events on the scene channel and one on the speech channel.
    EXPECT_EQ(S->TotalEvents, 3);
    EXPECT_EQ(Scene()->EventCount(), 2) << "the event streams' and the intro's banks";
    EXPECT_EQ(Speech()->EventCount(), 1);
    EXPECT_EQ(gAudioMusicStreams[0], Speech()->Stream);
    EXPECT_EQ(gAudioMusicStreams[1], Scene()->Stream);
    EXPECT_TRUE(Scene()->Stream->IsOpen());
    EXPECT_TRUE(Speech()->Stream->IsOpen());
}

TEST_F(StreamManagerTest, EachEventStreamPlaysItsOwnPhraseFromTheStreamFile)
{
    struct Case
    {
        int Kind;
        const char *Key;
        int Variant;
        // Index of the phrase in the first bank. Both key and variant choose it: THUNDERSTRM gives
        // phrase 2 for variant 1 and phrase 3 for variant 2.
        int Phrase;
    } cases[] = {
        {1, "GB_NOS", 4, 0},
        {5, "CollisionStream", 4, 1},
        {4, "THUNDERSTRM", 1, 2},
        {4, "THUNDERSTRM", 2, 3},
        {8, "BLOWNENGINE", 0, 4},
    };
    for (const Case &c : cases)
    {
        ASSERT_EQ(Play(c.Kind, c.Key, c.Variant), 1) << c.Key;
        S->Update();
        ASSERT_NE(Scene()->Queued, nullptr);
        // Phrases start on multiples of 256 bytes in the stream file, which PhraseOffset
        // reproduces by rounding up before each one.
        EXPECT_EQ(Scene()->Stream->StartOffset, PhraseOffset(0, c.Phrase)) << c.Key << " " << c.Variant;
        ASSERT_TRUE(ServeUntilReady(Scene())) << c.Key;
        S->Update();
        EXPECT_GE(sCallbacks, 1) << "the request's callback runs once its data is there";
        ASSERT_TRUE(Scene()->StartPrepared());
        EXPECT_EQ(Scene()->Queued, nullptr);
        EXPECT_TRUE(Plays(Scene()->Stream)) << "the stream plays";
        // Frees the one scene channel; a request still held there would make the next row's Play
        // return 0.
        P()->Release(c.Kind);
        EXPECT_TRUE(Scene()->Stream->IsFree());
        sCallbacks = 0;
    }
}

TEST_F(StreamManagerTest, ThunderWaitsForNitrousAndNitrousForACollision)
{
    ASSERT_EQ(Play(1, "GB_NOS", 4), 1);
    EXPECT_EQ(Play(4, "THUNDERSTRM", 1), 0) << "the channel holds the nitrous remark";
    // The channel is free again but the remark is still active.
    Scene()->Purge();
    // Shows that the next refusal comes from the player's own flag and not from an occupied
    // channel. Purge leaves that flag set, and Release clears it.
    ASSERT_FALSE(Scene()->IsBusy());
    EXPECT_EQ(Play(4, "THUNDERSTRM", 1), 0) << "refused while the nitrous flag is set";
    P()->Release(1);
    EXPECT_EQ(Play(4, "THUNDERSTRM", 1), 1);
    P()->Release(4);

    ASSERT_EQ(Play(5, "CollisionStream", 4), 1);
    EXPECT_EQ(Play(1, "GB_NOS", 4), 0);
    EXPECT_EQ(Scene()->Queued->Kind, 5) << "the collision keeps its place";
}

TEST_F(StreamManagerTest, ACollisionReleasesAPlayingThunderstorm)
{
    ASSERT_EQ(Play(4, "THUNDERSTRM", 2), 1);
    // The thunder has to be really playing, not just queued, for the collision to have a stream to
    // stop.
    StartScene();
    ASSERT_EQ(P()->ThunderActive, 1);
    ASSERT_TRUE(Scene()->IsBusy());
    EXPECT_EQ(Play(4, "THUNDERSTRM", 1), 0) << "a second thunder waits";
    // Accepted although the channel is busy: the collision pushes the thunder out, whereas another
    // thunder was refused just before.
    ASSERT_EQ(Play(5, "CollisionStream", 4), 1);
    EXPECT_EQ(P()->ThunderActive, 0);
    EXPECT_EQ(P()->CurrentKind, 5);
    ASSERT_NE(Scene()->Queued, nullptr);
    EXPECT_EQ(Scene()->Queued->Kind, 5);
    EXPECT_FALSE(Plays(Scene()->Stream)) << "the thunder's stream was stopped";
}

TEST_F(StreamManagerTest, EndingAndShopScenesSelectTheirScene)
{
    struct Case
    {
        const char *Key;
        int32_t Selection;
        // A bit given here replaces the one made from the variant: leaving a shop uses 0x8000 and
        // entering one 0x4000, while the endings take 2 from variant 2.
        int32_t Bit;       // 0: the camera track's bit
    } cases[] = {
        {"EndingNis01", 1, 0},    {"EndingNis02", 2, 0},      {"EndingNis03", 4, 0},
        {"EndingNis05", 4, 0},    {"EndingNis07", 4, 0},      {"", 4, 0},
        {"DynoExit", 256, 0x8000}, {"ShopExit1", 512, 0x8000}, {"DynoEnter", 256, 0x4000},
        {"ShopEnter1", 512, 0x4000},
    };
    for (const Case &c : cases)
    {
        ASSERT_EQ(Play(6, c.Key, 2), 1) << c.Key;
        EXPECT_EQ(P()->LastFunction, NIS_SELECT_END) << c.Key;
        EXPECT_EQ(P()->LastArguments[0], c.Selection) << c.Key;
        EXPECT_EQ(P()->LastArguments[2], c.Bit != 0 ? c.Bit : 2) << c.Key;
        EXPECT_EQ(P()->CurrentKind, 6);
        // Empties the channel so that the next row is not refused as busy.
        Scene()->Purge();
    }
    EXPECT_EQ(Play(6, "EndingNis08", 2), 0);
    EXPECT_TRUE(Said("NO MATCHING NIS HASHID"));
}

TEST_F(StreamManagerTest, IntroScenesSelectTheirNumberAndTheLastThreeAreUnknown)
{
    struct Case
    {
        const char *Key;
        int Variant;
        int Queued;
        // The scene number n selects bit n - 1, so IntroNis09 gives 1 << 8. The variant is treated
        // alike: 3 gives 4 and 14 gives 8192.
        int32_t Selection;
        int32_t Bit;
    } cases[] = {
        {"IntroNis01", 1, 1, 1, 1},
        {"IntroNis09", 3, 1, 1 << 8, 4},
        {"IntroNis29", 13, 1, 1 << 28, 1 << 12},
        {"IntroNis12", 14, 1, 1 << 11, 8192},
        {"IntroNis30", 1, 0, 0, 0},
        {"IntroNis32", 1, 0, 0, 0},
    };
    for (const Case &c : cases)
    {
        // A marker that no accepted row leaves behind, so a refused scene can be seen to have
        // selected nothing, not even the previous row's function.
        P()->LastFunction = -1;
        EXPECT_EQ(Play(2, c.Key, c.Variant), c.Queued) << c.Key;
        if (c.Queued == 0)
        {
            EXPECT_EQ(P()->LastFunction, -1) << c.Key;
            // A refused request left nothing in the channel, so there is nothing to purge.
            continue;
        }
        EXPECT_EQ(P()->LastFunction, NIS_SELECT_START) << c.Key;
        EXPECT_EQ(P()->LastArguments[0], c.Selection) << c.Key;
        EXPECT_EQ(P()->LastArguments[2], c.Bit) << c.Key;
        Scene()->Purge();
    }
}

TEST_F(StreamManagerTest, ASecondRequestOnABusyChannelIsRefusedWithItsMessage)
{
    for (StreamChannel *c : {Speech(), Scene()})
    {
        // The captured text is one buffer for the whole run; clearing it ties the message to this
        // channel's refusal.
        Printed().clear();
        ASSERT_EQ(c->Queue(3, nullptr, 0), 1);
        EXPECT_EQ(c->Queue(3, nullptr, 0), 0);
        const std::string expected = "Stream ID " + std::to_string(c->Selector) + " m_queuedObject is already busy\n";
        EXPECT_NE(Printed().find(expected), std::string::npos) << Printed();
        c->Purge();
        EXPECT_EQ(c->Queue(3, nullptr, 0), 1) << "a purged channel takes a request again";
        c->Purge();
    }
}

TEST_F(StreamManagerTest, ASpeechRequestQueuedDuringAPauseStillExpiresAfterOneSecond)
{
    // The pause comes before the request, so the whole waiting time passes while paused.
    M->Pause(1, false);
    ASSERT_EQ(Speech()->Queue(3, nullptr, 0), 1);
    const float dt = 0.02f;
    float waited = 0.0f;
    // The bound of 2 s ends the loop if the request never expires, and the assertions below then
    // fail instead of the test hanging.
    while (Speech()->Queued != nullptr && waited < 2.0f)
    {
        M->Update(dt);
        waited += dt;
    }
    EXPECT_EQ(Speech()->Queued, nullptr);
    EXPECT_EQ(Speech()->Expired, 1);
    EXPECT_GT(waited, 1.0f);
    // Allows three steps of 0.02 s, so the expiry must fall between 1 s and 1.06 s of added time.
    EXPECT_LT(waited, 1.0f + 3 * dt);
    EXPECT_TRUE(Said("Deleting Stream ID 0 m_queuedObject due to Elapsed Time"));
    M->Resume(-1);
}

TEST_F(StreamManagerTest, PauseReasonsThirteenAndSeventeenKeepTheSpeechPlaying)
{
    struct Case
    {
        int Reason;
        int SpeechRate;
        // 4096 is the rate both channels return to after resuming, and 0 holds a stream still. The
        // scene stream is held for each of the four reasons, the speech only for 1 and 4.
        int SceneRate;
    } cases[] = {{17, 4096, 0}, {13, 4096, 0}, {1, 0, 0}, {4, 0, 0}};
    for (const Case &c : cases)
    {
        M->Pause(c.Reason, false);
        M->Update(0.02f);
        EXPECT_EQ(SndStreamParams(Speech()->Stream->Channel)->PitchMultiplier, c.SpeechRate) << c.Reason;
        EXPECT_EQ(SndStreamParams(Scene()->Stream->Channel)->PitchMultiplier, c.SceneRate) << c.Reason;
        // Resuming with -1 lifts the pause whatever its reason was, so the rows do not add up.
        M->Resume(-1);
        M->Update(0.02f);
        EXPECT_EQ(SndStreamParams(Speech()->Stream->Channel)->PitchMultiplier, 4096) << c.Reason;
        EXPECT_EQ(SndStreamParams(Scene()->Stream->Channel)->PitchMultiplier, 4096) << c.Reason;
    }
}

TEST_F(StreamManagerTest, SpeechStopsForAMovieAndWhenTheOptionsLeaveNoSpeech)
{
    struct Case
    {
        const char *What;
        bool Movie;
        int Kind;
        float Master;
        float Speech;
        // Whether speech counts as heard depends on both levels together: 0.01 and 0.3 multiply to
        // 0.003 and the request goes, 0.5 and 0.5 to 0.25 and it stays. The last row shows that a
        // request of kind 1 stays in the channel even with no speech level.
        bool Purged;
    } cases[] = {
        {"a movie plays", true, 3, 1.0f, 1.0f, true},
        {"no speech level", false, 3, 1.0f, 0.0f, true},
        {"a speech level too small to hear", false, 3, 0.01f, 0.3f, true},
        {"speech heard", false, 3, 0.5f, 0.5f, false},
        {"no speech level, another kind", false, 1, 1.0f, 0.0f, false},
    };
    // The audio manager is shared with other tests, so its options are put back at the end.
    const void *saved = M->Options;
    for (const Case &c : cases)
    {
        const float options[2] = {c.Master, c.Speech};
        M->ApplyAudioOptions(options);
        SetMoviePlaying(c.Movie);
        ASSERT_EQ(Speech()->Queue(c.Kind, nullptr, 0), 1);
        S->Update();
        EXPECT_EQ(Speech()->Queued == nullptr, c.Purged) << c.What;
        SetMoviePlaying(false);
        // Rows whose request survives would otherwise leave the channel busy for the next Queue.
        Speech()->Purge();
    }
    M->ApplyAudioOptions(saved);
}

TEST_F(StreamManagerTest, EachKindReadsItsMixChannel)
{
    uint32_t words[SND_MIX_OUTPUTS];
    for (int i = 0; i < SND_MIX_OUTPUTS; i++)
    {
        // Each word carries its own index, so a volume of 1004 can only come from mix output 4.
        // Both objects read the same words, so the table fixes the output used but not the object
        // it belongs to.
        words[i] = (uint32_t)(1000 + i);
        SceneObject->MixOutputs[i] = &words[i];
        SpeechObject->MixOutputs[i] = &words[i];
    }
    const int expected[10] = {0, 1002, 1000, 1001, 1004, 1003, 1001, 1000, 1003, 1000};
    for (int kind = 0; kind <= 9; kind++)
        EXPECT_EQ(S->KindVolume(kind), expected[kind]) << "kind " << kind;
    delete SceneObject;
    // Keeps TearDown from deleting the object a second time; deleting a null pointer does nothing.
    SceneObject = nullptr;
    EXPECT_EQ(S->KindVolume(4), 0) << "without the scene-stream object";
}

TEST_F(StreamManagerTest, ARequestWithoutItsChannelsDataIsNotPlayed)
{
    SpchPlayRecord record{};
    record.Kind = 1;
    // The three results differ: -1 for an unknown bank, 0 for a refusal, and otherwise the
    // position in the stream file, which is the record's offset plus the base offset of the bank's
    // entry.
    record.BankHandle = 999;
    EXPECT_EQ(StreamManagerOnSpeechRequest(&record), -1) << "a bank the channel does not hold";
    record.Kind = 2;
    EXPECT_EQ(StreamManagerOnSpeechRequest(&record), 0) << "a kind that is no channel";
    record.Kind = 1;
    record.BankHandle = Scene()->Entries[0].Bank;
    record.Offset = 512;
    S->Busy = 1;
    EXPECT_EQ(StreamManagerOnSpeechRequest(&record), 0) << "refused while busy";
    S->Busy = 0;
    EXPECT_EQ(StreamManagerOnSpeechRequest(&record), 512 + Scene()->Entries[0].BaseOffset);
    EXPECT_TRUE(Said("IS TRYING TO Play 2 Streams"));
}

TEST_F(StreamManagerTest, StoppingDuringTheReadsLeavesNoReadInFreedMemory)
{
    // Drops the finished set-up of the fixture, so that the next Setup issues new reads for the
    // second StopAll to interrupt.
    S->StopAll();
    S->Setup(1);
    S->StopAll();   // the reads are still in flight
    // Lets the abandoned reads complete while their owner is gone, before a new set-up has to
    // become ready as usual.
    WaitForReads();
    S->Setup(1);
    WaitForReads();
    EXPECT_TRUE(S->IsReady());
}

// Leaves out the linked speech and scene objects, since its test needs only the loading of the
// files.
class SceneDataRefusalTest : public StreamTest
{
};

TEST_F(SceneDataRefusalTest, DamagedSceneFilesLeaveTheManagerNotReady)
{
    const SceneSpeechFiles good = WriteSceneSpeech(DemoSceneSpeechDesc());
    struct Case
    {
        const char *What;
        std::vector<uint8_t> Events;
        std::vector<uint8_t> Index;
    };
    std::vector<Case> cases;
    {
        Case c{"a cut event file", good.Events, good.Index};
        // Key records of 16 bytes start at 16 + 24 = 40, so the file ends just before the first of
        // them.
        c.Events.resize(40);
        cases.push_back(c);
    }
    {
        Case c{"keys out of order", good.Events, good.Index};
        // Swap the first two key records.
        std::swap_ranges(c.Events.begin() + 16 + 24, c.Events.begin() + 16 + 24 + 16, c.Events.begin() + 16 + 24 + 16);
        cases.push_back(c);
    }
    {
        Case c{"a bank past the end", good.Events, good.Index};
        // Bytes 12 and 13 of the first key record belong to its bank number; 0xFF in both names a
        // bank far beyond those present.
        c.Events[16 + 24 + 12] = 0xFF;
        c.Events[16 + 24 + 13] = 0xFF;
        cases.push_back(c);
    }
    {
        Case c{"an index longer than its file", good.Events, good.Index};
        // The index now announces more than its file holds.
        c.Index[0] = 200;
        cases.push_back(c);
    }
    for (const Case &c : cases)
    {
        // Stops the streams before their files are replaced, and also drops the request queued by
        // the previous row.
        S->StopAll();
        SceneSpeechFiles f = good;
        f.Events = c.Events;
        f.Index = c.Index;
        WriteFiles(f);
        // Otherwise the refusal printed for an earlier row would satisfy the check for this one.
        Printed().clear();
        S->Setup(1);
        WaitForReads();
        EXPECT_FALSE(S->IsReady()) << c.What;
        EXPECT_TRUE(Said("refused")) << c.What;
        // Play does not look at whether the scene data arrived, so the request is accepted; the
        // missing data shows only after the update, when the channel has nothing ready.
        EXPECT_EQ(S->Player->Play(1, bStringHash("GB_NOS"), 4, nullptr, 0), 1) << "requests still queue: " << c.What;
        S->Update();
        EXPECT_FALSE(S->Scene->DataReady()) << "nothing plays: " << c.What;
    }
}

} // namespace
