#pragma once
// The network library's idle thread: every 50 ms it runs the idle routines
// (the socket layer's sweep) under the service lock, skipping a pass when
// another thread holds that lock. Routines are (function, argument) pairs in
// a table of 32, filled from the front.

typedef void (*NetIdleRoutine)(void *argument);

enum
{
    NET_IDLE_ROUTINES = 32,
    NET_IDLE_PERIOD_MS = 50,
};

// Empties the routine table, initialises the global and service locks and
// starts the thread at the priority (-3..3); 1, or 0 when the thread cannot
// be made (no routine then ever runs). While a recording plays back no thread
// is started (result 0).
int IdleThreadStart(int priority);
// Stops the thread, waiting until it has left its loop.
void IdleThreadStop();
// 1 running, 0 stopped, -1 not yet running.
int IdleThreadState();
// Appends a routine; -1 when the table is full.
int IdleRoutineAdd(NetIdleRoutine function, void *argument);
// Empties the entry of this routine (the next pass compacts it); its
// position, or -1 when it is not in the table.
int IdleRoutineRemove(NetIdleRoutine function, void *argument);
// One pass over the routine table (what the thread runs every 50 ms).
void IdleServicePass();
// Returns when no pass runs; no pass starts while it holds the service lock.
void IdleBarrier();
// Routines in use.
int IdleRoutineCount();
