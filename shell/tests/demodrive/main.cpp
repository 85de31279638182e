// vexorun-demodrive: records the demo race's input script by driving it. Run in
// the demo data folder, it boots the game's demo race (the environment of a
// boot-to-race run: five computer racers, the human last, the recording render
// device, each unless already set, and the virtual clock a scripted run goes
// by) with a scripted gamepad that only waits for the start; from "GO" a
// closed-loop driver (tools/DemoRaceDriver.h) sets the pad every few frames
// from the human car's state and the traffic cars' places, passing those in
// its way, queuing each change for the frame a script line of it would reach the
// pad, until the car has run its two laps. It writes those changes as an input
// script; played back in the same race it drives the same way to the
// hundredth. Usage: vexorun-demodrive <output script>.
#include "platform/Input.h"
#include "race/rules/Race.h"
#include "race/rules/RaceSession.h"
#include "race/world/Car.h"
#include "race/world/PlayerWorldCar.h"
#include "race/world/World.h"
#include "render/passes/RenderFrame.h"
#include "shell/MainLoop.h"
#include "shell/Startup.h"
#include "tools/DemoCareerScript.h"
#include "tools/DemoFrontEndScript.h"
#include "tools/DemoRaceDriver.h"
#include "tools/DemoTrack.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// The driver looks at the car every this many frames.
static const int kDriveEvery = 5;
static const int kLaps = 2;

static bool WriteText(const char *path, const std::string &text)
{
    FILE *f = std::fopen(path, "wb");
    if (f == nullptr) return false;
    const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    return std::fclose(f) == 0 && ok;
}

// The career: the lead-in to free roam, then the car's place every 100 frames.
static int DriveCareer(int argc, char **argv)
{
    const char *const waitScript = "DemoDrive.inputscript";
    if (!WriteText(waitScript, BuildDemoCareerLeadIn())) return 1;
    setenv("VX_INPUT_SCRIPT", waitScript, 1);
    setenv("VX_BOOT_TO_RACE", "0", 1);
    setenv("VX_RENDER_DEVICE", "record", 0);
    setenv("VX_EXIT_AFTER_FRAMES", "12000", 0);
    InitGame(argc, argv);
    ChooseFirstGameFlowStep();
    int n = 0;
    do
    {
        RunMainLoopFrame();
        Car *car = RaceSessionExists() ? GetPlayerWorldCar(0) : nullptr;
        if (car != nullptr && ++n % 100 == 0)
            std::printf("DRIVE %u stage %d at %.1f %.1f %.1f\n", InputScriptFrame(), RaceGetStage(), car->GetPosition()->x,
                        car->GetPosition()->y, car->GetPosition()->z);
    } while (ExitState != EXIT_STATE_QUIT);
    ShutdownPlatform();
    return 0;
}

int main(int argc, char **argv)
{
    const bool frontEnd = argc == 3 && std::strcmp(argv[2], "--front-end") == 0;
    const bool career = argc == 3 && std::strcmp(argv[2], "--career") == 0;
    if (career) return DriveCareer(argc, argv);
    if (argc != 2 && !frontEnd)
    {
        std::fprintf(stderr, "usage: vexorun-demodrive <output script> [--front-end]\n");
        return 2;
    }
    const char *const waitScript = "DemoDrive.inputscript";
    if (!WriteText(waitScript, frontEnd ? BuildDemoFrontEndLeadIn() : std::string("device gamepad\nwait go\n")))
    {
        std::fprintf(stderr, "vexorun-demodrive: cannot write %s here\n", waitScript);
        return 1;
    }
    setenv("VX_INPUT_SCRIPT", waitScript, 1);
    if (frontEnd)
        setenv("VX_BOOT_TO_RACE", "0", 1);
    else
    {
        setenv("VX_BOOT_TO_RACE", "1", 0);
        setenv("VX_BOOT_OPPONENTS", "5", 0);
        setenv("VX_BOOT_GRID_SLOT", "6", 0);
    }
    setenv("VX_RENDER_DEVICE", "record", 0);
    setenv("VX_EXIT_AFTER_FRAMES", frontEnd ? "24000" : "16000", 0);

    InitGame(argc, argv);
    ChooseFirstGameFlowStep();

    DemoRaceDriver driver;
    // The script frame at the end of the frame the race went racing on: the
    // start signal came before that frame's input scan moved the frame on.
    long goEnd = -1;
    float finishDistance = -1.0f;
    bool done = false;
    int framesAfter = 0;
    do
    {
        RunMainLoopFrame();
        // The front end's race has nothing after its laps to record: the run ends soon after.
        if (done && frontEnd && ++framesAfter == 200 && ExitState == EXIT_STATE_RUNNING) ExitState = EXIT_STATE_REQUESTED;
        if (done || !RaceSessionExists()) continue;
        if (goEnd < 0)
        {
            if (RaceGetStage() != RACE_STAGE_RACING) continue;
            goEnd = (long)InputScriptFrame();
            std::printf("vexorun-demodrive: the race started on rendered frame %d\n", eGetRenderedFrameCount() - 1);
        }
        const long next = (long)InputScriptFrame() + 1;
        const int frame = (int)(next - (goEnd - 1));
        // A change queued now reaches the pad on the script's frame 2 at the earliest.
        if ((frame - 2) % kDriveEvery != 0) continue;
        Car *car = GetPlayerWorldCar(0);
        if (car == nullptr) continue;
        std::vector<bVector2> others;
        for (int i = 0; TheWorld != nullptr && i < TheWorld->CarCount; i++)
            if (TheWorld->Cars[i] != nullptr && TheWorld->Cars[i]->GetDriverKind() == DRIVER_KIND_TRAFFIC)
                others.push_back(bVector2(TheWorld->Cars[i]->GetPosition()->x, TheWorld->Cars[i]->GetPosition()->y));
        std::vector<DemoPadChange> changes = driver.Step(frame, *car->GetPosition(), car->GetForwardVector(),
                                                         *car->GetVelocity(), others);
        // The course distance runs on past a lap; from the grid behind the line the two laps end
        // at the second start line after the first.
        if (finishDistance < 0.0f)
            finishDistance = (std::floor(driver.CourseDistance() / DEMO_TRACK_LENGTH) + 1 + kLaps) * DEMO_TRACK_LENGTH;
        if (driver.CourseDistance() >= finishDistance)
        {
            changes = driver.Release(frame);
            done = true;
            std::printf("vexorun-demodrive: two laps driven by frame %d after the start\n", frame);
        }
        for (const DemoPadChange &c : changes)
            InputScriptQueue((uint32_t)next, 0, INPUT_SCRIPT_AXIS, c.Axis, c.Value);
    } while (ExitState != EXIT_STATE_QUIT);

    const bool written = WriteText(argv[1], frontEnd ? BuildDemoFrontEndInputScript(driver.Changes())
                                                     : FormatDemoRaceScript(driver.Changes()));
    ShutdownPlatform();
    if (!written)
    {
        std::fprintf(stderr, "vexorun-demodrive: cannot write %s\n", argv[1]);
        return 1;
    }
    std::printf("vexorun-demodrive: %zu pad changes written to %s\n", driver.Changes().size(), argv[1]);
    if (!done)
    {
        std::fprintf(stderr, "vexorun-demodrive: the car did not finish its laps before the run ended\n");
        return 1;
    }
    return 0;
}
