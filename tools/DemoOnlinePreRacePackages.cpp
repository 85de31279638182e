/*
 * Builds the racer table shown at the start of a race and the challenge panel, and supplies their
 * texts. DemoOnlinePreRacePackage chooses one of two builders by name; each fills a
 * DemoOnlinePanel and returns its package. Fixed captions are tied to their texts by hash through
 * Caption, so a name has to be spelled alike in the builder and in kCaptions. Values start as
 * empty texts with label 0.
 */
#include "tools/DemoOnlinePreRacePackages.h"

#include "base/StringHash.h"
#include "feng/input/FEPadMessages.h"
#include "tools/DemoLabels.h"
#include "tools/DemoOnlinePanel.h"
#include "tools/DemoPackageParts.h"

#include <cstring>

namespace
{
using namespace DemoPackageParts;
using namespace DemoOnlinePanelLooks;

const char kPreRace[] = "UI_OLPreRaceStart.fng";
const char kChallenge[] = "UI_OL_Challenge.fng";
const uint32_t kButtonBacking = 0xFF30465Cu;

uint32_t Caption(const char *name)
{
    return FEHashUpper(name);
}

FEngPackageDesc PreRacePackage()
{
    DemoOnlinePanel b(kPreRace);
    b.AddPanel(560, 280);
    b.AddText("TITLE", 0, 0, -122, Caption("OL_PRERACE_TITLE"), "", kTitleFont, kCentreAcross);
    // These X values are repeated in the row loop below, in the same order; move a column in both
    // places. A column's name serves as object name and as caption key.
    const struct
    {
        const char *Name;
        float X;
    } columns[] = {{"OL_PRERACE_PLACE", -255}, {"OL_PRERACE_RACER", -215}, {"OL_PRERACE_CAR", -60},
                   {"OL_PRERACE_STATE", 130}};
    for (const auto &column : columns)
        b.AddText(column.Name, 0, column.X, -82, Caption(column.Name), "", kSmallFont);
    for (int n = 1; n <= 6; n++)
    {
        // Six rows from -55 to 85, 28 apart. The backing is centred 8 below the text's y, and its
        // height of 24 leaves a gap of 4 between rows.
        const float y = -55.0f + 28.0f * (float)(n - 1);
        // Odd rows get the lighter shade. Depth 40 keeps the backing in front of the panel (50)
        // and behind the text (10).
        b.AddImage(DemoNumbered("Row_Backing_%d", n).c_str(), 0, 0, y + 8, 540, 24, n % 2 != 0 ? 0xFF1C2630u : 0xFF151C24u, 40.0f);
        b.AddText(DemoNumbered("Ranking_Data_%d", n).c_str(), 0, -255, y, 0, "", kBodyFont);
        b.AddText(DemoNumbered("Player_Data_%d", n).c_str(), 0, -215, y, 0, "", kBodyFont);
        b.AddText(DemoNumbered("Car_Data_%d", n).c_str(), 0, -60, y, 0, "", kBodyFont);
        b.AddText(DemoNumbered("Time_Data_%d", n).c_str(), 0, 130, y, 0, "", kBodyFont);
    }
    return b.P;
}

FEngPackageDesc ChallengePackage()
{
    DemoOnlinePanel b(kChallenge);
    b.AddPanel(400, 330);
    b.AddText("TITLE", 0, 0, -150, Caption("OL_CHALLENGE_TITLE"), "", kTitleFont, kCentreAcross);
    b.AddText("CHALLENGE_NAME", 0, 0, -122, 0, "", kBodyFont, kCentreAcross);
    b.AddText("GAME_TYPE", 0x0CA49D8Bu, 0, -98, 0, "", kBodyFont, kCentreAcross);
    // The settings: a title and a value a row (ranked, players, collisions, class, race breaker,
    // then track and laps, or points and time in a breakaway game).
    const uint32_t titles[7] = {0x7248670Au, 0x7248670Bu, 0x7248670Cu, 0x7248670Du, 0x7248670Eu, 0x72486710u, 0x72486711u};
    // The first five titles have label 0 and so start without text; only track and laps bring a
    // caption.
    const uint32_t titleLabels[7] = {0, 0, 0, 0, 0, Caption("OL_CHALLENGE_TRACK"), Caption("OL_CHALLENGE_LAPS")};
    for (int n = 0; n < 7; n++)
    {
        const float y = -72.0f + 24.0f * (float)n;
        b.AddText(DemoNumbered("SETTING_TITLE_%d", n + 1).c_str(), titles[n], -170, y, titleLabels[n], "", kSmallFont);
        // The value hashes run on without a gap, from 0x0CA49D8C for n = 0 to 0x0CA49D92 for n =
        // 6, while the title hashes skip one after the fifth and therefore need the table.
        b.AddText(DemoNumbered("SETTING_VALUE_%d", n + 1).c_str(), 0x0CA49D8Cu + (uint32_t)n, 20, y, 0, "", kSmallFont);
    }
    b.AddText("RANKED_BANNER", 0x57AD6797u, 0, 100, 0, "", kSmallFont, kCentreAcross);
    const struct
    {
        uint32_t Hash;
        float X;
    } buttons[] = {{0xDA473D2Fu, -130}, {0xDA473D30u, 0}, {0xDA473D31u, 130}};
    for (const auto &button : buttons)
    {
        b.AddImage(DemoNumbered("BUTTON_BACKING_%d", (int)(&button - buttons) + 1).c_str(), 0, button.X, 140, 122, 24,
                   kButtonBacking);
        // The text itself is the button: it carries the hash, the button flag and the response,
        // while the backing is only an image. All of it has to be set before push_back copies the
        // object.
        FEngObjectDesc o = Label(b.Guid++, "BUTTON", button.Hash, button.X, 140, 0, "", kSmallFont, kCentred);
        o.Start = FEngObjectStart(2, button.X, 140, 10.0f, 1, 1, kText);
        o.Flags |= 0x10000000; // a button of the package
        RowLooks(o, kText);
        o.Responses = {{FE_BUTTON_PRESSED, {{2, FE_BUTTON_PRESSED}}}};
        b.P.Objects.push_back(o);
    }
    // Called after the loop, when all three flagged buttons are in the package.
    FEngCountButtons(b.P);
    return b.P;
}

// L\xc4 and DT are separate literals because D is a hex digit and would be drawn into the escape.
const DemoLabel kTexts[] = {
    {0xAEB6FD26u, "LOADING", "L\xc4" "DT"},
    {0xDD68EABBu, "LOADED", "GELADEN"},
    {0x847121DDu, "READY", "BEREIT"},
    {0x1EB7BF0Eu, "The connection to the other racers was lost.", "Die Verbindung zu den anderen Fahrern ist abgerissen."},
    {0x4E7212D8u, "The connection to the host was lost.", "Die Verbindung zum Gastgeber ist abgerissen."},
    {0x613D3106u, "BREAKAWAY", "AUSBRUCH"},
    {0xFD143578u, "RANKED", "GEWERTET"},
    {0x145890EEu, "PLAYERS", "SPIELER"},
    {0xFF1C4CFEu, "COLLISIONS", "KOLLISIONEN"},
    {0x932538C3u, "CAR CLASS", "WAGENKLASSE"},
    {0x480E0F39u, "RACE BREAKER", "RENNBRECHER"},
    {0x66CF56AEu, "YES", "JA"},
    {0x0E1F1271u, "NO", "NEIN"},
    {0xBE5039A1u, "ON", "AN"},
    {0xFAC4999Eu, "ANY CLASS", "JEDE KLASSE"},
    {0xFABFC6DCu, "SAME CLASS", "GLEICHE KLASSE"},
    {0xA53035DDu, "A RANKED CHALLENGE: THE RESULT COUNTS.", "EINE GEWERTETE HERAUSFORDERUNG: DAS ERGEBNIS Z\xc4HLT."},
    {0xD157C200u, "AN UNRANKED CHALLENGE.", "EINE UNGEWERTETE HERAUSFORDERUNG."},
    {0x88A7CF05u, "The invitation is no longer open.", "Die Einladung gilt nicht mehr."},
    {0xC9E362A2u, "%s changed the invitation.", "%s hat die Einladung ge\xe4ndert."},
};

const struct
{
    const char *Name;
    const char *English;
    const char *German;
} kCaptions[] = {
    {"OL_PRERACE_TITLE", "STARTING THE RACE", "DAS RENNEN BEGINNT"},
    {"OL_PRERACE_PLACE", "#", "#"},
    {"OL_PRERACE_RACER", "RACER", "FAHRER"},
    {"OL_PRERACE_CAR", "CAR", "WAGEN"},
    {"OL_PRERACE_STATE", "STATUS", "STATUS"},
    {"OL_CHALLENGE_TITLE", "CHALLENGE", "HERAUSFORDERUNG"},
    {"OL_CHALLENGE_TRACK", "TRACK", "STRECKE"},
    {"OL_CHALLENGE_LAPS", "LAPS", "RUNDEN"},
};
} // namespace

bool IsDemoOnlinePreRacePackage(const char *name)
{
    // The null test comes first, so strcmp never sees a null name.
    return name != nullptr && (std::strcmp(name, kPreRace) == 0 || std::strcmp(name, kChallenge) == 0);
}

FEngPackageDesc DemoOnlinePreRacePackage(const char *name)
{
    // Any name but kPreRace yields the challenge panel, and null is not tested for here; ask
    // IsDemoOnlinePreRacePackage first.
    return std::strcmp(name, kPreRace) == 0 ? PreRacePackage() : ChallengePackage();
}

void AddDemoOnlinePreRaceStrings(LanguageDesc &language, bool german)
{
    AddDemoLabels(language, german, kTexts);
    for (const auto &caption : kCaptions)
        language.Strings.push_back({Caption(caption.Name), german ? caption.German : caption.English});
}
