/*
 * Builds the packages of the credits roll and the jukebox, the three credits text files and the
 * labels both screens show. The package functions assemble objects, scripts and pad responses from
 * the DemoPackageParts helpers. The table kLabels ties layout to language data: the packages take
 * label hashes from it, and AddDemoShellScreenStrings stores the strings under those same hashes.
 * The credits text takes a separate path, from DemoCreditsLines through EncodeCreditsText into the
 * file list. Nothing is kept between calls, so the functions can run in any order.
 */
#include "tools/DemoShellScreens.h"

#include "base/StringHash.h"
#include "feng/input/FEPadMessages.h"
#include "tools/DemoFonts.h"
#include "tools/DemoPackageParts.h"

#include <cstdio>
#include <cstring>

namespace
{
using namespace DemoPackageParts;

// The message behind the "SPACE: GRAB" hint. It has no name of its own here, so it is derived from
// the first pad button, and DemoJukeboxPackage has to pass it on explicitly.
const uint32_t kPadGrab = FE_PAD_BUTTON0 + 1;

struct ShellLabel
{
    const char *Name;
    uint32_t Hash;  // 0: the name's hash
    const char *English;
    const char *German;
};

// LabelHash and AddDemoShellScreenStrings both read this table with the same rule: a nonzero hash
// is used as it stands, otherwise the name is hashed. Changing the rule in just one of them would
// leave texts pointing at strings that are not in the language data. Umlauts are single Latin-1
// bytes, such as \xdc.
const ShellLabel kLabels[] = {
    {"CREDITS_TITLE", 0, "CREDITS", "MITWIRKENDE"},
    {"JUKEBOX_TITLE", 0, "JUKEBOX", "JUKEBOX"},
    {"JUKEBOX_HINT", 0, "ENTER: PLAY  SPACE: GRAB  Q/E: MODE", "ENTER: SPIELEN  LEER: GREIFEN  Q/E: MODUS"},
    {"JUKEBOX_PLAY_OFF", 0x9CCE9F86u, "OFF", "AUS"},
    {"JUKEBOX_PLAY_MENUS", 0x5278C50Bu, "MENUS", "MEN\xdcS"},
    {"JUKEBOX_PLAY_RACES", 0x5C1B351Cu, "RACES", "RENNEN"},
    {"JUKEBOX_PLAY_ALWAYS", 0x9CCE64C4u, "ALWAYS", "IMMER"},
    {"JUKEBOX_MODE_IN_ORDER", 0x4CA36B89u, "PLAY IN ORDER", "DER REIHE NACH"},
    {"JUKEBOX_MODE_SHUFFLE", 0xA9C9C8F7u, "SHUFFLE", "ZUFALL"},
};

// Searches by exact, case-sensitive name; the table is short enough for a linear scan.
uint32_t LabelHash(const char *name)
{
    for (const ShellLabel &l : kLabels)
        if (std::strcmp(l.Name, name) == 0)
            return l.Hash != 0 ? l.Hash : FEHashUpper(l.Name);
    // For a label, 0 means "use the object's own text", so a misspelt name raises no error but
    // gives a text without its string.
    return 0;
}
} // namespace

// The roll: a template "CreditsArea" (hidden; the screen's copies show) whose "RollCredit" moves
// a line from below the screen to above it, fading in and out, and tells the screen when it is
// over; a pacer whose looping script asks the screen for a line at a steady beat.
FEngPackageDesc DemoCreditsPackage()
{
    FEngPackageDesc p = ShellBase("Credits.fng");
    p.Objects.push_back(Backdrop(0xFF0A0E18));
    // The template has no label and an empty text, since each copy gets its line from the screen.
    FEngObjectDesc area = Label(2, "CreditsArea", 0, 0, 230, 0, "", kBodyFont, kCentreAcross);
    area.Flags = 0x2 | 0x1; // its own text, hidden
    area.Extra = FEngFields();
    // Extra was emptied first, so these two fields, the justification and an empty text, are all
    // that is left of it.
    area.Extra.U32(0x6A53, kCentreAcross).Wide(0x7453, "");
    const int32_t L = DEMO_CREDITS_ROLL_LENGTH;
    // The fade keys sit 1800 units (1.5 s) from either end, so the roll length must stay above
    // 3600 or the keys would fall out of order.
    FEngScriptDesc roll = Script("RollCredit", (uint32_t)L);
    roll.Tracks.push_back(FEngColourTrack(L, {{0, {255, 255, 255, 0}},
                                      {1800, {255, 255, 255, 255}},
                                      {L - 1800, {255, 255, 255, 255}},
                                      {L, {255, 255, 255, 0}}}));
    // Depth 5, as the package's other texts (an object at depth 0 or less is not drawn).
    const float none[3] = {0, 0, 0}, from[3] = {0, 230, 5}, to[3] = {0, -190, 5};
    roll.Tracks.push_back(FEngVec3Track(L, none, none));
    // The first vector track stays at zero and this one carries the move. It covers 420 units in
    // 10800, so lines started 720 apart follow each other at 420 * 720 / 10800 = 28 units. The end
    // at -190 lies inside the title band, which spans -240 to -184.
    roll.Tracks.push_back(FEngVec3Track(L, from, to));
    // Sent one unit before the end, so that the event still falls within the script's length.
    roll.Events.push_back({0x29161540u, (int32_t)kHostTarget, (uint32_t)(L - 1)});
    area.Scripts.push_back(roll);
    p.Objects.push_back(area);
    FEngObjectDesc pacer = Placed(1, 3, "CREDITS_PACER", 0, 0, 0, 1, 1, 0x00000000, 0);
    // Overwrites the "Init" that Placed has already put in slot 0; the pacer is fully transparent
    // and exists for this script alone.
    pacer.Scripts[0] = Script("Init", DEMO_CREDITS_LINE_INTERVAL);
    pacer.Scripts[0].Flags = 1;
    // Fires once in each pass of the loop. With a pass of 720 and a roll of 10800, about 10800 /
    // 720 = 15 lines are under way at a time.
    pacer.Scripts[0].Events.push_back({0xE6E946B8u, (int32_t)kHostTarget, 1});
    p.Objects.push_back(pacer);
    // The title over the roll, on a band the lines fade out under.
    p.Objects.push_back(Placed(1, 4, "TITLE_BAND", 0, 0, -212, 640, 56, 0xFF0A0E18, 0));
    p.Objects.push_back(Label(5, "TITLE", 0, 0, -226, LabelHash("CREDITS_TITLE"), nullptr, kTitleFont, kCentreAcross));
    PassToScreen(p, {FE_PAD_BACK});
    return p;
}

// Four rows of a playlist slot each (number, title, artist, album, play mode between two
// arrows, on a backing), the jukebox mode between the trigger icons, a scroll bar and its
// arrows.
FEngPackageDesc DemoJukeboxPackage()
{
    FEngPackageDesc p = ShellBase("ZJ_Trax_Jukebox.fng");
    p.Objects.push_back(Backdrop(0xFF101828));
    p.Objects.push_back(Label(2, "TITLE", 0, 0, -222, LabelHash("JUKEBOX_TITLE"), nullptr, kTitleFont, kCentreAcross));
    p.Objects.push_back(Label(3, "TRACKMODE_TYPE", 0xCA74A2FAu, 0, -168, 0, "", kBodyFont, kCentred));
    FEngObjectDesc left = Placed(1, 4, "PC_LTrigger_Icon", 0xCF6F0439u, -130, -168, 20, 20, 0xFFE0C040, 0);
    FEngObjectDesc right = Placed(1, 5, "PC_RTrigger_Icon", 0xABA93D3Fu, 130, -168, 20, 20, 0xFFE0C040, 0);
    p.Objects.push_back(left);
    p.Objects.push_back(right);
    // The list's area: it only gives the rows' bounds, in the backdrop's colour.
    FEngObjectDesc area = Placed(1, 6, "Scroll_Area", 0, -13, 20, 540, 310, 0xFF101828, 0);
    // The area spans -135 to 175, exactly from the top of the first backing to the bottom of the
    // fourth. The scroll bar below uses the same top and height, so all three must change
    // together.
    area.Start = FEngObjectStart(1, -13, 20, 50.0f, 540, 310, 0xFF101828); // behind the rows
    p.Objects.push_back(area);
    for (uint32_t n = 1; n <= DEMO_JUKEBOX_ROWS; n++)
    {
        // Rows are 80 apart with backings 70 high, which leaves gaps of 10: n = 1 to 4 gives y =
        // -100, -20, 60 and 140.
        const float y = 80.0f * (float)(n - 1) - 100.0f;
        // Each row owns a block of a hundred GUIDs: row 2 has its backing at 200, texts at 201 to
        // 205 and arrows at 210 and 211. The blocks must stay below the scroll bar's, which start
        // at 900.
        const uint32_t g = 100 * n, k = n - 1;
        char name[32];
        std::snprintf(name, sizeof(name), "TRACK_BACKING_%u", n);
        FEngObjectDesc backing = Placed(1, g, name, 0, -13, y, 540, 70, 0xFF24344E, 0);
        backing.Start = FEngObjectStart(1, -13, y, 20.0f, 540, 70, 0xFF24344E); // behind the row's texts
        // The focused row's backing lights blue (its texts keep their colours on it).
        FocusLooks(backing, 0xFF24344E, kFocusBar, 0xFF5C98F4);
        p.Objects.push_back(backing);
        // The order matters, because the loop below picks colours and scripts by index. The number
        // texts take consecutive hashes, one per row, starting from the value given here.
        struct
        {
            const char *Format;
            uint32_t Hash;
            float X, Y;
            uint32_t Font, Justify;
        } texts[5] = {
            {"TRACK_NUMBER_%u", 0x8065767Bu + k, -262, y, kTitleFont, kLeftCentredDown},
            {"TRACK_TITLE_%u", 0, -210, y - 16, kBodyFont, kLeftCentredDown},
            {"TRACK_ARTIST_%u", 0, -210, y + 14, kSmallFont, kLeftCentredDown},
            {"TRACK_ALBUM_%u", 0, -60, y + 14, kSmallFont, kLeftCentredDown},
            {"TRACK_MODE_%u", 0, 160, y, kBodyFont, kCentred},
        };
        for (uint32_t t = 0; t < 5; t++)
        {
            std::snprintf(name, sizeof(name), texts[t].Format, n);
            FEngObjectDesc text =
                Label(g + 1 + t, name, texts[t].Hash, texts[t].X, texts[t].Y, 0, "", texts[t].Font, texts[t].Justify);
            // Indices 2 and 3, artist and album, are dimmer than the rest. Passing one colour
            // three times gives the text its look scripts without a visible change.
            const uint32_t colour = t == 2 || t == 3 ? 0xFFB0C0D0 : 0xFFFFFFFF;
            FocusLooks(text, colour, colour, colour);
            // Index 0 is the slot number; "Grab" and "UnGrab" are empty, zero-length scripts that
            // exist on this text only.
            if (t == 0)
                for (const char *script : {"Grab", "UnGrab"})
                    text.Scripts.push_back(Script(script, 0));
            p.Objects.push_back(text);
        }
        for (uint32_t side = 0; side < 2; side++)
        {
            std::snprintf(name, sizeof(name), side == 0 ? "Left_arrow_%u" : "Right_arrow_%u", n);
            // The arrows stand 65 units either side of the play mode text at x = 160.
            FEngObjectDesc arrow = Placed(1, g + 10 + side, name, 0, side == 0 ? 95.0f : 225.0f, y, 12, 16,
                                          0xFFE0C040, 0);
            FocusLooks(arrow, 0xFFE0C040, 0xFFE0C040, 0xFFFFFFFF);
            p.Objects.push_back(arrow);
        }
    }
    // The scroll bar along the rows' right edge.
    ScrollBar(p, 900, "ScrollBar", 272, -135, 310);
    p.Objects.push_back(Label(950, "HINT", 0, 0, 190, LabelHash("JUKEBOX_HINT"), nullptr, kSmallFont, kCentreAcross));
    // Every message the jukebox screen is to receive from this package has to be listed here.
    PassToScreen(p, {FE_PAD_UP, FE_PAD_DOWN, FE_PAD_LEFT, FE_PAD_RIGHT, FE_PAD_ACCEPT, FE_PAD_BACK, FE_PAD_LTRIGGER,
                     FE_PAD_RTRIGGER, kPadGrab});
    return p;
}

bool IsDemoShellScreenPackage(const char *name)
{
    // These names must match the ones given to ShellBase above.
    return std::strcmp(name, "Credits.fng") == 0 || std::strcmp(name, "ZJ_Trax_Jukebox.fng") == 0;
}

std::vector<std::string> DemoCreditsLines(const char *file)
{
    // The file is recognised by a substring, so a bare name or a full path will do. A name with
    // neither "GERMAN" nor "UK_" gets the North American text; null is not allowed.
    const bool german = std::strstr(file, "GERMAN") != nullptr;
    // Accented letters are Latin-1 bytes. One literal below is split after \xe4 because the
    // following "c" is a hex digit and would otherwise be read as part of the escape.
    if (german)
        return {
            "VEXORUN",
            "",
            "SPIELDESIGN UND PROGRAMMIERUNG",
            "Das Vexorun-Team",
            "",
            "",
            "FAHRPHYSIK",
            "Die Abteilung f\xfcr Reifen, Federn und Getriebe",
            "",
            "STRECKEN UND STADT",
            "Halvenmoor Kartografie",
            "",
            "MUSIK",
            "Vexo Arcade, The Redline Set, Asphalt Choir",
            "",
            // Sixty characters: the roll breaks it in two.
            "Besonderer Dank an alle, die ganze N\xe4" "chte Testrunden fuhren.",
            "",
            "Danke f\xfcrs Spielen!",
        };
    // The UK text differs from the North American one in a single line, under QUALITY ASSURANCE.
    const bool uk = std::strstr(file, "UK_") != nullptr;
    return {
        "VEXORUN",
        "",
        "GAME DESIGN AND PROGRAMMING",
        "The Vexorun Team",
        "",
        "DRIVING MODEL",
        "The Department of Tyres, Springs and Gearboxes",
        "",
        "TRACKS AND CITY",
        "Halvenmoor Cartography",
        "",
        "",
        "FRONT END",
        "Menus, Scroll Lists and One Very Patient Jukebox",
        "",
        "MUSIC",
        "Vexo Arcade, The Redline Set, Asphalt Choir",
        "",
        "QUALITY ASSURANCE",
        uk ? "The Night Shift, who raced every build until the small hours of the morning"
           : "The Night Shift, who raced every build until the wee hours of the morning",
        "",
        "vexorun.example/credits/the-whole-team-and-everyone-who-helped",
        "",
        "Thanks for playing!",
    };
}

std::vector<uint8_t> EncodeCreditsText(const std::vector<std::string> &lines, bool bigEndian, const char *lineEnd)
{
    std::vector<uint8_t> out;
    // Writes one 16-bit unit in the chosen byte order: "V" (0x56) becomes 56 00 in little-endian
    // and 00 56 in big-endian.
    auto unit = [&out, bigEndian](uint16_t c) {
        out.push_back(bigEndian ? (uint8_t)(c >> 8) : (uint8_t)c);
        out.push_back(bigEndian ? (uint8_t)c : (uint8_t)(c >> 8));
    };
    // The mark goes through the same writer, so it comes out as FF FE or FE FF and tells a reader
    // the byte order of what follows.
    unit(0xFEFF);
    for (const std::string &line : lines)
    {
        // Widening a Latin-1 byte gives its Unicode value. The cast to uint8_t keeps it positive:
        // where char is signed, \xfc would otherwise turn into 0xFFFC instead of 0x00FC.
        for (char c : line)
            unit((uint8_t)c);
        // The last line is terminated too, and a blank line consists of its terminator alone.
        for (const char *e = lineEnd; *e != 0; e++)
            unit((uint8_t)*e);
    }
    return out;
}

void AppendDemoCreditsFiles(std::vector<DemoFile> &files)
{
    files.push_back({"CREDITS\\NA_ENGLISH.TXT", EncodeCreditsText(DemoCreditsLines("NA_ENGLISH"), false, "\r\n")});
    files.push_back({"CREDITS\\UK_ENGLISH.TXT", EncodeCreditsText(DemoCreditsLines("UK_ENGLISH"), true, "\n")});
    files.push_back({"CREDITS\\GERMAN.TXT", EncodeCreditsText(DemoCreditsLines("GERMAN"), false, "\r\n")});
}

// Adds one language's strings per call, so each language needs its own call.
void AddDemoShellScreenStrings(LanguageDesc &language, bool german)
{
    for (const ShellLabel &l : kLabels)
        language.Strings.push_back({l.Hash != 0 ? l.Hash : FEHashUpper(l.Name), german ? l.German : l.English});
}
