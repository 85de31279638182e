/*
 * Drives the HUD objects of the custom HUD screen directly by name or hash. A colour choice is
 * packed into one value and written to a pair of objects, and only an applied choice also reaches
 * the shared gHudColours cache, so a plain preview leaves the cache as it was. Help text, the
 * unlock test and the dial face choice are independent of that path and keep no state here.
 */
#include "customization/paint/HudColourPreview.h"

#include "base/StringHash.h"
#include "cars/parts/CarPart.h"
#include "customization/CustomizationLinks.h"
#include "customization/shops/ShopSlotMaps.h"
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
    // This range test protects the table index below and also lets the cache selection treat
    // whatever is neither backing nor character as the needle.
    if (screen == nullptr || choice.Which < HUD_COLOUR_BACKING || choice.Which > HUD_COLOUR_NEEDLE)
        return;
    const int row = choice.Which - HUD_COLOUR_BACKING;
    // Each channel is cut to its low byte so that it cannot spill into its neighbour; red 255,
    // green 128, blue 0 gives 0xFFFF8000.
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
    // One function pointer serves the help object and both others, so they change together with
    // the script of the bar.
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

bool IsHudColourUnlocked(const CarPart *part)
{
    enum { HUD_COLOUR_UNLOCK_CATEGORY = 23 };
    return part != nullptr && gCustomizationLinks.IsUnlockedByCareer(GetRaceModeMask(), HUD_COLOUR_UNLOCK_CATEGORY,
                                                                     part->GetUpgradeLevel());
}

HudDialFace ChooseHudDialFace(float maxRpm, float redlineRpm)
{
    // Rows must stay in falling order of MinRpm because the first match wins, and the last row's 0
    // makes it accept whatever the others refused. A maximum of 8500 with a redline of 7200 skips
    // two rows, stops at 8000 and, being at least 7000, takes the 7000 marker; a redline of 6900
    // would take the 6500 one.
    static const struct
    {
        float MinRpm;
        float Threshold;
        HudDialFace Below, AtOrAbove;
    } faces[] = {
        {10000.0f, 9000.0f, {"3RDPERSON_10500LINES_CUSTOM_%02d", "3RDPERSON_REDLINE_8500"},
         {"3RDPERSON_10500LINES_CUSTOM_%02d", "3RDPERSON_REDLINE_9000"}},
        {9000.0f, 8000.0f, {"3RDPERSON_9500LINES_CUSTOM_%02d", "3RDPERSON_REDLINE_7500"},
         {"3RDPERSON_9500LINES_CUSTOM_%02d", "3RDPERSON_REDLINE_8000"}},
        {8000.0f, 7000.0f, {"3RDPERSON_8500LINES_CUSTOM_%02d", "3RDPERSON_REDLINE_6500"},
         {"3RDPERSON_8500LINES_CUSTOM_%02d", "3RDPERSON_REDLINE_7000"}},
        {0.0f, 6000.0f, {"3RDPERSON_7500LINES_CUSTOM_%02d", "3RDPERSON_REDLINE_5500"},
         {"3RDPERSON_7500LINES_CUSTOM_%02d", "3RDPERSON_REDLINE_6000"}},
    };
    for (const auto &face : faces)
        if (maxRpm >= face.MinRpm || face.MinRpm == 0.0f)
            return redlineRpm < face.Threshold ? face.Below : face.AtOrAbove;
    return faces[3].Below;
}
