// The music controller's paced frame in the front end over the demo's music:
// the music service, the player's status, the jukebox and region step and
// the stream level, with the interactive music of the default region playing.
#include "audio/AudioManager.h"
#include "audio/AudioMemory.h"
#include "audio/music/MusicObjects.h"
#include "audio/music/MusicPathController.h"
#include "base/core/SysFileSystem.h"
#include "base/files/QueuedFile.h"
#include "cars/CarLinks.h"
#include "platform/AudioDevice.h"
#include "tools/DemoData.h"
#include "tools/DemoMusicData.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>

// The demo's music files are written to a temporary folder, the file system is pointed there, and
// a fresh music controller loads them through the queued file service. That controller takes the
// place of the manager's own for the run, and the old one is put back afterwards. The timed loop
// moves the manager's clock and updates the controller directly, without the rest of the manager's
// frame.
static void BM_MusicControllerUpdate(benchmark::State &state)
{
    AudioDeviceUseBackend(AUDIO_BACKEND_HEADLESS);
    InitAudioMemory();
    InitAudioData();
    AudioManager *m = TheAudioManager;
    if (m == nullptr || AudioEnabledSetting == 0)
    {
        state.SkipWithError("the sound driver did not start");
        return;
    }
    // The process id keeps two runs at the same time out of each other's folder.
    const std::filesystem::path root = std::filesystem::temp_directory_path() / ("vx_music_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(root);
    std::vector<DemoFile> files;
    AppendDemoMusicFiles(files);
    for (const DemoFile &f : files)
    {
        const std::string path = GetDemoDataPath(root.string().c_str(), f.Name.c_str());
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary).write((const char *)f.Data.data(), (std::streamsize)f.Data.size());
    }
    // The file settings are given a raw pointer into this string, so it is static and outlives the
    // function.
    static std::string folder;
    folder = root.string() + "/";
    if (!SysFileSystemIsInitialised()) SysFileSystemInit(nullptr, 0);
    SysGetFileSettings()->SourcePath = folder.c_str();
    InitQueuedFiles();
    MusicPathController *saved = m->Music;
    MusicPathController *c = AudioNew<MusicPathController>();
    m->Music = c;
    c->Prepare();
    // Loading advances only when the queue is serviced, so this thread polls it, giving up after
    // 5000 passes of at least a millisecond each.
    for (int i = 0; i < 5000 && c->Loaded == 0; i++)
    {
        ServiceQueuedFiles();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (c->MainPlayer() == nullptr)
    {
        state.SkipWithError("the demo's music did not load");
        return;
    }
    SFXObj_Music *music = AudioNew<SFXObj_Music>();
    SFXObj_Ambience *ambience = AudioNew<SFXObj_Ambience>();
    music->Init();
    ambience->Init();
    gCarLinks.GetGameFlowState = [] { return (int)CAR_GAMEFLOW_IN_FRONTEND; };
    m->Mode = AUDIO_MODE_FRONT_END;
    c->SetState(MUSIC_STATE_START);
    for (auto _ : state)
    {
        // The clock moves by the same 16 ms that the update is told has passed.
        m->ClockMs += 16.0f;
        c->Update(false, 0.016f);
    }
    state.counters["node"] = (double)c->CurrentNode;
    AudioDelete(music);
    AudioDelete(ambience);
    // The old controller is restored before the temporary one is deleted, so the manager is not
    // left pointing at freed memory.
    m->Music = saved;
    AudioDelete(c);
    SysGetFileSettings()->SourcePath = nullptr;
    std::filesystem::remove_all(root);
}
BENCHMARK(BM_MusicControllerUpdate)->Unit(benchmark::kMicrosecond);
