#include "tools/DemoShellScreens.h"

#include "base/StringHash.h"
#include "tools/DemoFonts.h"

#include <cstdio>
#include <cstring>

FEngPackageDesc DemoShellBase(const char *name)
{
    FEngPackageDesc p;
    p.Name = name;
    p.Resources = {{"FRONTEND\\FE_BUTTON.tga"},
                   {"FRONTEND\\FE_HIGHLIGHT.tga"},
                   {kDemoFonts[DEMO_FONT_BODY].Resource},
                   {kDemoFonts[DEMO_FONT_TITLE].Resource},
                   {kDemoFonts[DEMO_FONT_SMALL].Resource}};
    return p;
}

FEngScriptDesc DemoShellScript(const char *name, uint32_t length)
{
    FEngScriptDesc s = FEngInitScript(length);
    s.Name = name;
    return s;
}

// An object of a type at its centre (x, y) and size, with its "Init" script.
FEngObjectDesc DemoShellPlaced(uint32_t type, uint32_t guid, const char *name, uint32_t nameHash, float x, float y, float w,
                      float h, uint32_t argb, uint32_t resource)
{
    FEngObjectDesc o;
    o.Type = type;
    o.GUID = guid;
    o.Name = name;
    o.NameHash = nameHash;
    o.ResourceIndex = resource;
    o.Start = FEngObjectStart(type, x, y, type == 2 ? 5.0f : 10.0f, w, h, argb);
    o.Scripts.push_back(FEngInitScript());
    return o;
}

// A String with a language label (0: its own text) in a font and justification.
FEngObjectDesc DemoShellLabel(uint32_t guid, const char *name, uint32_t nameHash, float x, float y, uint32_t label,
                     const char *text, uint32_t font, uint32_t justification)
{
    FEngObjectDesc o = DemoShellPlaced(2, guid, name, nameHash, x, y, 1, 1, 0xFFFFFFFF, font);
    o.Extra.U32(0x6A53, justification);
    if (label != 0)
        o.Extra.U32(0x4853, label);
    else
    {
        o.Flags = 0x2;
        o.Extra.Wide(0x7453, text);
    }
    return o;
}

// The row scripts the jukebox's objects answer: a pulsing highlight, the steady look, the
// enabled looks and a blink.
void DemoShellRowLooks(FEngObjectDesc &o, uint32_t argb)
{
    const uint32_t a = argb >> 24, r = argb >> 16 & 0xFF, g = argb >> 8 & 0xFF, b = argb & 0xFF;
    FEngScriptDesc highlight = DemoShellScript("Highlight", 1200);
    highlight.Flags = 1;
    highlight.Tracks.push_back(FEngColourTrack(1200, {{0, {b, g, r, a}}, {600, {128, 200, 255, 255}}, {1200, {b, g, r, a}}}));
    o.Scripts.push_back(highlight);
    // Leaving the highlight, and being enabled (which the list runs right after), both put the
    // object back in its own colour wherever the pulse stood; disabled rows are dimmed.
    for (const char *name : {"UnHighlight", "Enable"})
    {
        FEngScriptDesc steady = DemoShellScript(name, 0);
        steady.Tracks.push_back(FEngColourTrack(0, {{0, {b, g, r, a}}}));
        o.Scripts.push_back(steady);
    }
    FEngScriptDesc disabled = DemoShellScript("Disable", 0);
    disabled.Tracks.push_back(FEngColourTrack(0, {{0, {b / 2, g / 2, r / 2, a}}}));
    o.Scripts.push_back(disabled);
    for (const char *name : {"Static", "static"})
        o.Scripts.push_back(DemoShellScript(name, 0));
    FEngScriptDesc blink = DemoShellScript("Blink", 300);
    blink.Tracks.push_back(FEngColourTrack(300, {{0, {64, 200, 255, 255}}, {300, {b, g, r, a}}}));
    o.Scripts.push_back(blink);
}

// The backdrop whose "Init" tells the screen that the package is up (INIT_COMPLETE).
FEngObjectDesc DemoShellBackdrop(uint32_t argb)
{
    FEngObjectDesc o = DemoShellPlaced(1, 1, "BACKGROUND", 0, 0, 0, 640, 480, argb, 0);
    o.Start = FEngObjectStart(1, 0, 0, 100.0f, 640, 480, argb);
    o.Scripts[0] = FEngInitScript(12);
    o.Scripts[0].Events.push_back({0x35F8620Bu, -1, 12});
    return o;
}

void DemoShellPassToScreen(FEngPackageDesc &p, std::initializer_list<uint32_t> messages)
{
    for (uint32_t m : messages)
        p.PackageResponses.push_back({m, {{2, m}}});
}

void DemoShellScrollBar(FEngPackageDesc &p, uint32_t guid, const char *base, float x, float top, float height)
{
    static const char *const kParts[6] = {"_Backing", "_Handle", "_Arrow_1", "_Arrow_2", "_Backing_End_1",
                                          "_Backing_End_2"};
    const float ys[6] = {top + height / 2, top + 12, top - 12, top + height + 12, top, top + height};
    const float hs[6] = {height, 24, 16, 16, 4, 4};
    for (uint32_t i = 0; i < 6; i++)
    {
        char name[64];
        std::snprintf(name, sizeof(name), "%s%s", base, kParts[i]);
        const uint32_t colour = i == 1 ? 0xFFE0E0E0 : 0xFF606060;
        FEngObjectDesc o = DemoShellPlaced(1, guid + i, name, 0, x, ys[i], 12, hs[i], colour, 0);
        DemoShellRowLooks(o, colour);
        p.Objects.push_back(o);
    }
}

namespace
{
const uint32_t kBodyFont = 2, kTitleFont = 3, kSmallFont = 4;
const uint32_t kCentreAcross = 1, kLeftCentredDown = 4, kCentred = 5;
const uint32_t kHostTarget = 0xFFFFFFFFu; // script events and responses to the package's screen

const uint32_t kPadUp = 0x72619778u, kPadDown = 0x911C0A4Bu, kPadLeft = 0x9120409Eu, kPadRight = 0xB5971BF1u,
               kPadAccept = 0x406415E3u, kPadBack = 0x911AB364u, kPadLTrigger = 0x5073EF13u,
               kPadRTrigger = 0xD9FEEC59u, kPadGrab = 0xC519BFC0u;

struct ShellLabel
{
    const char *Name;
    uint32_t Hash;  // 0: the name's hash
    const char *English;
    const char *German;
};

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

uint32_t LabelHash(const char *name)
{
    for (const ShellLabel &l : kLabels)
        if (std::strcmp(l.Name, name) == 0)
            return l.Hash != 0 ? l.Hash : FEHashUpper(l.Name);
    return 0;
}
} // namespace

// The roll: a template "CreditsArea" (hidden; the screen's copies show) whose "RollCredit" moves
// a line from below the screen to above it, fading in and out, and tells the screen when it is
// over; a pacer whose looping script asks the screen for a line at a steady beat.
FEngPackageDesc DemoCreditsPackage()
{
    FEngPackageDesc p = DemoShellBase("Credits.fng");
    p.Objects.push_back(DemoShellBackdrop(0xFF0A0E18));
    FEngObjectDesc area = DemoShellLabel(2, "CreditsArea", 0, 0, 230, 0, "", kBodyFont, kCentreAcross);
    area.Flags = 0x2 | 0x1; // its own text, hidden
    area.Extra = FEngFields();
    area.Extra.U32(0x6A53, kCentreAcross).Wide(0x7453, "");
    const int32_t L = DEMO_CREDITS_ROLL_LENGTH;
    FEngScriptDesc roll = DemoShellScript("RollCredit", (uint32_t)L);
    roll.Tracks.push_back(FEngColourTrack(L, {{0, {255, 255, 255, 0}},
                                      {1800, {255, 255, 255, 255}},
                                      {L - 1800, {255, 255, 255, 255}},
                                      {L, {255, 255, 255, 0}}}));
    // Depth 5, as the package's other texts (an object at depth 0 or less is not drawn).
    const float none[3] = {0, 0, 0}, from[3] = {0, 230, 5}, to[3] = {0, -190, 5};
    roll.Tracks.push_back(FEngVec3Track(L, none, none));
    roll.Tracks.push_back(FEngVec3Track(L, from, to));
    roll.Events.push_back({0x29161540u, (int32_t)kHostTarget, (uint32_t)(L - 1)});
    area.Scripts.push_back(roll);
    p.Objects.push_back(area);
    FEngObjectDesc pacer = DemoShellPlaced(1, 3, "CREDITS_PACER", 0, 0, 0, 1, 1, 0x00000000, 0);
    pacer.Scripts[0] = DemoShellScript("Init", DEMO_CREDITS_LINE_INTERVAL);
    pacer.Scripts[0].Flags = 1;
    pacer.Scripts[0].Events.push_back({0xE6E946B8u, (int32_t)kHostTarget, 1});
    p.Objects.push_back(pacer);
    // The title over the roll, on a band the lines fade out under.
    p.Objects.push_back(DemoShellPlaced(1, 4, "TITLE_BAND", 0, 0, -212, 640, 56, 0xFF0A0E18, 0));
    p.Objects.push_back(DemoShellLabel(5, "TITLE", 0, 0, -226, LabelHash("CREDITS_TITLE"), nullptr, kTitleFont, kCentreAcross));
    DemoShellPassToScreen(p, {kPadBack});
    return p;
}

// Four rows of a playlist slot each (number, title, artist, album, play mode between two
// arrows, on a backing), the jukebox mode between the trigger icons, a scroll bar and its
// arrows.
FEngPackageDesc DemoJukeboxPackage()
{
    FEngPackageDesc p = DemoShellBase("ZJ_Trax_Jukebox.fng");
    p.Objects.push_back(DemoShellBackdrop(0xFF101828));
    p.Objects.push_back(DemoShellLabel(2, "TITLE", 0, 0, -222, LabelHash("JUKEBOX_TITLE"), nullptr, kTitleFont, kCentreAcross));
    p.Objects.push_back(DemoShellLabel(3, "TRACKMODE_TYPE", 0xCA74A2FAu, 0, -168, 0, "", kBodyFont, kCentred));
    FEngObjectDesc left = DemoShellPlaced(1, 4, "PC_LTrigger_Icon", 0xCF6F0439u, -130, -168, 20, 20, 0xFFE0C040, 0);
    FEngObjectDesc right = DemoShellPlaced(1, 5, "PC_RTrigger_Icon", 0xABA93D3Fu, 130, -168, 20, 20, 0xFFE0C040, 0);
    p.Objects.push_back(left);
    p.Objects.push_back(right);
    // The list's area: it only gives the rows' bounds, in the backdrop's colour.
    FEngObjectDesc area = DemoShellPlaced(1, 6, "Scroll_Area", 0, -13, 20, 540, 310, 0xFF101828, 0);
    area.Start = FEngObjectStart(1, -13, 20, 50.0f, 540, 310, 0xFF101828); // behind the rows
    p.Objects.push_back(area);
    for (uint32_t n = 1; n <= DEMO_JUKEBOX_ROWS; n++)
    {
        const float y = 80.0f * (float)(n - 1) - 100.0f;
        const uint32_t g = 100 * n, k = n - 1;
        char name[32];
        std::snprintf(name, sizeof(name), "TRACK_BACKING_%u", n);
        FEngObjectDesc backing = DemoShellPlaced(1, g, name, 0, -13, y, 540, 70, 0xFF24344E, 0);
        backing.Start = FEngObjectStart(1, -13, y, 20.0f, 540, 70, 0xFF24344E); // behind the row's texts
        DemoShellRowLooks(backing, 0xFF24344E);
        p.Objects.push_back(backing);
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
                DemoShellLabel(g + 1 + t, name, texts[t].Hash, texts[t].X, texts[t].Y, 0, "", texts[t].Font, texts[t].Justify);
            DemoShellRowLooks(text, t == 2 || t == 3 ? 0xFFB0C0D0 : 0xFFFFFFFF);
            if (t == 0)
                for (const char *script : {"Grab", "UnGrab"})
                    text.Scripts.push_back(DemoShellScript(script, 0));
            p.Objects.push_back(text);
        }
        for (uint32_t side = 0; side < 2; side++)
        {
            std::snprintf(name, sizeof(name), side == 0 ? "Left_arrow_%u" : "Right_arrow_%u", n);
            FEngObjectDesc arrow = DemoShellPlaced(1, g + 10 + side, name, 0, side == 0 ? 95.0f : 225.0f, y, 12, 16,
                                          0xFFE0C040, 0);
            DemoShellRowLooks(arrow, 0xFFE0C040);
            p.Objects.push_back(arrow);
        }
    }
    // The scroll bar along the rows' right edge.
    DemoShellScrollBar(p, 900, "ScrollBar", 272, -135, 310);
    p.Objects.push_back(DemoShellLabel(950, "HINT", 0, 0, 190, LabelHash("JUKEBOX_HINT"), nullptr, kSmallFont, kCentreAcross));
    DemoShellPassToScreen(p, {kPadUp, kPadDown, kPadLeft, kPadRight, kPadAccept, kPadBack, kPadLTrigger, kPadRTrigger, kPadGrab});
    return p;
}

bool IsDemoShellScreenPackage(const char *name)
{
    return std::strcmp(name, "Credits.fng") == 0 || std::strcmp(name, "ZJ_Trax_Jukebox.fng") == 0;
}

std::vector<std::string> DemoCreditsLines(const char *file)
{
    const bool german = std::strstr(file, "GERMAN") != nullptr;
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
    auto unit = [&out, bigEndian](uint16_t c) {
        out.push_back(bigEndian ? (uint8_t)(c >> 8) : (uint8_t)c);
        out.push_back(bigEndian ? (uint8_t)c : (uint8_t)(c >> 8));
    };
    unit(0xFEFF);
    for (const std::string &line : lines)
    {
        for (char c : line)
            unit((uint8_t)c);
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

void AddDemoShellScreenStrings(LanguageDesc &language, bool german)
{
    for (const ShellLabel &l : kLabels)
        language.Strings.push_back({l.Hash != 0 ? l.Hash : FEHashUpper(l.Name), german ? l.German : l.English});
}
