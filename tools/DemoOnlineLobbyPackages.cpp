/*
 * Builds the front-end packages for the list of online games and for its filter page, and supplies
 * their words in English and German. IsDemoOnlineLobbyPackage tells which names belong here;
 * DemoOnlineLobbyPackage starts from ShellBase and adds either the option page's objects or the
 * game list. Captions in the layout are numeric labels whose words AddDemoOnlineLobbyStrings puts
 * into the language data, so a new label needs a row there as well. Objects carry either a name
 * or, with the name left empty, an explicit hash.
 */
#include "tools/DemoOnlineLobbyPackages.h"

#include "base/StringHash.h"
#include "feng/input/FEPadMessages.h"
#include "tools/DemoFrontEndData.h"
#include "tools/DemoLabels.h"
#include "tools/DemoPackageObjects.h"
#include "tools/DemoPackageParts.h"

#include <cstdio>
#include <cstring>
#include <string>

using namespace DemoPackageParts;

namespace
{
const char kLobby[] = "PC_OL_Lobby.fng";
const char kLobbyRoom[] = "UI_OLLobbyRoom.fng";
const char kFilters[] = "UI_OLFilters.fng";

// The lobby's own labels (the layout's words; the screen's texts are given by number below).
const uint32_t kLabelTitle = 0x4AB6A4F8u;  // "LOBBY", the online main menu's
// These eleven run in sequence from 0x3E5B7A01 to 0x3E5B7A0B. A further one must not repeat a
// number of the string table at the end, or two texts would share a label.
const uint32_t kLabelCreate = 0x3E5B7A01u;
const uint32_t kLabelJoin = 0x3E5B7A02u;
const uint32_t kLabelRefresh = 0x3E5B7A03u;
const uint32_t kLabelFilters = 0x3E5B7A04u;
const uint32_t kLabelName = 0x3E5B7A05u;
const uint32_t kLabelType = 0x3E5B7A06u;
const uint32_t kLabelPlayers = 0x3E5B7A07u;
const uint32_t kLabelPing = 0x3E5B7A08u;
const uint32_t kLabelTrack = 0x3E5B7A09u;
const uint32_t kLabelOnline = 0x3E5B7A0Au;
const uint32_t kLabelGames = 0x3E5B7A0Bu;

const float kListLeft = -290.0f, kListTop = -130.0f, kRowHeight = 17.0f;
// The columns' left edges and the headers' and arrows' hashes.
struct Column
{
    // A printf pattern that takes one int, the row number counted from 1: "scroll_ping_%d" gives
    // "scroll_ping_3" for the third row.
    const char *Format;
    float X;
    uint32_t Header;
    uint32_t Arrow;
    uint32_t Label;
};
const Column kColumns[5] = {
    {"scroll_text_%d", -262, 0x6E351C30u, 0x31E62B1Au, kLabelName},
    {"scroll_type_%d", -90, 0x5B80B337u, 0x601EAB61u, kLabelType},
    {"scroll_racers_%d", 10, 0x8E3E2242u, 0xBBB3F6ACu, kLabelPlayers},
    {"scroll_ping_%d", 95, 0x17C1230Au, 0x3EF66D74u, kLabelPing},
    {"scroll_course_%d", 165, 0xAAA423ABu, 0x9979A2D5u, kLabelTrack},
};

// Fills in one of the numbered object names. The buffer holds 39 characters and the terminator;
// snprintf cuts a longer name short without an error, and the object would then go by the wrong
// name. The longest pattern used here, the tab button's, comes to 25 characters.
std::string Numbered(const char *format, int n)
{
    char name[40];
    std::snprintf(name, sizeof(name), format, n);
    return name;
}

// Both lobby packages get this same layout; name does not change it.
void AddLobbyObjects(FEngPackageDesc &p, const char *name)
{
    // Each object takes the next number, so inserting one shifts all that follow. The title is 20,
    // the panel 21, the scroll area 22, the headers and arrows 23 to 32, and the fifteen rows of
    // eight objects 33 to 152.
    uint32_t guid = 20;
    p.Objects.push_back(Backdrop(0xFF0C1424));
    p.Objects.push_back(Label(guid++, "Header_text", 0, 0, -215, kLabelTitle, "", kTitleFont, kCentreAcross));
    // The list's panel and its area.
    // The panel behind the column headers, the rows and the statistics, ending above the tabs.
    // (Behind the column headers' sort arrows and the rows' highlights, which are images too.)
    FEngObjectDesc panel = Placed(1, guid++, "LIST_PANEL", 0, 0, -5, 600, 290, 0xE0101830, 0);
    // Set before the push, which copies the panel; a later change to the local object would not
    // reach the package. The scripts below are added ahead of their push for the same reason.
    SetDepth(panel, 20.0f);
    p.Objects.push_back(panel);
    p.Objects.push_back(Placed(1, guid++, "Scroll_Area", 0, -10, kListTop + 7.5f * kRowHeight + 8, 560,
                               15 * kRowHeight, 0x00000000, 0));
    for (const Column &c : kColumns)
    {
        FEngObjectDesc header = Label(guid++, "", c.Header, c.X, kListTop - 10, c.Label, "", kSmallFont,
                                      kLeftCentredDown);
        p.Objects.push_back(header);
        // The arrow sits 10 units left of its header and starts in the colour of its "Sort Up"
        // script.
        FEngObjectDesc arrow = Placed(1, guid++, "", c.Arrow, c.X - 10, kListTop - 10, 8, 8, 0xFF60D060, 0);
        arrow.Scripts.push_back(DemoColourScript("Sort Up", 0xFF60D060));
        arrow.Scripts.push_back(DemoColourScript("Sort Down", 0xFFE0A020));
        p.Objects.push_back(arrow);
    }
    for (int n = 1; n <= 15; n++)
    {
        // Rows are 17 units apart: row 1 lies at -130 + 8 = -122 and row 15 at -122 + 14 * 17 =
        // 116.
        const float y = kListTop + 8 + kRowHeight * (float)(n - 1);
        // The bar starts fully transparent, the same look "UnHighlight" returns it to. One unit
        // less than the row height keeps neighbouring bars apart.
        FEngObjectDesc high = Placed(1, guid++, Numbered("High_Light_%d", n).c_str(), 0, -10, y, 560, kRowHeight - 1,
                                     0x00000000, 1);
        high.Scripts.push_back(DemoColourScript("Highlight", 0xFF304868));
        high.Scripts.push_back(DemoColourScript("UnHighlight", 0x00000000));
        p.Objects.push_back(high);
        FEngObjectDesc lock = Placed(1, guid++, Numbered("Lock_Icon_%d", n).c_str(), 0, -278, y, 10, 10,
                                     0x00000000, 0);
        lock.Scripts.push_back(DemoColourScript("locked", 0xFFE0A020));
        // "unlocked" and "Hide" look alike, both transparent, but each exists under its own name
        // so that either can be played.
        lock.Scripts.push_back(DemoColourScript("unlocked", 0x00000000));
        lock.Scripts.push_back(DemoColourScript("Hide", 0x00000000));
        p.Objects.push_back(lock);
        p.Objects.push_back(Placed(1, guid++, Numbered("H2_mini_icon_%d", n).c_str(), 0, 275, y, 8, 8,
                                   0xFF3080E0, 0));
        for (const Column &c : kColumns)
        {
            // One cell per column, empty and without a label, at the same X as the column's header
            // so that the two line up.
            FEngObjectDesc cell =
                Label(guid++, Numbered(c.Format, n).c_str(), 0, c.X, y, 0, "", kSmallFont, kLeftCentredDown);
            RowLooks(cell, 0xFFFFFFFF);
            p.Objects.push_back(cell);
        }
    }
    ScrollBar(p, guid, "scrollbar", 285, kListTop + 8, 15 * kRowHeight);
    // Steps past six numbers for the scroll bar, 153 to 158, so the tabs begin at 159. A scroll
    // bar of more parts would need a larger step.
    guid += 6;
    // The four tabs: a button (the mouse's) under each tab text.
    const uint32_t tabs[4] = {0x626EB826u, 0xD4D9D042u, 0x14B76941u, 0x68CF7B18u};
    // Runs parallel to the hashes above: index i pairs a tab's hash with its caption and with
    // button i + 1, so the two arrays must be reordered together.
    const uint32_t tabLabels[4] = {kLabelCreate, kLabelJoin, kLabelRefresh, kLabelFilters};
    for (int i = 0; i < 4; i++)
    {
        // Centres fall at -210, -70, 70 and 210; buttons 120 wide on a step of 140 leave gaps of
        // 20.
        const float x = -210.0f + 140.0f * (float)i;
        p.Objects.push_back(Placed(1, guid++, Numbered("UI_PC_Generic_Button_sm_%d", i + 1).c_str(), 0, x, 160, 120,
                                   24, 0xFF203048, 0));
        FEngObjectDesc tab = Label(guid++, "", tabs[i], x, 160, tabLabels[i], "", kBodyFont, kCentred);
        tab.Flags |= 0x10000000;
        tab.Scripts.push_back(DemoColourScript("Highlight", 0xFFFFD040));
        tab.Scripts.push_back(DemoColourScript("UnHighlight", 0xFFFFFFFF));
        tab.Responses = {{FE_BUTTON_PRESSED, {{2, FE_BUTTON_PRESSED}}}};
        p.Objects.push_back(tab);
    }
    // The search fields over the columns they search, and the statistics.
    p.Objects.push_back(Label(guid++, "", 0x028C0AB0u, -262, kListTop - 30, 0xFD820BF3u, "", kSmallFont,
                              kLeftCentredDown));
    // The fields' X values repeat those of the game, type and track columns as plain numbers, so
    // moving a column in kColumns means moving its field here too.
    p.Objects.push_back(Label(guid++, "", 0xCB3B8831u, -90, kListTop - 30, 0xFD85BCB4u, "", kSmallFont,
                              kLeftCentredDown));
    p.Objects.push_back(Label(guid++, "", 0x3A0D5AA0u, 165, kListTop - 30, 0x4D8E1223u, "", kSmallFont,
                              kLeftCentredDown));
    p.Objects.push_back(Label(guid++, "STAT_PLAYERS_LABEL", 0, -270, 125, kLabelOnline, "", kSmallFont,
                              kLeftCentredDown));
    // The figure is an object apart from its caption, with the literal text "0" and no label, so
    // it can change while the caption stays translated.
    p.Objects.push_back(Label(guid++, "", 0x04059A9Cu, -170, 125, 0, "0", kSmallFont, kLeftCentredDown));
    p.Objects.push_back(Label(guid++, "STAT_GAMES_LABEL", 0, 40, 125, kLabelGames, "", kSmallFont,
                              kLeftCentredDown));
    p.Objects.push_back(Label(guid++, "", 0x154D771Cu, 140, 125, 0, "0", kSmallFont, kLeftCentredDown));
    (void)name;
    PassToScreen(p, {FE_PAD_UP, FE_PAD_DOWN, FE_PAD_LEFT, FE_PAD_RIGHT, FE_PAD_ACCEPT, FE_PAD_BACK});
}
} // namespace

// The name must not be null, as strcmp reads it at once. The match is exact, including case.
bool IsDemoOnlineLobbyPackage(const char *name)
{
    return std::strcmp(name, kLobby) == 0 || std::strcmp(name, kLobbyRoom) == 0 || std::strcmp(name, kFilters) == 0;
}

// Any name other than the filter page's gets the game list, so names should pass
// IsDemoOnlineLobbyPackage first.
FEngPackageDesc DemoOnlineLobbyPackage(const char *name)
{
    FEngPackageDesc p = ShellBase(name);
    if (std::strcmp(name, kFilters) == 0)
    {
        AddDemoOptionPageObjects(p, name);
        p.Objects.push_back(Label(40, "OL_HEADER", 0, 0, -215, kLabelFilters, "", kTitleFont, kCentreAcross));
        p.Objects.push_back(Label(41, "APPLY_FILTER", 0, 0, 150, 0, "", kSmallFont, kCentreAcross));
    }
    else
        AddLobbyObjects(p, name);
    // Comes after both branches so that it works on the complete object list.
    FEngCountButtons(p);
    return p;
}

void AddDemoOnlineLobbyStrings(LanguageDesc &language, bool german)
{
    // Each row is label, English, German. kLabelTitle has no row because its text is the online
    // main menu's. A translation must keep the %s of its English text. Accented letters are single
    // bytes written as hex escapes, and such an escape swallows any hex digits after it:
    // "z\xe4hlt" works because h is not one, but a following a to f would need the literal split.
    const DemoLabel labels[] = {
        {kLabelCreate, "CREATE GAME", "ERSTELLEN"},
        {kLabelJoin, "JOIN", "BEITRETEN"},
        {kLabelRefresh, "REFRESH", "AKTUALISIEREN"},
        {kLabelFilters, "FILTERS", "FILTER"},
        {kLabelName, "GAME", "SPIEL"},
        {kLabelType, "TYPE", "ART"},
        {kLabelPlayers, "PLAYERS", "SPIELER"},
        {kLabelPing, "PING", "PING"},
        {kLabelTrack, "TRACK", "STRECKE"},
        {kLabelOnline, "Players online:", "Spieler online:"},
        {kLabelGames, "Games open:", "Offene Spiele:"},
        {0xE50258B1u, "LAN GAMES", "LAN-SPIELE"},
        {0x65FDA335u, "Looking for games...", "Suche Spiele..."},
        {0xEF94AFFDu, "The games could not be listed.", "Die Spiele konnten nicht aufgelistet werden."},
        {0x8173FC6Bu, "The lobby did not take the request.", "Die Lobby hat die Anfrage nicht angenommen."},
        {0x442B3936u, "Join a ranked game? The result counts for the rankings.",
         "Einem Ranglistenspiel beitreten? Das Ergebnis z\xe4hlt f\xfcr die Rangliste."},
        {0x243F8E1Eu, "The host's ping is not known yet. Join anyway?",
         "Der Ping des Gastgebers ist noch unbekannt. Trotzdem beitreten?"},
        {0xA492AE15u, "The host is slow to answer. Join anyway?",
         "Der Gastgeber antwortet langsam. Trotzdem beitreten?"},
        {0xE3A9AB2Au, "The join could not be sent.", "Der Beitritt konnte nicht gesendet werden."},
        {0xD48FBA40u, "Joining %s...", "Trete %s bei..."},
        {0x331F4F58u, "That game is gone.", "Dieses Spiel gibt es nicht mehr."},
        {0xD155595Au, "That game is full.", "Dieses Spiel ist voll."},
        {0x1C098DDFu, "That game has started.", "Dieses Spiel hat begonnen."},
        {0xB5EAA702u, "Wrong password.", "Falsches Passwort."},
        {0x4AD41E75u, "That game is by invitation only.", "Dieses Spiel ist nur mit Einladung."},
        {0x7AA591CCu, "The game could not be joined.", "Dem Spiel konnte nicht beigetreten werden."},
        {0xFD820BF3u, "Find a game...", "Spiel suchen..."},
        {0xFD85BCB4u, "Find a type...", "Art suchen..."},
        {0x4D8E1223u, "Find a track...", "Strecke suchen..."},
        {0xFD81B9F7u, "Game type", "Spielart"},
        {0xB18A5DE4u, "Accept to list the games that match.", "Best\xe4tigen listet die passenden Spiele."},
        {0x744A80A7u, "Password", "Passwort"},
        {0x9953843Bu, "Enter password", "Passwort eingeben"},
        {0x97CB518Bu, "Confirm password", "Passwort best\xe4tigen"},
        {0xA40967B0u, "Players", "Spieler"},
        {0x7712E575u, "Collisions", "Kollisionen"},
        {0xB82A976Eu, "Race breaker", "Rennbrecher"},
    };
    AddDemoLabels(language, german, labels);
}
