#pragma once
// The clock a run goes by, chosen at start before anything reads it. An
// explicit VX_VIRTUAL_CLOCK always wins. Otherwise a run a person watches and
// plays (its window on a screen, no input script, no joylog played back) goes
// by the real clock, at the world's pace; every other run (headless, driven by
// an input script or played back from a joylog) goes by the virtual clock with
// its default step, so that it repeats exactly. A joylog played back then runs
// on the clock its recording noted (shell/JoylogStartup.cpp).

enum RunClockKind
{
    RUN_CLOCK_AS_NAMED = 0, // VX_VIRTUAL_CLOCK names the clock
    RUN_CLOCK_REAL = 1,
    RUN_CLOCK_VIRTUAL = 2,
};

// What the choice looks at.
struct RunClockFacts
{
    bool ClockNamed;     // VX_VIRTUAL_CLOCK is set (and not empty)
    bool OnScreen;       // the window appears on a screen (a display and the OpenGL device)
    bool InputScript;    // VX_INPUT_SCRIPT names a script
    bool JoylogPlayback; // VX_JOYLOG=1 with "ReplayJoylog.jlg" in the data folder
};

RunClockKind ChooseRunClock(const RunClockFacts &facts);

// The facts of this run, from its environment and its data folder.
RunClockFacts GatherRunClockFacts();

// Chooses the run's clock and switches to it; before anything reads the clock.
void StartRunClock();

// The start-up line a person reads: where the run plays, in a window or
// headless, and by which clock.
void PrintRunStartLine();
