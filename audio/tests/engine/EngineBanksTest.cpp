// The demo's engine, clutch and gear banks: every file the engine tables name
// for the demo's sets is there, and with several engine banks loaded at once a
// "CAR", "CAR_SWTN" or "CAR_Sputter" instance is played by the one bank of its
// engine and kind, the loop's pitch following the posted engine speed.
#include "audio/cars/EngineTables.h"
#include "audio/engine/EngineModuleCode.h"
#include "audio/engine/EngineObjects.h"
#include "audio/engine/GinData.h"
#include "audio/engine/ShiftSounds.h"
#include "audio/frontend/SoundEventInstance.h"
#include "audio/tests/AudioTestSetup.h"
#include "medialib/sound/mix/MixFrame.h"
#include "medialib/sound/modules/AudioModules.h"
#include "medialib/sound/voices/Voices.h"
#include "tools/DemoEngineFiles.h"

#include <cmath>
#include <set>
#include <string>

namespace
{

class EngineBankTest : public audiotest::AudioTest
{
  protected:
    void SetUp() override
    {
        AudioTest::SetUp();
        RegisterEngineModuleCode();
    }
    void TearDown() override
    {
        for (int id : Ids)
            SndUnloadModule(id);
    }

    void Load(std::vector<uint8_t> image)
    {
        Images.push_back(std::move(image));
        const int id = SndLoadModule(nullptr, Images.back().data(), (uint32_t)Images.back().size(), "engine", 0, nullptr);
        ASSERT_GT(id, 0);
        Ids.push_back(id);
    }

    static void Tick()
    {
        SndLock();
        SndRunModuleTicks();
        SndUnlock();
    }

    // The root mean square of 100 ms of the library's mix after a tick.
    static double MixedRms()
    {
        const std::vector<int16_t> out = audiotest::MixNextTenth();
        if (out.empty()) return -1.0;
        double sum = 0.0;
        for (int16_t v : out)
            sum += (double)v * v;
        return std::sqrt(sum / (double)out.size());
    }

    std::vector<std::vector<uint8_t>> Images;
    std::vector<int> Ids;
};

const DemoFile *FindFile(const std::vector<DemoFile> &files, const std::string &name)
{
    for (const DemoFile &f : files)
        if (f.Name == name) return &f;
    return nullptr;
}

} // namespace

TEST(DemoEngineData, EveryFileTheEngineTablesNameForTheDemoSetsIsThere)
{
    std::vector<DemoFile> files;
    AppendDemoEngineFiles(files);
    const std::string engine = "sound\\Engine\\";
    for (int s = 0; s < ENGINE_SET_COUNT; s++)
    {
        const EngineSetRecord *set = GetEngineSet(s);
        for (const char *name : {set->RacingBank, set->AlternateBankName, set->SampleFile, GetEngineExtra(s)->DecelFile,
                                 GetShiftSoundRecord(s)->ClutchBank})
            EXPECT_NE(FindFile(files, engine + name), nullptr) << "set " << s << ": " << name;
    }
    for (int p = 0; p < SHIFT_PROFILE_COUNT; p++)
        EXPECT_NE(FindFile(files, std::string("sound\\Shifting\\") + GetShiftProfile(p)->GearBank), nullptr) << p;
    // The demo cars' engines reach the three sets whose files these are.
    const int ids[3] = {22, 10, 6};
    for (int k = 0; k < 3; k++)
        EXPECT_EQ(GetEngineRow(ids[k] * 4)->SetIndex, k) << ids[k];
}

// The grain players play the recordings cycle by cycle: every engine cycle of
// both layers of each demo set sounds around zero, its mean within 50 of the
// recordings' peak of 20000 (what the 4-bit blocks' rounding leaves).
TEST(DemoEngineData, EveryCycleOfTheEngineRecordingsIsCentredOnZero)
{
    for (int set = 0; set < DEMO_ENGINE_SETS; set++)
        for (int layer = 0; layer < 2; layer++)
        {
            SCOPED_TRACE("set " + std::to_string(set) + " layer " + std::to_string(layer));
            const std::vector<uint8_t> file = BuildDemoEngineFile(set, layer);
            GinData gin;
            ASSERT_TRUE(gin.Parse(file.data(), file.size()));
            std::vector<int16_t> samples((size_t)gin.Samples);
            ASSERT_TRUE(gin.ReadSamples(0, gin.Samples, samples.data()));
            double worst = 0.0;
            int at = -1;
            for (int j = 0; j < gin.Cycles; j++)
            {
                double sum = 0.0, squares = 0.0;
                const int from = gin.CycleEntry(j), to = gin.CycleEntry(j + 1);
                for (int n = from; n < to; n++)
                {
                    sum += samples[(size_t)n];
                    squares += (double)samples[(size_t)n] * samples[(size_t)n];
                }
                ASSERT_GT(std::sqrt(squares / (to - from)), 500.0) << "cycle " << j << " is heard";
                const double mean = sum / (to - from);
                if (std::fabs(mean) > std::fabs(worst))
                {
                    worst = mean;
                    at = j;
                }
            }
            EXPECT_LT(std::fabs(worst), 50.0) << "cycle " << at << " of " << gin.Cycles;
        }
}

TEST_F(EngineBankTest, OnlyTheBankOfAnInstancesEngineAndKindPlaysIt)
{
    for (int s = 0; s < 3; s++)
        Load(BuildDemoEngineBank(s, true));
    Load(BuildDemoEngineBank(1, false));
    const int voices = SndCountActiveVoices();

    const struct
    {
        int32_t EngineId;
        int32_t Racing;
    } cases[] = {{1, 1}, {1, 0}, {2, 1}};
    for (const auto &c : cases)
    {
        EngineCarInstance car;
        ASSERT_TRUE(car.Create(c.EngineId, c.Racing));
        car.Words[1] = 3000;
        car.Words[4] = -2000;   // heard at its registry volume
        car.Words[25] = 20000;  // and in the racing bank through the reference level too
        car.Post();
        Tick();
        Tick();
        EXPECT_EQ(SndCountActiveVoices(), voices + 1) << c.EngineId << " " << c.Racing;
        car.Release();
        Tick();
        Tick();
        EXPECT_EQ(SndCountActiveVoices(), voices) << "let go, the loop stops for good";
    }
}

// The player's "CAR" instance in a racing bank is heard at its registry
// volume (word 4), the engine's sound off load, with the rev limiter's
// reference level (word 25) on top; silent only when both are.
TEST_F(EngineBankTest, ThePlayersRacingLoopIsHeardAtItsRegistryVolume)
{
    Load(BuildDemoEngineBank(0, true));
    const struct
    {
        int32_t Registry, Reference;
        bool Heard;
    } cases[] = {{-32767, 0, false}, {-2000, 0, true}, {-32767, 20000, true}};
    for (const auto &c : cases)
    {
        EngineCarInstance car;
        ASSERT_TRUE(car.Create(0, 1));
        car.Words[1] = 3000;
        car.Words[4] = car.Words[5] = c.Registry;
        car.Words[25] = c.Reference;
        car.Post();
        Tick();
        const double rms = MixedRms();
        if (c.Heard) EXPECT_GT(rms, 300.0) << c.Registry << " " << c.Reference;
        else EXPECT_LT(rms, 1.0) << c.Registry << " " << c.Reference;
        car.Release();
        Tick();
        Tick();
    }
}

// A burst of spark chatter in the racing bank makes a "CAR_SputOutput" object
// naming the spark chatter object: while the burst plays the object hears its
// spark value, and 0 when it ends; the next burst makes a new one.
TEST_F(EngineBankTest, ASparkBurstTellsItsObjectTheSparkValue)
{
    Load(BuildDemoEngineBank(0, true));
    CARSFX_SparkChatter chatter;
    chatter.InstanceId = 77;
    chatter.Init();
    ASSERT_NE(chatter.Sputter.Instance, nullptr);
    chatter.Sputter.Words[2] = 4000;
    for (int32_t volume : {20000, 12000})  // two bursts, one after the other
    {
        chatter.Sputter.Words[3] = volume;
        chatter.Sputter.Words[8] = 1;
        chatter.Sputter.Post();
        Tick();
        ASSERT_NE(chatter.Output, nullptr) << "the output object is made naming its owner";
        chatter.PostUpdate();
        EXPECT_NE(chatter.Outputs[2], 77) << "the owner's id is not a spark value";
        EXPECT_EQ(chatter.LastSpark, 0);
        Tick();
        chatter.PostUpdate();
        EXPECT_EQ(chatter.Outputs[1], 1);
        EXPECT_EQ(chatter.Outputs[2], volume) << "the spark value";
        chatter.Sputter.Words[8] = 0;
        chatter.Sputter.Post();
        for (int k = 0; k < 20 && chatter.LastSpark != 0; k++)
            MixedRms();  // the burst plays on in the mix
        chatter.PostUpdate();
        EXPECT_EQ(chatter.Outputs[1], 0) << "the burst plays out and its object hears 0";
        EXPECT_EQ(chatter.Output, nullptr);
        Tick();
    }
    chatter.Reset();
}

// Both kinds of engine bank can chatter; the player's chatter comes from the
// kind its engine plays: the racing bank, or the alternate bank in game mode
// 4. An opponent sharing the player's engine loads the alternate bank in any
// race, and the chatter is still heard once.
TEST_F(EngineBankTest, SparkChatterComesFromTheBankThePlayersEnginePlays)
{
    const int32_t savedMode = TheAudioManager->Mode;
    const struct
    {
        int32_t Mode;
        bool Racing, Alternate;
        int Voices;
    } cases[] = {
        {AUDIO_MODE_RACE, true, true, 1},
        {AUDIO_MODE_RACE, false, true, 0},
        {AUDIO_MODE_SPECIAL, true, true, 1},
        {AUDIO_MODE_SPECIAL, false, true, 1},
        {AUDIO_MODE_SPECIAL, true, false, 0},
    };
    for (const auto &c : cases)
    {
        const size_t loaded = Ids.size();
        if (c.Racing) Load(BuildDemoEngineBank(0, true));
        if (c.Alternate) Load(BuildDemoEngineBank(0, false));
        TheAudioManager->Mode = c.Mode;
        CARSFX_SparkChatter chatter;
        chatter.InstanceId = 91;
        chatter.Init();
        ASSERT_NE(chatter.Sputter.Instance, nullptr);
        const int voices = SndCountActiveVoices();
        chatter.Sputter.Words[2] = 4000;
        chatter.Sputter.Words[3] = 15000;
        chatter.Sputter.Words[8] = 1;
        chatter.Sputter.Post();
        Tick();
        Tick();
        EXPECT_EQ(SndCountActiveVoices(), voices + c.Voices) << c.Mode << " " << c.Racing << c.Alternate;
        chatter.PostUpdate();
        EXPECT_EQ(chatter.Outputs[1], c.Voices) << c.Mode << " " << c.Racing << c.Alternate;
        if (c.Voices > 0)
        {
            EXPECT_EQ(chatter.Outputs[2], 15000) << "the spark value reaches its object";
        }
        chatter.Sputter.Words[8] = 0;
        chatter.Sputter.Post();
        for (int k = 0; k < 20 && chatter.LastSpark != 0; k++)
            MixedRms();
        chatter.Reset();
        Tick();
        while (Ids.size() > loaded)
        {
            SndUnloadModule(Ids.back());
            Ids.pop_back();
        }
    }
    TheAudioManager->Mode = savedMode;
}

TEST(EngineLoopPitch, TheLoopPlaysAtItsRecordedSpeedAndScalesWithTheEngine)
{
    const struct
    {
        int32_t Speed, Pitch;
    } cases[] = {{3000, 4096}, {6000, 8192}, {1500, 2048}, {0, 1365}, {100000, 65535}};
    for (const auto &c : cases)
        EXPECT_EQ(EngineLoopPitch(c.Speed), c.Pitch) << c.Speed;
}

TEST_F(EngineBankTest, AClutchSoundIsPlayedByItsEnginesClutchBankAlone)
{
    std::vector<DemoFile> files;
    AppendDemoEngineFiles(files);
    for (int s = 0; s < 3; s++)
    {
        const DemoFile *clutch = FindFile(files, std::string("sound\\Engine\\") + GetShiftSoundRecord(s)->ClutchBank);
        ASSERT_NE(clutch, nullptr);
        Load(clutch->Data);
    }
    const int voices = SndCountActiveVoices();
    const int32_t words[7] = {1, 2, 8000, 20000, 0, 0, 0};
    SoundEventInstance *engage = SoundEventInstance::Create(CSISNAME_CAR_SWTN, words, 7);
    ASSERT_NE(engage, nullptr);
    Tick();
    EXPECT_EQ(SndCountActiveVoices(), voices + 1);
    SoundEventInstance::Release(engage, true);
}
