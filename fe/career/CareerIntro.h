#pragma once
// The career's intro: timed steps in free roam that speak the first lines, deliver the first
// message and point the player at the first story event. The state is CareerSaveData's
// IntroState: 0 not started, 1..8 the steps (no step 4), 9 done.
#include <cstdint>

struct CareerSaveData;

enum
{
    CAREER_INTRO_STEP_TICKS = 8000, // 2 s of 1/4000 s ticks
};

struct CareerIntro
{
    // The intro sequence has started and is not done.
    static bool IsRunning();
    // One frame of the intro at real time `now` (1/4000 s ticks); a step taken is traced.
    static void Update(int32_t now);
    static void Step(int32_t now);
    // Done: controls mode 2, markers rebuilt, "SMS_INSTRUCTION" delivered once, the navigation
    // target set to "DDAY_EVENT_A".
    static void Finish();
    // Starts (state 1) when not started and no scene is playing.
    static void Start();
    // Finishes only under a debug switch that nothing sets.
    static void FinishIfFlag();
    // In free roam, without a chosen career car slot and not done: Start.
    static void Resume();
    // A career just read from a save: the intro state is not saved, so the career comes back with
    // a fresh career's 0, and Resume would run the intro again in a career saved before its car
    // was chosen. The mailbox is saved, and the intro's instruction stays in it once delivered
    // (read, unread or deleted): a loaded career holding it has had its intro, which is done.
    static void RestoreLoaded(CareerSaveData *career);
};
