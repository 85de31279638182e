#pragma once
// The sound library's output: the device probe, the looping output ring on
// the audio device, the service pass that writes ahead of the device's write
// cursor, the render loop that cuts every write into 10 ms ticks, the control
// clock, and the mixing thread.
//
// Time: the library takes game time only from what the main loop hands it
// each frame (SndAdvanceTime, the frame clock's time step). On a device that
// plays by handed time (the headless device) the mixing thread runs in
// lock-step with it: one pass per whole 10 ms handed over, each after a run
// of the library's service (streams fed and their voices started), all done
// before SndAdvanceTime returns, and stream file reads are waited for where
// they are asked for; so what is mixed between two game updates, and what the
// device plays, is the same in every run. On a real device the thread
// makes its 10 ms passes by the system's millisecond clock.

#include <cstdint>

// Renders frames of interleaved 16-bit output for the channels into out. The
// mix frame installs its routine here; without one the output is silence.
typedef void (*SndMixRoutine)(int16_t *out, uint32_t frames, int channels, void *context);

void SndSetMixRoutine(SndMixRoutine routine, void *context);

// Milliseconds of mixed sound between the device's play cursor and the last
// write position; 0 without output.
int SndGetOutputDelay();

// Hands the library the time of a game frame; on a paced device the mixing
// thread makes its passes for it before this returns. Nothing while the
// library is not running.
void SndAdvanceTime(float seconds);
// True while the library runs on a paced device: its service then runs once
// before each pass for handed time, never from the core's service alarm, whose
// clock keeps no step with the frames.
bool SndServicedByHandedTime();

// Runs passes of the mixing thread on the calling thread (tests): on a paced
// device each pass first plays 10 ms. Returns the passes run (0 when the
// library is not running).
int SndMixStep(int passes);

// The output's state, read by tests and the development displays.
struct SndOutputInfo
{
    uint32_t BufferFrames;    // the ring's length
    uint32_t LastWritten;     // the frame the next write starts at
    uint32_t Opens;           // output opens since start-up, reopenings after stalls included
    uint32_t TickCount;       // ticks since the last counter restart
    uint32_t TickCounter;     // ticks since start-up
    int32_t ControlTime;      // the control clock, rounded
    float ExtraLeadMs;
    int Channels;
};

int SndGetOutputInfo(SndOutputInfo *out);

// Inside the library: the probe (run by the first SndGetParams), opening and
// closing the output, and the mixing thread.
int SndProbeDevice();
int SndOpenOutput(bool atStartUp);
void SndCloseOutput();
int SndStartMixingThread();
void SndStopMixingThread();
