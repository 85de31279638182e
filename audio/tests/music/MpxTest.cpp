// The music stream layer: its 24 stream slots, the bank file a part's bank is
// read from, banks loaded into the sound library, and a player stream's held
// first segment.
#include "audio/music/Mpx.h"
#include "audio/tests/music/MusicTestSetup.h"
#include "medialib/sound/SoundLibrary.h"
#include "medialib/sound/voices/Voices.h"
#include "tools/SoundBankWriter.h"

#include <cstdint>
#include <string>
#include <vector>

using namespace musictest;

namespace
{

// Drives the MPX calls on stream slots, from opening and closing them to banks, segments and
// volume. The fixture makes sure that the sound library runs, installs the layer, and lends each
// stream memory that stays valid until the slots are closed. The bank tests add a folder with one
// real bank file and one broken file, from which MPX_LoadBank reads by part name and bank number.
// Volume ramps are timed by the audio manager's clock, which the test sets by hand.
class MpxTest : public audiotest::AudioTest
{
  public:
    void SetUp() override
    {
        AudioTest::SetUp();
        EnsureSoundLibrary(&Restarted);
        InstallMpx();
    }
    void TearDown() override
    {
        // Closes the slots a test left open while their memory in Blocks still exists and before
        // the sound library is restored.
        for (int slot = 0; slot < MPX_SLOTS; slot++) MPX_CloseStream(slot);
        InstallMpx();
        RestoreSoundLibrary(Restarted);
    }
    // A block for a slot's header and part records.
    void *Block()
    {
        // 64 words give 512 bytes with 8-byte alignment. When the outer vector grows it moves the
        // inner vectors and their storage stays where it is, so pointers handed out earlier remain
        // valid.
        Blocks.emplace_back(64);
        return Blocks.back().data();
    }
    std::vector<std::vector<uint64_t>> Blocks;
    bool Restarted = false;
};

TEST_F(MpxTest, TheTwentyFifthStreamFindsNoSlotUntilOneCloses)
{
    for (int i = 0; i < MPX_SLOTS; i++) ASSERT_EQ(MPX_OpenStream("part", 0, 4, 0, Block(), 0), i);
    EXPECT_EQ(MPX_OpenStream("part", 0, 4, 0, Block(), 0), MPX_ERR_FULL);
    EXPECT_EQ(MPX_CloseStream(7), 0);
    // Slot 7 is the one free slot at this point, so the new stream must be given its number.
    EXPECT_EQ(MPX_OpenStream("again", 0, 4, 0, Block(), 0), 7);
    // The valid slots run from 0 to MPX_SLOTS - 1, and the two calls here probe the first number
    // beyond either end.
    EXPECT_EQ(MPX_CloseStream(MPX_SLOTS), MPX_ERR_NO_SLOT);
    EXPECT_EQ(MPX_GetVolume(-1), MPX_ERR_NO_SLOT);
}

TEST_F(MpxTest, ANewSlotStartsAtFullVolumeWithItsNameCutTo11Characters)
{
    const int slot = MPX_OpenStream("a_very_long_part_name", 0, 3, 0, Block(), 0);
    ASSERT_GE(slot, 0);
    const MpxStreamHeader *h = MpxSlotHeader(slot);
    EXPECT_STREQ(h->Name, "a_very_long");
    EXPECT_EQ(MPX_GetVolume(slot), 127);
    EXPECT_EQ(MPX_GetPan(slot), 0);
    EXPECT_EQ(h->PartCount, 3);
    // Records start with voice -1 in the caller's memory, so the layer has to set them itself when
    // it opens the stream.
    for (int i = 0; i < 3; i++) EXPECT_EQ(h->Records[i].Voice, -1);
    EXPECT_EQ(MPX_GetCount(slot), 0);
}

TEST(MpxBankFileName, ThePartNameLosesItsLast4Characters)
{
    struct Case
    {
        const char *Part;
        int Bank;
        const char *Expected;
    } cases[] = {
        {"name.mpf", 3, "name3.mus"},
        {"sound\\Music\\MusicSFX.mpf", 0, "sound\\Music\\MusicSFX0.mus"},
        {"abcd", 12, "12.mus"},
        // Shorter than 4 characters: nothing of the name is kept (a negative
        // cut would keep the whole name).
        {"abc", 2, "2.mus"},
        {"", 1, "1.mus"},
    };
    for (const Case &c : cases)
    {
        char out[64];
        ASSERT_TRUE(MpxBankFileName(out, sizeof(out), c.Part, c.Bank)) << c.Part;
        EXPECT_STREQ(out, c.Expected) << c.Part;
    }
    // "name3.mus" needs ten bytes with its terminating zero. A buffer of six is refused, and the
    // name is not accepted in a shortened form.
    char small[6];
    EXPECT_FALSE(MpxBankFileName(small, sizeof(small), "name.mpf", 3));
}

// Adds bank files to the stream fixture: name3.mus is a bank with one sample, name5.mus exists but
// holds plain text, and bank 4 has no file. A load can therefore fail in two different ways.
class MpxBankTest : public MpxTest
{
  public:
    void SetUp() override
    {
        MpxTest::SetUp();
        Folder.Make();
        SoundBankWriter w;
        std::vector<uint8_t> pcm(2 * 441, 0);
        // Each 16-bit sample has low byte 0 and high byte 0x20, which is a constant 0x2000. At
        // 44100 Hz the 441 samples last 10 ms.
        for (size_t i = 0; i < pcm.size(); i += 2) pcm[i + 1] = 0x20;
        const int data = w.AddData(pcm);
        TagStreamWriter region = SimpleRegion(data, 8, 44100, 441, -1);
        region.EndPatch();
        w.AddPatch(region);
        const std::vector<uint8_t> bank = w.Build();
        std::ofstream("name3.mus", std::ios::binary).write((const char *)bank.data(), (std::streamsize)bank.size());
        std::ofstream("name5.mus", std::ios::binary) << "not a bank";
    }
    void TearDown() override
    {
        // The base tear-down closes the streams first, so the folder is removed once they are done
        // with its files.
        MpxTest::TearDown();
        Folder.Remove();
    }
    MusicTestFolder Folder;
};

TEST_F(MpxBankTest, APartsBankIsReadFromItsBankFileAndRegistered)
{
    const int slot = MPX_OpenStream("name", 0, 2, 0, Block(), 0);
    ASSERT_GE(slot, 0);
    const int handle = MPX_LoadBank(slot, "name.mpf", 3, 0);
    ASSERT_GE(handle, 0) << "name3.mus was not read";
    // Asking again for a loaded bank gives back the same handle, so the caller need not keep track
    // of what is loaded.
    EXPECT_EQ(MPX_LoadBank(slot, "name.mpf", 3, 0), handle);  // loaded once
    struct Refused
    {
        int Bank;
        const char *Why;
    } refused[] = {{4, "no such file"}, {5, "not a bank"}};
    for (const Refused &r : refused)
    {
        EXPECT_EQ(MPX_LoadBank(slot, "name.mpf", r.Bank, 0), MPX_UNSET_HANDLE) << r.Why;
        // Unloading returns -1 when the slot does not hold the bank, which shows that a failed
        // load left no entry behind.
        EXPECT_EQ(MPX_UnloadBank(slot, r.Bank), -1) << r.Why << ": no bank slot is kept";
    }
    // A sample stream plays the bank's sample: bank 3 in the high half, sample 1 counted from 1.
    const int voices = SndCountActiveVoices();
    EXPECT_GE(MPX_QueueSegment(slot, 0, "name.mpf", 3u << 16 | 1u, 10, 100, 0, 0), 0);
    // The voice count is compared with the one taken just before, so voices that were already
    // active do not matter.
    EXPECT_EQ(SndCountActiveVoices(), voices + 1);
    EXPECT_EQ(MpxSlotHeader(slot)->AppliedVolume, 100);
    EXPECT_EQ(MPX_QueueSegment(slot, 0, "name.mpf", 4u << 16 | 1u, 10, -1, 0, 0), -1) << "bank 4 is not loaded";
    EXPECT_EQ(MPX_UnloadBank(slot, 3), 0);
    EXPECT_EQ(MPX_UnloadBank(slot, 3), -1);
}

TEST_F(MpxBankTest, TheOldestBankOfASlotIsUnloadedFirst)
{
    // A copy under another number gives two banks with equal contents, so the order of use is all
    // that decides which goes first.
    std::filesystem::copy_file("name3.mus", "name7.mus");
    const int slot = MPX_OpenStream("name", 0, 2, 0, Block(), 0);
    ASSERT_GE(MPX_LoadBank(slot, "name.mpf", 7, 0), 0);
    ASSERT_GE(MPX_LoadBank(slot, "name.mpf", 3, 0), 0);
    ASSERT_GE(MPX_LoadBank(slot, "name.mpf", 7, 0), 0);  // used again: 3 is now the oldest
    // "Oldest" goes by last use and not by first load: the order was 7, 3, then 7 again, so bank 3
    // goes although bank 7 was loaded before it.
    EXPECT_EQ(MPX_UnloadOldestBank(slot), 0);
    EXPECT_EQ(MPX_UnloadBank(slot, 3), -1) << "bank 3 went first";
    EXPECT_EQ(MPX_UnloadBank(slot, 7), 0);
    EXPECT_EQ(MPX_UnloadOldestBank(slot), -1);
}

TEST_F(MpxBankTest, APlayerStreamHoldsItsFirstSegmentUntilReleased)
{
    WriteDemoMusic(Folder.Root);
    const int size = MPX_BankMemorySize(4, 16);
    // The stream's memory stays with the fixture: the stream keeps it until the tear-down closes it.
    std::vector<uint64_t> &memory = Blocks.emplace_back((size_t)size / 8 + 2);
    // The 16 and 4 must be the numbers given to MPX_BankMemorySize above, because the block was
    // sized for them. Passing 16 where the sample streams pass 0 gives the stream a player
    // channel.
    const int slot = MPX_OpenStream("music", 16, 4, 0, memory.data(), size);
    ASSERT_GE(slot, 0);
    ASSERT_GE(MpxSlotHeader(slot)->Channel, 0);
    const int first = MPX_QueueSegment(slot, -1, "sound\\Music\\MusicSFX.mpf", 0, 2000, 90, 0, 0);
    ASSERT_GE(first, 0);
    EXPECT_EQ(MPX_GetCount(slot), 1);
    EXPECT_EQ(MPX_Status(slot, nullptr, nullptr), -1) << "nothing plays while the segment is held";
    const int second = MPX_QueueSegment(slot, 0, "sound\\Music\\MusicSFX.mpf", 0, 2000, -1, 0, 0);
    EXPECT_EQ(second, first + 1);
    EXPECT_EQ(MPX_GetValue(slot, 0), 2000);
    // This call releases the held segment. Both segments stay counted, and the first one starts to
    // play.
    MPX_SetPosition(slot, 0);
    EXPECT_EQ(MPX_GetCount(slot), 2);
    EXPECT_EQ(MPX_Status(slot, nullptr, nullptr), first) << "the released segment is the one that plays";
    EXPECT_EQ(MPX_Stop(slot), 0);
    EXPECT_EQ(MPX_GetCount(slot), 0);
}

TEST_F(MpxTest, AVolumeRampRefusesASetVolumeUntilItEnds)
{
    const int slot = MPX_OpenStream("part", 0, 2, 0, Block(), 0);
    const float start = TheAudioManager->ClockMs;
    ASSERT_EQ(MPX_Play(slot, 27, 1000, 0), 0);
    TheAudioManager->ClockMs = start + 500.0f;
    // The ramp runs from the initial 127 down to 27 in 1000 ms. Half way, 50 of the 100 steps are
    // gone, which leaves 77.
    EXPECT_EQ(MPX_GetVolume(slot), 77);
    EXPECT_EQ(MPX_SetVolume(slot, 10), MPX_ERR_FAILED);
    // At exactly 1000 ms the ramp counts as finished, so the volume reads 27 and can be set again.
    TheAudioManager->ClockMs = start + 1000.0f;
    EXPECT_EQ(MPX_GetVolume(slot), 27);
    EXPECT_EQ(MPX_SetVolume(slot, 10), 0);
    EXPECT_EQ(MPX_GetVolume(slot), 10);
}

} // namespace
