#pragma once
// The processor's identification instruction.

#include <cstdint>

// Runs the identification instruction for a function (leaf) and writes
// EAX, EBX, ECX and EDX to out; false (out zeroed) when the processor has no
// such instruction or does not offer that function.
bool PlatformCpuid(uint32_t leaf, uint32_t out[4]);
