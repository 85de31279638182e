// The world's code module: its classes, loaded from a demo bank of looping
// samples, keep playing while held; the rain stops on its release word.
#include "audio/frontend/SoundEventInstance.h"
#include "audio/tests/AudioTestSetup.h"
#include "audio/world/WorldModuleCode.h"
#include "base/MemoryPool.h"
#include "medialib/sound/SoundLibrary.h"
#include "medialib/sound/mix/MixFrame.h"
#include "medialib/sound/modules/AudioModules.h"
#include "medialib/sound/voices/Voices.h"
#include "tools/DemoAudioData.h"
#include "tools/InterfaceTableWriter.h"

#include <algorithm>
#include <cstdlib>
#include <string>

using namespace audiotest;

namespace
{

std::vector<uint8_t> *sImage;

void *ModuleMemory(const uint8_t *, uint32_t totalSize, uint32_t)
{
    if (sImage != nullptr && totalSize == sImage->size()) return sImage->data();
    return bMalloc((int)totalSize, 0);
}

class WorldModuleTest : public AudioTest
{
  public:
    void TearDown() override
    {
        if (Module > 0) SndUnloadModule(Module);
        if (!Table.empty()) CsisUnregisterTable(Table.data());
        CsisLookupAllNames();
    }
    void Load(const std::vector<DemoAudioClass> &classes) { Load(classes, BuildDemoAudioBank(kAudioCodeWorld, classes, 6, true)); }
    void Load(const std::vector<DemoAudioClass> &classes, const std::vector<uint8_t> &image)
    {
        RegisterWorldModuleCode();
        // The names again, in a table of their own (a test before this one may have restarted the library).
        InterfaceTableWriter names(77);
        for (const DemoAudioClass &c : classes)
            names.AddClass(c.Name);
        Table = names.Build().Bytes();
        if (CsisRegisterTable(Table.data(), Table.size()) != CSIS_OK) Table.clear();
        Image = image;
        sImage = &Image;
        Module = SndLoadModule(nullptr, Image.data(), (uint32_t)Image.size(), "world test", 0, ModuleMemory);
        sImage = nullptr;
        ASSERT_GT(Module, 0);
        CsisLookupAllNames();
    }
    // Module ticks with the voices serviced and a block mixed after each; the
    // largest sample mixed, and the rising zero crossings of the channels' sum.
    static int Run(int ticks, int *crossings = nullptr)
    {
        static std::vector<int16_t> out;
        int peak = 0;
        int last = 0;
        const int channels = SndMixOutputChannels();
        out.resize((size_t)441 * (size_t)channels);
        for (int k = 0; k < ticks; k++)
        {
            SndLock();
            SndRunModuleTicks();
            SndServiceVoices();
            SndMixRender(out.data(), 441, channels);
            SndUnlock();
            for (int16_t v : out)
                peak = std::max(peak, std::abs((int)v));
            // The crossings of the channels' sum, wherever the sound is placed.
            for (size_t f = 0; crossings != nullptr && f < out.size(); f += (size_t)channels)
            {
                int sum = 0;
                for (int c = 0; c < channels; c++)
                    sum += out[f + (size_t)c];
                if (last < 0 && sum >= 0) (*crossings)++;
                last = sum;
            }
        }
        return peak;
    }

    std::vector<uint8_t> Image, Table;
    int Module = -1;
};

} // namespace

TEST_F(WorldModuleTest, EachClassLoopsWhileHeldAndTheRainStopsOnItsReleaseWord)
{
    Load({{"ENV_STATIC", WORLD_CLASS_STATIC},
          {"FX_Scrape", WORLD_CLASS_SCRAPE},
          {"FX_MAIN_MEM", WORLD_CLASS_MAIN_MEM},
          {"FX_Weather", WORLD_CLASS_WEATHER},
          {"FX_WIND_Weather", WORLD_CLASS_WIND}});
    struct Case
    {
        int Name;
        int32_t Words[6];
    } cases[] = {
        {CSISNAME_ENV_STATIC, {1, 20000, 4096, 0x4000, 0, 0}},
        {CSISNAME_FX_Scrape, {20000, 4096, 0, 0, 100, 0}},
        {CSISNAME_FX_MAIN_MEM, {0, 20000, 4096, 0, 300, 0}},
        {CSISNAME_FX_Weather, {1, 0, 20000, 7000, 0, 0}},
        {CSISNAME_FX_WIND_Weather, {20000, 0, 4000, 0, 0, 0}},
    };
    for (const Case &c : cases)
    {
        const char *name = GetCsisName(c.Name)->Key.Name;
        const int voices = SndCountActiveVoices();
        SoundEventInstance *e = SoundEventInstance::Create(c.Name, c.Words, 6);
        ASSERT_NE(e, nullptr);
        ASSERT_NE(e->Instance, nullptr) << name;
        Run(60);
        EXPECT_GT(SndCountActiveVoices(), voices) << name << " held past its sample's length";
        SoundEventInstance::Release(e, true);
        Run(10);
        EXPECT_EQ(SndCountActiveVoices(), voices) << name << " stops when let go of";
    }
    // The rain ends on its release word while the game still holds it.
    Run(60);
    const int voices = SndCountActiveVoices();
    const int32_t words[6] = {0, 0, 20000, 7000, 0, 0};
    SoundEventInstance *rain = SoundEventInstance::Create(CSISNAME_FX_Weather, words, 6);
    ASSERT_NE(rain, nullptr);
    Run(10);
    EXPECT_GT(SndCountActiveVoices(), voices);
    rain->Words[5] = 1;
    rain->Commit();
    Run(60);
    EXPECT_EQ(SndCountActiveVoices(), voices);
    SoundEventInstance::Release(rain, true);
}

// The demo environment bank holds every sample the static sounds ask for:
// the traffic horns' 5 to 7, the stereos' stations 8 and 9 and the world
// sources' 0, 1 and 4 each play a sample of their own (the demo's samples
// are tones of different pitches) and are heard in the mix until let go of.
TEST_F(WorldModuleTest, EverySampleTheHornsStereosAndWorldSourcesAskForIsHeard)
{
    std::vector<DemoFile> files;
    AppendDemoAudioFiles(files);
    const DemoFile *bank = nullptr;
    for (const DemoFile &f : files)
        if (f.Name.find("ENV_COMMON_MB") != std::string::npos) bank = &f;
    ASSERT_NE(bank, nullptr);
    Load({{"ENV_STATIC", WORLD_CLASS_STATIC}, {"FX_Scrape", WORLD_CLASS_SCRAPE}}, bank->Data);
    struct Case
    {
        const char *Who;
        int32_t Sample;
    } cases[] = {{"horn", 5}, {"horn", 6}, {"horn", 7}, {"stereo", 8}, {"stereo", 9},
                 {"world source", 0}, {"world source", 1}, {"world source", 4}};
    std::vector<int> pitches;
    for (const Case &c : cases)
    {
        const int32_t words[6] = {c.Sample, 20000, 4096, 0x4000, 0, 0};
        SoundEventInstance *e = SoundEventInstance::Create(CSISNAME_ENV_STATIC, words, 6);
        ASSERT_NE(e, nullptr);
        Run(2);
        int crossings = 0;
        EXPECT_GT(Run(20, &crossings), 1000) << c.Who << " sample " << c.Sample << " is heard";
        for (int other : pitches)
            EXPECT_GT(std::abs(crossings - other), 3) << c.Who << " sample " << c.Sample << " is a sample of its own";
        pitches.push_back(crossings);
        SoundEventInstance::Release(e, true);
        Run(20);
        EXPECT_LT(Run(5), 50) << c.Who << " sample " << c.Sample << " stops when let go of";
    }
}
