/*
 * Turns text records into bits of a grid that wraps over the city. The file and memory entry
 * points both optionally zero the grid and then hand an opened script to ApplyScript, which sets
 * or clears cells in record order, so a later record wins over an earlier one for the same cell.
 * Writing and testing share GetPrecullCell and therefore agree on the wrapping.
 */
#include "world/sections/PrecullScript.h"

#include "base/bString.h"
#include "base/bVector.h"
#include "base/files/TextScript.h"
#include "world/TrackInfo.h"

#include <cmath>
#include <cstring>

uint8_t PrecullGrid[PRECULL_GRID_BYTES];

// trunc of a coordinate, held inside the 32-bit range.
static int TruncToInt(float value)
{
    // The bounds are the largest floats that fit an int, so the conversion stays defined for huge
    // coordinates.
    return (int)bClamp(std::trunc(value), -2147483520.0f, 2147483520.0f);
}

// 100 falls in cell 3, 4096 wraps to 0 and -40 to 126. Truncation is toward zero, so -0.5 lands in
// cell 0, not 127.
void GetPrecullCell(float x, float y, int *column, int *row)
{
    *column = (TruncToInt(x) >> 5) & 127;
    *row = (TruncToInt(y) >> 5) & 127;
}

static void SetCell(float x, float y, bool on)
{
    int cx, cy;
    GetPrecullCell(x, y, &cx, &cy);
    // A row is 16 bytes of 8 columns: column 10, row 2 is bit 2 of byte 33.
    uint8_t &byte = PrecullGrid[cy * 16 + (cx >> 3)];
    const uint8_t bit = (uint8_t)(1u << (cx & 7));
    byte = on ? (uint8_t)(byte | bit) : (uint8_t)(byte & ~bit);
}

bool IsPrecullCellSet(float x, float y)
{
    int cx, cy;
    GetPrecullCell(x, y, &cx, &cy);
    return (PrecullGrid[cy * 16 + (cx >> 3)] & (1u << (cx & 7))) != 0;
}

static void ApplyScript(TextScript &script)
{
    char region[8] = {};
    if (CurrentTrackInfo != nullptr)
        CurrentTrackInfo->GetRegionName(region);
    // A record reads region, unused, action, unused, x, y, z. One with too few arguments is
    // skipped whole; z must be present although the grid ignores it.
    while (script.FindCommand("PRECULL:") != nullptr)
    {
        const char *recordRegion = script.GetNextArgumentIfAny();
        const char *unused1 = script.GetNextArgumentIfAny();
        const char *action = script.GetNextArgumentIfAny();
        const char *unused2 = script.GetNextArgumentIfAny();
        if (recordRegion == nullptr || unused1 == nullptr || action == nullptr || unused2 == nullptr)
            continue;
        // Copied: the vector reads below move on through the tokens.
        char actionText[8];
        bSafeStrCpy(actionText, action, sizeof(actionText));
        const bool sameRegion = bStrICmp(recordRegion, region) == 0;
        const char *xs = script.GetNextArgumentIfAny();
        const char *ys = script.GetNextArgumentIfAny();
        const char *zs = script.GetNextArgumentIfAny();
        if (xs == nullptr || ys == nullptr || zs == nullptr || !sameRegion)
            continue;
        const float x = bAtoF(xs), y = bAtoF(ys);
        // Case does not matter; any other action changes nothing.
        if (bStrICmp(actionText, "SET") == 0)
            SetCell(x, y, true);
        else if (bStrICmp(actionText, "CLR") == 0)
            SetCell(x, y, false);
    }
}

void RunPrecullScript(const char *fileName, bool clearFirst)
{
    // Cleared before the open, so a missing file leaves an empty grid rather than the previous
    // track's marks.
    if (clearFirst)
        std::memset(PrecullGrid, 0, sizeof(PrecullGrid));
    TextScript script;
    if (!script.Open(fileName, false))
        return;
    ApplyScript(script);
}

void RunPrecullScriptText(const char *name, const char *text, bool clearFirst)
{
    if (clearFirst)
        std::memset(PrecullGrid, 0, sizeof(PrecullGrid));
    TextScript script;
    script.OpenFromMemory(name, text, false);
    ApplyScript(script);
}

void LoadPrecullScript()
{
    RunPrecullScript("TRACKS\\PrecullScript.txt", true);
}
