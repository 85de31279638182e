#pragma once
// The network library's clocks: the calendar clock of its date fields and the
// millisecond tick of its time-outs (differences taken unsigned, so the wrap
// is harmless). Both pass through the recording links.
#include <cstdint>

// Seconds since 1 January 1970, 00:00 UTC.
uint32_t NetClockSeconds();
// The system's millisecond tick.
uint32_t NetTickCount();
