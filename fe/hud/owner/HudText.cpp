#include "fe/hud/owner/HudText.h"

#include <cstdarg>

#include "base/bPrintf.h"
#include "feng/FEObject.h"
#include "feng/text/LocalisedText.h"
#include "fe/hud/PlayerHud.h"

static void Trace(int playerIndex, const FEObject *object, const char *text)
{
    if (object->Name != nullptr)
        HudPrint("HUD %d: %s \"%s\"\n", playerIndex + 1, object->Name, text);
    else
        HudPrint("HUD %d: 0x%08X \"%s\"\n", playerIndex + 1, object->NameHash, text);
}

void HudPrintText(int playerIndex, FEObject *object, const char *format, ...)
{
    if (object == nullptr || format == nullptr) return;
    char text[256];
    va_list args;
    va_start(args, format);
    bVSPrintf(text, format, args);
    va_end(args);
    FEngPrintfObject(object, "%s", text);
    Trace(playerIndex, object, text);
}

void HudSetLabel(int playerIndex, FEObject *object, uint32_t label)
{
    if (object == nullptr) return;
    FEngSetLanguageHash(object, label);
    const char *text = FindLanguageString(label);
    if (text != nullptr)
        Trace(playerIndex, object, text);
    else
    {
        char missing[24];
        bSPrintf(missing, "label 0x%08X", label);
        Trace(playerIndex, object, missing);
    }
}
