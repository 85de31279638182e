#pragma once
// The custom HUD screen: previewing a HUD colour on the HUD objects that show it (and keeping it
// in the HUD colour cache when applied), and its help text.
#include <cstdint>

struct CarPart;
struct FEObject;

enum
{
    HUD_COLOUR_BACKING = 2,
    HUD_COLOUR_CHARACTER = 3,
    HUD_COLOUR_NEEDLE = 4,
};

// A colour row of the HUD screen: which colour, the colour, the part of the row, apply or only
// preview.
struct HudColourChoice
{
    int32_t Which;
    uint32_t Red, Green, Blue;
    const CarPart *Part;
    uint8_t Apply;
};

struct HudScreen
{
    const char *PackageName;
    FEObject *HelpObject;
    FEObject *HelpOthers[2];
};

// Colours the two preview objects of the colour (backing: "3rdperson_Turbofill" and "tach_fill";
// character: "3rdperson_Turbolines" and "3rdPersonTachRPMNumbers"; needle: "3rdperson_TurboDial"
// and "3rdPersonNeedle"); applied colours go into the HUD colour cache with the row's part.
void PreviewHudColour(HudScreen *screen, const HudColourChoice &choice);
// Shows (hides) the help objects and starts "Show" ("Hide") on the help bar object of the
// screen's package, or found anywhere when the package is not loaded.
void ShowHudHelpText(HudScreen *screen);
void HideHudHelpText(HudScreen *screen);
