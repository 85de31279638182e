#include "platform/Process.h"
#include "shell/InstanceCheck.h"
#include "shell/MainLoop.h"
#include "shell/Startup.h"

// The program refuses to run twice, starts every service, runs the main loop
// until the exit state reaches 3 and ends with exit code 0.
int main(int argc, char **argv)
{
    if (IsAnotherInstanceRunning(PROGRAM_FILE_NAME, 1)) PlatformExitProcess(0);
    InitGame(argc, argv);
    ChooseFirstGameFlowStep();
    MainLoop();
    ShutdownPlatform();
    PlatformExitProcess(0);
}
