/*
 * Builds the online main menu's icon strip, header, icon textures and texts in two languages. The
 * package, texture and string functions share no state and meet only in the finished data, where
 * four strip templates go with four icon rows.
 */
#include "tools/DemoOnlineMainMenu.h"

#include "tools/DemoFrontEndData.h"
#include "tools/DemoIconTextures.h"
#include "tools/DemoLabels.h"
#include "tools/DemoPackageObjects.h"

#include <cstring>

namespace
{
const char kOnlineMainMenu[] = "UI_OLMAIN.fng";
const uint32_t kTitleFont = 3;
} // namespace

bool IsDemoOnlineMainMenuPackage(const char *name)
{
    // The match is exact and case-sensitive, and name must not be null because strcmp reads it.
    return std::strcmp(name, kOnlineMainMenu) == 0;
}

// The main menu's strip with four templates; the title is the screen's "Header_text".
FEngPackageDesc DemoOnlineMainMenuPackage()
{
    FEngPackageDesc p = DemoIconMenuPackage(kOnlineMainMenu, 4);
    // The caption replaces the strip's TITLE object whole but takes over its GUID, so the object
    // keeps the number the strip gave it.
    for (FEngObjectDesc &o : p.Objects)
        if (o.Name == "TITLE")
            o = DemoPackageCaption(o.GUID, "Header_text", 0, 0, -200, "", kTitleFont);
    AddDemoMenuStripFrame(p, 420, 0xC0101A2A, 0xFF60D060, "");
    return p;
}

void AppendDemoOnlineMainMenuTextures(std::vector<TextureDesc> &textures)
{
    const DemoIconRow icons[] = {
        {"OL_ICON_LOBBY", 0x3B1B7603u, 0xFF60D060, DEMO_ICON_GLOBE},
        {"OL_ICON_SELECT_CAR", 0x9C0A19E0u, 0xFFE0A020, DEMO_ICON_STEERING_WHEEL},
        {"OL_ICON_OPTIONS", 0x5A5E5137u, 0xFF3080E0, DEMO_ICON_WRENCH},
        {"OL_ICON_RANKINGS", 0xAA6C8BFEu, 0xFFC050C0, DEMO_ICON_TROPHY},
    };
    AppendDemoIconTextures(textures, icons, DEMO_ICON_ACCENT_TILE);
}

void AddDemoOnlineMainMenuStrings(LanguageDesc &language, bool german)
{
    // Rows are label hash, English, German. \xc4 is one Latin-1 byte; H is no hex digit, so the
    // escape ends there by itself.
    const DemoLabel labels[] = {
        {0xCA38D55Fu, "ONLINE", "ONLINE"},
        {0x03F6F2BFu, "LAN GAME", "LAN-SPIEL"},
        {0x4AB6A4F8u, "LOBBY", "LOBBY"},
        {0xC0BEDF15u, "CHOOSE YOUR CAR", "WAGEN W\xc4HLEN"},
        {0xBD81116Cu, "OPTIONS", "OPTIONEN"},
        {0x65D5B7BAu, "RANKINGS", "RANGLISTEN"},
        {0x309B91BAu, "Stop hosting the LAN game? Every player in it will be disconnected.",
         "LAN-Spiel beenden? Alle Spieler darin werden getrennt."},
        {0xC2E59520u, "Leave the LAN game?", "LAN-Spiel verlassen?"},
    };
    AddDemoLabels(language, german, labels);
}
