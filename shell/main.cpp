#include "base/core/PrintChannels.h"
#include "platform/Process.h"
#include "shell/InstanceCheck.h"
#include "shell/MainLoop.h"
#include "shell/Startup.h"

// The program refuses to run twice (saying so), starts every service, runs the main loop
// until the exit state reaches 3 and ends with exit code 0.
int main(int argc, char **argv)
{
    if (IsAnotherInstanceRunning(PROGRAM_FILE_NAME, 1))
    {
        // The other copy keeps the run: this one says why it stops, and stops as a copy always has.
        SysInitPrint();
        SysPrintAlert("vexorun: another copy of %s is running; this one stops\n", PROGRAM_FILE_NAME);
        PlatformExitProcess(0);
    }
    InitGame(argc, argv);
    ChooseFirstGameFlowStep();
    MainLoop();
    ShutdownPlatform();
    PlatformExitProcess(0);
}
