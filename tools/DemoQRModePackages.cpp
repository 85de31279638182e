/*
 * Describes the two screens for choosing a race mode and its options, and supplies their icons and
 * texts. Both packages start from the shared demo builders, are adjusted object by object, and
 * then get the same set of mode objects from AddModeObjects. Callers ask IsDemoQRModePackage
 * first, because DemoQRModePackage answers any name other than the mode select's with the options
 * screen. The objects' hashes are fixed numbers here, so changing a readable name does not change
 * the hash an object goes by.
 */
#include "tools/DemoQRModePackages.h"

#include "base/StringHash.h"
#include "feng/input/FEPadMessages.h"
#include "tools/DemoFrontEndData.h"
#include "tools/DemoIconTextures.h"
#include "tools/DemoLabels.h"
#include "tools/DemoPackageObjects.h"

#include <cstring>

namespace
{

const char kModeSelect[] = "UI_QRModeSelect.fng";
const char kModeOptions[] = "UI_QRModeOptions.fng";
const uint32_t kTitleObject = 0x42ADB44Cu;
const uint32_t kOnlineHeader = 0x2BAC0CEEu;
const uint32_t kOnlinePanel = 0x4FD28546u;
const uint32_t kOfflineOnly = 0xEB406FECu;
const uint32_t kMenuObject = 0x47FF4E7Cu;
const uint32_t kExitComplete = 0xE1FDE1D1u;
const uint32_t kExitLength = 120; // front-end time units: 0.1 s
const uint32_t kBodyFont = 2, kTitleFont = 3, kSmallFont = 4;

// The objects both screens show or hide by game mode: the online header (its "Show" and "Hide"),
// the online panel, the hint shown offline only and the messenger group; and the band behind the
// title.
void AddModeObjects(FEngPackageDesc &p, const char *hint)
{
    // Depth 50 puts the band behind the title, which both screens set to depth 5. The ids 200 to
    // 205 go into both packages, so the screens' own additions use 210, 211 and 220.
    FEngObjectDesc band = DemoPackageObject(1, 200, "TITLE_BAND", 0, 0, -196, 640, 56, 0xFF142038, 0, 50.0f);
    p.Objects.push_back(band);
    p.Objects.push_back(DemoPackageObject(1, 201, "TITLE_RULE", 0, 0, -168, 640, 2, 0xFFE0A020, 0, 40.0f));
    FEngObjectDesc header = DemoPackageCaption(202, "ONLINE_HEADER", kOnlineHeader, 0, -160, "ONLINE", kSmallFont);
    // Starts with alpha 0, so the caption is invisible until "Show" turns it opaque green; "Hide"
    // returns it to this same transparent white. The panel below is hidden by a flag instead.
    header.Start = FEngObjectStart(2, 0, -160, 5.0f, 1, 1, 0x00FFFFFF);
    header.Scripts.push_back(DemoColourScript("Show", 0xFF60D060));
    header.Scripts.push_back(DemoColourScript("Hide", 0x00FFFFFF));
    p.Objects.push_back(header);
    FEngObjectDesc panel = DemoPackageObject(1, 203, "ONLINE_PANEL", kOnlinePanel, 230, -120, 150, 40, 0xFF183020, 0, 30.0f);
    panel.Flags |= 0x1; // hidden until an online mode shows it
    p.Objects.push_back(panel);
    p.Objects.push_back(DemoPackageCaption(204, "HINT", kOfflineOnly, 0, 150, hint, kSmallFont));
    FEngObjectDesc messenger = DemoPackageObject(5, 205, "ZJ_MESSENGER_GROUP", 0, -280, -196, 1, 1, 0xFFFFFFFF, 0xFFFF);
    messenger.Scripts.push_back(DemoColourScript("Show", 0xFFFFFFFF));
    p.Objects.push_back(messenger);
}

// The mode select: the icon menu of two items over the showroom, a frame around the strip.
FEngPackageDesc ModeSelect()
{
    FEngPackageDesc p = DemoIconMenuPackage(kModeSelect, 2);
    // Moves the title up onto the band, which is 56 high about -196 and so spans -224 to -168. The
    // title is found by its hash here, but by its name in ModeOptions.
    for (FEngObjectDesc &o : p.Objects)
        if (o.NameHash == kTitleObject)
            o.Start = FEngObjectStart(2, 0, -210, 5.0f, 1, 1, 0xFFFFFFFF);
    // Positions are centres: 180 high about -10 reaches from -100 to 80, and the edge, 2 high
    // about 81, sits directly beneath it.
    p.Objects.push_back(DemoPackageObject(1, 210, "STRIP_FRAME", 0, 0, -10, 420, 180, 0xFF0C1424, 0, 60.0f));
    p.Objects.push_back(DemoPackageObject(1, 211, "STRIP_EDGE", 0, 0, 81, 420, 2, 0xFFE0A020, 0, 55.0f));
    AddModeObjects(p, "CHOOSE A RACE TYPE");
    return p;
}

// The mode options: the option list under the title, accept taken by the screen as the button
// message, and the menu object's exit "FORWARD" that tells the screen when it is over.
FEngPackageDesc ModeOptions()
{
    FEngPackageDesc p;
    p.Name = kModeOptions;
    // Only the resource list of this empty icon menu is kept; the objects come from the option
    // list.
    p.Resources = DemoIconMenuPackage(kModeOptions, 0).Resources;
    AddDemoOptionList(p);
    // No increment in the header: erasing moves the next object into slot i, so that slot has to
    // be looked at again. If objects 3 and 4 are both sliders, i stays 3 for both.
    for (size_t i = 0; i < p.Objects.size();)
    {
        FEngObjectDesc &o = p.Objects[i];
        // The rows are choices, no sliders.
        if (o.Name.compare(0, 7, "SLIDER_") == 0)
        {
            // The reference o is no longer valid after this, hence the immediate continue.
            p.Objects.erase(p.Objects.begin() + (long)i);
            continue;
        }
        if (o.Name == "TITLE")
        {
            // The title takes the hash used for it on the mode select too. Clearing the flags also
            // drops the hidden bit, 0x1.
            o.NameHash = kTitleObject;
            o.Flags = 0;
            o.Start = FEngObjectStart(2, 0, -210, 5.0f, 1, 1, 0xFFFFFFFF);
        }
        // Alpha 0 over the full 640 by 480 keeps the background from covering what is drawn behind
        // the package.
        if (o.Name == "BACKGROUND")
            o.Start = FEngObjectStart(1, 0, 0, 100.0f, 640, 480, 0x00000000);
        if (o.Name == "FORWARD")
        {
            // The object found by the name "FORWARD" becomes the menu object and gets a script of
            // that same name. The script's length, its last colour key and its event all use
            // kExitLength, so the message goes out just as the fade ends.
            o.NameHash = kMenuObject;
            FEngScriptDesc forward = FEngInitScript(kExitLength);
            forward.Name = "FORWARD";
            forward.Tracks.push_back(FEngColourTrack((int32_t)kExitLength, {{0, {0, 0, 0, 0}}, {(int32_t)kExitLength, {0, 0, 0, 255}}}));
            forward.Events.push_back({kExitComplete, -1 /* the screens */, kExitLength});
            o.Scripts.push_back(forward);
        }
        i++;
    }
    // Added only after the loop, since growing p.Objects inside it could invalidate o. The frame
    // spans -185 to 65, and its top passes behind the title band, at depth 90 against 50.
    p.Objects.push_back(DemoPackageObject(1, 220, "LIST_FRAME", 0, 0, -60, 460, 250, 0xFF0C1424, 0, 90.0f));
    AddModeObjects(p, "ENTER: CAR SELECT   ESC: BACK");
    p.PackageResponses.push_back({FE_PAD_ACCEPT, {{2, FE_BUTTON_PRESSED}}});
    return p;
}

} // namespace

bool IsDemoQRModePackage(const char *name)
{
    // The comparison is exact: a name in other case or with a folder before it does not match.
    return std::strcmp(name, kModeSelect) == 0 || std::strcmp(name, kModeOptions) == 0;
}

FEngPackageDesc DemoQRModePackage(const char *name)
{
    return std::strcmp(name, kModeSelect) == 0 ? ModeSelect() : ModeOptions();
}

void AppendDemoQRModeTextures(std::vector<TextureDesc> &textures)
{
    // Two rows, for the two items ModeSelect asks of its icon menu.
    const DemoIconRow icons[2] = {{"QR_ICON_CIRCUIT", 0xE9638D3Eu, 0xFF30A0E0, DEMO_ICON_CIRCUIT},
                  {"QR_ICON_DRIFT", 0x00119144u, 0xFFE05030, DEMO_ICON_DRIFT}};
    AppendDemoIconTextures(textures, icons, DEMO_ICON_ACCENT_TILE);
}

// "NONE" is listed twice under different hashes because German needs two forms: KEINER for the
// traffic, KEINES for the time limit.
void AddDemoQRModeStrings(LanguageDesc &language, bool german)
{
    // The umlauts are single Latin-1 bytes. A hex escape swallows every hex digit after it, so the
    // string with \xdc is split before its C; the others go on with R or N, which are no hex
    // digits, and need no split.
    const DemoLabel labels[] = {
        {0x05416105u, "QUICK RACE", "SCHNELLES RENNEN"},
        {0xEF9F780Du, "TWO-PLAYER RACE", "ZWEI SPIELER"},
        {0xB6068C57u, "ONLINE RACE", "ONLINE-RENNEN"},
        {0x47B276EFu, "LAN RACE", "LAN-RENNEN"},
        {0x47597606u, "RACE OPTIONS", "RENNOPTIONEN"},
        {0x7D7A6E0Eu, "TWO-PLAYER OPTIONS", "OPTIONEN ZWEI SPIELER"},
        {0x5D2B0B43u, "ROOM OPTIONS", "RAUMOPTIONEN"},
        {0x245448DBu, "LAN ROOM OPTIONS", "LAN-RAUMOPTIONEN"},
        {0xA88FFEB4u, "DIRECTION", "RICHTUNG"},
        {0x22F254AFu, "REVERSE", "R\xdc" "CKW\xc4RTS"},
        {0x9E4C4648u, "FORWARD", "VORW\xc4RTS"},
        {0x48494E83u, "LAPS", "RUNDEN"},
        {0x7FD73849u, "LAP KNOCKOUT", "RUNDEN-KNOCKOUT"},
        {0xEB9DFC09u, "TRAFFIC", "VERKEHR"},
        {0x896BCB4Du, "NONE", "KEINER"},
        {0xB6BD9C95u, "LIGHT", "WENIG"},
        {0x907C555Eu, "MEDIUM", "MITTEL"},
        {0xB672F15Au, "HEAVY", "VIEL"},
        {0x3384A679u, "OPPONENTS", "GEGNER"},
        {0x4D156786u, "AI SKILL", "KI-K\xd6NNEN"},
        {0x8B8E913Au, "CATCH-UP", "AUFHOLEN"},
        {0x81CAA8E6u, "POINTS TO WIN", "PUNKTE ZUM SIEG"},
        {0x2F8344EAu, "NO LIMIT", "KEIN LIMIT"},
        {0xFE407A18u, "TIME LIMIT", "ZEITLIMIT"},
        {0x53B157FCu, "NONE", "KEINES"},
        {0x542110C3u, "MIN", "MIN"},
    };
    AddDemoLabels(language, german, labels);
}
