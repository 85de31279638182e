// vexorun-transitionwatch: the game's own run (the same start-up, main loop
// and shut-down as the program, from the environment it is given) with a
// watcher between the frames that pauses the race at moments of close
// traffic, for the end-to-end test of the race's transitions (restart, quit to
// the menu) while the race's sounds follow its cars. The input script takes
// the pause menu from there.
//
// While the race is racing the watcher is armed; from 1000 frames on (once the
// racers have left the grid) it spins the human's car on the spot (full
// throttle and full lock) while a computer racer is within 60 m, and brakes it
// while none is. When a racer is within 10 m of the human car, a near miss's
// woosh sounds within 10 m of it and a skid sound plays, all at once, it lets
// the sticks go, presses the pad's start button and prints "TRANSITIONWATCH
// close traffic at frame <frame>: racer <m> m, drive-bys <sounding>, skids
// <playing>". It is armed again once a race is racing anew (after the
// restart's load). While armed, every 500 racing frames it prints
// "TRANSITIONWATCH by frame <frame>: closest racer <m> m, most drive-bys <n>,
// most skids <n>".
#include "audio/AudioManager.h"
#include "audio/carfx/Skids.h"
#include "audio/states/SndClassRegistry.h"
#include "audio/states/SoundStates.h"
#include "audio/world/DriveBys.h"
#include "platform/Input.h"
#include "race/coordinator/RaceCoordinator.h"
#include "race/rules/Race.h"
#include "race/rules/RaceSession.h"
#include "race/world/Car.h"
#include "race/world/World.h"
#include "shell/MainLoop.h"
#include "shell/Startup.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace
{

const float kCloseDistance = 10.0f;
// The human's car starts spinning once a racer is this near.
const float kSpinDistance = 60.0f;
// The pad's axes: the steering (negative: left) and the pedal (negative: throttle).
const int kAxisSteer = 0;
const int kAxisPedal = 1;
const int kPadStart = 9;
// While armed, what it saw is summed up every this many racing frames.
const int kReportEvery = 500;
// Armed, it lets the racers leave the grid for this many racing frames before it looks.
const int kSettleFrames = 1000;

float NearestRacer(const World *w)
{
    float best = 1e9f;
    for (int h = 0; h < w->HumanCount && h < w->CarCount; h++)
        for (int i = 0; i < w->CarCount; i++)
        {
            const Car *a = w->Cars[h], *b = w->Cars[i];
            if (a == nullptr || b == nullptr || b->GetDriverKind() != DRIVER_KIND_RACER) continue;
            const bVector3 &p = a->Body.position, &q = b->Body.position;
            const float d = std::sqrt((p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y) + (p.z - q.z) * (p.z - q.z));
            if (d < best) best = d;
        }
    return best;
}

// The near-miss wooshes sounding within 10 m of a human car.
int SoundingDriveBys(const World *w)
{
    const SndStateManager *m = TheAudioManager->StateManagers[SND_KIND_DRIVE_BY];
    int n = 0;
    for (const CSTATE_Base *s = m != nullptr ? m->States : nullptr; s != nullptr; s = s->NextState)
    {
        const SFXObj_Woosh *woosh = static_cast<const SFXObj_Woosh *>(s->Objects);
        if (static_cast<const CSTATE_World *>(s)->Attached == 0 || woosh == nullptr ||
            woosh->Record.ObjectKind != DRIVE_BY_KIND_NEAR_MISS)
            continue;
        for (int h = 0; h < w->HumanCount && h < w->CarCount; h++)
        {
            const bVector3 &p = w->Cars[h]->Body.position;
            const float *q = woosh->Record.Position;
            const float d = std::sqrt((p.x - q[0]) * (p.x - q[0]) + (p.y - q[1]) * (p.y - q[1]) + (p.z - q[2]) * (p.z - q[2]));
            if (d < kCloseDistance)
            {
                n++;
                break;
            }
        }
    }
    return n;
}

// The skid sounds of the player's and the computer's cars playing at a level above 0.
int PlayingSkids()
{
    int n = 0;
    for (int kind : {SND_KIND_PLAYER_CAR, SND_KIND_AI_CAR})
    {
        const SndStateManager *m = TheAudioManager->StateManagers[kind];
        for (const CSTATE_Base *s = m != nullptr ? m->States : nullptr; s != nullptr; s = s->NextState)
            for (const SndBase *o = s->Objects; o != nullptr; o = o->Next)
            {
                if (std::strcmp(o->GetClassRecord() != nullptr ? o->GetClassRecord()->Name : "", "CARSFX_Skids") != 0)
                    continue;
                const CARSFX_Skids *skids = static_cast<const CARSFX_Skids *>(o);
                for (int i = 0; i < SKID_MAX_INSTANCES; i++)
                    if (skids->Sounds[i] != nullptr &&
                        (skids->Levels[i][0] > 0 || skids->Levels[i][1] > 0 || skids->Levels[i][2] > 0))
                        n++;
            }
    }
    return n;
}

class Watcher
{
  public:
    void AfterFrame()
    {
        Frame++;
        const bool racing = RaceSessionExists() && RaceGetStage() == RACE_STAGE_RACING && TheWorld != nullptr &&
                            TheRaceCoordinator != nullptr && TheRaceCoordinator->State == RCSTATE_RACE_IN_PROGRESS &&
                            TheAudioManager != nullptr;
        if (racing && !WasRacing && !Armed)
        {
            Armed = true;
            Watched = 0;
            std::printf("TRANSITIONWATCH armed at frame %d\n", Frame);
        }
        WasRacing = racing;
        if (!racing || !Armed) return;
        if (++Watched <= kSettleFrames) return;
        const float nearest = NearestRacer(TheWorld);
        const int driveBys = SoundingDriveBys(TheWorld), skids = PlayingSkids();
        Closest = nearest < Closest ? nearest : Closest;
        MostDriveBys = driveBys > MostDriveBys ? driveBys : MostDriveBys;
        MostSkids = skids > MostSkids ? skids : MostSkids;
        if (Watched % kReportEvery == 0)
        {
            std::printf("TRANSITIONWATCH by frame %d: closest racer %.1f m, most drive-bys %d, most skids %d\n", Frame,
                        Closest, MostDriveBys, MostSkids);
            Closest = 1e9f;
            MostDriveBys = MostSkids = 0;
        }
        const uint32_t next = InputScriptFrame() + 2;
        // As the racers come round, the human's car spins on the spot, its tyres screeching; it stops
        // while they are away (so that it waits where they pass).
        if (Spinning != (nearest < kSpinDistance))
        {
            Spinning = !Spinning;
            InputScriptQueue(next, 0, INPUT_SCRIPT_AXIS, kAxisPedal, Spinning ? -10000 : 10000);
            InputScriptQueue(next, 0, INPUT_SCRIPT_AXIS, kAxisSteer, Spinning ? -10000 : 0);
        }
        if (!(nearest < kCloseDistance) || driveBys == 0 || skids == 0) return;
        std::printf("TRANSITIONWATCH close traffic at frame %d: racer %.1f m, drive-bys %d, skids %d\n", Frame, nearest,
                    driveBys, skids);
        InputScriptQueue(next, 0, INPUT_SCRIPT_AXIS, kAxisPedal, 0);
        InputScriptQueue(next, 0, INPUT_SCRIPT_AXIS, kAxisSteer, 0);
        InputScriptQueue(next, 0, INPUT_SCRIPT_BUTTON, kPadStart, 1);
        InputScriptQueue(next + 2, 0, INPUT_SCRIPT_BUTTON, kPadStart, 0);
        Armed = Spinning = false;
    }

  private:
    int Frame = 0;
    int Watched = 0;
    float Closest = 1e9f;
    int MostDriveBys = 0, MostSkids = 0;
    bool Armed = false;
    bool Spinning = false;
    bool WasRacing = false;
};

} // namespace

int main(int argc, char **argv)
{
    InitGame(argc, argv);
    ChooseFirstGameFlowStep();
    Watcher watcher;
    do
    {
        RunMainLoopFrame();
        watcher.AfterFrame();
        std::fflush(stdout);
    } while (ExitState != EXIT_STATE_QUIT);
    ShutdownPlatform();
    PrintRunEnd();
    return 0;
}
