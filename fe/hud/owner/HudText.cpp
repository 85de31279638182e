#include "fe/hud/owner/HudText.h"

#include <cstdarg>
#include <cstdio>

#include "base/StringHash.h"
#include "base/bPrintf.h"
#include "base/core/SysTrace.h"
#include "feng/FEObject.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/text/LocalisedText.h"
#include "fe/hud/HudRaceServices.h"

namespace
{

// What the trace knows of an object: the name it was found by and the last text traced for it,
// so a text printed again every frame traces once. Fixed cells: no heap use while racing.
struct TraceCell
{
    const FEObject *Object;
    char Name[32];
    uint32_t LastText;
};
const int kTraceCells = 256;
TraceCell sCells[kTraceCells];

TraceCell *Cell(const FEObject *object, bool add)
{
    TraceCell *empty = nullptr;
    for (TraceCell &c : sCells)
    {
        if (c.Object == object) return &c;
        if (c.Object == nullptr && empty == nullptr) empty = &c;
    }
    if (!add || empty == nullptr) return nullptr;
    empty->Object = object;
    empty->Name[0] = 0;
    empty->LastText = 0;
    return empty;
}

uint32_t TextKey(const char *text) { return bStringHash(text) ^ 0x5A5A5A5Au; }

// The trace's line of a text: a line break in it is written as "\n".
void PrintLine(int playerIndex, const FEObject *object, const TraceCell *cell, const char *text)
{
    if (!SysTraceOn(SYS_TRACE_HUD)) return;
    char line[300];
    int n = 0;
    for (const char *c = text; *c != 0 && n < (int)sizeof(line) - 3; c++)
    {
        if (*c == '\n')
        {
            line[n++] = '\\';
            line[n++] = 'n';
        }
        else
            line[n++] = *c;
    }
    line[n] = 0;
    const char *name = object->Name != nullptr ? object->Name : cell != nullptr && cell->Name[0] != 0 ? cell->Name : nullptr;
    if (name != nullptr)
        HudPrint("HUD %d: %s \"%s\"\n", playerIndex + 1, name, line);
    else
        HudPrint("HUD %d: 0x%08X \"%s\"\n", playerIndex + 1, object->NameHash, line);
}

// One line a text; a text the object shows already is not traced again.
void Trace(int playerIndex, const FEObject *object, const char *text)
{
    TraceCell *cell = Cell(object, true);
    const uint32_t key = TextKey(text);
    if (cell != nullptr)
    {
        if (cell->LastText == key) return;
        cell->LastText = key;
    }
    PrintLine(playerIndex, object, cell, text);
}

} // namespace

void HudNameObject(const FEObject *object, const char *name)
{
    if (object == nullptr || name == nullptr) return;
    if (TraceCell *cell = Cell(object, true)) std::snprintf(cell->Name, sizeof(cell->Name), "%s", name);
}

void HudForgetObjects()
{
    for (TraceCell &c : sCells) c = TraceCell{};
}

// The formatted text; a lone "%s" takes its text as it is (the base printf checks every string
// pointer it prints, which costs a system call).
static const char *Format(char text[256], const char *format, va_list args)
{
    if (format[0] == '%' && format[1] == 's' && format[2] == 0)
    {
        const char *s = va_arg(args, const char *);
        return s != nullptr ? s : "";
    }
    bVSNPrintf(text, 256, format, args);
    return text;
}

static void Put(FEObject *object, const char *text)
{
    uint16_t wide[256];
    int n = 0;
    for (; text[n] != 0 && n < 255; n++) wide[n] = (uint8_t)text[n];
    wide[n] = 0;
    FEngSetObjectText(object, wide);
}

void HudPrintText(int playerIndex, FEObject *object, const char *format, ...)
{
    if (object == nullptr || format == nullptr) return;
    char buffer[256];
    va_list args;
    va_start(args, format);
    const char *text = Format(buffer, format, args);
    va_end(args);
    Put(object, text);
    Trace(playerIndex, object, text);
}

void HudPrintReadout(FEObject *object, const char *format, ...)
{
    if (object == nullptr || format == nullptr) return;
    char buffer[256];
    va_list args;
    va_start(args, format);
    const char *text = Format(buffer, format, args);
    va_end(args);
    Put(object, text);
}

const char *HudLabelText(uint32_t label)
{
    const char *text = FindLanguageString(label);
    return text != nullptr ? text : "";
}

void HudSetLabel(int playerIndex, FEObject *object, uint32_t label)
{
    if (object == nullptr) return;
    const char *text = FindLanguageString(label);
    FEngSetLanguageHash(object, label);
    if (text != nullptr)
        Trace(playerIndex, object, text);
    else
    {
        char missing[24];
        bSPrintf(missing, "label 0x%08X", label);
        Trace(playerIndex, object, missing);
    }
}

void HudTraceReadoutStep(int playerIndex, const FEObject *object, const char *text, int32_t step)
{
    if (object == nullptr || text == nullptr) return;
    TraceCell *cell = Cell(object, true);
    // Steps and texts key apart: a step never matches a text the cell traced.
    const uint32_t key = ((uint32_t)step * 2654435761u) ^ 0xC3C3C3C3u;
    if (cell != nullptr)
    {
        if (cell->LastText == key) return;
        cell->LastText = key;
    }
    PrintLine(playerIndex, object, cell, text);
}
