// Voices: allocation and stealing, handles, pitch, ramps, envelopes and pan.
#include "medialib/sound/tests/voices/SoundBankFixture.h"

namespace
{

// Unity is 4096 and 1200 cents double it. The inputs between octaves pin table steps, not the
// exact power: 2^(-600/1200) x 4096 is about 2896 but 2904 is expected, and 100 cents give 4336
// rather than about 4340. Replacing the tables with a formula would fail here.
TEST(SoundCentsToRatio, FollowsTheOctaveTables)
{
    const int cents[] = {0, 1200, -1200, 2400, 600, -600, 100, -1};
    const int ratios[] = {4096, 8192, 2048, 16384, 5792, 2904, 4336, 4088};
    for (int i = 0; i < 8; i++)
        EXPECT_EQ(SndCentsToRatio(cents[i]), ratios[i]) << cents[i];
}

// Fills the table with stereo sounds of priority 50, one tick apart.
void FillTable(SoundBankTest &t, int bank)
{
    (void)t;
    // Each stereo sound takes two slots, so 16 starts use up the 32 slots the caller asserted.
    for (int i = 0; i < 16; i++)
    {
        SndNoteParams p = SoundBankTest::Note();
        // A failed ASSERT returns from this helper only; the calling test carries on with a table
        // that is not full.
        ASSERT_GE(SndPlayPatch(bank, 0, &p), 0);
        SndServiceVoices();
        // Moving the counter by hand gives each sound a different start tick, so "oldest" has one
        // answer when priorities are equal.
        gSnd.TickCounter++;
    }
}

// One region with two channels: tag 130 holds the channel count, and 136 and 137 point at the left
// and right data. Tag 6 carries the priority that decides stealing.
std::vector<uint8_t> StereoBank(int priority)
{
    SoundBankWriter w;
    const int left = w.AddData(PcmBytes(Constant(4000, 1000)));
    const int right = w.AddData(PcmBytes(Constant(4000, 1000)));
    TagStreamWriter t;
    t.Value(6, priority, 1);
    t.Value(130, 2, 1);
    t.Value(132, 44100, 2);
    t.Value(133, 4000, 4);
    t.Value(160, 8, 1);
    t.Value(134, 0, 4);
    t.Value(135, 1, 1);
    t.BankOffset(136, left);
    t.BankOffset(137, right);
    t.EndRegion();
    t.EndPatch();
    w.AddPatch(t);
    return w.Build();
}

// Runs the same full table twice, first with equal-priority stealing on, then off. New notes have
// the same priority as the playing ones, so the setting alone decides between taking slots 0 and 2
// and SND_ERR_NOTHING_FREE.
TEST_F(SoundBankTest, EqualPriorityStealingTakesTheTwoOldestOrFails)
{
    for (int steal = 1; steal >= 0; steal--)
    {
        SndForgetSettings();
        SndParams p;
        SndGetParams(&p);
        ASSERT_EQ(Start(), SND_OK);
        ASSERT_EQ(gSnd.VoiceTableSize, 32);
        gSnd.Params.Settable.StealEqualPriority = (uint8_t)steal;
        const int bank = Register(StereoBank(50));
        ASSERT_GE(bank, 0);
        FillTable(*this, bank);
        // Copied before the new notes start, because a reused slot gets a new handle. The second
        // oldest sound begins at slot 2, as the oldest fills 0 and 1.
        const int32_t oldest = gSnd.VoiceTable[0].Handle, second = gSnd.VoiceTable[2].Handle;
        SndNoteParams note = Note();
        const int a = SndPlayPatch(bank, 0, &note);
        const int b = SndPlayPatch(bank, 0, &note);
        if (steal)
        {
            ASSERT_GE(a, 0);
            ASSERT_GE(b, 0);
            // The low byte of a handle is its slot index, so this checks which sound was replaced.
            EXPECT_EQ(a & 0xFF, 0);
            EXPECT_EQ(b & 0xFF, 2);
            EXPECT_EQ(SndVoiceIndex(oldest), SND_ERR_BAD_INDEX);
            EXPECT_EQ(SndVoiceIndex(second), SND_ERR_BAD_INDEX);
        }
        else
        {
            EXPECT_EQ(a, SND_ERR_NOTHING_FREE);
            EXPECT_EQ(b, SND_ERR_NOTHING_FREE);
            EXPECT_EQ(SndVoiceIndex(oldest), 0);
        }
        Banks.clear();
    }
}

// The slot index in the low byte repeats on reuse while the rest of the handle changes, which is
// how a stale handle is told from the new one. The time query answers with a different code than
// the setters do.
TEST_F(SoundBankTest, AHandleKeptAfterItsSlotWasReusedIsRefused)
{
    ASSERT_EQ(Start(), SND_OK);
    const int bank = Register(PcmBank(1000, 500));
    SndNoteParams note = Note();
    const int first = SndPlayPatch(bank, 0, &note);
    ASSERT_GE(first, 0);
    EXPECT_EQ(SndStopVoice(first), first & 0xFF);
    const int second = SndPlayPatch(bank, 0, &note);
    ASSERT_GE(second, 0);
    EXPECT_EQ(second & 0xFF, first & 0xFF);
    EXPECT_NE(second, first);
    EXPECT_EQ(SndSetVoiceVolume(first, 10), SND_ERR_BAD_INDEX);
    EXPECT_EQ(SndStopVoice(first), SND_ERR_BAD_INDEX);
    EXPECT_EQ(SndGetVoiceTimeLeft(first), SND_ERR_VOICE_GONE);
    // The refused volume of 10 must not have reached the sound now in that slot.
    EXPECT_EQ(SndGetVoiceVolume(second), 127);
}

TEST_F(SoundBankTest, RampsToZeroPlayOnAndRampsBelowZeroStopOnTheirTick)
{
    ASSERT_EQ(Start(), SND_OK);
    const int bank = Register(PcmBank(4000, 500, 0));
    SndNoteParams note = Note();
    const int quiet = SndPlayPatch(bank, 0, &note);
    const int gone = SndPlayPatch(bank, 0, &note);
    ASSERT_GE(quiet, 0);
    ASSERT_GE(gone, 0);
    SndRampVoiceVolume(quiet, 4, 0);
    SndRampVoiceVolume(gone, 4, -127);
    // Runs past the four ramp ticks to show that the quiet voice outlives the end of its ramp.
    // After tick 2 the other volume is exactly 0 and that voice must still exist; only going below
    // 0 stops it.
    for (int tick = 1; tick <= 10; tick++)
    {
        SndServiceVoices();
        // -127 in 4 ticks: the volume passes 0 on the third tick (1 - 3 x 0.5).
        EXPECT_EQ(SndVoiceIndex(gone) >= 0, tick < 3) << tick;
    }
    EXPECT_EQ(SndGetVoiceVolume(quiet), 0);
    EXPECT_GE(SndVoiceIndex(quiet), 0);
}

TEST_F(SoundBankTest, EnvelopesStepHoldOnNegativeTicksAndSetZeroTickPointsAtOnce)
{
    ASSERT_EQ(Start(), SND_OK);
    SoundBankWriter w;
    const int data = w.AddData(PcmBytes(Constant(4000, 100)));
    std::vector<uint8_t> points;
    // Pairs of ticks and level, stored big-endian. From 100 to 20 in 4 ticks is a step of -20: 80,
    // 60, 40, 20. The negative tick count then holds the level.
    const int32_t table[][2] = {{0, 100}, {4, 20}, {-1, 20}};
    for (const auto &p : table)
    {
        PutBe32(points, (uint32_t)p[0]);
        PutBe32(points, (uint32_t)p[1]);
    }
    const int envelope = w.AddData(points);
    TagStreamWriter t = SimpleRegion(data, 8, 44100, 4000, 0);
    t = TagStreamWriter{};
    t.Value(130, 1, 1);
    t.Value(133, 4000, 4);
    t.Value(160, 8, 1);
    t.Value(134, 0, 4);
    t.Value(135, 1, 1);
    t.Value(9, 3, 1);
    t.Value(28, 0, 1);
    t.TableOffset(25, envelope);
    t.BankOffset(136, data);
    t.EndRegion();
    t.EndPatch();
    w.AddPatch(t);
    const int bank = Register(w.Build());
    ASSERT_GE(bank, 0);
    SndNoteParams note = Note();
    const int h = SndPlayPatch(bank, 0, &note);
    ASSERT_GE(h, 0);
    // A reference, not a copy, so the later checks see what each service call wrote. The whole
    // level sits in the upper 16 bits of EnvelopeLevel.
    const SndVoiceSlot &v = gSnd.VoiceTable[h & 0xFF];
    EXPECT_EQ(v.EnvelopeLevel >> 16, 100); // the 0-tick point, at once
    SndServiceVoices();                    // on to the 4-tick point
    for (int i = 0; i < 4; i++)
        SndServiceVoices();
    EXPECT_EQ(v.EnvelopeLevel >> 16, 20);
    // Far more ticks than the table describes: a hold that ran out would change the level or end
    // the voice.
    for (int i = 0; i < 500; i++)
        SndServiceVoices();
    EXPECT_GE(SndVoiceIndex(h), 0);
    EXPECT_EQ(v.EnvelopeLevel >> 16, 20);
}

// Asks for an angle twice, in the note and through SndSetVoicePan, and expects both to be dropped.
// At volume 127 the gain is 127/255, so a constant 1000 renders as 498.
TEST_F(SoundBankTest, TheMonoLayoutKeepsAngleZeroAndHalfGain)
{
    ASSERT_EQ(StartMono(), SND_OK);
    ASSERT_EQ(SndMixOutputChannels(), 1);
    const int bank = Register(PcmBank(4000, 1000, 0));
    SndNoteParams note = Note();
    note.PanAngle = 0x3000;
    const int h = SndPlayPatch(bank, 0, &note);
    ASSERT_GE(h, 0);
    EXPECT_EQ(SndSetVoicePan(h, 0x4000, 0), 0);
    const SndVoiceSlot &v = gSnd.VoiceTable[h & 0xFF];
    EXPECT_EQ(v.PanAngle, 0);
    EXPECT_FLOAT_EQ(v.SpeakerGains[0], 127.0f / 255.0f);
    const std::vector<int16_t> out = Render(256, 1);
    EXPECT_EQ(out[100], (int16_t)std::lround(1000.0 * 127.0 / 255.0));
}

TEST_F(SoundBankTest, ASixChannelSoundOnFivePointOneFeedsItsSixthSlotToTheLowFrequencyChannelOnly)
{
    UseDevice(44100, 0x2F);
    SndSetSpeakerMode(SND_SPEAKERS_5_1);
    ASSERT_EQ(Start(), SND_OK);
    ASSERT_EQ(SndMixOutputChannels(), 6);
    SoundBankWriter w;
    int blocks[6];
    // Only the sixth channel carries signal, so any sound on another output channel would be a
    // routing error.
    for (int c = 0; c < 6; c++)
        blocks[c] = w.AddData(PcmBytes(Constant(2000, c == 5 ? 3000 : 0)));
    TagStreamWriter t;
    t.Value(130, 6, 1);
    t.Value(133, 2000, 4);
    t.Value(160, 8, 1);
    const uint8_t tags[6] = {136, 137, 148, 149, 162, 163};
    for (int c = 0; c < 6; c++)
        t.BankOffset(tags[c], blocks[c]);
    t.EndRegion();
    const int h = PlayPatchOf(w, t);
    ASSERT_GE(h, 0);
    // The handle names the first slot of the group; GroupSlots leads from there to the slot
    // playing each channel.
    const SndVoiceSlot &sixth = gSnd.VoiceTable[gSnd.VoiceTable[h & 0xFF].GroupSlots[5]];
    EXPECT_TRUE(sixth.LowFrequency);
    for (int s = 0; s < 5; s++)
        EXPECT_EQ(sixth.SpeakerGains[s], 0.0f);
    EXPECT_EQ(sixth.SpeakerGains[5], 1.0f);
    const std::vector<int16_t> out = Render(256, 6);
    // Samples are interleaved, so frame 100 starts at index 600. Gain slot 5 comes out on device
    // channel 3: the gain order and the device order differ.
    for (int ch = 0; ch < 6; ch++)
        EXPECT_EQ(out[6 * 100 + ch], ch == 3 ? 3000 : 0) << ch; // device channel 3 is the low-frequency one
}

TEST_F(SoundBankTest, ReconfiguringWhileAVoicePlaysIsRefusedAndTheOutputRuns)
{
    ASSERT_EQ(Start(), SND_OK);
    const int bank = Register(PcmBank(44100, 1000, 0));
    SndNoteParams note = Note();
    ASSERT_GE(SndPlayPatch(bank, 0, &note), 0);
    SndOutputInfo before{}, after{};
    SndGetOutputInfo(&before);
    // The refusal must leave the output as it was: the ticks go on, Opens stays the same and the
    // voice keeps playing.
    EXPECT_EQ(SndReconfigure(), SND_ERR_NOT_NOW);
    SndMixStep(3);
    SndGetOutputInfo(&after);
    EXPECT_GT(after.TickCounter, before.TickCounter);
    EXPECT_EQ(after.Opens, before.Opens);
    EXPECT_EQ(SndCountActiveVoices(), 1);
}

} // namespace

namespace
{

TEST_F(SoundBankTest, AMemberWithoutSourceRateDoesNotCountForTheTimeLeft)
{
    ASSERT_EQ(Start(), SND_OK);
    SoundBankWriter w;
    const int data = w.AddData(PcmBytes(Constant(4410, 100)));
    TagStreamWriter t;
    // Both regions play, but a rate of 0 gives no duration. The other lasts 4410 / 44100 = 0.1 s,
    // reported as 10 hundredths.
    for (int rate : {0, 44100})
    {
        t.Value(132, rate, 2);
        t.Value(133, 4410, 4);
        t.Value(160, 8, 1);
        t.BankOffset(136, data);
        t.EndRegion();
    }
    const int h = PlayPatchOf(w, t);
    ASSERT_GE(h, 0);
    EXPECT_EQ(SndCountActiveVoices(), 2);
    EXPECT_EQ(SndGetVoiceTimeLeft(h), 10);
}

// A stage that doubles what it pulls: the voice effect the tests add.
int PullDouble(SndStage *stage, int count, float *output)
{
    // Upstream has to fill the buffer first, since the doubling works in place on its samples. Its
    // result is passed on unchanged.
    const int result = stage->Upstream->Pull(stage->Upstream, count, output);
    for (int i = 0; i < count; i++)
        output[i] *= 2.0f;
    return result;
}

TEST_F(SoundBankTest, VoiceEffectsAndTheSecondFilterJoinEveryChannelsChain)
{
    ASSERT_EQ(StartMono(), SND_OK);
    const int bank = Register(PcmBank(44100, 1000, 0));
    SndNoteParams note = Note();
    const int h = SndPlayPatch(bank, 0, &note);
    ASSERT_GE(h, 0);
    const SndStagePreset twice{(int32_t)sizeof(SndStage), nullptr, PullDouble, nullptr, 100, nullptr};
    EXPECT_EQ(SndSetVoiceEffect(h, &twice), 0);
    std::vector<int16_t> out = Render(256, 1);
    // The effect and the mono gain multiply: 1000 x 2 x 127/255 is about 996.
    EXPECT_EQ(out[200], (int16_t)std::lround(2000.0 * 127.0 / 255.0));
    // A high-pass far above the constant input removes it.
    EXPECT_EQ(SndSetVoiceBySlot(h & 0xFF, SND_VOICE_OP_HIGHPASS, 15000), 0);
    // This block is thrown away so that the filter's response to the sudden change has died down
    // before the measurement.
    Render(256, 1);
    out = Render(256, 1);
    EXPECT_LT(std::abs(out[200]), 20);
    // Setting 0 takes the high-pass out again. The level returns to the doubled value, so the
    // effect stayed in the chain; the longer block leaves 400 frames to settle.
    SndSetVoiceBySlot(h & 0xFF, SND_VOICE_OP_HIGHPASS, 0);
    out = Render(512, 1);
    EXPECT_EQ(out[400], (int16_t)std::lround(2000.0 * 127.0 / 255.0));
}

} // namespace
