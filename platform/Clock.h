#pragma once
// The high-resolution counter.
//
// Two clocks sit behind one interface. The real clock reads the monotonic
// system clock. The virtual clock advances by a fixed step on every read, so a
// headless run goes faster than real time and repeats exactly; a busy-wait on
// it costs a few reads instead of real time. The virtual clock is chosen at
// start by the environment variable VX_VIRTUAL_CLOCK (microseconds per read;
// unset, empty or "0" keeps the real clock; any other text uses 100 us), or by
// a test through PlatformUseVirtualClock.

#include <cstdint>

// Counts per second of the counter (the same for both clocks).
uint64_t PlatformCounterFrequency();

// The current counter value. Thread-safe; on the virtual clock each call
// advances the counter by the step first.
uint64_t PlatformReadCounter();

// The system's monotonic clock in counter units, whichever clock the run goes
// by: for measuring the machine itself (its processor's clock), never for the
// game's time. The virtual clock does not move with it.
uint64_t PlatformReadRealCounter();

// Switches to the virtual clock, advancing step counts per read, starting from
// the counter's current value.
void PlatformUseVirtualClock(uint64_t step);

// Starts the virtual clock at the fixed origin a run on VX_VIRTUAL_CLOCK starts
// from, advancing step counts per read (0: the default 100 us): a program that
// chooses its clock before it first reads it then repeats exactly, as one
// started with the variable does.
void PlatformStartVirtualClock(uint64_t step);

// Whether VX_VIRTUAL_CLOCK names the clock (set and not empty): an explicit
// choice, which a program's own choice of clock leaves as it is.
bool PlatformClockChosenByEnvironment();

// Switches back to the real clock.
void PlatformUseRealClock();

// True while the virtual clock is in use.
bool PlatformIsVirtualClock();

// The virtual clock's step in counts per read; 0 on the real clock.
uint64_t PlatformVirtualClockStep();

// Moves the virtual clock forward by the given counts (no effect on the real
// clock); tests use it to make time pass between two reads.
void PlatformAdvanceVirtualClock(uint64_t counts);
