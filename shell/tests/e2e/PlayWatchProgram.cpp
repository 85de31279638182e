// vexorun-playwatch: the game's own run (the same start-up, main loop and
// shut-down as the program, from the environment it is given) with a watcher
// between the frames, for the end-to-end tests of a person playing in the
// window. It prints, as "PLAYWATCH" lines:
// - "go" on the first frame of racing;
// - "car <race seconds> <km/h> <heading degrees>" every 10 world steps of
//   racing: the human car's speed and the way it faces (0..359, the world's
//   16-bit heading), the race's seconds counted from its first racing frame.
// - "frames <count>" at the end: the frames the run polled (its window's frames).
// With PLAYWATCH_PAD=1 it attaches an SDL virtual game controller before the
// game starts (the game then finds it as it finds any pad) and drives it once
// racing: the right trigger fully down from 0.5 s, the left stick fully right
// from 4 s, fully left from 6 s and back to the middle from 8 s; "pad
// <phase>" says each change. At 8 s it asks the game's force-feedback
// wrapper for a bump on the pad's channel ("bump <channel>"), and "rumble
// <low> <high>" says each change of the motor levels the pad is sent.
#include "base/WorldTime.h"
#include "input/InputWrapper.h"
#include "platform/Input.h"
#include "platform/Window.h"
#include "race/rules/RaceSession.h"
#include "race/world/Car.h"
#include "race/world/World.h"
#include "shell/MainLoop.h"
#include "shell/Startup.h"

#include <cstdio>
#include <cstdlib>

namespace
{

const int kCarEvery = 10;

void NoteRumble(uint16_t low, uint16_t high)
{
    static int sLow = -1, sHigh = -1;
    if (low != sLow || high != sHigh) std::printf("PLAYWATCH rumble %u %u\n", (unsigned)low, (unsigned)high);
    sLow = low;
    sHigh = high;
}

// The virtual pad and its plan.
class VirtualPad
{
  public:
    bool Attach()
    {
        char why[256];
        Pad = InputAttachVirtualPad(NoteRumble, why, (int)sizeof(why));
        if (Pad < 0)
        {
            std::printf("PLAYWATCH pad failed: %s\n", why);
            return false;
        }
        std::printf("PLAYWATCH pad attached\n");
        return true;
    }

    // Moves the pad as the race's seconds say.
    void Drive(float seconds)
    {
        const int phase = seconds >= 8.0f ? 4 : seconds >= 6.0f ? 3 : seconds >= 4.0f ? 2 : seconds >= 0.5f ? 1 : 0;
        if (Pad < 0 || phase == Phase) return;
        Phase = phase;
        static const char *const kNames[] = {"rest", "throttle", "right", "left", "straight"};
        static const int kStick[] = {0, 0, 32767, -32767, 0};
        InputSetVirtualPadAxis(Pad, INPUT_PAD_RIGHT_TRIGGER, phase >= 1 ? 32767 : -32768);
        InputSetVirtualPadAxis(Pad, INPUT_PAD_LEFT_X, kStick[phase]);
        std::printf("PLAYWATCH pad %s\n", kNames[phase]);
    }

  private:
    int Pad = -1;
    int Phase = -1;
};

class Watcher
{
  public:
    explicit Watcher(VirtualPad *pad) : Pad(pad) {}

    // After each frame of the main loop.
    void AfterFrame()
    {
        World *w = TheWorld;
        if (!RaceSessionExists() || w == nullptr || w->HumanCount < 1 || w->CarCount < 1) return;
        if (RaceGetStage() != RACE_STAGE_RACING) return;
        const int step = gWorldTime.FrameCounter;
        if (Start < 0)
        {
            Start = gWorldTime.Ticks4000;
            std::printf("PLAYWATCH go\n");
        }
        const float seconds = (float)(gWorldTime.Ticks4000 - Start) / 4000.0f;
        if (Pad != nullptr) Pad->Drive(seconds);
        if (Pad != nullptr && seconds >= 8.0f && !Bumped && gInputWrapper != nullptr)
        {
            Bumped = true;
            for (int c = 0; c < INPUT_WRAPPER_CHANNELS; c++)
            {
                if (!gInputWrapper->IsChannelKind(c, CHANNEL_KIND_GAMEPAD)) continue;
                std::printf("PLAYWATCH bump %d\n", c);
                gInputWrapper->PlayBump(c, 10000);
            }
        }
        if (LastStep >= 0 && step / kCarEvery == LastStep / kCarEvery) return;
        LastStep = step;
        const Car *car = w->Cars[0];
        std::printf("PLAYWATCH car %.2f %.1f %d\n", seconds, car->Body.speed * 3.6f,
                    (int)car->Body.heading * 360 / 65536);
    }

  private:
    VirtualPad *Pad;
    int32_t Start = -1;
    int LastStep = -1;
    bool Bumped = false;
};

} // namespace

int main(int argc, char **argv)
{
    VirtualPad pad;
    const char *wanted = std::getenv("PLAYWATCH_PAD");
    const bool withPad = wanted != nullptr && wanted[0] == '1' && pad.Attach();
    InitGame(argc, argv);
    ChooseFirstGameFlowStep();
    Watcher watcher(withPad ? &pad : nullptr);
    do
    {
        RunMainLoopFrame();
        watcher.AfterFrame();
        std::fflush(stdout);
    } while (ExitState != EXIT_STATE_QUIT);
    std::printf("PLAYWATCH frames %u\n", PlatformPolledFrames());
    std::fflush(stdout);
    ShutdownPlatform();
    return 0;
}
