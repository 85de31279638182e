// The streams' test fixture: the demo's scene-speech files written into a
// folder of their own, the stream manager set up for a race over them, the
// speech and scene-stream objects linked, and the stream messages captured.
#pragma once

#include "audio/AudioManager.h"
#include "audio/frontend/InterfaceObjects.h"
#include "audio/streams/AudioStream.h"
#include "audio/streams/EventStreamPlayer.h"
#include "audio/streams/StreamManager.h"
#include "audio/tests/AudioTestSetup.h"
#include "base/core/PrintChannels.h"
#include "base/core/SysFileSystem.h"
#include "base/files/QueuedFile.h"
#include "base/files/bFile.h"
#include "medialib/sound/SoundLibrary.h"
#include "medialib/sound/streams/StreamChannels.h"
#include "medialib/speech/Speech.h"
#include "tools/DemoSceneSpeech.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>

namespace streamtest
{

inline std::string &Printed()
{
    static std::string text;
    return text;
}

inline void Capture(int, const char *text) { Printed() += text; }

class StreamTest : public audiotest::AudioTest
{
  public:
    static const int kDevice = 7;

    void SetUp() override
    {
        AudioTest::SetUp();
        M = TheAudioManager;
        Folder.Enter(std::filesystem::temp_directory_path() / ("vx_audio_streams_" + std::to_string(::getpid())));
        std::filesystem::create_directories(Folder.Root / "sound" / "NIS");
        InitQueuedFiles();
        WriteFiles(WriteSceneSpeech(DemoSceneSpeechDesc()));
        Printed().clear();
        SysRegisterPrintDevice(kDevice, "print_dev_stream_capture", Capture);
        SysEnablePrintDevice(kDevice, true);
        SysEnablePrintChannel(gStreamPrintChannel, true);
        gNISDebugMessages = 1;
        SavedMode = M->Mode;
        M->Mode = AUDIO_MODE_RACE;
        M->Paused = 0;
        S = M->Streams;
        ASSERT_NE(S, nullptr);
        S->Setup(1);
        WaitForReads();
    }

    void TearDown() override
    {
        delete SpeechObject;
        delete SceneObject;
        SpeechObject = nullptr;
        SceneObject = nullptr;
        S->StopAll();
        M->Mode = SavedMode;
        M->Paused = 0;
        gNISDebugMessages = 0;
        SysEnablePrintDevice(kDevice, false);
        SysRegisterPrintDevice(kDevice, nullptr, nullptr);
        Folder.Leave();
    }

    static void WriteFile(const char *name, const std::vector<uint8_t> &bytes)
    {
        std::ofstream(std::string("sound/NIS/") + name, std::ios::binary)
            .write((const char *)bytes.data(), (std::streamsize)bytes.size());
    }

    static void WriteFiles(const SceneSpeechFiles &f)
    {
        WriteFile("nisaudio.big", f.Big);
        WriteFile("nisaudio.evt", f.Events);
        WriteFile("nisaudio.idx", f.Index);
        WriteFile("nisaudio.csi", f.Csi);
        // Handles the file layer keeps open would still read the files replaced.
        bCloseCachedHandles();
    }

    static void WaitForReads()
    {
        for (int i = 0; i < 2000 && !IsQueuedFileIdle(); i++)
        {
            ServiceQueuedFiles();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    // Links the speech and scene-stream objects, each mix output reading level.
    void LinkObjects(uint32_t level = 32767)
    {
        Level = level;
        SpeechObject = new SFXObj_Speech();
        SceneObject = new SFXObj_NISStream();
        for (int i = 0; i < SND_MIX_OUTPUTS; i++)
        {
            SpeechObject->MixOutputs[i] = &Level;
            SceneObject->MixOutputs[i] = &Level;
        }
        SpeechObject->Init();
        SceneObject->Init();
    }

    // Runs the sound library's service until the scene channel's request
    // has its data (or gives up after about 10 s, a busy machine's file reads included); true when it has.
    bool ServeUntilReady(StreamChannel *c)
    {
        for (int i = 0; i < 10000; i++)
        {
            SndService();
            if (c->DataReady()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    // The stream offset of phrase `phrase` of a demo bank in "nisaudio.big".
    static int32_t PhraseOffset(int bank, int phrase)
    {
        const SceneSpeechDesc desc = DemoSceneSpeechDesc();
        int32_t at = 0;
        for (int b = 0; b < (int)desc.Banks.size(); b++)
            for (int p = 0; p < (int)desc.Banks[b].Phrases.size(); p++)
            {
                at = (at + 255) & ~255;
                if (b == bank && p == phrase) return at;
                at += (int32_t)desc.Banks[b].Phrases[p].Stream.size();
            }
        return -1;
    }

    // Runs the stream service a few turns and tells whether the stream plays.
    static bool Plays(const AudioStream *stream)
    {
        for (int i = 0; i < 50; i++)
        {
            SndService();
            if (stream->IsPlaying()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    bool Said(const char *text) const { return Printed().find(text) != std::string::npos; }

    AudioManager *M = nullptr;
    StreamManager *S = nullptr;
    SFXObj_Speech *SpeechObject = nullptr;
    SFXObj_NISStream *SceneObject = nullptr;
    uint32_t Level = 32767;
    int32_t SavedMode = 0;
    audiotest::AudioTestFolder Folder;
};

} // namespace streamtest
