// The code modules over the demo's banks: each bank loads straight into the
// sound library, its classes play a voice, and loops stop when let go of or
// told to stop, and stay stopped.
#include "audio/carfx/CarFx.h"
#include "audio/carfx/CarHardware.h"
#include "audio/carfx/RoadNoise.h"
#include "audio/frontend/SoundEventInstance.h"
#include "audio/modules/AudioModuleCode.h"
#include "audio/tests/AudioTestSetup.h"
#include "medialib/sound/modules/AudioModules.h"
#include "medialib/sound/voices/Voices.h"
#include "tools/DemoData.h"
#include "tools/DemoAudioData.h"

#include <cstring>
#include <string>
#include <vector>

namespace
{

// The memory a module asks for at load, kept until the modules are unloaded.
inline std::vector<std::vector<uint8_t>> &ModuleMemory()
{
    static std::vector<std::vector<uint8_t>> memory;
    return memory;
}

inline void *GiveModuleMemory(const uint8_t *, uint32_t totalSize, uint32_t alignment)
{
    ModuleMemory().emplace_back(totalSize + alignment);
    const uintptr_t p = (uintptr_t)ModuleMemory().back().data();
    const uintptr_t a = alignment > 0 ? alignment : 1;
    return (void *)((p + a - 1) / a * a);
}

class ModuleTest : public audiotest::AudioTest
{
  public:
    void TearDown() override
    {
        for (int id : Loaded)
            SndUnloadModule(id);
        CsisLookupAllNames();
        ModuleMemory().clear();
    }

    // Loads the image of Files whose name ends in file: true when the library
    // took it (else LastError holds the library's answer, 0 for no such file).
    bool Load(const char *file)
    {
        const size_t n = std::strlen(file);
        for (const DemoFile &f : Files)
            if (f.Name.size() >= n && f.Name.compare(f.Name.size() - n, std::string::npos, file) == 0)
            {
                const int id = SndLoadModule(nullptr, f.Data.data(), (uint32_t)f.Data.size(), file, 0, GiveModuleMemory);
                LastError = id;
                if (id <= 0) return false;
                Loaded.push_back(id);
                return true;
            }
        LastError = 0;
        return false;
    }

    static void Tick()
    {
        SndLock();
        SndRunModuleTicks();
        SndUnlock();
    }

    std::vector<DemoFile> Files;
    std::vector<int> Loaded;
    int LastError = 0;
};


class DemoBanksPlayTest : public ModuleTest
{
  public:
    void SetUp() override
    {
        ModuleTest::SetUp();
        RegisterAudioModuleCode();
        RegisterCarEffectCode();
        AppendDemoAudioFiles(Files);
    }
};

} // namespace

TEST_F(DemoBanksPlayTest, TheFrontEndsLoopLetGoOfStaysSilent)
{
    ASSERT_TRUE(Load("FE_MB.abk")) << LastError;
    CsisLookupAllNames();
    // Sample, volume, pitch (0 plays at the recorded pitch).
    const int32_t cases[][3] = {{3, 20000, 4096}, {5, 20000, 0}};
    for (const auto &words : cases)
    {
        const int voices = SndCountActiveVoices();
        SoundEventInstance *sound = SoundEventInstance::Create(CSISNAME_PlayFrontEndSample_loop, words, 3);
        ASSERT_NE(sound, nullptr);
        ASSERT_NE(sound->Instance, nullptr);
        Tick();
        Tick();
        EXPECT_EQ(SndCountActiveVoices(), voices + 1) << "sample " << words[0];
        SoundEventInstance::Release(sound, true);
        for (int tick = 0; tick < 4; tick++)
        {
            Tick();
            EXPECT_EQ(SndCountActiveVoices(), voices) << "sample " << words[0] << " tick " << tick;
        }
    }
}

TEST_F(DemoBanksPlayTest, TheCarBanksLoadAndTheirSoundsPlayAndStop)
{
    // (The rain's bank is the world sounds'.)
    for (const char *bank : {"SKID_PAV_MB.abk", "ROADNOISE_00_MB.abk", "WIND_00_MB.abk", kTurboRecords[0].Bank, "Nitrous_00_MB.abk", "Hydraulics_00_MB.abk", "TRAFFIC_MB.abk"})
        ASSERT_TRUE(Load(bank)) << bank << " " << LastError;
    CsisLookupAllNames();

    // How each class ends: let go of (loops and one-shots alike), or a stop word.
    const struct
    {
        int Name;
        int32_t Words[7];
        int StopWord;  // -1: ends when let go of
        const char *What;
    } cases[] = {
        {CSISNAME_FX_WIND, {0, 20000, 4096, 0, 10000}, -1, "wind"},
        {CSISNAME_FX_ROADNOISE, {5, 20000, 4096}, -1, "road loop"},
        {CSISNAME_FX_SKID, {20000, 0, 0, 1024, 0, 0, 0}, -1, "skid"},
        {CSISNAME_FX_WIND_Weather, {20000, 0, 4096}, -1, "the weather's wind"},
        {CSISNAME_FX_TURBO_01, {0, 20000, 512}, -1, "spool"},
        {CSISNAME_FX_NITROUS, {0, 20000, 0, 0}, NITROUS_WORD_STOP, "nitrous"},
        {CSISNAME_FX_PURGE, {20000, 0, 0, 4096}, PURGE_WORD_STOP, "purge"},
        {CSISNAME_FX_TRAFFIC, {1, 20000, -2000}, -1, "traffic"},
    };
    for (const auto &c : cases)
    {
        const int voices = SndCountActiveVoices();
        CarFxSound *sound = CarFxSound::Create(c.Name, "test", c.Words, 7);
        ASSERT_NE(sound, nullptr);
        ASSERT_NE(sound->Instance, nullptr) << c.What;
        Tick();
        EXPECT_EQ(SndCountActiveVoices(), voices + 1) << c.What;
        if (c.StopWord >= 0)
        {
            sound->Words[c.StopWord] = 1;
            sound->Post();
            Tick();
            EXPECT_EQ(SndCountActiveVoices(), voices) << c.What << " told to stop";
        }
        CarFxSound::Release(sound);
        for (int tick = 0; tick < 3; tick++)
        {
            Tick();
            EXPECT_EQ(SndCountActiveVoices(), voices) << c.What << " let go of, tick " << tick;
        }
    }
}
