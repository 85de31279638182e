/*
 * Builds texture names from the engine's rev class, the race and the custom style number, and
 * stores their hashes. GetTachometerTextures is the entry: it picks the drag or third-person set,
 * then uses the class as a row number into the name table for the lines and the redline. The table
 * order and the classes must therefore stay in step.
 */
#include "race/coordinator/TachometerTextures.h"

#include "base/StringHash.h"
#include "performance/TuningRecord.h"
#include "race/rules/RaceParameters.h"

#include <cstdio>
#include <cstring>

// The names of each class's lines and redline: a drag dial's lines and
// redline, a third-person dial's lines (with the style number) and redline.
struct TachometerNames
{
    const char *DragLines;
    const char *DragRedline;
    const char *Lines;
    const char *Redline;
};

// Indexed by the result of GetTachometerClass, 0 to 7. Two neighbouring rows share their lines and
// differ only in the redline.
static const TachometerNames kClassNames[8] = {
    {"10000_LINES", "REDLINES_9000", "3RDPERSON_10500LINES_CUSTOM_%02d", "REDLINE_9000"},
    {"10000_LINES", "REDLINES_8500", "3RDPERSON_10500LINES_CUSTOM_%02d", "REDLINE_8500"},
    {"9000_LINES", "REDLINES_8000", "3RDPERSON_9500LINES_CUSTOM_%02d", "REDLINE_8000"},
    {"9000_LINES", "REDLINES_7500", "3RDPERSON_9500LINES_CUSTOM_%02d", "REDLINE_7500"},
    {"8000_LINES", "REDLINES_7000", "3RDPERSON_8500LINES_CUSTOM_%02d", "REDLINE_7000"},
    {"8000_LINES", "REDLINES_6500", "3RDPERSON_8500LINES_CUSTOM_%02d", "REDLINE_6500"},
    {"7000_LINES", "REDLINES_6000", "3RDPERSON_7500LINES_CUSTOM_%02d", "REDLINE_6000"},
    {"7000_LINES", "REDLINES_5500", "3RDPERSON_7500LINES_CUSTOM_%02d", "REDLINE_5500"},
};

int GetTachometerClass(const EngineTuning &engine)
{
    const float redline = engine.RedlineRpm, maximum = engine.MaxRpm;
    // Both limits must hold, so a high redline with a low maximum drops to a lower pair. A maximum
    // of 8500 with a redline of 8600 fails here and gives class 2 on the next line.
    if (maximum >= 9000.0f && redline >= 8500.0f) return redline >= 9000.0f ? 0 : 1;
    if (maximum >= 8000.0f && redline >= 7500.0f) return redline >= 8000.0f ? 2 : 3;
    if (maximum >= 7000.0f && redline >= 6500.0f) return redline >= 7000.0f ? 4 : 5;
    return redline >= 6000.0f ? 6 : 7;
}

// The hash of a name made from a pattern with the style number in it.
static uint32_t HashStyled(const char *pattern, int customIndex)
{
    char name[64];
    snprintf(name, sizeof(name), pattern, customIndex);
    return bStringHash(name);
}

void GetTachometerTextures(const EngineTuning &engineTuning, TachometerTextureSet *out, int customIndex)
{
    // A one-player drag race skips the turbo and dial block below, so those entries keep this 0.
    memset(out, 0, sizeof(*out));
    const bool drag = TheRaceParameters.DragRace != 0 && TheRaceParameters.NumPlayers == 1;
    out->fillTexture = drag ? bStringHash("") : HashStyled("TACH_FILL_CUSTOM_%02d", customIndex);
    const uint32_t prefix = bStringHash(drag ? "DRAG_RPM_" : "3RDPERSON_");
    if (!drag)
    {
        out->turboDialTexture = HashStyled("3RDPERSON_TURBODIAL_CUSTOM_%02d", customIndex);
        out->turboFillTexture = HashStyled("3RDPERSON_TURBOFILL_CUSTOM_%02d", customIndex);
        out->turboLinesTexture = HashStyled("3RDPERSON_TURBOLINES_CUSTOM_%02d", customIndex);
        out->rpmDialTexture = HashStyled("3RDPERSON_RPMDIAL_CUSTOM_%02d", customIndex);
    }
    const TachometerNames &names = kClassNames[GetTachometerClass(engineTuning)];
    // The third-person line names already carry their prefix and are hashed whole, while the drag
    // lines and both redlines continue from the prefix hash.
    out->linesTexture = drag ? bStringHashAppend(names.DragLines, prefix) : HashStyled(names.Lines, customIndex);
    out->redlineTexture = bStringHashAppend(drag ? names.DragRedline : names.Redline, prefix);
}
