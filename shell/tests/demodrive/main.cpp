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
// hundredth. Usage: vexorun-demodrive <output script>. With --online (and the
// environment of an online boot race, VX_BOOT_ONLINE and the real clock) it
// drives the two-car online grid's race at a racing pace, keeping clear of the
// other racer's car as of traffic, the client a little slower than the host (the
// two finishes lie seconds apart), and ends the run a few seconds after its laps
// once the online race is over, which is when both cars are in (a race over
// while the car is still on its laps, because the other machine left, ends its
// drive there): a closed-loop drive, since a race on the real clock does not
// replay a script to the frame. With --menus [HOLD] the run's own input script
// (VX_INPUT_SCRIPT, a front end's walk to an online or LAN race) plays the
// menus, the driver drives the race from its start (after HOLD frames standing
// on the grid, default 0) at the online pace of the other mode's host, and the
// script plays on after the laps; the run ends when the game quits. A run that
// plays a joylog back ("ReplayJoylog.jlg" in the folder, VX_JOYLOG=1) takes its
// pad from the log: the driver only looks on, and its drive, written as ever,
// is the recorded run's when the playback keeps in step.
#include "platform/Input.h"
#include "base/StringHash.h"
#include "race/coordinator/Player.h"
#include "race/online/OnlineRaceManager.h"
#include "race/replay/Joylog.h"
#include "race/rules/Race.h"
#include "race/rules/RaceParameters.h"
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
// The online client's pace: a little below the host's racing pace.
static const DemoDrivePace kOnlineClientPace = {31.0f, 21.0f};

// A run that plays a joylog back takes its pad from the log: the driver only
// looks on (its changes would be dropped all the same), and the run ends as
// the recorded one did.
static bool sPlayingBack;

// Queues the driver's pad changes for the script frame.
static void QueuePad(long frame, const std::vector<DemoPadChange> &changes)
{
    if (sPlayingBack) return;
    for (const DemoPadChange &c : changes) InputScriptQueue((uint32_t)frame, 0, INPUT_SCRIPT_AXIS, c.Axis, c.Value);
}

static bool WriteText(const char *path, const std::string &text)
{
    FILE *f = std::fopen(path, "wb");
    if (f == nullptr) return false;
    const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    return std::fclose(f) == 0 && ok;
}

// One leg of a career drive: the closed-loop driver from a start ("GO", free roam's or the
// race's), its changes counted from that start.
struct CareerLeg
{
    explicit CareerLeg(const DemoDrivePace &pace = DemoDrivePace()) : Driver(pace) {}
    DemoRaceDriver Driver;
    long GoEnd = -1;
    bool Done = false;
};

// The driver's next look at the player's car on a leg, when it is due: the changes it queues.
static void StepLeg(CareerLeg &leg, bool release)
{
    const long next = (long)InputScriptFrame() + 1;
    const int frame = (int)(next - (leg.GoEnd - 1));
    if ((frame - 2) % kDriveEvery != 0) return;
    Car *car = GetPlayerWorldCar(0);
    if (car == nullptr) return;
    std::vector<bVector2> others;
    for (int i = 0; TheWorld != nullptr && i < TheWorld->CarCount; i++)
        if (TheWorld->Cars[i] != nullptr && TheWorld->Cars[i] != car)
            others.push_back(bVector2(TheWorld->Cars[i]->GetPosition()->x, TheWorld->Cars[i]->GetPosition()->y));
    std::vector<DemoPadChange> changes =
        release ? leg.Driver.Release(frame)
                : leg.Driver.Step(frame, *car->GetPosition(), car->GetForwardVector(), *car->GetVelocity(), others);
    if (release) leg.Done = true;
    QueuePad(next, changes);
}

// The career: the script's screens with free roam's drive into the circuit event's start zone (from
// a while after free roam's start, until the race dialog comes) and the race's laps.
static int DriveCareer(int argc, char **argv)
{
    const char *const waitScript = "DemoDrive.inputscript";
    if (!WriteText(waitScript, BuildDemoCareerInputScript({}, -1, {}))) return 1;
    setenv("VX_INPUT_SCRIPT", waitScript, 1);
    setenv("VX_BOOT_TO_RACE", "0", 1);
    setenv("VX_RENDER_DEVICE", "record", 0);
    setenv("VX_EXIT_AFTER_FRAMES", "40000", 0);
    InitGame(argc, argv);
    sPlayingBack = JoylogIsPlaying();
    ChooseFirstGameFlowStep();
    CareerLeg roam, race(kDemoCareerRacePace);
    const uint32_t eventZone = bStringHash(kDemoCareerEventZone);
    int engageFrame = -1;
    float finishDistance = -1.0f;
    int lastStage = -1;
    do
    {
        RunMainLoopFrame();
        const int stage = RaceSessionExists() ? RaceGetStage() : -1;
        const bool started = stage == RACE_STAGE_RACING && lastStage != RACE_STAGE_RACING;
        lastStage = stage;
        const bool freeRoam = TheRaceParameters.GameMode == RACE_MODE_FREE_ROAM;
        CareerLeg *leg = freeRoam ? &roam : &race;
        if (stage != RACE_STAGE_RACING || leg->Done) continue;
        if (started && leg->GoEnd < 0)
        {
            leg->GoEnd = (long)InputScriptFrame();
            std::printf("vexorun-demodrive: %s started on rendered frame %d\n", freeRoam ? "free roam" : "the race",
                        eGetRenderedFrameCount() - 1);
        }
        if (leg->GoEnd < 0) continue;
        if (freeRoam)
        {
            const long next = (long)InputScriptFrame() + 1;
            const int frame = (int)(next - (leg->GoEnd - 1));
            if (frame < kDemoCareerRoamDriveStart) continue;
            const Player *player = gPlayerCount > 0 ? gPlayers[0] : nullptr;
            if (player != nullptr && player->careerZone != nullptr && player->careerZone->Key == eventZone)
            {
                // In the event's start zone: the sticks let go and the engage key pressed.
                QueuePad(next, leg->Driver.Release(frame));
                if (!sPlayingBack) InputScriptQueue((uint32_t)next, 1, INPUT_SCRIPT_KEY, kDemoCareerEngageKey, 1);
                if (!sPlayingBack) InputScriptQueue((uint32_t)next + 2, 1, INPUT_SCRIPT_KEY, kDemoCareerEngageKey, 0);
                engageFrame = frame;
                leg->Done = true;
                std::printf("vexorun-demodrive: the event's start zone reached %d frames after free roam's start\n", frame);
                continue;
            }
            StepLeg(*leg, false);
            continue;
        }
        StepLeg(*leg, false);
        if (finishDistance < 0.0f)
            finishDistance =
                (std::floor(leg->Driver.CourseDistance() / DEMO_TRACK_LENGTH) + 1 + TheRaceParameters.LapCount) *
                DEMO_TRACK_LENGTH;
        if (leg->Driver.CourseDistance() >= finishDistance)
        {
            StepLeg(*leg, true);
            std::printf("vexorun-demodrive: the career race's laps driven\n");
        }
    } while (ExitState != EXIT_STATE_QUIT);
    const bool written = WriteText(argv[1], BuildDemoCareerInputScript(roam.Driver.Changes(), engageFrame, race.Driver.Changes()));
    ShutdownPlatform();
    PrintRunEnd();
    if (!written) return 1;
    std::printf("vexorun-demodrive: %zu and %zu pad changes written to %s\n", roam.Driver.Changes().size(),
                race.Driver.Changes().size(), argv[1]);
    return roam.Done && race.Done ? 0 : 1;
}

// The online race reached through the menus: the script plays the front end, the driver the race.
static int DriveThroughMenus(int argc, char **argv)
{
    const int hold = argc >= 4 ? std::atoi(argv[3]) : 0;
    if (std::getenv("VX_INPUT_SCRIPT") == nullptr || hold < 0)
    {
        std::fprintf(stderr, "vexorun-demodrive: --menus needs VX_INPUT_SCRIPT and a hold of 0 frames or more\n");
        return 2;
    }
    setenv("VX_BOOT_TO_RACE", "0", 1);
    InitGame(argc, argv);
    sPlayingBack = JoylogIsPlaying();
    ChooseFirstGameFlowStep();
    DemoRaceDriver driver(kDemoCareerRacePace);
    long goEnd = -1;
    float finishDistance = -1.0f;
    bool done = false;
    do
    {
        RunMainLoopFrame();
        if (done || !RaceSessionExists()) continue;
        if (goEnd < 0)
        {
            if (RaceGetStage() != RACE_STAGE_RACING) continue;
            goEnd = (long)InputScriptFrame();
            std::printf("vexorun-demodrive: the race started on rendered frame %d\n", eGetRenderedFrameCount() - 1);
        }
        const long next = (long)InputScriptFrame() + 1;
        const int frame = (int)(next - (goEnd - 1));
        if (frame < hold || (frame - 2) % kDriveEvery != 0) continue;
        Car *car = GetPlayerWorldCar(0);
        if (car == nullptr) continue;
        std::vector<bVector2> others;
        for (int i = 0; TheWorld != nullptr && i < TheWorld->CarCount; i++)
            if (TheWorld->Cars[i] != nullptr && TheWorld->Cars[i] != car)
                others.push_back(bVector2(TheWorld->Cars[i]->GetPosition()->x, TheWorld->Cars[i]->GetPosition()->y));
        std::vector<DemoPadChange> changes = driver.Step(frame, *car->GetPosition(), car->GetForwardVector(),
                                                         *car->GetVelocity(), others);
        if (finishDistance < 0.0f)
            finishDistance =
                (std::floor(driver.CourseDistance() / DEMO_TRACK_LENGTH) + 1 + TheRaceParameters.LapCount) *
                DEMO_TRACK_LENGTH;
        // The laps driven, or the race over before them (the other machine left): the sticks go.
        const bool over = TheOnlineRaceManager.State == ONLINE_STATE_OVER;
        if (over || driver.CourseDistance() >= finishDistance)
        {
            changes = driver.Release(frame);
            done = true;
            std::printf("vexorun-demodrive: %s by frame %d after the start\n",
                        over ? "the online race was over" : "the laps driven", frame);
        }
        QueuePad(next, changes);
    } while (ExitState != EXIT_STATE_QUIT);
    ShutdownPlatform();
    PrintRunEnd();
    if (!done)
    {
        std::fprintf(stderr, "vexorun-demodrive: the car did not finish its laps before the run ended\n");
        return 1;
    }
    return WriteText(argv[1], FormatDemoRaceScript(driver.Changes())) ? 0 : 1;
}

int main(int argc, char **argv)
{
    if (argc >= 3 && argc <= 4 && std::strcmp(argv[2], "--menus") == 0) return DriveThroughMenus(argc, argv);
    const bool frontEnd = argc == 3 && std::strcmp(argv[2], "--front-end") == 0;
    const bool career = argc == 3 && std::strcmp(argv[2], "--career") == 0;
    const bool online = argc == 3 && std::strcmp(argv[2], "--online") == 0;
    if (career) return DriveCareer(argc, argv);
    if (argc != 2 && !frontEnd && !online)
    {
        std::fprintf(stderr, "usage: vexorun-demodrive <output script> [--front-end | --career | --online | --menus [HOLD]]\n");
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
    else if (online)
    {
        setenv("VX_BOOT_TO_RACE", "1", 0);
        setenv("VX_BOOT_OPPONENTS", "0", 0);
    }
    else
    {
        setenv("VX_BOOT_TO_RACE", "1", 0);
        setenv("VX_BOOT_OPPONENTS", "5", 0);
        setenv("VX_BOOT_GRID_SLOT", "6", 0);
    }
    setenv("VX_RENDER_DEVICE", "record", 0);
    setenv("VX_EXIT_AFTER_FRAMES", frontEnd ? "24000" : "16000", 0);

    InitGame(argc, argv);
    sPlayingBack = JoylogIsPlaying();
    ChooseFirstGameFlowStep();

    const char *role = std::getenv("VX_BOOT_ONLINE");
    const bool onlineClient = online && role != nullptr && std::strcmp(role, "client") == 0;
    DemoRaceDriver driver(!online ? DemoDrivePace() : onlineClient ? kOnlineClientPace : kDemoCareerRacePace);
    // The script frame at the end of the frame the race went racing on: the
    // start signal came before that frame's input scan moved the frame on.
    long goEnd = -1;
    float finishDistance = -1.0f;
    bool done = false;
    int framesAfter = 0, overFrames = 0;
    do
    {
        RunMainLoopFrame();
        // The front end's race has nothing after its laps to record: the run ends soon after.
        // An online race's results cross between the machines after the laps: its run ends a few
        // seconds after the race is over there (or, at the latest, half a minute after the laps).
        if (done && online && ExitState == EXIT_STATE_RUNNING)
        {
            const bool over = TheOnlineRaceManager.State == ONLINE_STATE_OVER;
            if (over && overFrames == 0)
                std::printf("vexorun-demodrive: the online race was over %d frames after the laps\n", framesAfter);
            if (!over ? ++framesAfter == 3000 : ++overFrames == 300) ExitState = EXIT_STATE_REQUESTED;
        }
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
            if (TheWorld->Cars[i] != nullptr && TheWorld->Cars[i] != car &&
                (online || TheWorld->Cars[i]->GetDriverKind() == DRIVER_KIND_TRAFFIC))
                others.push_back(bVector2(TheWorld->Cars[i]->GetPosition()->x, TheWorld->Cars[i]->GetPosition()->y));
        std::vector<DemoPadChange> changes = driver.Step(frame, *car->GetPosition(), car->GetForwardVector(),
                                                         *car->GetVelocity(), others);
        // An online race over before the laps by the driver's count (the race's own finish line came
        // first, or the other machine left): the drive stops there.
        if (online && TheOnlineRaceManager.State == ONLINE_STATE_OVER)
        {
            QueuePad(next, driver.Release(frame));
            done = true;
            std::printf("vexorun-demodrive: the online race was over by frame %d after the start\n", frame);
            continue;
        }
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
        QueuePad(next, changes);
    } while (ExitState != EXIT_STATE_QUIT);

    const bool written = WriteText(argv[1], frontEnd ? BuildDemoFrontEndInputScript(driver.Changes())
                                                     : FormatDemoRaceScript(driver.Changes()));
    ShutdownPlatform();
    PrintRunEnd();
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
