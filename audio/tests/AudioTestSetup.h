// The fixture of the game audio's tests: the audio manager made once over a
// headless sound device, the game's named classes registered in an interface
// table, and every instance created of them recorded with its parameters.
#pragma once

#include "audio/AudioManager.h"
#include "audio/AudioMemory.h"
#include "audio/banks/SoundDriver.h"
#include "audio/frontend/CsisNames.h"
#include "audio/states/SndClassRegistry.h"
#include "base/core/SysFileSystem.h"
#include "medialib/sound/Csis.h"
#include "medialib/sound/SoundLibrary.h"
#include "medialib/sound/mix/MixFrame.h"
#include "medialib/sound/modules/AudioModules.h"
#include "platform/AudioDevice.h"
#include "tools/InterfaceTableWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

namespace audiotest
{

struct Created
{
    std::string Class;
    int32_t Words[7];
    CsisInstance *Instance;
};

inline std::vector<Created> &CreatedInstances()
{
    static std::vector<Created> created;
    return created;
}

// While set, every instance created is also held by the module side, as a
// sound that plays holds it (its reference count stays above 1).
inline bool &HoldCreated()
{
    static bool hold = false;
    return hold;
}

inline void IgnoreMessage(void *, uintptr_t) {}

inline void RecordConstruction(CsisInstance *instance, void *parameters, uintptr_t context)
{
    if (HoldCreated())
    {
        static std::deque<CsisCallback> holders;
        holders.emplace_back();
        holders.back().Function = (void (*)())IgnoreMessage;
        CsisAddMessageCallback(instance, &holders.back());
    }
    Created c{};
    c.Class = GetCsisName((int)context)->Key.Name;
    if (parameters != nullptr) std::memcpy(c.Words, parameters, sizeof(c.Words));
    c.Instance = instance;
    CreatedInstances().push_back(c);
}

// Registers every class name of the game once, each with a constructor that records it.
inline void RegisterGameClasses()
{
    static std::vector<uint8_t> table;
    static CsisCallback nodes[CSISNAME_COUNT];
    if (!table.empty()) return;
    InterfaceTableWriter writer(7);
    for (int i = 0; i < CSISNAME_COUNT; i++)
    {
        CsisNamedHandle *h = GetCsisName(i);
        if (h->IsFunction) writer.AddFunction(h->Key.Name);
        else writer.AddClass(h->Key.Name);
    }
    table = writer.Build().Bytes();
    ASSERT_EQ(CsisRegisterTable(table.data(), table.size()), CSIS_OK);
    CsisLookupAllNames();
    for (int i = 0; i < CSISNAME_COUNT; i++)
    {
        CsisNamedHandle *h = GetCsisName(i);
        if (h->IsFunction) continue;
        nodes[i].Function = (void (*)())RecordConstruction;
        nodes[i].Context = (uintptr_t)i;
        ASSERT_EQ(CsisAttach(&h->Handle, &nodes[i]), CSIS_OK);
    }
}

// The instances created of one class, in order.
inline std::vector<Created> CreatedOf(const char *name)
{
    std::vector<Created> out;
    for (const Created &c : CreatedInstances())
        if (c.Class == name) out.push_back(c);
    return out;
}

// The sound library's stereo mix of the next 100 ms, rendered after a
// service and a tick of the code modules: interleaved left and right, empty
// when the library has not started.
inline std::vector<int16_t> MixNextTenth()
{
    SndParams params{};
    if (SndGetParams(&params) < 0) return {};
    const int frames = params.Settable.OutputRate / 10;
    std::vector<int16_t> out((size_t)frames * 2);
    SndService();
    SndLock();
    SndRunModuleTicks();
    SndUnlock();
    SndLock();
    SndMixRender(out.data(), (uint32_t)frames, 2);
    SndUnlock();
    return out;
}

// A folder of a test's own, made afresh: the current folder and the file
// system's search path while the test runs (the file system searches the
// folder current when it started, which may be an earlier test's), both given
// back and the folder removed by Leave.
struct AudioTestFolder
{
    std::filesystem::path Root, Previous;
    char SavedSearchPath[1024] = {};

    void Enter(const std::filesystem::path &root)
    {
        Root = root;
        std::filesystem::remove_all(Root);
        std::filesystem::create_directories(Root);
        Previous = std::filesystem::current_path();
        std::filesystem::current_path(Root);
        if (!SysFileSystemIsInitialised())
        {
            ASSERT_TRUE(SysFileSystemInit(nullptr, 0));
        }
        ASSERT_TRUE(SysGetSearchPath(SavedSearchPath, sizeof(SavedSearchPath)));
        ASSERT_TRUE(SysSetSearchPath(("C:" + Root.string()).c_str()));
    }
    void Leave()
    {
        if (Previous.empty()) return;
        SysSetSearchPath(SavedSearchPath);
        std::filesystem::current_path(Previous);
        std::filesystem::remove_all(Root);
        Previous.clear();
    }
};

// Starts the sound library over the game's sound driver as the driver starts
// it (its arena, rates, speakers and level), after a test of the library
// itself ran one of its own in the process. True when it started.
inline bool StartGameSoundLibrary()
{
    SoundDriver *driver = TheAudioManager != nullptr ? TheAudioManager->Driver : nullptr;
    if (driver == nullptr || driver->MixArena == nullptr) return false;
    SndSetLockFunctions();
    SndRegisterServiceTask();
    SndSetBankSlots(32);
    SndSetVoiceCount(0, 64);
    SndSetControlRate(50.0f);
    SndSetOutputRate(0, SoundDriverOutputRate(gAudioPerformanceLevel));
    driver->SetOutputMode(driver->SpeakerMode);
    SndSetArena(0, driver->MixArena, SOUND_DRIVER_MIX_BYTES);
    SndSetLevel(0, 1.0f);
    return SndStart(SND_VERSION) >= 0;
}

class AudioTest : public testing::Test
{
  public:
    static void SetUpTestSuite()
    {
        AudioDeviceUseBackend(AUDIO_BACKEND_HEADLESS);
        if (TheAudioManager == nullptr)
        {
            InitAudioMemory();
            InitAudioData();
        }
    }

    void SetUp() override
    {
        ASSERT_NE(TheAudioManager, nullptr);
        ASSERT_EQ(AudioEnabledSetting, 1) << "the headless sound driver did not start";
        RegisterGameClasses();
        CreatedInstances().clear();
        HoldCreated() = false;
    }
};

} // namespace audiotest
