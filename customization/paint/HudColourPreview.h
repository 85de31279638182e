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

// Whether a HUD colour part is unlocked: the career unlock test of part type 23 at the level in
// the part's upper three bits for the current game mode's race-mode mask. False for no part.
bool IsHudColourUnlocked(const CarPart *part);

// The dial face of the HUD preview for a car's engine: the texture-name format of the face (its
// style index fills it) and the redline marker's texture name. Faces come in four ranges of the
// maximum engine speed (10000 and up, 9000, 8000, below), each with a redline threshold.
struct HudDialFace
{
    const char *FaceFormat;
    const char *Marker;
};
HudDialFace ChooseHudDialFace(float maxRpm, float redlineRpm);
