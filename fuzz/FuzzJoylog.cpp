// Fuzz target: any bytes as a played-back joylog. The log is read the way a
// run reads it (start-up block, then frames of time steps, loop counters,
// input events and checksums) and, with the race-from-recording switch, its
// snapshot records are decoded into streams, and the recorded race's set-up
// is read back from the "REPLAY_RACE_SNAPSHOT" stream as a race started from a
// recording reads it; the start-up block's boot record is read as the boot
// race's settings, which stay within what a race holds. Playback must end
// cleanly whatever the records claim.
#include "base/SnapshotStream.h"
#include "base/core/PrintChannels.h"
#include "fe/race/launch/SkipFESettings.h"
#include "platform/Files.h"
#include "platform/Process.h"
#include "race/replay/Joylog.h"
#include "race/replay/ReplayStreams.h"
#include "race/rules/Race.h"
#include "race/rules/RaceParameters.h"
#include "race/rules/RacingCar.h"
#include "runstate/JoylogConfig.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

static int PlayBack(const uint8_t *data, size_t size);

// Playback opens its log in the working folder, so each input runs in a folder of its own and the
// folder the run started in comes back after it: libFuzzer reads corpus files named relative to
// that folder between inputs.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static std::string sFolder;
    static std::filesystem::path sStartFolder;
    std::error_code error;
    if (sFolder.empty())
    {
        // Playback reports how it ended; a fuzz run prints nothing per input.
        SysEnablePrintDevice(PRINT_DEV_CONSOLE, false);
        sFolder = "/tmp/vxfuzzjoylog-" + std::to_string(PlatformCurrentProcessId());
        std::filesystem::create_directories(sFolder, error);
        sStartFolder = std::filesystem::current_path(error);
        if (error) return 0;
        JoylogEnabled = 1;
    }
    std::filesystem::current_path(sFolder, error);
    if (error) return 0;
    PlayBack(data, size);
    std::filesystem::current_path(sStartFolder, error);
    if (error) __builtin_trap();
    return 0;
}

static int PlayBack(const uint8_t *data, size_t size)
{
    const int file = PlatformFileOpen("ReplayJoylog.jlg", true, PLATFORM_FILE_CREATE_ALWAYS);
    if (file < 0) return 0;
    PlatformFileWrite(file, data, (int64_t)size);
    PlatformFileClose(file);
    JoylogRaceFromRecording = size > 0 && (data[0] & 1);
    JoylogOpen();
    if (LoadJoylogRaceSnapshot())
    {
        for (SnapshotStream *s = JoylogLoadedSnapshots().GetHead(); s != JoylogLoadedSnapshots().EndOfList();
             s = s->GetNext())
        {
            if (std::strcmp(s->Name, "REPLAY_RACE_SNAPSHOT") != 0) continue;
            TheRaceParameters.SetDefaults();
            s->Start(SNAPSHOT_READ);
            TheRaceParameters.DoSnapshot(s);
            s->Finish();
            // A refused record leaves no driver count outside the driver array.
            if (TheRaceParameters.NumDrivers < 0 || TheRaceParameters.NumDrivers > RACE_MAX_DRIVERS) __builtin_trap();
        }
        while (SnapshotStream *s = JoylogLoadedSnapshots().RemoveHead()) FreeReplayStream(s);
    }
    char text[64];
    JoylogString(text, (int)sizeof(text), JOYLOG_CHANNEL_CONFIG);
    int32_t words[JOYLOG_CONFIG_VALUES];
    for (int32_t &w : words) w = (int32_t)JoylogRead(32, JOYLOG_CHANNEL_CONFIG);
    JoylogRead(32, JOYLOG_CHANNEL_CONFIG);
    JoylogConfig boot;
    std::memcpy(&boot, words, sizeof(boot));
    const SkipFESettings settings = ReadSkipFESettings(boot);
    const bool fits = settings.Humans >= 1 && settings.Humans <= 2 && settings.AiCount >= 0 &&
                      settings.Humans + settings.AiCount <= RACE_GRID_SLOTS && settings.Laps >= 1 &&
                      settings.Laps < RACE_MAX_LAPS && settings.TrafficLevel >= 0 && settings.TrafficLevel <= 3 &&
                      settings.StartPositionOverride[0] >= 0 &&
                      settings.StartPositionOverride[0] <= settings.Humans + settings.AiCount;
    if (!fits) __builtin_trap();
    JoylogRead(32, JOYLOG_CHANNEL_RANDOM);
    for (int frame = 0; frame < 64 && JoylogIsPlaying(); frame++)
    {
        JoylogRead(8, JOYLOG_CHANNEL_TIMESTEP);
        JoylogRead(4, JOYLOG_CHANNEL_LOOP_COUNTER);
        const uint32_t events = JoylogRead(8, JOYLOG_CHANNEL_JOYEVENTS);
        for (uint32_t e = 0; e < events; e++) JoylogRead(19, JOYLOG_CHANNEL_JOYEVENTS);
        JoylogRead(16, JOYLOG_CHANNEL_CHECKSUM);
    }
    JoylogClose();
    return 0;
}
