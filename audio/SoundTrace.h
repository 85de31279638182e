#pragma once
// Traces of what the player's sounds play, for checking a run's sound output
// against the game: one line per audio update, "<WHAT> <player>: <audio clock
// ms> <value>", on the sound trace print channel.

#include <cstdint>

// While set, the player's skid object prints its loudest skid level (0..32767)
// on each update: "SKID <player>: <audio clock ms> <level>".
extern uint8_t gSndSkidTrace;

void SndTraceValue(const char *what, int player, float value);
