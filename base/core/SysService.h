// The core library's exit list and its service thread.
#pragma once

typedef void (*SysExitFunction)();
typedef void (*SysServiceFunction)();

// Adds a shutdown function (a function already on the list is kept once);
// false when all 64 places are taken.
bool SysAtExit(SysExitFunction function);
// Runs the exit list from the last registered function to the first and empties it.
void SysRunExitList();
// Runs the exit list, then ends the process with the given code.
void SysFatalExit(int code);

// Registers a function the service thread calls each time it is signalled
// (up to 8; the thread starts with the first registration).
bool SysAddServiceFunction(SysServiceFunction function);
// Removes it; the thread stops when the last one is removed.
void SysRemoveServiceFunction(SysServiceFunction function);
// Wakes the service thread (the tick timer calls this on every tick).
void SysSignalService();
