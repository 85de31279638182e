// The code modules over the demo's banks: each bank loads straight into the
// sound library, its classes play a voice, and loops stop when let go of or
// told to stop, and stay stopped; a placed sound plays at the pan the game
// posts, and a held loop is centred on zero.
#include "audio/carfx/CarFx.h"
#include "audio/carfx/CarHardware.h"
#include "audio/carfx/RoadNoise.h"
#include "audio/cars/EngineTables.h"
#include "audio/engine/EngineModuleCode.h"
#include "audio/engine/EngineObjects.h"
#include "audio/engine/ShiftSounds.h"
#include "audio/frontend/SoundEventInstance.h"
#include "audio/modules/AudioModuleCode.h"
#include "audio/tests/AudioTestSetup.h"
#include "audio/world/WorldModuleCode.h"
#include "medialib/sound/modules/AudioModules.h"
#include "medialib/sound/voices/Voices.h"
#include "tools/DemoData.h"
#include "tools/DemoAudioData.h"
#include "tools/DemoEngineFiles.h"

#include <cmath>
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
        RegisterWorldModuleCode();
        RegisterEngineModuleCode();
        AppendDemoAudioFiles(Files);
        AppendDemoEngineFiles(Files);
    }
    void TearDown() override
    {
        ModuleTest::TearDown();
        // The mix eases out of the sounds stopped last: that tail is played
        // here, not in the next test's mix.
        for (int k = 0; k < 3; k++)
            Listen();
    }

    // The library's stereo mix of the next 100 ms after a tick: the mean and
    // the root mean square of each side.
    struct Heard
    {
        double Mean[2] = {}, Rms[2] = {};
    };
    static Heard Listen()
    {
        const std::vector<int16_t> out = audiotest::MixNextTenth();
        EXPECT_FALSE(out.empty());
        const int frames = (int)out.size() / 2;
        Heard h;
        for (int c = 0; c < 2; c++)
        {
            double sum = 0.0, squares = 0.0;
            for (int f = 0; f < frames; f++)
            {
                sum += out[(size_t)f * 2 + (size_t)c];
                squares += (double)out[(size_t)f * 2 + (size_t)c] * out[(size_t)f * 2 + (size_t)c];
            }
            h.Mean[c] = frames > 0 ? sum / frames : 0.0;
            h.Rms[c] = frames > 0 ? std::sqrt(squares / frames) : 0.0;
        }
        return h;
    }

    // Plays an instance of a class with its words until let go of.
    struct Playing
    {
        EngineCarInstance Sound;
        explicit Playing(int name, const int32_t *words, int count)
        {
            for (int k = 0; k < count; k++)
                Sound.Words[k] = words[k];
            Sound.CreateNamed(name);
        }
        ~Playing()
        {
            Sound.Release();
            for (int tick = 0; tick < 3; tick++)
                Tick();
        }
    };
};

// A sound the game places, with the word its pan goes in and a stretch of
// words that make it heard.
struct Placed
{
    const char *What;
    int Name;
    int PanWord;
    int32_t Words[12];
};

const Placed kPlaced[] = {
    {"skid", CSISNAME_FX_SKID, 6, {20000, 0, 0, 1024, 0, 0}},
    {"road loop", CSISNAME_FX_ROADNOISE, 3, {5, 20000, 4096}},
    {"road transition", CSISNAME_FX_ROADNOISE_TRANS, 3, {2, 20000, 4096}},
    {"car's wind, the louder side", CSISNAME_FX_WIND, 3, {0, 20000, 4096, 0, 5000, 0}},
    {"turbo spool", CSISNAME_FX_TURBO_01, 3, {0, 20000, 512}},
    {"blow-off", CSISNAME_FX_TURBO_01, 3, {1, 20000, 512}},
    {"nitrous", CSISNAME_FX_NITROUS, 2, {0, 20000, 0, 0}},
    {"purge", CSISNAME_FX_PURGE, 1, {20000, 0, 0, 4096}},
    {"hydraulics", CSISNAME_FX_Hydraulic, 5, {20000, 0, 1, 1, 20000}},
    {"traffic engine", CSISNAME_FX_TRAFFIC, 3, {1, 20000, -2000}},
    {"world source", CSISNAME_ENV_STATIC, 3, {2, 20000, 4096}},
    {"scrape", CSISNAME_FX_Scrape, 2, {20000, 4096, 0, 0, 127}},
    {"plane", CSISNAME_FX_MAIN_MEM, 3, {0, 20000, 4096, 0, 100}},
    {"opponent's engine (the alternate bank)", CSISNAME_CAR, 15, {0, 3000, 0, 0, -2000, -2000}},
    {"clutch", CSISNAME_CAR_SWTN, 4, {1, 0, 8000, 20000}},
    {"gear", CSISNAME_FX_SHIFTING_01, 3, {1, 20000, 4096, 0, 0, 0}},
    {"spark chatter", CSISNAME_CAR_Sputter, 4, {0, 5, 4000, 20000, 0, 0, 0, 512, 1, 1, 0}},
};

} // namespace

// Every sound the game places plays at the pan it posts: to the right
// (0x4000) it is heard on the right, to the left (0xC000) on the left,
// straight ahead on both alike.
TEST_F(DemoBanksPlayTest, EveryPlacedSoundIsHeardWhereItsPanPointsIt)
{
    for (const char *bank : {"SKID_PAV_MB.abk", "ROADNOISE_00_MB.abk", "WIND_00_MB.abk", kTurboRecords[0].Bank,
                             "Nitrous_00_MB.abk", "Hydraulics_00_MB.abk", "TRAFFIC_MB.abk", "ENV_COMMON_MB.abK",
                             "FX_MAIN_MEM_MB.abk", GetEngineSet(0)->RacingBank, GetEngineSet(0)->AlternateBankName,
                             GetShiftSoundRecord(0)->ClutchBank,
                             GetShiftProfile(0)->GearBank})
        ASSERT_TRUE(Load(bank)) << bank << " " << LastError;
    CsisLookupAllNames();
    for (const Placed &p : kPlaced)
        for (const int32_t pan : {0x4000, 0xC000, 0})
        {
            SCOPED_TRACE(std::string(p.What) + (pan == 0x4000 ? " to the right" : pan == 0 ? " ahead" : " to the left"));
            int32_t words[26] = {};
            std::memcpy(words, p.Words, sizeof(p.Words));
            words[p.PanWord] = pan;
            Playing sound((int)p.Name, words, 26);
            ASSERT_NE(sound.Sound.Instance, nullptr);
            Tick();
            const Heard h = Listen();
            const double left = h.Rms[0], right = h.Rms[1];
            ASSERT_GT(left + right, 20.0) << "heard at all";
            if (pan == 0x4000) EXPECT_GT(right, 4.0 * left) << left << " " << right;
            else if (pan == 0xC000) EXPECT_GT(left, 4.0 * right) << left << " " << right;
            else EXPECT_NEAR(left, right, 0.02 * (left + right));
        }
}

// A held loop of the demo's banks sounds around zero: its mean stays within
// 2% of its loudness on each side, so that loops held through a race do not
// push the mix off centre.
TEST_F(DemoBanksPlayTest, EveryHeldLoopIsCentredOnZero)
{
    for (const char *bank : {"SKID_PAV_MB.abk", "SKID_PAV2_MB.abk", "SKIDS_DRIFT_MB.abk", "SKIDS_DRIFT2_MB.abk"})
    {
        ASSERT_TRUE(Load(bank)) << bank << " " << LastError;
        CsisLookupAllNames();
        const int32_t words[7] = {20000, 0, 0, 1024, 0, 0, 0};
        Playing skid(CSISNAME_FX_SKID, words, 7);
        Tick();
        const Heard h = Listen();
        for (int c = 0; c < 2; c++)
            EXPECT_LT(std::fabs(h.Mean[c]), 0.02 * h.Rms[c]) << bank << " side " << c << ": mean " << h.Mean[c] << " of " << h.Rms[c];
        SndUnloadModule(Loaded.back());
        Loaded.pop_back();
    }
    for (const char *bank : {"ROADNOISE_00_MB.abk", "WIND_00_MB.abk", "Nitrous_00_MB.abk", "TRAFFIC_MB.abk",
                             "ENV_COMMON_MB.abK", "FX_MAIN_MEM_MB.abk", "FX_Rain_MB.abk", GetEngineSet(0)->RacingBank,
                             GetEngineSet(1)->RacingBank, GetEngineSet(2)->RacingBank})
        ASSERT_TRUE(Load(bank)) << bank << " " << LastError;
    CsisLookupAllNames();
    struct Loop
    {
        const char *What;
        int Name;
        int32_t Words[13];
    };
    std::vector<Loop> loops;
    for (int32_t kind = 0; kind < 8; kind++)
        loops.push_back({"road", CSISNAME_FX_ROADNOISE, {kind, 20000, 4096}});
    loops.push_back({"wind", CSISNAME_FX_WIND, {0, 20000, 4096, 0, 0}});
    for (int32_t kind = 0; kind < 3; kind++)
        loops.push_back({"nitrous", CSISNAME_FX_NITROUS, {kind, 20000, 0, 0}});
    loops.push_back({"purge", CSISNAME_FX_PURGE, {20000, 0, 0, 4096}});
    for (int32_t variant = 0; variant < 2; variant++)
        loops.push_back({"traffic", CSISNAME_FX_TRAFFIC, {variant, 20000, 0}});
    for (int32_t sample = 0; sample < 10; sample++)
        loops.push_back({"world source", CSISNAME_ENV_STATIC, {sample, 20000, 4096}});
    loops.push_back({"plane", CSISNAME_FX_MAIN_MEM, {0, 20000, 4096, 0, 100}});
    for (int32_t inside = 0; inside < 2; inside++)
        loops.push_back({"rain", CSISNAME_FX_Weather, {inside, 0, 20000, 4096}});
    for (int32_t engine = 0; engine < 3; engine++)
        loops.push_back({"engine loop", CSISNAME_CAR, {engine, 3000, 0, 0, -2000, -2000, 0, 0, 0, 0, 0, 0, 1}});
    for (const Loop &l : loops)
    {
        SCOPED_TRACE(std::string(l.What) + " " + std::to_string(l.Words[0]));
        int32_t words[26] = {};
        std::memcpy(words, l.Words, sizeof(l.Words));
        Playing loop(l.Name, words, 26);
        ASSERT_NE(loop.Sound.Instance, nullptr);
        Tick();
        Listen();  // the loop's start
        const Heard h = Listen();
        for (int c = 0; c < 2; c++)
        {
            ASSERT_GT(h.Rms[c], 100.0) << "heard";
            EXPECT_LT(std::fabs(h.Mean[c]), 0.02 * h.Rms[c]) << "side " << c << ": mean " << h.Mean[c] << " of " << h.Rms[c];
        }
    }
}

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
