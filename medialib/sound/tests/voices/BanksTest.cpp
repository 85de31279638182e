// Banks and note start: regions, sets, tag lengths, busy slots, bad banks,
// and a bank's ADPCM loop played through the headless device.
#include "medialib/sound/tests/voices/SoundBankFixture.h"

#include <fstream>

namespace
{

std::vector<uint8_t> ThreeRegionBank()
{
    SoundBankWriter w;
    TagStreamWriter t;
    const int lengths[3] = {4410, 8820, 2205};
    for (int r = 0; r < 3; r++)
    {
        const int data = w.AddData(PcmBytes(Constant(lengths[r], 100)));
        t.Value(130, 1, 1);
        t.Value(132, 44100, 2);
        t.Value(133, lengths[r], 4);
        t.Value(160, 8, 1);
        t.BankOffset(136, data);
        t.EndRegion();
    }
    t.EndPatch();
    w.AddPatch(t);
    return w.Build();
}

TEST_F(SoundBankTest, OneRegionStartsOneSoundWithoutASet)
{
    ASSERT_EQ(Start(), SND_OK);
    const int bank = Register(PcmBank(1000, 100));
    ASSERT_GE(bank, 0);
    SndNoteParams note = Note();
    const int h = SndPlayPatch(bank, 0, &note);
    ASSERT_GE(h, 0);
    EXPECT_EQ(gSnd.VoiceTable[h & 0xFF].SetId, 0);
    EXPECT_EQ(SndCountActiveVoices(), 1);
}

TEST_F(SoundBankTest, ThreeRegionsReturnTheThirdHandleStopTogetherAndReportTheLongestTime)
{
    ASSERT_EQ(Start(), SND_OK);
    const int bank = Register(ThreeRegionBank());
    ASSERT_GE(bank, 0);
    SndNoteParams note = Note();
    const int h = SndPlayPatch(bank, 0, &note);
    ASSERT_GE(h, 0);
    EXPECT_EQ(SndCountActiveVoices(), 3);
    const SndVoiceSlot &holder = gSnd.VoiceTable[h & 0xFF];
    EXPECT_NE(holder.SetId, 0);
    EXPECT_TRUE(holder.SetHolder);
    EXPECT_EQ(holder.SampleLength, 2205u); // the third region's sound
    EXPECT_EQ(SndGetVoiceTimeLeft(h), 20); // the second region: 8820 frames, 0.2 s
    SndStopVoice(h);
    EXPECT_EQ(SndCountActiveVoices(), 0);
}

TEST_F(SoundBankTest, TheSetHandleLivesUntilItsLastMemberEnds)
{
    ASSERT_EQ(Start(), SND_OK);
    const int bank = Register(ThreeRegionBank());
    SndNoteParams note = Note();
    const int h = SndPlayPatch(bank, 0, &note);
    ASSERT_GE(h, 0);
    Render(2205 + 256, 2); // the holder's sound (shortest) has ended
    EXPECT_EQ(gSnd.VoiceTable[h & 0xFF].Active, 2);
    EXPECT_GE(SndVoiceIndex(h), 0);
    Render(8820, 2);
    EXPECT_EQ(SndVoiceIndex(h), SND_ERR_BAD_INDEX);
    EXPECT_EQ(SndCountActiveVoices(), 0);
}

TEST_F(SoundBankTest, TagStreamsReadLongLengthsHoldWithoutAnEnvelopeAndFollowTheKey)
{
    ASSERT_EQ(Start(), SND_OK);
    SoundBankWriter w;
    const int data = w.AddData(PcmBytes(Constant(4000, 100)));
    TagStreamWriter t;
    t.LongValue(14, 100); // volume 100, its length in the 4-byte form
    t.Value(133, 4000, 4);
    t.Value(160, 8, 1);
    t.BankOffset(136, data);
    t.EndRegion();
    const int h = PlayPatchOf(w, t, 72);
    ASSERT_GE(h, 0);
    const SndVoiceSlot &v = gSnd.VoiceTable[h & 0xFF];
    EXPECT_EQ(v.Velocity, 100);
    EXPECT_EQ(v.BasePitch, 1200);
    EXPECT_EQ(v.PitchRatio, 8192);
    EXPECT_EQ(v.FinalRatio, 8192);
    for (int i = 0; i < 1000; i++)
        SndServiceVoices();
    EXPECT_EQ(v.EnvelopeLevel >> 16, 127);
    EXPECT_GE(SndVoiceIndex(h), 0);
}

TEST_F(SoundBankTest, BusySlotsAndReleasedBanks)
{
    EXPECT_EQ(SndPlayPatch(0, 0, nullptr), SND_ERR_NOT_READY);
    ASSERT_EQ(Start(), SND_OK);
    const int bank = Register(PcmBank(44100, 100, 0));
    SndNoteParams note = Note();
    const int h = SndPlayPatch(bank, 0, &note);
    ASSERT_GE(h, 0);
    SndSetBankBusy(bank, true);
    EXPECT_EQ(SndCheckBank(bank), SND_ERR_BUSY);
    EXPECT_EQ(SndReleaseBank(bank), SND_ERR_BAD_INDEX);
    EXPECT_EQ(SndPlayPatch(bank, 0, &note), SND_ERR_BAD_INDEX);
    SndSetBankBusy(bank, false);
    EXPECT_EQ(SndCheckBank(bank), SND_OK);
    EXPECT_EQ(SndPlayPatch(bank, 1, &note), SND_ERR_BAD_INDEX);
    EXPECT_EQ(SndReleaseBank(bank), SND_OK);
    EXPECT_EQ(SndVoiceIndex(h), SND_ERR_BAD_INDEX);
    EXPECT_EQ(SndCheckBank(bank), SND_ERR_BAD_INDEX);
}

TEST_F(SoundBankTest, BanksThatLeaveTheirBlockAreRefusedAndBadRegionsPlayNothing)
{
    ASSERT_EQ(Start(), SND_OK);
    std::vector<uint8_t> good = PcmBank(1000, 100);
    // Cut short: the size fields say more than the block holds.
    std::vector<uint8_t> cut(good.begin(), good.end() - 8);
    EXPECT_EQ(Register(cut), SND_ERR_BAD_INDEX);
    // A patch offset far past the end.
    std::vector<uint8_t> far = good;
    far[20] = 0xF0;
    far[23] = 0x7F;
    EXPECT_EQ(Register(far), SND_ERR_BAD_INDEX);
    // A tag whose length runs past the bank.
    SoundBankWriter w;
    TagStreamWriter t;
    t.Value(133, 10, 4);
    t.Data(200, std::vector<uint8_t>(8, 0));
    w.AddPatch(t); // no end marker: the last item's length is set past the end below
    std::vector<uint8_t> runs = w.Build();
    runs[runs.size() - 9] = 200;
    EXPECT_EQ(Register(runs), SND_ERR_BAD_INDEX);
    // Channel data past the end: registered, but the region plays nothing.
    SoundBankWriter w2;
    const int data = w2.AddData(PcmBytes(Constant(100, 1)));
    w2.AddPatch(Finish(SimpleRegion(data, 8, 44100, 100000, -1)));
    const int bank = Register(w2.Build());
    ASSERT_GE(bank, 0);
    SndNoteParams note = Note();
    EXPECT_LT(SndPlayPatch(bank, 0, &note), 0);
    EXPECT_EQ(SndCountActiveVoices(), 0);
}

TEST_F(SoundBankTest, RandomTableStartsStayInsideTheirTables)
{
    ASSERT_EQ(Start(), SND_OK);
    SoundBankWriter w;
    const int data = w.AddData(PcmBytes(Constant(1000, 100)));
    const int tremolo = w.AddData(std::vector<uint8_t>(3, 127));
    TagStreamWriter t;
    t.Value(133, 1000, 4);
    t.Value(160, 8, 1);
    t.TableOffset(29, tremolo);
    t.Value(30, 3, 1);
    t.Value(31, 100, 1); // a random start range far beyond the table
    t.BankOffset(136, data);
    t.EndRegion();
    t.EndPatch();
    w.AddPatch(t);
    const int bank = Register(w.Build());
    for (int i = 0; i < 40; i++)
    {
        SndNoteParams note = Note();
        const int h = SndPlayPatch(bank, 0, &note);
        ASSERT_GE(h, 0);
        EXPECT_LT(gSnd.VoiceTable[h & 0xFF].TremoloIndex, 3);
        SndStopVoice(h);
    }
}

// Zero crossings of a channel over one second: twice the frequency.
double MeasureFrequency(const std::vector<int16_t> &interleaved, size_t start, int rate)
{
    int crossings = 0;
    for (size_t i = start + 1; i < start + (size_t)rate; i++)
        if ((interleaved[2 * (i - 1)] < 0) != (interleaved[2 * i] < 0)) crossings++;
    return crossings / 2.0;
}

std::vector<int16_t> RecordPitch(SoundBankTest &t, int pitch, const std::string &path)
{
    SoundTest::UseDevice(44100, 0x2B, false, path.c_str());
    if (t.Start() != SND_OK) return {};
    // 440 Hz at 22050 Hz: 55 cycles in 2756.25 frames; 2800 frames of 44 cycles at 441 Hz
    // would drift, so the loop holds a whole number of cycles: 10 cycles in 501.136...
    // frames is not whole either. 22 cycles at 440 Hz take 1102.5 frames at 22050 Hz,
    // 44 cycles 2205 frames exactly.
    const int frames = 2205 * 4;
    AdpcmEncoderState state;
    const std::vector<int16_t> wave = Sine(frames, 440.0, 22050);
    SoundBankWriter w;
    const int data = w.AddData(EncodeAdpcm(wave.data(), frames, &state));
    w.AddPatch(SoundBankTest::Finish(SimpleRegion(data, 10, 22050, frames, 0)));
    const int bank = t.Register(w.Build());
    SndNoteParams note = SoundBankTest::Note();
    note.PitchMultiplier = (uint16_t)pitch;
    SndLock();
    const int h = SndPlayPatch(bank, 0, &note);
    SndUnlock();
    if (h < 0) return {};
    for (int frame = 0; frame < 90; frame++)
        SndAdvanceTime(1.0f / 60.0f);
    SndShutdown();
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(path.c_str());
    if (bytes.size() < 44) return {};
    std::vector<int16_t> samples((bytes.size() - 44) / 2);
    std::memcpy(samples.data(), bytes.data() + 44, samples.size() * 2);
    return samples;
}

TEST_F(SoundBankTest, AnAdpcmLoopPlaysAt440HzAndAtDoublePitch880HzThroughTheDevice)
{
    const std::string dir = testing::TempDir();
    const std::vector<int16_t> unity = RecordPitch(*this, 4096, dir + "/sound_a440.wav");
    ASSERT_GE(unity.size(), 2u * 44100u * 3 / 2);
    EXPECT_NEAR(MeasureFrequency(unity, 4410, 44100), 440.0, 1.0);
    SndForgetSettings();
    Banks.clear();
    const std::vector<int16_t> octave = RecordPitch(*this, 8192, dir + "/sound_a880.wav");
    ASSERT_GE(octave.size(), 2u * 44100u * 3 / 2);
    EXPECT_NEAR(MeasureFrequency(octave, 4410, 44100), 880.0, 1.0);
    SndForgetSettings();
    Banks.clear();
    // The same calls give the same bytes.
    EXPECT_EQ(RecordPitch(*this, 8192, dir + "/sound_a880b.wav"), octave);
}

} // namespace
