// The mix frame: click removal, gain ramps, effect presets and idle buses.
#include "medialib/sound/tests/voices/SoundBankFixture.h"

namespace
{

// Renders short stretches of constant-level sound and compares single output frames with worked
// levels. The fixture's bank and note helpers start a voice, a parameter or effect changes between
// two Render calls, and the next call shows the result. Gain changes and stops are spread over 16
// frames to avoid clicks. The effect tests build presets in memory, apply them to a created effect
// and watch the count of active buses and the mixer's own counters.
TEST_F(SoundBankTest, AVoiceStoppedAtFullLevelFadesOutOverSixteenFrames)
{
    ASSERT_EQ(StartMono(), SND_OK);
    const int bank = Register(PcmBank(44100, 17000, 0));
    SndNoteParams note = Note();
    const int h = SndPlayPatch(bank, 0, &note);
    ASSERT_GE(h, 0);
    // Mono: the speaker gain is 127/255, so the level is 17000 x 127/255.
    const float level = 17000.0f * 127.0f / 255.0f;
    std::vector<int16_t> out = Render(256, 1);
    EXPECT_EQ(out[255], (int16_t)std::lround(level));
    SndStopVoice(h);
    out = Render(256, 1);
    // The fade has 17 steps, so its first frame is already below full level and its sixteenth is
    // still above zero: with a level of 8466.7, frame 0 is 7968.6, frame 15 is 498 and frame 16 is
    // silent.
    for (int k = 0; k < 16; k++)
        EXPECT_NEAR(out[(size_t)k], level * (16 - k) / 17.0f, 1.0f) << k;
    for (int k = 16; k < 256; k++)
        EXPECT_EQ(out[(size_t)k], 0) << k;
}

TEST_F(SoundBankTest, AGainStepFromZeroToOneTakesSixteenFrames)
{
    ASSERT_EQ(StartMono(), SND_OK);
    const int bank = Register(PcmBank(44100, 10000, 0));
    SndNoteParams note = Note();
    note.Volume = 0;
    const int h = SndPlayPatch(bank, 0, &note);
    ASSERT_GE(h, 0);
    // One block at volume 0 establishes the zero gain that the ramp starts from.
    Render(256, 1);
    // The slot is the low byte of the handle. Both setters run before the next render, so a single
    // ramp covers their combined effect.
    SndSetVoiceBySlot(h & 0xFF, SND_VOICE_OP_VOLUME, 32767);
    SndSetVoiceBySlot(h & 0xFF, SND_VOICE_OP_LEVEL, 127 << 8);
    // Gain 1 on the mono speaker gain 127/255.
    const float full = 10000.0f * 127.0f / 255.0f;
    const std::vector<int16_t> out = Render(256, 1);
    for (int k = 0; k < 16; k++)
        EXPECT_NEAR(out[(size_t)k], full * (k + 1) / 17.0f, 1.0f) << k;
    // Frame 15 is at 16/17 of the target, so the full level is first reached here.
    EXPECT_EQ(out[16], (int16_t)std::lround(full));
    EXPECT_EQ(out[200], (int16_t)std::lround(full));
}

TEST_F(SoundBankTest, APresetOfConfigurationsOneAndTwoUsesTwoOnFivePointOne)
{
    UseDevice(44100, 0x2F);
    SndSetSpeakerMode(SND_SPEAKERS_5_1);
    ASSERT_EQ(Start(), SND_OK);
    EffectPresetWriter w;
    w.AddUnit(1, 6, 1, 256);
    w.AddUnit(2, 6, 1, 256);
    w.AddUnit(2, 7, 2, 100, 40);
    w.Connect(2, 1, 0, 1);
    const std::vector<uint8_t> preset = w.Build();
    int units = 0;
    // Six speakers pick configuration 2 and its two units; one speaker, below, falls to
    // configuration 1. units is written by each call, so it is checked in between.
    EXPECT_EQ(SndEffectPresetConfiguration(preset.data(), (int)preset.size(), 6, &units), 2);
    EXPECT_EQ(units, 2);
    EXPECT_EQ(SndEffectPresetConfiguration(preset.data(), (int)preset.size(), 1, &units), 1);
    SndEffect *effect = nullptr;
    ASSERT_EQ(SndCreateEffect(0, 0, &effect), SND_OK);
    EXPECT_EQ(SndApplyEffectPreset(effect, preset.data(), (int)preset.size()), SND_OK);
    EXPECT_EQ(effect->NoChain, 0);
    // With an effect bus active the output cannot be reconfigured.
    EXPECT_EQ(SndReconfigure(), SND_ERR_NOT_NOW);
    EXPECT_EQ(SndDestroyEffect(effect), SND_OK);
    EXPECT_EQ(gSnd.ActiveEffectBuses, 0);
}

TEST_F(SoundBankTest, MalformedPresetsBuildNoChainAndUntaggedBlocksAreNotDestroyed)
{
    ASSERT_EQ(Start(), SND_OK);
    SndEffect *effect = nullptr;
    ASSERT_EQ(SndCreateEffect(0, 0, &effect), SND_OK);
    EffectPresetWriter w;
    w.AddUnit(1, 6, 1, 256);
    w.AddUnit(1, 8, 1);
    w.Connect(1, 1, 0, 1);
    w.Connect(1, 1, 7, 2); // an input unit that does not exist
    std::vector<uint8_t> preset = w.Build();
    EXPECT_EQ(SndApplyEffectPreset(effect, preset.data(), (int)preset.size()), SND_ERR_BAD_INDEX);
    // A refused preset leaves the effect allocated but without a chain, so it can take further
    // presets and still has to be destroyed.
    EXPECT_EQ(effect->NoChain, 1);
    EXPECT_EQ(gSnd.ActiveEffectBuses, 0);
    std::vector<uint8_t> counts = preset;
    counts[11] = 200; // more units than the block holds
    EXPECT_EQ(SndApplyEffectPreset(effect, counts.data(), (int)counts.size()), SND_ERR_BAD_INDEX);
    std::vector<uint8_t> kinds = preset;
    kinds[56] = 12; // no such kind
    EXPECT_EQ(SndApplyEffectPreset(effect, kinds.data(), (int)kinds.size()), SND_ERR_BAD_INDEX);
    // The tag is checked before anything is released or changed, which is why a block on the stack
    // can be passed here.
    SndEffect fake{};
    fake.Tag = 0x12345678;
    EXPECT_EQ(SndDestroyEffect(&fake), SND_ERR_BAD_INDEX);
    EXPECT_EQ(fake.Tag, 0x12345678u);
    EXPECT_EQ(SndDestroyEffect(effect), SND_OK);
}

TEST_F(SoundBankTest, BusesSendTheirChainsOutputAndStopCostingAfter3000SilentBlocks)
{
    ASSERT_EQ(StartMono(), SND_OK);
    EffectPresetWriter w;
    w.AddUnit(1, 6, 1, 128); // half the bus input to the output
    const std::vector<uint8_t> preset = w.Build();
    SndEffect *effect = nullptr;
    ASSERT_EQ(SndCreateEffect(0, 0, &effect), SND_OK);
    ASSERT_EQ(SndApplyEffectPreset(effect, preset.data(), (int)preset.size()), SND_OK);
    const int bank = Register(PcmBank(2000, 8000));
    SndNoteParams note = Note();
    note.SendLevel = 127;
    note.ChannelLevel = 0; // only the bus reaches the output
    const int h = SndPlayPatch(bank, 0, &note);
    ASSERT_GE(h, 0);
    std::vector<int16_t> out = Render(256, 1);
    // 8000 x 128/256 = 4000. The bus path does not carry the 127/255 speaker gain of the direct
    // path.
    EXPECT_EQ(out[100], 4000);
    SndMixInfo info{};
    SndMixGetInfo(&info);
    const uint32_t pulls = info.BusUnitPulls;
    EXPECT_GT(pulls, 0u);
    // The sound has to end early in this stretch, leaving more silent blocks than the idle limit.
    Render(256 * 3010, 1);
    SndMixGetInfo(&info);
    // The idle count stops at the limit instead of running on, and from then on the chain's units
    // are no longer pulled.
    EXPECT_EQ(info.BusIdleBlocks, (uint32_t)SND_MIX_BUS_IDLE_LIMIT);
    const uint32_t idlePulls = info.BusUnitPulls;
    Render(256 * 10, 1);
    SndMixGetInfo(&info);
    EXPECT_EQ(info.BusUnitPulls, idlePulls);
    SndDestroyEffect(effect);
}

} // namespace
