#pragma once
// The precull script marks the 32 x 32-unit cells of the city in which the
// visible-section pass must not take its precull shortcut. It is read once per
// track load into a 128 x 128 bit grid; coordinates wrap every 4096 units.

#include <cstdint>

const int PRECULL_GRID_BYTES = 2048;

extern uint8_t PrecullGrid[PRECULL_GRID_BYTES];

// RunPrecullScript("TRACKS\\PrecullScript.txt", clear first).
void LoadPrecullScript();
// With the flag, zeroes the grid; then applies every "PRECULL:" record of the
// file in order: records of the current track's region set ("SET") or clear
// ("CLR") the cell holding their (x, y). A missing file applies nothing.
void RunPrecullScript(const char *fileName, bool clearFirst);
// The same on a script held in memory (its name is for messages).
void RunPrecullScriptText(const char *name, const char *text, bool clearFirst);

// The grid cell of a position: column and row 0..127.
void GetPrecullCell(float x, float y, int *column, int *row);
// True when the cell holding (x, y) is marked (no precull there).
bool IsPrecullCellSet(float x, float y);
