/*
 * Reduces the run's environment variables, the platform's answers and a joylog file to a few
 * facts, picks a clock from those facts alone, and switches to it. The start line asks the
 * platform which clock is running instead of choosing again, so it belongs after the switch.
 */
#include "shell/RunClock.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Window.h"

static bool Named(const char *variable)
{
    const char *value = std::getenv(variable);
    return value != nullptr && value[0] != 0;
}

RunClockKind ChooseRunClock(const RunClockFacts &facts)
{
    if (facts.ClockNamed) return RUN_CLOCK_AS_NAMED;
    if (facts.OnScreen && !facts.InputScript && !facts.JoylogPlayback) return RUN_CLOCK_REAL;
    return RUN_CLOCK_VIRTUAL;
}

// Whether the OpenGL device draws the run (VX_RENDER_DEVICE unset, empty or "gl").
static bool DrawsWithGl()
{
    const char *device = std::getenv("VX_RENDER_DEVICE");
    return device == nullptr || device[0] == 0 || std::strcmp(device, "gl") == 0;
}

RunClockFacts GatherRunClockFacts()
{
    RunClockFacts facts;
    facts.ClockNamed = PlatformClockChosenByEnvironment();
    facts.OnScreen = DrawsWithGl() && PlatformHasScreen();
    facts.InputScript = Named("VX_INPUT_SCRIPT");
    const char *joylog = std::getenv("VX_JOYLOG");
    PlatformFileInfo info;
    // The file is looked for only when VX_JOYLOG is exactly "1"; what the call puts in info goes
    // unused.
    facts.JoylogPlayback =
        joylog != nullptr && std::strcmp(joylog, "1") == 0 && PlatformFileStat("ReplayJoylog.jlg", &info);
    return facts;
}

void StartRunClock()
{
    switch (ChooseRunClock(GatherRunClockFacts()))
    {
    case RUN_CLOCK_REAL: PlatformUseRealClock(); break;
    case RUN_CLOCK_VIRTUAL: PlatformStartVirtualClock(0); break;
    // RUN_CLOCK_AS_NAMED ends here, with no switch made.
    default: break;
    }
}

void PrintRunStartLine()
{
    char folder[PLATFORM_MAX_PATH];
    if (!PlatformCurrentFolder(folder, sizeof(folder))) std::snprintf(folder, sizeof(folder), "?");
    const bool window = DrawsWithGl() && PlatformHasScreen();
    char clock[64];
    // The step turns from counts into whole microseconds, multiplied first so that the integer
    // division doesn't cut a step under a second to 0: 5 counts at 1000 a second print 5000.
    if (PlatformIsVirtualClock())
        std::snprintf(clock, sizeof(clock), "the virtual clock (%llu us a read)",
                      (unsigned long long)(PlatformVirtualClockStep() * 1000000ull / PlatformCounterFrequency()));
    else
        std::snprintf(clock, sizeof(clock), "the real clock");
    std::printf("vexorun: running in %s, %s, on %s\n", folder, window ? "in a window" : "headless", clock);
    std::fflush(stdout);
}
