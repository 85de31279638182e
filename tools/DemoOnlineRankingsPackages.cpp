/*
 * Builds the rankings menu, the personal statistics page, the ladder, the leader boards and the
 * career view, with the menu's icons and the texts for them. DemoOnlineRankingsPackage picks a
 * builder by name. Apart from the menu, which adapts a ready icon strip, each page starts from
 * Base and appends its own objects; one function serves both the personal page and the career
 * view. GUIDs on these pages are written by hand in blocks, Base giving 2 and 3 to its root and
 * title, so a new object needs a number that no other part of the same page uses.
 */
#include "tools/DemoOnlineRankingsPackages.h"

#include "base/StringHash.h"
#include "feng/input/FEPadMessages.h"
#include "tools/DemoFrontEndData.h"
#include "tools/DemoIconTextures.h"
#include "tools/DemoPackageParts.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace
{
using namespace DemoPackageParts;

const char *const kMenu = "UI_OLRankings.fng";
const char *const kPersonal = "UI_OLRankings_Personal.fng";
const char *const kOverall = "UI_OLRankings_Overall.fng";
const char *const kMonthly = "UI_OLRankings_Monthly.fng";
const char *const kCareer = "UI_OLViewCareer.fng";

const uint32_t kRoot = 0x47FF4E7Cu;
const uint32_t kExitComplete = 0xE1FDE1D1u;
const uint32_t kPanel = 0xF0142238u, kRowColour = 0xFF1C3048u, kAccent = 0xFF30C0E0u;

uint32_t Own(const char *name)
{
    // Defined ahead of kTexts because that table calls it for its last rows. Own is not constexpr,
    // so the table may be filled at start-up; do not read it from another static object's
    // initialiser.
    return FEHashUpper(name);
}

struct RankText
{
    uint32_t Label;
    const char *English;
    const char *German;
};

// The statistic rows of the personal page and the career view: the value object's hash and the
// row's caption.
struct StatRow
{
    uint32_t Value;
    const char *Caption;
};
// Position decides the place on the page: AddStatistics puts the first six rows in the left column
// and the other five in the right. Captions are names, hashed with Own when the page is built;
// each needs a row in kTexts.
const StatRow kStatRows[] = {
    {0xBC790617u, "OL_STAT_RACES"},    {0xBC790618u, "OL_STAT_WINS"},      {0xBC790619u, "OL_STAT_LOSSES"},
    {0xBC79061Au, "OL_STAT_WIN_RATE"}, {0xBC79061Bu, "OL_STAT_FINISHED"},  {0xBC79061Cu, "OL_STAT_PODIUM"},
    {0xBC79061Du, "OL_STAT_TOP_SPEED"}, {0xBC79061Eu, "OL_STAT_BEST_LAP"}, {0xBC79061Fu, "OL_STAT_BEST_RACE"},
    {0x4B99C928u, "OL_STAT_EVENTS"},   {0x4B99C927u, "OL_STAT_DISTANCE"},
};

// One table holds both ready hashes and names hashed with Own, which lets
// AddDemoOnlineRankingsStrings add everything in a single pass. Literals are split after an escape
// where the next letter is a hex digit, as between N\xc4 and CHSTE.
const RankText kTexts[] = {
    {0xBC782557u, "ONLINE RANKINGS", "ONLINE-RANGLISTEN"},
    {0x3BFE592Cu, "MY STATISTICS", "MEINE STATISTIK"},
    {0x553EDA6Bu, "LADDERS", "RANGLISTEN"},
    {0x29742F2Du, "LEADER BOARDS", "BESTENLISTEN"},
    {0x40FAF14Bu, "ALL TIME", "ALLE ZEITEN"},
    {0x703970F8u, "THIS MONTH", "DIESER MONAT"},
    {0x5EB0ABE1u, "MIN", "MIN"},
    {0xE74B7E13u, "KM/H", "KM/H"},
    {0x6CF6E689u, "The rankings could not be read.", "Die Ranglisten konnten nicht gelesen werden."},
    {0xEC3905C1u, "Reading the statistics...", "Die Statistik wird gelesen..."},
    {0x12DF9F4Fu, "Reading the ladder...", "Die Rangliste wird gelesen..."},
    {0xFF29E90Fu, "RACES", "RENNEN"},
    {0xA1FA715Fu, "WINS", "SIEGE"},
    {0xF122E057u, "LOSSES", "NIEDERLAGEN"},
    {0xE84E015Cu, "WIN %", "SIEG %"},
    {0xA1F55FBFu, "NEXT TIER", "N\xc4" "CHSTE STUFE"},
    {0x053D8734u, "CAREER OF %s", "KARRIERE VON %s"},
    {0xB6AAE6A6u, "The player's statistics could not be requested.",
     "Die Statistik des Spielers konnte nicht angefordert werden."},
    {0x4F8406C2u, "The player's statistics could not be read.",
     "Die Statistik des Spielers konnte nicht gelesen werden."},
    // The ten tiers, lowest first.
    {0x2DC3A547u, "ROOKIE", "NEULING"},
    {0x2DC3A548u, "AMATEUR", "AMATEUR"},
    {0x2DC3A549u, "STREET RACER", "STRASSENFAHRER"},
    {0x2DC3A54Au, "CONTENDER", "HERAUSFORDERER"},
    {0x2DC3A54Bu, "RIVAL", "RIVALE"},
    {0x2DC3A54Cu, "VETERAN", "VETERAN"},
    {0x2DC3A54Du, "PRO", "PROFI"},
    {0x2DC3A54Eu, "MASTER", "MEISTER"},
    {0x2DC3A54Fu, "LEGEND", "LEGENDE"},
    {0x2DC3A550u, "ELITE", "ELITE"},
    // The race types on the leader boards (the ladders' names are the race menus' own).
    {0x719AFE9Eu, "CIRCUIT", "RUNDKURS"},
    {0xF600C82Bu, "POINT TO POINT", "PUNKT ZU PUNKT"},
    {0xE8140569u, "DRAG", "DRAG"},
    {0x36C5FAE4u, "DRIFT", "DRIFT"},
    {0x0B24883Au, "SPRINT", "SPRINT"},
    {0x8CB6E51Eu, "KNOCKOUT", "KNOCKOUT"},
    // The leader boards' second rows.
    {0xBC8BF7F0u, "RUNNER-UP", "ZWEITER"},
    {0xF18A58BDu, "RUNNER-UP", "ZWEITER"},
    {0x78671DB6u, "RUNNER-UP", "ZWEITER"},
    {0xB561DD7Bu, "RUNNER-UP", "ZWEITER"},
    {0xDE9E588Cu, "RUNNER-UP", "ZWEITER"},
    {0x0E3B7E70u, "RUNNER-UP", "ZWEITER"},
    // Captions of our own.
    {Own("OL_STAT_RACES"), "RACES", "RENNEN"},
    {Own("OL_STAT_WINS"), "WINS", "SIEGE"},
    {Own("OL_STAT_LOSSES"), "LOSSES", "NIEDERLAGEN"},
    {Own("OL_STAT_WIN_RATE"), "WIN RATE", "SIEGQUOTE"},
    {Own("OL_STAT_FINISHED"), "RACES FINISHED", "BEENDETE RENNEN"},
    {Own("OL_STAT_PODIUM"), "FINISHED SECOND", "ALS ZWEITER BEENDET"},
    {Own("OL_STAT_TOP_SPEED"), "TOP SPEED", "H\xd6" "CHSTGESCHWINDIGKEIT"},
    {Own("OL_STAT_BEST_LAP"), "BEST LAP", "BESTE RUNDE"},
    {Own("OL_STAT_BEST_RACE"), "BEST RACE", "BESTES RENNEN"},
    {Own("OL_STAT_EVENTS"), "RANKED EVENTS", "GEWERTETE RENNEN"},
    {Own("OL_STAT_DISTANCE"), "DISTANCE", "STRECKE"},
    {Own("OL_RANK_COLUMN_RANK"), "RANK", "RANG"},
    {Own("OL_RANK_COLUMN_NAME"), "DRIVER", "FAHRER"},
    {Own("OL_RANK_COLUMN_POINTS"), "POINTS", "PUNKTE"},
    {Own("OL_RANK_ELITE"), "ELITE TIER", "ELITE-STUFE"},
    {Own("OL_CAREER_BACK"), "BACK", "ZUR\xdc" "CK"},
    {Own("OL_RANK_HINT_LADDER"), "LT / RT RACE TYPE   LEFT / RIGHT COLUMNS", "LT / RT RENNART   LINKS / RECHTS SPALTEN"},
    {Own("OL_RANK_HINT_BOARDS"), "LEFT / RIGHT ALL TIME OR THIS MONTH", "LINKS / RECHTS ALLE ZEITEN ODER MONAT"},
};

// A colour script of a name that sets the object's colour at once.
FEngScriptDesc Colour(const char *name, uint32_t argb)
{
    FEngScriptDesc s = Script(name, 0);
    // The channels are unpacked from the low byte up: 0x80000000 becomes 0, 0, 0, 128. With one
    // key at time 0 there is no fade.
    s.Tracks.push_back(FEngColourTrack(0, {{0, {argb & 0xFF, argb >> 8 & 0xFF, argb >> 16 & 0xFF, argb >> 24}}}));
    return s;
}

FEngObjectDesc Panel(uint32_t guid, const char *name, float x, float y, float w, float h, uint32_t argb)
{
    return Placed(1, guid, name, 0, x, y, w, h, argb, 0);
}

// The package's base: the backdrop that tells the screen it is up, the root with its dim looks
// and its exit, the title and the pad messages passed to the screen.
FEngPackageDesc Base(const char *name, uint32_t backdrop)
{
    FEngPackageDesc p = ShellBase(name);
    // The backdrop goes in before the root and the title; Personal reaches it as Objects[0] for
    // the career view, so nothing may be put ahead of it.
    p.Objects.push_back(Backdrop(backdrop));
    FEngObjectDesc root = Placed(1, 2, "", kRoot, 0, 0, 640, 480, 0x00000000, 0);
    // Replaces the start that Placed made: depth 1, fully transparent, 640 by 480, so the root can
    // shade what lies behind it when a script gives it alpha.
    root.Start = FEngObjectStart(1, 0, 0, 1.0f, 640, 480, 0x00000000);
    root.Scripts.push_back(Colour("DIM", 0x80000000u));
    root.Scripts.push_back(Colour("UNDIM", 0x00000000u));
    FEngScriptDesc forward = Script("FORWARD", 120);
    forward.Tracks.push_back(FEngColourTrack(120, {{0, {0, 0, 0, 0}}, {120, {0, 0, 0, 255}}}));
    // The exit event is set for time 120, the moment the fade reaches alpha 255; sent earlier, it
    // would announce the exit before the screen is dark.
    forward.Events.push_back({kExitComplete, -1, 120});
    root.Scripts.push_back(forward);
    p.Objects.push_back(root);
    p.Objects.push_back(Label(3, "Header_text", 0, 0, -212, 0, "", kTitleFont, kCentreAcross));
    PassToScreen(p, {FE_PAD_UP, FE_PAD_DOWN, FE_PAD_LEFT, FE_PAD_RIGHT, FE_PAD_ACCEPT, FE_PAD_BACK, FE_PAD_LTRIGGER,
                     FE_PAD_RTRIGGER});
    return p;
}

// The performance bar: its backing, fill, handle and (on the ladders) its corner.
void AddPerformanceBar(FEngPackageDesc &p, uint32_t guid, const char *fill, bool corner, float y)
{
    // Uses guid to guid + 2, and guid + 3 when there is a corner. The backing is centred on 0 and
    // 300 wide, so the corner at 150 sits on its right end.
    p.Objects.push_back(Panel(guid, "performance_backing", 0, y, 300, 20, 0xFF243A54));
    // The fill and the handle in front of the backing, the handle the taller.
    FEngObjectDesc bar = Panel(guid + 1, fill, 0, y, 208, 8, kAccent);
    bar.Start = FEngObjectStart(1, 0, y, 9.0f, 208, 8, kAccent);
    p.Objects.push_back(bar);
    FEngObjectDesc tab = Panel(guid + 2, "performance_tab", 0, y, 10, 16, 0xFFE0E0E0);
    tab.Start = FEngObjectStart(1, 0, y, 8.0f, 10, 16, 0xFFE0E0E0);
    p.Objects.push_back(tab);
    if (corner)
        p.Objects.push_back(Panel(guid + 3, "performance_corner", 150, y, 6, 20, 0xFFE0A020));
}

// The statistics of a user in two columns, captions left and values right, under the name.
void AddStatistics(FEngPackageDesc &p, uint32_t guid, float top)
{
    // guid is a copy, so the caller must leave room itself: one name and three objects for each of
    // eleven rows take 34 numbers, 20 to 53 when called from Personal.
    p.Objects.push_back(Label(guid++, "Player_Name", 0, 0, top - 34, 0, "", kBodyFont, kCentreAcross));
    int i = 0;
    for (const StatRow &row : kStatRows)
    {
        // Counting from 0, rows 0 to 5 fill the left column and 6 to 10 the right. With top =
        // -110, row 8 lands at x = 10, y = -110 + 30 * 2 = -50. A twelfth entry would still fit; a
        // thirteenth would go back to the top of the right column (12 % 6 = 0) and cover row 6.
        const float x = i < 6 ? -280.0f : 10.0f;
        const float y = top + 30.0f * (float)(i % 6);
        p.Objects.push_back(Panel(guid++, "", x + 130, y, 272, 24, kRowColour));
        p.Objects.push_back(Label(guid++, "", 0, x + 6, y, Own(row.Caption), "", kSmallFont, kLeftCentredDown));
        p.Objects.push_back(Label(guid++, "", row.Value, x + 170, y, 0, "", kBodyFont, kLeftCentredDown));
        i++;
    }
}

FEngPackageDesc Menu()
{
    FEngPackageDesc p = DemoIconMenuPackage(kMenu, 3);
    for (FEngObjectDesc &o : p.Objects)
        if (o.Name == "TITLE")
        {
            // The replacement keeps the strip's GUID, read from o before the assignment overwrites
            // it.
            o = Label(o.GUID, "Header_text", 0, 0, -200, 0, "", kTitleFont, kCentreAcross);
            o.Start = FEngObjectStart(2, 0, -200, 5.0f, 1, 1, 0xFFFFFFFF);
        }
    return p;
}

FEngPackageDesc Personal(const char *name, bool career)
{
    FEngPackageDesc p = Base(name, 0xFF0E1A2A);
    if (career)
    {
        // Only the backdrop's start is replaced, giving it the size and colour of a 600 by 420
        // panel; whatever else Backdrop set on it stays.
        p.Objects[0].Start = FEngObjectStart(1, 0, 0, 100.0f, 600, 420, kPanel);
        // GUIDs 10 and 11 lie in the gap between Base's 3 and the statistics' 20, so both forms of
        // the page number the rest alike.
        p.Objects.push_back(Panel(10, "UI_PC_BACK", -260, 185, 80, 26, 0xFF304868));
        p.Objects.push_back(Label(11, "", 0, -260, 185, Own("OL_CAREER_BACK"), "", kSmallFont, kCentred));
    }
    AddStatistics(p, 20, -110);
    AddPerformanceBar(p, 80, "performance_bar3", false, 120);
    return p;
}

// One ladder row: the highlight bar, the rank, the name, the points and the three columns.
void AddLadderRow(FEngPackageDesc &p, int row, float y)
{
    // Each row owns ten numbers and uses seven: row 3 takes 130 to 136, row 10 takes 200 to 206.
    // The numbers Overall writes out for its other objects stay below 100.
    const uint32_t guid = 100 + 10 * (uint32_t)row;
    const std::string n = std::to_string(row);
    FEngObjectDesc bar = Panel(guid, ("High_Light_Bar_" + n).c_str(), 0, y, 580, 22, row == 10 ? 0xFF2A3E20 : kRowColour);
    RowLooks(bar, row == 10 ? 0xFF2A3E20 : kRowColour);
    p.Objects.push_back(bar);
    FEngObjectDesc rank = Label(guid + 1, ("RANK_TEXT_" + n).c_str(), 0, -280, y, 0, "", kBodyFont, kLeftCentredDown);
    RowLooks(rank, 0xFFFFFFFF);
    p.Objects.push_back(rank);
    p.Objects.push_back(Label(guid + 2, ("RANK_NAME_" + n).c_str(), 0, -215, y, 0, "", kBodyFont, kLeftCentredDown));
    p.Objects.push_back(Label(guid + 3, ("RANK_POINTS_" + n).c_str(), 0, 10, y, 0, "", kBodyFont, kCentred));
    // For column 2 of row 3 this gives ROW_2_VALUE_3, GUID 135, at x = 170, under the head ROW_2
    // that Overall puts at the same x.
    for (int column = 1; column <= 3; column++)
        p.Objects.push_back(Label(guid + 3 + (uint32_t)column,
                                  ("ROW_" + std::to_string(column) + "_VALUE_" + n).c_str(), 0,
                                  20.0f + 75.0f * (float)column, y, 0, "", kBodyFont, kCentred));
}

// A horizontal scroll bar of the six parts (the arrows at the ends).
void AddHorizontalBar(FEngPackageDesc &p, uint32_t guid, const char *base, float x, float y, float width)
{
    // Names, positions and widths are parallel arrays, and the colour test below goes by the same
    // index (1 the handle, 2 and 3 the arrows), so a reordering must touch all four. For x = 170
    // and width 180 the arrows stand at 68 and 272, 12 beyond the backing's ends at 80 and 260.
    const char *const parts[6] = {"_Backing", "_Handle", "_Arrow_1", "_Arrow_2", "_Backing_End_1", "_Backing_End_2"};
    const float xs[6] = {x, x - width / 4, x - width / 2 - 12, x + width / 2 + 12, x - width / 2, x + width / 2};
    const float ws[6] = {width, width * 3 / 4, 16, 16, 4, 4};
    for (uint32_t i = 0; i < 6; i++)
    {
        const uint32_t colour = i == 1 ? 0xFFE0E0E0 : i == 2 || i == 3 ? kAccent : 0xFF606060;
        FEngObjectDesc o = Panel(guid + i, (std::string(base) + parts[i]).c_str(), xs[i], y, ws[i], 6, colour);
        RowLooks(o, colour);
        p.Objects.push_back(o);
    }
}

FEngPackageDesc Overall()
{
    FEngPackageDesc p = Base(kOverall, 0xFF0E1A2A);
    p.Objects.push_back(Label(4, "TRACKMODE_TYPE", 0, 0, -182, 0, "", kBodyFont, kCentreAcross));
    // The race-type triggers either side of the race type: the clickable image (known by the trigger's
    // name hash) under its caption.
    const struct
    {
        const char *Name;
        uint32_t Image;
        float X;
        const char *Text;
    } triggers[] = {{"PC_LTrigger_Icon", 0xCF6F0439u, -250, "< LT"}, {"PC_RTrigger_Icon", 0xABA93D3Fu, 250, "RT >"}};
    uint32_t guid = 5;
    for (const auto &t : triggers)
    {
        FEngObjectDesc image = Placed(1, guid++, "", t.Image, t.X, -182, 60, 22, 0xFF304868, 0);
        RowLooks(image, 0xFF304868);
        p.Objects.push_back(image);
        p.Objects.push_back(Label(guid++, (std::string(t.Name) + "_Text").c_str(), 0, t.X, -182, 0, t.Text, kSmallFont,
                                  kCentred));
    }
    // Column heads.
    p.Objects.push_back(Label(20, "", 0, -280, -150, Own("OL_RANK_COLUMN_RANK"), "", kSmallFont, kLeftCentredDown));
    p.Objects.push_back(Label(21, "", 0, -215, -150, Own("OL_RANK_COLUMN_NAME"), "", kSmallFont, kLeftCentredDown));
    p.Objects.push_back(Label(22, "", 0, 10, -150, Own("OL_RANK_COLUMN_POINTS"), "", kSmallFont, kCentred));
    // The X formula repeats the one in AddLadderRow and must stay equal to it, or heads and values
    // part.
    for (int column = 1; column <= 3; column++)
        p.Objects.push_back(Label(22 + (uint32_t)column, ("ROW_" + std::to_string(column)).c_str(), 0,
                                  20.0f + 75.0f * (float)column, -150, 0, "", kSmallFont, kCentred));
    AddHorizontalBar(p, 30, "H_ScrollBar", 170, -134, 180);
    // Rows 1 to 9 run from -112 to 80; row 10 is placed apart at 116, with the rule at 99 between
    // them.
    for (int row = 1; row <= 9; row++)
        AddLadderRow(p, row, -112.0f + 24.0f * (float)(row - 1));
    p.Objects.push_back(Panel(40, "", 0, 99, 580, 2, kAccent));
    AddLadderRow(p, 10, 116);
    ScrollBar(p, 50, "ScrollBar", 302, -124, 212);
    // Up, down, left and right: the scroll bars' own arrows (0x444969FD, 0x444969FE, 0x7DDBCA44 and
    // 0x7DDBCA45 to the screen) take the clicks.
    p.Objects.push_back(Label(70, "", 0x69B86FF6u, -290, 160, 0, "", kSmallFont, kLeftCentredDown));
    FEngObjectDesc elite = Label(71, "ELITE_HEADER", 0, 60, 160, Own("OL_RANK_ELITE"), "", kTitleFont, kCentred);
    elite.Scripts.push_back(Colour("show", 0xFFE0C040));
    elite.Scripts.push_back(Colour("hide", 0x00E0C040));
    p.Objects.push_back(elite);
    AddPerformanceBar(p, 80, "performance_bar4", true, 160);
    p.Objects.push_back(Label(90, "", 0, 0, 222, Own("OL_RANK_HINT_LADDER"), "", kSmallFont, kCentreAcross));
    return p;
}

FEngPackageDesc Monthly()
{
    FEngPackageDesc p = Base(kMonthly, 0xFF0E1A2A);
    p.Objects.push_back(Label(4, "RANKMODE_TYPE", 0, 0, -182, 0, "", kBodyFont, kCentreAcross));
    const uint32_t arrows[2] = {0x42AA46C0u, 0x42AA46C1u};
    for (uint32_t i = 0; i < 2; i++)
    {
        FEngObjectDesc arrow = Placed(1, 5 + i, "", arrows[i], i == 0 ? -150.0f : 150.0f, -182, 20, 20, kAccent, 0);
        RowLooks(arrow, kAccent);
        p.Objects.push_back(arrow);
    }
    for (int row = 1; row <= 12; row++)
    {
        // Integer division pairs the rows: 1 and 2 get no extra space, 3 and 4 get 6, 11 and 12
        // get 30. So row 2 is at -122, row 3 at -88 and row 12 at 188: 28 inside a pair, 34 from
        // one pair to the next.
        const float y = -150.0f + 28.0f * (float)(row - 1) + (row > 1 ? 6.0f * (float)((row - 1) / 2) : 0.0f);
        const std::string n = std::to_string(row);
        // Row 12 takes 220 to 223. A fourteenth row would start at 240 (100 + 140), the number of
        // the scroll bar below.
        const uint32_t guid = 100 + 10 * (uint32_t)row;
        p.Objects.push_back(Panel(guid, "", 0, y, 520, 24, row % 2 == 1 ? kRowColour : 0xFF162638));
        p.Objects.push_back(Label(guid + 1, ("RANK_TEXT_" + n).c_str(), 0, -250, y, 0, "",
                                  row % 2 == 1 ? kBodyFont : kSmallFont, kLeftCentredDown));
        p.Objects.push_back(Label(guid + 2, ("RANK_PLAYER_" + n).c_str(), 0, -60, y, 0, "", kBodyFont,
                                  kLeftCentredDown));
        p.Objects.push_back(Label(guid + 3, ("RANK_POINTS_" + n).c_str(), 0, 200, y, 0, "", kBodyFont, kCentred));
    }
    p.Objects.push_back(Panel(240, "VerticalScrollbar", 280, 0, 8, 300, 0xFF606060));
    p.Objects.push_back(Label(241, "", 0, 0, 222, Own("OL_RANK_HINT_BOARDS"), "", kSmallFont, kCentreAcross));
    return p;
}

bool Is(const char *name, const char *package)
{
    return std::strcmp(name, package) == 0;
}
} // namespace

bool IsDemoOnlineRankingsPackage(const char *name)
{
    // Null is turned away here, before strcmp; DemoOnlineRankingsPackage has no such test.
    if (name == nullptr)
        return false;
    for (const char *package : {kMenu, kPersonal, kOverall, kMonthly, kCareer})
        if (Is(name, package))
            return true;
    return false;
}

FEngPackageDesc DemoOnlineRankingsPackage(const char *name)
{
    if (Is(name, kMenu))
        return Menu();
    if (Is(name, kOverall))
        return Overall();
    if (Is(name, kMonthly))
        return Monthly();
    // Whatever is not the menu, ladder, boards or career view becomes the personal page, an
    // unknown name included. The constants are passed on instead of name, so the package is built
    // under one of the known names.
    return Personal(Is(name, kCareer) ? kCareer : kPersonal, Is(name, kCareer));
}

void AppendDemoOnlineRankingsTextures(std::vector<TextureDesc> &textures)
{
    // One row for each of the three templates that Menu asks for.
    const DemoIconRow icons[] = {
        {"OL_RANK_ICON_PERSONAL", 0xA2515EBDu, 0xFF60D060, DEMO_ICON_PLAYER},
        {"OL_RANK_ICON_OVERALL", 0x9973213Cu, 0xFFE0A020, DEMO_ICON_TROPHY},
        {"OL_RANK_ICON_MONTHLY", 0x9DD4BB38u, 0xFF3080E0, DEMO_ICON_CHECKERED_FLAG},
    };
    AppendDemoIconTextures(textures, icons, DEMO_ICON_ACCENT_TILE);
}

void AddDemoOnlineRankingsStrings(LanguageDesc &language, bool german)
{
    for (const RankText &text : kTexts)
        language.Strings.push_back({text.Label, german ? text.German : text.English});
}
