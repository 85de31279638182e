#include "tools/DemoCareerCribData.h"

#include "base/StringHash.h"
#include "feng/FEObject.h"
#include "feng/input/FEPadMessages.h"
#include "tools/DemoFrontEndData.h"
#include "tools/DemoIconTextures.h"
#include "tools/DemoLabels.h"
#include "tools/DemoPackageObjects.h"
#include "tools/DemoTrackMap.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace
{

const char kStartCareer[] = "UI_StartCareer.fng";
const char kCrib[] = "UI_CareerCrib.fng";
const char kWorldMap[] = "UI_CareerWorldMap.fng";
const uint32_t kBodyFont = 2, kTitleFont = 3, kSmallFont = 4;
const int kCribItems = 8;
const int kEventIcons = 62;
const int kFirstRegionMap = 4500, kRegionMaps = 5;

// A hidden object whose "Init" tells the screen that the package is up (INIT_COMPLETE).
FEngObjectDesc InitSignal(uint32_t guid)
{
    FEngObjectDesc o = DemoPackageObject(1, guid, "INIT_SIGNAL", 0, 0, 0, 1, 1, 0x00000000, 0, 1.0f);
    o.Scripts[0] = FEngInitScript(12);
    o.Scripts[0].Events.push_back({0x35F8620Bu, -1, 12});
    return o;
}

// An icon menu of `items` templates (the demo icon menu makes those beyond the main menu's five)
// with its own title, the strip's frame and hint and the init signal.
FEngPackageDesc IconMenu(const char *name, int items, const char *title, const char *hint)
{
    FEngPackageDesc p = DemoIconMenuPackage(name, items);
    for (FEngObjectDesc &o : p.Objects)
        if (o.Name == "TITLE")
            o = DemoPackageCaption(o.GUID, "TITLE", 0x42ADB44Cu, 0, -200, title, kTitleFont);
    AddDemoMenuStripFrame(p, 580, 0xC0101A2A, 0xFF30C0E0, hint);
    p.Objects.push_back(InitSignal(313));
    return p;
}

// An object moved to a centre (x, y) and size, its colour and depth kept.
void Place(FEngObjectDesc &o, float x, float y, float w, float h)
{
    const float words[4][2] = {{7, x}, {8, y}, {14, w}, {15, h}};
    for (const auto &word : words)
        std::memcpy(&o.Start[(size_t)word[0]], &word[1], sizeof(float));
}

// The crib and the start of a career stand over the showroom's car: the menu is a band along the
// screen's foot, over the platform's rim, with smaller icons, the current item's name under them
// and the hint under the title, so that the car shows whole above it. The icon templates start
// hidden: the strip shows those it fills (the crib one fewer before the world map opens).
void LayOutAlongTheFoot(FEngPackageDesc &p)
{
    const float band = 146.0f, bandHeight = 88.0f, bandWidth = 520.0f, icons = 130.0f, icon = 56.0f;
    for (FEngObjectDesc &o : p.Objects)
    {
        int item = 0;
        if (o.Name == "STRIP_FRAME")
            Place(o, 0, band, bandWidth, bandHeight);
        else if (o.Name == "STRIP_EDGE")
            Place(o, 0, band - bandHeight * 0.5f - 1.0f, bandWidth, 2);
        else if (o.Name == "HINT")
            Place(o, 0, -172, 1, 1);
        else if (o.Name == "OPTION_MASTER")
            Place(o, 0, icons, icon, icon);
        else if (std::sscanf(o.Name.c_str(), "option_%d", &item) == 1)
        {
            Place(o, 0, icons, icon, icon);
            o.Flags |= FE_OBJ_HIDDEN;
        }
        // The current item's marks: a bar under its icon, the lock in the bar's middle.
        else if (o.Name == "BUTTON_MASTER")
            Place(o, 0, icons + icon * 0.5f + 4.0f, icon, 4);
        else if (o.Name == "LOCK_MASTER")
            Place(o, 0, icons + icon * 0.5f + 4.0f, 8, 8);
        else if (o.Name == "ScrollBar_Arrow_1")
            Place(o, -bandWidth * 0.5f + 14.0f, icons, 12, 24);
        else if (o.Name == "ScrollBar_Arrow_2")
            Place(o, bandWidth * 0.5f - 14.0f, icons, 12, 24);
        else if (o.Name == "ICON_TITLE")
            Place(o, 0, band + bandHeight * 0.5f - 18.0f, 1, 1);
        // The current item's description (the unnamed text) under the hint.
        else if (o.Type == FE_OBJECT_STRING && o.Name.empty())
            Place(o, 0, -150, 1, 1);
    }
}

FEngPackageDesc WorldMap()
{
    FEngPackageDesc p;
    p.Name = kWorldMap;
    p.Resources = DemoIconMenuPackage(kWorldMap, 0).Resources;
    uint32_t guid = 1;
    p.Objects.push_back(DemoPackageObject(1, guid++, "BACKGROUND", 0, 0, 0, 640, 480, 0xE00C1420, 0, 100.0f));
    p.Objects.push_back(DemoPackageCaption(guid++, "TITLE", 0x42ADB44Cu, 0, -210, "WORLD MAP", kTitleFont));
    // The map on the left, its frame behind it.
    p.Objects.push_back(DemoPackageObject(1, guid++, "MAP_FRAME", 0, -180, -40, 232, 232, 0xFF30C0E0, 0, 70.0f));
    p.Objects.push_back(DemoPackageObject(1, guid++, "MAP_BACK", 0, -180, -40, 224, 224, 0xFF101C2C, 0, 60.0f));
    p.Objects.push_back(DemoPackageObject(1, guid++, "Track2000_map", 0x90FE80F3u, -180, -40, 224, 224, 0xFFFFFFFF, 0,
                                          50.0f));
    // The region row between its arrows, the list's backing and bar.
    p.Objects.push_back(DemoPackageObject(1, guid++, "ScrollBar_Backing", 0, 150, -170, 220, 28, 0xFF1C2A3C, 0, 60.0f));
    p.Objects.push_back(DemoPackageCaption(guid++, "REGION_ROW", 0xC8E97C9Cu, 150, -178, "", kBodyFont));
    p.Objects.push_back(DemoPackageObject(1, guid++, "ScrollBar_Arrow_1", 0x444969FDu, 30, -170, 14, 24, 0xFFE0A020, 0));
    p.Objects.push_back(DemoPackageObject(1, guid++, "ScrollBar_Arrow_2", 0x444969FEu, 270, -170, 14, 24, 0xFFE0A020, 0));
    // The five label and value rows.
    for (uint32_t i = 0; i < 5; i++)
    {
        const float y = -120.0f + 30.0f * (float)i + (i == 4 ? 10.0f : 0.0f);
        char name[24];
        std::snprintf(name, sizeof(name), "LABEL_%u", i);
        p.Objects.push_back(DemoPackageCaption(guid++, name, 0x4D2F5C61u + i, i == 4 ? 140.0f : 90.0f, y, "", kSmallFont));
        std::snprintf(name, sizeof(name), "VALUE_%u", i);
        p.Objects.push_back(DemoPackageCaption(guid++, name, 0x23EAE8B9u + i, 220, y, "", kSmallFont));
    }
    // The event icons: the strip's centre "MINI_MASTER" (hidden template), the items and the entry
    // arrows above and below.
    // The strip's centre, a box behind the current icon that a mouse press accepts.
    p.Objects.push_back(DemoPackageObject(1, guid++, "MINI_MASTER", 0x38E39AD7u, 150, 150, 48, 48, 0xC0E0A020, 0, 20.0f));
    for (int i = 1; i <= kEventIcons; i++)
    {
        char name[24];
        std::snprintf(name, sizeof(name), "EVENT_ICONS%d", i);
        p.Objects.push_back(DemoPackageObject(1, guid++, name, FEHashUpper(name), 150, 150, 40, 40, 0xFFFFFFFF, 0));
    }
    p.Objects.push_back(DemoPackageObject(1, guid++, "ENTRY_PREV", 0x640F0F22u, 150, 116, 24, 10, 0xFFE0A020, 0));
    p.Objects.push_back(DemoPackageObject(1, guid++, "ENTRY_NEXT", 0x640F0F23u, 150, 184, 24, 10, 0xFFE0A020, 0));
    FEngObjectDesc veil = DemoPackageObject(1, guid++, "MENU", 0x47FF4E7Cu, 0, 0, 640, 480, 0x00000000, 0, 1.0f);
    veil.Scripts.push_back(DemoColourScript("DIM", 0x80000000));
    veil.Scripts.push_back(DemoColourScript("UNDIM", 0x00000000));
    p.Objects.push_back(veil);
    p.Objects.push_back(InitSignal(guid++));
    const uint32_t padMessages[] = {FE_PAD_LEFT, FE_PAD_RIGHT, FE_PAD_UP, FE_PAD_DOWN, FE_PAD_ACCEPT, FE_PAD_BACK};
    for (uint32_t m : padMessages)
        p.PackageResponses.push_back({m, {{2, m}}});
    return p;
}

} // namespace

bool IsDemoCareerCribPackage(const char *name)
{
    for (const char *package : {kStartCareer, kCrib, kWorldMap})
        if (std::strcmp(name, package) == 0)
            return true;
    return false;
}

FEngPackageDesc DemoCareerCribPackage(const char *name)
{
    if (std::strcmp(name, kCrib) == 0)
    {
        FEngPackageDesc p = IconMenu(kCrib, kCribItems, "THE CRIB", "HOME OF YOUR CREW AND YOUR CARS");
        LayOutAlongTheFoot(p);
        return p;
    }
    if (std::strcmp(name, kStartCareer) == 0)
    {
        // The start of a career stands over the showroom's car as well.
        FEngPackageDesc p = IconMenu(kStartCareer, 3, "CAREER", "YOUR STORY ON THE STREETS");
        LayOutAlongTheFoot(p);
        return p;
    }
    return WorldMap();
}

void AppendDemoCareerCribTextures(std::vector<TextureDesc> &textures)
{
    const DemoIconRow icons[] = {
        {"CRIB_ICON_CITY", 0xA230CD88u, 0xFF40C0E0, DEMO_ICON_ROAD},
        {"CRIB_ICON_WORLD_MAP", 0x22F2CEABu, 0xFF60D060, DEMO_ICON_GLOBE},
        {"CRIB_ICON_CAR_SELECT", 0xA964095Bu, 0xFFE0A020, DEMO_ICON_STEERING_WHEEL},
        {"CRIB_ICON_PARTS", 0x511F9D75u, 0xFFE06030, DEMO_ICON_WRENCH},
        {"CRIB_ICON_TEST_DRIVE", 0x7A9B397Au, 0xFFB070E0, DEMO_ICON_CIRCUIT},
        {"CRIB_ICON_REWARDS", 0x49D2E3DEu, 0xFFE0C040, DEMO_ICON_TROPHY},
        {"CRIB_ICON_SAVE", 0x8ADA6FD4u, 0xFF3080E0, DEMO_ICON_GAMEPAD},
        {"CRIB_ICON_MAIN_MENU", 0xFC39853Fu, 0xFFC0C0C0, DEMO_ICON_PLAYER},
        {"CAREER_ICON_NEW", 0x3CB92E26u, 0xFF60D060, DEMO_ICON_CHECKERED_FLAG},
        {"CAREER_ICON_LOAD", 0x72C87F3Cu, 0xFF3080E0, DEMO_ICON_MUSIC_NOTE},
    };
    AppendDemoIconTextures(textures, icons, DEMO_ICON_ACCENT_TILE);
    textures.push_back(DemoIconTexture("H2_MINI_ICON", FEHashUpper("H2_MINI_ICON"), 0xFFE0A020, DEMO_ICON_CHECKERED_FLAG,
                                       DEMO_ICON_ONE_HUE));
}

void AddDemoCareerCribStrings(LanguageDesc &language, bool german)
{
    const DemoLabel labels[] = {
        {0x194EFA7Au, "HIT THE STREETS", "AUF DIE STRASSE"},
        {0x9C07CA52u, "WORLD MAP", "WELTKARTE"},
        {0x451879E2u, "MY CARS", "MEINE AUTOS"},
        {0xABB24BBCu, "CHANGE PARTS", "TEILE WECHSELN"},
        {0x8513F2C0u, "TEST DRIVE", "PROBEFAHRT"},
        {0xCE62C0BFu, "REWARDS", "BELOHNUNGEN"},
        {0x03EC7395u, "SAVE", "SPEICHERN"},
        {0x046E7D84u, "MAIN MENU", "HAUPTMEN\xdc"},
        {0x88579775u, "YES", "JA"},
        {0xBE503981u, "NO", "NEIN"},
        {0xB10AE56Fu, "TAKE YOUR CAR FOR A TEST DRIVE?", "PROBEFAHRT MIT DEINEM AUTO?"},
        {0xCB5E3178u, "LEAVE THE CAREER FOR THE MAIN MENU?", "KARRIERE F\xdcR DAS HAUPTMEN\xdc VERLASSEN?"},
        {0x5E7E1192u, "CAREER", "KARRIERE"},
        {0xE072DB21u, "RESUME CAREER", "KARRIERE FORTSETZEN"},
        {0x97B1DCDAu, "NEW CAREER", "NEUE KARRIERE"},
        {0xAA3F09D8u, "LOAD PROFILE", "PROFIL LADEN"},
        {0x0A96B270u, "DISTRICT %d", "BEZIRK %d"},
        {0xED8CA191u, "STATUS", "STATUS"},
        {0xD11ECD79u, "OPEN", "OFFEN"},
        {0x7F904AE8u, "RACE", "RENNEN"},
        {0x7019ADD7u, "LENGTH", "L\xc4NGE"},
        {0x4E0A36A0u, "BEST SCORE", "BESTE PUNKTZAHL"},
        {0x268D063Cu, "CIRCUIT", "RUNDKURS"},
        {0xBA613729u, "SPRINT", "SPRINT"},
        {0x0FDA6758u, "STREET X", "STREET X"},
        {0x40C91BA7u, "DRAG", "DRAG"},
        {0x59ECB2C2u, "DRIFT", "DRIFT"},
        {0xEC9488BBu, "RACE THIS EVENT NOW?", "DIESES RENNEN JETZT FAHREN?"},
    };
    AddDemoLabels(language, german, labels);
    language.Strings.push_back({bStringHash("Untitled Race"), german ? "RENNEN" : "RACE"});
    const char *const regions[2][6] = {
        {"THE HARBOUR: EVERY CREW STARTS HERE.", "OLD TOWN: THE FIRST REAL RIVALS.",
         "THE STRIP: WIDE ROADS, FAST MONEY.", "THE HILLS: TIGHT BENDS ON HIGH.",
         "DOWNTOWN: THE TOP CREWS.", "THE AIRPORT: THE LAST RUNWAY."},
        {"DER HAFEN: HIER STARTET JEDE CREW.", "ALTSTADT: DIE ERSTEN RIVALEN.",
         "DER STRIP: BREITE STRASSEN.", "DIE H\xdcGEL: ENGE KURVEN.",
         "INNENSTADT: DIE BESTEN CREWS.", "DER FLUGHAFEN: DIE LETZTE PISTE."}};
    for (int r = 0; r < 6; r++)
    {
        const std::string name = "UI_CRIB_REGION_" + std::to_string(r) + "_COMMENT";
        language.Strings.push_back({FEHashUpper(name.c_str()), regions[german ? 1 : 0][r]});
    }
    for (int track : {4021, 4177})
    {
        const std::string name = "LANGUAGE_QR_TRACK_" + std::to_string(track) + "_COMMENT";
        language.Strings.push_back(
            {FEHashUpper(name.c_str()), german ? "EINE RUNDE DURCH DAS HAFENVIERTEL." : "A LAP OF THE HARBOUR DISTRICT."});
    }
}

// The region maps: the region's roads as the track lists draw them, each region's ground tinted
// a little differently so that the districts tell apart.
void AppendDemoRegionMapFiles(std::vector<DemoFile> &files)
{
    const std::vector<uint32_t> roads = DrawDemoTrackMapTexels(false);
    const uint32_t tints[kRegionMaps] = {0x000C0000u, 0x00000C00u, 0x0000000Cu, 0x000C0C00u, 0x000C000Cu};
    for (int i = 0; i < kRegionMaps; i++)
    {
        std::vector<uint32_t> texels = roads;
        for (uint32_t &t : texels)
            t = (t & 0xFF000000u) | ((t & 0x00F0F0F0u) + tints[i]);
        const int number = kFirstRegionMap + i;
        files.push_back({"TRACKS\\TRACKMAP" + std::to_string(number) + ".bin", BuildTrackMapBundle(number, texels)});
    }
}
