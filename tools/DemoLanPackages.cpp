/*
 * Builds two front end pages for LAN play, a list of games and a name prompt, and supplies their
 * English or German texts. Both start as a Page, which lays down the backdrop and panel, then
 * appends images and texts that take their ids from one counter. The list's headings refer to
 * their texts by hash, and AddDemoLanStrings stores strings under the same hashes, so a caption
 * renamed in one place must be renamed in the other.
 */
#include "tools/DemoLanPackages.h"

#include "base/StringHash.h"
#include "tools/DemoLabels.h"
#include "tools/DemoPackageObjects.h"
#include "tools/DemoPackageParts.h"
#include "tools/DemoShopScreensData.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace
{
using namespace DemoPackageParts;

const char kList[] = "UI_PC_LAN_ServerSelect.fng";
const char kName[] = "UI_PC_LAN.fng";
const int kRows = 15;
const uint32_t kPanel = 0xF0182430u, kEdge = 0xFF60D060u, kRowLight = 0xFF2E5A8Cu, kText = 0xFFFFFFFFu;
const uint32_t kPadMessages[] = {0x72619778u, 0x911C0A4Bu, 0x406415E3u, 0x911AB364u, 0xC519BFC0u, 0x9803F6E2u};

uint32_t Caption(const char *name)
{
    return FEHashUpper(name);
}

struct Page
{
    FEngPackageDesc P;
    uint32_t Guid = 100;
    uint32_t White = 0;

    Page(const char *name, float w, float h, float y = 0.0f) : P(ShellBase(name))
    {
        // Must come before the first AddImage, which puts this index into each object it makes.
        White = DemoWhiteTextureResourceIndex(P);
        P.Objects.push_back(Backdrop(0xFF0A1018));
        // Each of these messages is answered by a response of type 2 that carries the same
        // message.
        for (uint32_t m : kPadMessages)
            P.PackageResponses.push_back({m, {{2, m}}});
        AddImage("PANEL_EDGE", 0, y, w + 4, h + 4, kEdge, 60.0f);
        AddImage("PANEL", 0, y, w, h, kPanel, 50.0f);
    }
    void AddImage(const char *name, float x, float y, float w, float h, uint32_t argb, float z)
    {
        P.Objects.push_back(DemoPackageObject(1, Guid++, name, 0, x, y, w, h, argb, White, z));
    }
    void AddText(const char *name, uint32_t hash, float x, float y, uint32_t label, uint32_t font,
                 uint32_t justification)
    {
        FEngObjectDesc o = Label(Guid++, name, hash, x, y, label, "", font, justification);
        // Replaces the start state from Label: depth 10, against 30 for the row lights and 50 for
        // the panel.
        o.Start = FEngObjectStart(2, x, y, 10.0f, 1, 1, kText);
        RowLooks(o, kText);
        P.Objects.push_back(o);
    }
};

// Cuts the result to 31 characters; the longest name made here, scroll_racers_15, has 16.
std::string Numbered(const char *format, int n)
{
    char name[32];
    std::snprintf(name, sizeof(name), format, n);
    return name;
}

FEngPackageDesc ListPackage()
{
    // The panel stays above the help bar; a row's two texts stand on its middle.
    Page b(kList, 440, 372, -12);
    b.AddText("TITLE", 0, 0, -180, Caption("LAN_LIST_TITLE"), kTitleFont, kCentreAcross);
    b.AddText("NAME_COLUMN", 0, -190, -144, Caption("LAN_LIST_NAME"), kSmallFont, kLeftCentredDown);
    b.AddText("RACERS_COLUMN", 0, 150, -152, Caption("LAN_LIST_RACERS"), kSmallFont, kCentreAcross);
    for (int n = 1; n <= kRows; n++)
    {
        // Rows are 20 apart: row 1 stands at -126 and row 15 at -126 + 280 = 154. The lights are
        // 18 high, which leaves a gap of 2 between neighbours.
        const float y = -126.0f + 20.0f * (float)(n - 1);
        b.AddText(Numbered("scroll_text_%d", n).c_str(), 0, -190, y, 0, kBodyFont, kLeftCentredDown);
        b.AddText(Numbered("scroll_racers_%d", n).c_str(), 0, 150, y - 8, 0, kBodyFont, kCentreAcross);
        FEngObjectDesc light = DemoPackageObject(1, b.Guid++, Numbered("High_Light_%d", n).c_str(), 0, -10, y, 400,
                                                 18, 0x00000000, b.White, 30.0f);
        FEngScriptDesc on = Script("Highlight", 0);
        // The key takes the colour's low byte first: 0xFF2E5A8C gives 140, 90, 46, then full
        // alpha.
        on.Tracks.push_back(FEngColourTrack(
            0, {{0, {kRowLight & 0xFF, kRowLight >> 8 & 0xFF, kRowLight >> 16 & 0xFF, 255}}}));
        light.Scripts.push_back(on);
        // The light starts clear and only Highlight colours it; these four scripts turn it clear
        // again.
        for (const char *off : {"UnHighlight", "Enable", "Disable", "Hide"})
            light.Scripts.push_back(DemoColourScript(off, 0x00000000));
        b.P.Objects.push_back(light);
    }
    b.AddImage("LIST_AREA", -10, -6, 400, 300, 0x00000000, 40.0f);
    ScrollBar(b.P, b.Guid, "ScrollBar", 205, -126, 280);
    b.Guid += 6;
    return b.P;
}

FEngPackageDesc NamePackage()
{
    Page b(kName, 320, 110);
    FEngObjectDesc group = DemoPackageObject(5, b.Guid++, "PC_NAME_ENTRY", 0, 0, 0, 1, 1, 0xFFFFFFFF, 0);
    group.Scripts.push_back(Script("Show", 0));
    group.Scripts.push_back(Script("Hide", 0));
    // Needs both scripts in place, and must run before push_back, which stores a copy of the
    // group.
    DemoFillHideAndShow(group);
    b.P.Objects.push_back(group);
    b.AddText("Header_text", 0, 0, -36, 0, kBodyFont, kCentreAcross);
    b.AddImage("ENTRY_BOX", 0, 10, 240, 26, 0xFF101820, 30.0f);
    b.AddText("ENTRY", 0x5B9D88B9u, -110, 2, 0, kBodyFont, kLeftCentredDown);
    return b.P;
}

// The German literals are split after \xf6 and \xd6 because a hex escape would otherwise swallow
// the following F letters as further digits.
const DemoLabel kTexts[] = {
    {0x43003B5Bu, "Looking for LAN games...", "Suche nach LAN-Spielen..."},
    {0xA392D977u, "The network could not be opened.", "Das Netzwerk konnte nicht ge\xf6" "ffnet werden."},
    {0x818F0385u, "RACER", "FAHRER"},
    {0xB13D6A9Bu, "Starting the LAN game...", "Das LAN-Spiel wird gestartet..."},
    {0xA8CD6FD3u, "The LAN game could not be started.", "Das LAN-Spiel konnte nicht gestartet werden."},
    {0x80AF4FC7u, "HOST", "ER\xd6" "FFNEN"},
};

// The hashes come from a function call, so the table may be filled only during static
// initialisation; don't read it from another file's static initialiser.
const DemoLabel kCaptions[] = {
    {Caption("LAN_LIST_TITLE"), "LAN GAMES", "LAN-SPIELE"},
    {Caption("LAN_LIST_NAME"), "GAME", "SPIEL"},
    {Caption("LAN_LIST_RACERS"), "RACERS", "FAHRER"},
    {Caption("OL_LOGIN_LAN_GAME"), "Play on the local network", "Im lokalen Netzwerk spielen"},
};
} // namespace

bool IsDemoLanPackage(const char *name)
{
    return std::strcmp(name, kList) == 0 || std::strcmp(name, kName) == 0;
}

// Any name but the list's yields the name prompt, so check with IsDemoLanPackage first.
FEngPackageDesc DemoLanPackage(const char *name)
{
    return std::strcmp(name, kList) == 0 ? ListPackage() : NamePackage();
}

void AddDemoLanStrings(LanguageDesc &language, bool german)
{
    AddDemoLabels(language, german, kTexts);
    for (const DemoLabel &caption : kCaptions)
        language.Strings.push_back({caption.Label, german ? caption.German : caption.English});
}
