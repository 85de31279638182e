#include <cstdio>

#include "platform/Files.h"
#include "platform/Process.h"
#include "platform/VirtualMemory.h"
#include "shell/InstanceCheck.h"
#include "shell/MainLoop.h"
#include "shell/Startup.h"

// The exit code of a start refused because another copy holds the data or save folder.
static const int kRefusedStartExitCode = 3;

// The program fits its heaps to an address-space limit, refuses to run twice
// in one data folder or on one save folder (saying why on standard error),
// starts every service, runs the main loop until the exit state reaches 3, says
// how the run ended and ends with exit code 0.
int main(int argc, char **argv)
{
    // Under an address-space limit the threads share the C heap's ranges.
    PlatformFitHeapsToAddressSpaceLimit();
    char dataFolder[PLATFORM_MAX_PATH];
    char saveFolder[PLATFORM_MAX_PATH];
    const bool haveData = PlatformCurrentFolder(dataFolder, sizeof(dataFolder));
    const bool haveSave = PlatformUserDataFolder(saveFolder, sizeof(saveFolder));
    char reason[2 * PLATFORM_MAX_PATH];
    if (TakeInstanceLocks(haveData ? dataFolder : nullptr, haveSave ? saveFolder : nullptr, reason, sizeof(reason)) !=
        INSTANCE_CHECK_ALONE)
    {
        std::fprintf(stderr, "vexorun: %s; this one stops\n", reason);
        PlatformExitProcess(kRefusedStartExitCode);
    }
    InitGame(argc, argv);
    ChooseFirstGameFlowStep();
    MainLoop();
    ShutdownPlatform();
    PrintRunEnd();
    PlatformExitProcess(0);
}
