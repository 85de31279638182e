#include "shell/RunClock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "base/core/tests/TempFolder.h"
#include "platform/Clock.h"
#include "platform/Files.h"

namespace
{

// The clock a run takes: an explicit VX_VIRTUAL_CLOCK always; else the real clock only for a
// window on a screen with neither an input script nor a joylog played back; else the virtual one.
TEST(RunClockTest, APersonsWindowRunsOnTheRealClockAndEveryOtherRunOnTheVirtual)
{
    struct Case
    {
        RunClockFacts facts; // clock named, on screen, input script, joylog playback
        RunClockKind kind;
    } cases[] = {
        {{false, true, false, false}, RUN_CLOCK_REAL},
        {{false, false, false, false}, RUN_CLOCK_VIRTUAL},
        {{false, true, true, false}, RUN_CLOCK_VIRTUAL},
        {{false, true, false, true}, RUN_CLOCK_VIRTUAL},
        {{false, false, true, true}, RUN_CLOCK_VIRTUAL},
        {{true, true, false, false}, RUN_CLOCK_AS_NAMED},
        {{true, false, false, false}, RUN_CLOCK_AS_NAMED},
        {{true, false, true, true}, RUN_CLOCK_AS_NAMED},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ChooseRunClock(c.facts), c.kind) << c.facts.ClockNamed << c.facts.OnScreen << c.facts.InputScript
                                                    << c.facts.JoylogPlayback;
}

// Keeps the named environment entries and the working folder, and puts them back.
class SavedEnvironment
{
  public:
    explicit SavedEnvironment(std::initializer_list<const char *> names)
    {
        for (const char *n : names)
        {
            const char *v = std::getenv(n);
            Saved.push_back({n, v != nullptr, v != nullptr ? v : ""});
            unsetenv(n);
        }
        char folder[PLATFORM_MAX_PATH];
        if (PlatformCurrentFolder(folder, sizeof(folder))) Folder = folder;
    }
    ~SavedEnvironment()
    {
        for (const Entry &e : Saved)
        {
            if (e.Had)
                setenv(e.Name.c_str(), e.Value.c_str(), 1);
            else
                unsetenv(e.Name.c_str());
        }
        if (!Folder.empty() && chdir(Folder.c_str()) != 0) ADD_FAILURE() << "cannot go back to " << Folder;
    }

  private:
    struct Entry
    {
        std::string Name;
        bool Had;
        std::string Value;
    };
    std::vector<Entry> Saved;
    std::string Folder;
};

// The facts come from the run's environment and its data folder: a display (not with SDL's
// offscreen driver, nor with the recording render device), an input script, and a joylog played
// back only when VX_JOYLOG=1 finds "ReplayJoylog.jlg" in the data folder.
TEST(RunClockTest, TheFactsComeFromTheEnvironmentAndTheDataFolder)
{
    SavedEnvironment saved({"VX_VIRTUAL_CLOCK", "DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "VX_RENDER_DEVICE",
                            "VX_INPUT_SCRIPT", "VX_JOYLOG"});
    TempFolder folder;
    ASSERT_TRUE(folder.Make("runclock"));
    ASSERT_EQ(chdir(folder.Root.c_str()), 0);

    RunClockFacts f = GatherRunClockFacts();
    EXPECT_FALSE(f.ClockNamed || f.OnScreen || f.InputScript || f.JoylogPlayback);

    setenv("DISPLAY", ":5", 1);
    EXPECT_TRUE(GatherRunClockFacts().OnScreen);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    EXPECT_FALSE(GatherRunClockFacts().OnScreen);
    unsetenv("SDL_VIDEODRIVER");
    setenv("VX_RENDER_DEVICE", "record", 1);
    EXPECT_FALSE(GatherRunClockFacts().OnScreen);
    unsetenv("VX_RENDER_DEVICE");
    unsetenv("DISPLAY");
    setenv("WAYLAND_DISPLAY", "wayland-0", 1);
    EXPECT_TRUE(GatherRunClockFacts().OnScreen);

    setenv("VX_VIRTUAL_CLOCK", "0", 1);
    EXPECT_TRUE(GatherRunClockFacts().ClockNamed);
    setenv("VX_VIRTUAL_CLOCK", "", 1);
    EXPECT_FALSE(GatherRunClockFacts().ClockNamed);

    setenv("VX_INPUT_SCRIPT", "DemoRace.inputscript", 1);
    EXPECT_TRUE(GatherRunClockFacts().InputScript);

    setenv("VX_JOYLOG", "1", 1);
    EXPECT_FALSE(GatherRunClockFacts().JoylogPlayback) << "nothing to play back: the run records";
    ASSERT_TRUE(folder.Write("ReplayJoylog.jlg", std::vector<uint8_t>{1, 2, 3}));
    EXPECT_TRUE(GatherRunClockFacts().JoylogPlayback);
    setenv("VX_JOYLOG", "0", 1);
    EXPECT_FALSE(GatherRunClockFacts().JoylogPlayback);
}

// A run that chooses the virtual clock starts it where VX_VIRTUAL_CLOCK would: the same reads
// give the same values.
TEST(RunClockTest, TheChosenVirtualClockStartsAtTheFixedOrigin)
{
    PlatformStartVirtualClock(0);
    const uint64_t first = PlatformReadCounter();
    const uint64_t second = PlatformReadCounter();
    PlatformStartVirtualClock(0);
    EXPECT_EQ(PlatformReadCounter(), first);
    EXPECT_EQ(second - first, PlatformCounterFrequency() / 10000) << "100 us a read";
    PlatformUseRealClock();
}

} // namespace
