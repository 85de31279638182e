#include "customization/paint/HudColourPreview.h"

#include "base/StringHash.h"
#include "customization/shops/ShopServices.h"
#include "feng/FEObject.h"
#include "feng/screens/FEngFunctions.h"

enum : uint32_t
{
    HUD_HELP_OBJECT = 0xDB285767u,
};

void PreviewHudColour(HudScreen *screen, const HudColourChoice &choice)
{
    static const char *const objects[3][2] = {
        {"3rdperson_Turbofill", "tach_fill"},
        {"3rdperson_Turbolines", "3rdPersonTachRPMNumbers"},
        {"3rdperson_TurboDial", "3rdPersonNeedle"},
    };
    if (screen == nullptr || choice.Which < HUD_COLOUR_BACKING || choice.Which > HUD_COLOUR_NEEDLE)
        return;
    const int row = choice.Which - HUD_COLOUR_BACKING;
    const uint32_t argb =
        0xFF000000u | ((choice.Red & 0xFF) << 16) | ((choice.Green & 0xFF) << 8) | (choice.Blue & 0xFF);
    for (const char *name : objects[row])
        FEngSetObjectColor(FEngFindObject(screen->PackageName, FEHashUpper(name)), argb);
    if (!choice.Apply)
        return;
    HudColourRecord *cached = choice.Which == HUD_COLOUR_BACKING     ? &gHudColours.Backing
                              : choice.Which == HUD_COLOUR_CHARACTER ? &gHudColours.Character
                                                                     : &gHudColours.Needle;
    *cached = HudColourRecord{choice.Part, choice.Red, choice.Green, choice.Blue};
}

static void SetHelp(HudScreen *screen, bool show)
{
    if (screen == nullptr)
        return;
    void (*showOrHide)(FEObject *) = show ? FEngShowObject : FEngHideObject;
    showOrHide(screen->HelpObject);
    FEObject *bar = FEngFindPackage(screen->PackageName) != nullptr
                        ? FEngFindObject(screen->PackageName, HUD_HELP_OBJECT)
                        : FEngFindObjectAnywhere(HUD_HELP_OBJECT);
    FEngSetObjectScript(bar, show ? "Show" : "Hide", true);
    showOrHide(screen->HelpOthers[0]);
    showOrHide(screen->HelpOthers[1]);
}

void ShowHudHelpText(HudScreen *screen)
{
    SetHelp(screen, true);
}

void HideHudHelpText(HudScreen *screen)
{
    SetHelp(screen, false);
}
