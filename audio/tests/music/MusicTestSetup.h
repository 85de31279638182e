// The fixture of the music tests: the demo's music files written to a folder
// of the test's own (the current folder while the test runs), a music
// controller of the test's that loaded them and opened its player, the music
// and ambience objects linked to it, and the game flow the test chooses.
#pragma once

#include "audio/AudioOptions.h"
#include "audio/AudioRandom.h"
#include "audio/banks/SoundDriver.h"
#include "audio/music/Mpx.h"
#include "audio/music/MusicObjects.h"
#include "audio/music/MusicPathController.h"
#include "audio/tests/AudioTestSetup.h"
#include "base/core/SysFileSystem.h"
#include "base/files/QueuedFile.h"
#include "base/files/bFile.h"
#include "cars/CarLinks.h"
#include "cars/garage/ProfileDatabase.h"
#include "medialib/FrontEndMovie.h"
#include "medialib/sound/SoundLibrary.h"
#include "tools/DemoData.h"
#include "tools/DemoMusicData.h"

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

namespace musictest
{

inline int &Flow()
{
    static int flow = CAR_GAMEFLOW_IN_FRONTEND;
    return flow;
}

// The folder of the music tests (the file system keeps the folder it was
// started in, so every test of the process uses the same one).
inline std::filesystem::path MusicTestRoot()
{
    return std::filesystem::temp_directory_path() / ("vx_music_" + std::to_string(::getpid()));
}

// Starts the sound library again when an earlier test of the process shut it
// down (the music's streams and banks live in it); *restarted tells the test
// to shut it down again when it ends, leaving it as it found it.
inline void EnsureSoundLibrary(bool *restarted)
{
    *restarted = false;
    if (SndIsReady() == 1) return;
    SoundDriver *driver = TheAudioManager->Driver;
    ASSERT_NE(driver, nullptr);
    // The library's own start-up, as the driver does it (the named classes
    // registered with the interface tables stay as they are).
    AudioPoolFree(driver->MixArena);
    driver->MixArena = AudioPoolAlloc(SOUND_DRIVER_MIX_BYTES);
    ASSERT_NE(driver->MixArena, nullptr);
    ASSERT_TRUE(audiotest::StartGameSoundLibrary());
    *restarted = true;
}

inline void RestoreSoundLibrary(bool restarted)
{
    if (!restarted) return;
    SndShutdown();
    AudioPoolFree(TheAudioManager->Driver->MixArena);
    TheAudioManager->Driver->MixArena = nullptr;
}

// Makes root the file system's data folder, where names not found as given
// are looked for (the folder the file system started in may be another
// test's).
inline void UseDataFolder(const std::filesystem::path &root)
{
    static std::string folder;
    folder = root.string() + "/";
    SysGetFileSettings()->SourcePath = folder.c_str();
}

// The tests' folder, made afresh, the current folder and the data folder
// while a test runs; removed again after.
struct MusicTestFolder
{
    std::filesystem::path Root, Previous;

    void Make()
    {
        Root = MusicTestRoot();
        std::filesystem::remove_all(Root);
        std::filesystem::create_directories(Root);
        Previous = std::filesystem::current_path();
        std::filesystem::current_path(Root);
        if (!SysFileSystemIsInitialised())
        {
            ASSERT_TRUE(SysFileSystemInit(nullptr, 0));
        }
        UseDataFolder(Root);
    }
    void Remove()
    {
        bCloseCachedHandles();
        SysGetFileSettings()->SourcePath = nullptr;
        std::filesystem::current_path(Previous);
        std::filesystem::remove_all(Root);
    }
};

// Writes the demo's music files below root, the licensed tracks' segment
// trackRepeats loops long.
inline void WriteDemoMusic(const std::filesystem::path &root, int trackRepeats = DEMO_MUSIC_TRACK_REPEATS)
{
    std::vector<DemoFile> files;
    AppendDemoMusicFiles(files, trackRepeats);
    for (const DemoFile &f : files)
    {
        const std::string path = GetDemoDataPath(root.string().c_str(), f.Name.c_str());
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary).write((const char *)f.Data.data(), (std::streamsize)f.Data.size());
    }
}

// The music controller over the demo's music, for a test fixture to start
// and stop.
struct MusicRig
{
    void StartRig()
    {
        EnsureSoundLibrary(&Restarted);
        InitQueuedFiles();
        M = TheAudioManager;
        Folder.Make();
        WriteDemoMusic(Folder.Root, TrackRepeats);
        SavedFlow = gCarLinks.GetGameFlowState;
        gCarLinks.GetGameFlowState = [] { return Flow(); };
        Flow() = CAR_GAMEFLOW_IN_FRONTEND;
        SavedProfile = gJukeboxProfile;
        SetDefaultJukeboxPlaylist(&TestProfile);
        gJukeboxProfile = &TestProfile;
        SavedMode = M->Mode;
        M->Mode = AUDIO_MODE_FRONT_END;
        M->Options = nullptr;
        M->Paused = 0;
        SavedMusic = M->Music;
        SeedAudioRandom(1234);
        C = AudioNew<MusicPathController>();
        ASSERT_NE(C, nullptr);
        M->Music = C;
        C->Prepare();
        for (int i = 0; i < 2000 && C->Loaded == 0; i++)
        {
            ServiceQueuedFiles();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_EQ(C->Loaded, 1) << "the demo's music data did not load; in flight " << CountQueuedFilesInFlight()
                                << " waiting " << CountQueuedFilesWaiting() << " oldest "
                                << (GetOldestQueuedFileName() != nullptr ? GetOldestQueuedFileName() : "-");
        ASSERT_NE(C->MainPlayer(), nullptr) << "the music player did not open";
        Music = AudioNew<SFXObj_Music>();
        Ambience = AudioNew<SFXObj_Ambience>();
        Music->Init();
        Ambience->Init();
    }

    void StopRig()
    {
        SetMoviePlaying(false);
        gMusicStreamLock = 0;
        AudioDelete(Music);
        AudioDelete(Ambience);
        M->Music = SavedMusic;
        AudioDelete(C);
        M->Mode = SavedMode;
        M->Options = nullptr;
        gJukeboxProfile = SavedProfile;
        gCarLinks.GetGameFlowState = SavedFlow;
        ResetMusicFrontEndLinks();
        Folder.Remove();
        RestoreSoundLibrary(Restarted);
    }

    // One paced frame of the music on the frame clock.
    void Frame(float ms = 16.0f)
    {
        M->ClockMs += ms;
        C->Update(false, ms / 1000.0f);
    }
    void Frames(int n)
    {
        for (int i = 0; i < n; i++) Frame();
    }

    // The node the player's part is on now.
    int PlayingNode() const
    {
        PathStatus status{};
        PATH_status(C->MainPlayer()->TrackHandle, &status);
        return status.CurrentNode;
    }

    // The profile's three settings (track, mode) and its playback mode, and
    // the masks rebuilt from them.
    void Profile(const int (&tracks)[3][2], int playbackMode)
    {
        for (int i = 0; i < 3; i++)
        {
            const JukeboxTrackSetting s = {tracks[i][0], (uint8_t)tracks[i][1], {}};
            std::memcpy(TestProfile.JukeboxPlaylist + i * sizeof(s), &s, sizeof(s));
        }
        TestOptions.PlaybackMode = playbackMode;
        M->Options = &TestOptions;
        M->UpdateJukeboxPlaylist();
    }

    AudioManager *M = nullptr;
    MusicPathController *C = nullptr;
    MusicPathController *SavedMusic = nullptr;
    SFXObj_Music *Music = nullptr;
    SFXObj_Ambience *Ambience = nullptr;
    MusicTestFolder Folder;
    int (*SavedFlow)() = nullptr;
    const PlayerProfile *SavedProfile = nullptr;
    // The profile whose playlist the music reads, and the options record that
    // carries the playback mode (every level full).
    PlayerProfile TestProfile;
    SndAudioOptions TestOptions = {{1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, 0, 0, 0};
    int SavedMode = 0;
    bool Restarted = false;
    // The loop's count in the licensed tracks' segment the rig writes.
    int TrackRepeats = DEMO_MUSIC_TRACK_REPEATS;
};

class MusicFixture : public audiotest::AudioTest, public MusicRig
{
  public:
    void SetUp() override
    {
        AudioTest::SetUp();
        StartRig();
    }
    void TearDown() override { StopRig(); }
};

} // namespace musictest
