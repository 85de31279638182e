#include "tools/DemoShellDialogs.h"

#include "base/StringHash.h"
#include "feng/input/FEPadMessages.h"
#include "tools/DemoPackageParts.h"
#include "tools/FEngPackageWriter.h"

#include <cstdio>
#include <cstring>

namespace
{
using namespace DemoPackageParts;

const uint32_t kMainGroup = 0x47FF4E7Cu;

// A panel behind a dialog, dimmed by "DIM" and restored by "UNDIM".
FEngObjectDesc Panel(uint32_t guid, float w, float h, uint32_t argb)
{
    FEngObjectDesc o = Placed(1, guid, "PANEL", kMainGroup, 0, 0, w, h, argb, 0);
    o.Scripts.push_back(Script("DIM", 0));
    o.Scripts.push_back(Script("UNDIM", 0));
    return o;
}

// A small triangle-like arrow button (an image) with the row looks and their "Blink".
FEngObjectDesc Arrow(uint32_t guid, const char *name, float x, float y)
{
    FEngObjectDesc o = Placed(1, guid, name, 0, x, y, 18, 12, 0xFFB0C4DE, 0);
    RowLooks(o, 0xFFB0C4DE);
    return o;
}
} // namespace

// Month, day and year side by side, each with its raising arrow above and its lowering arrow
// below; the header shows the row's title.
FEngPackageDesc DemoDateEntryPackage()
{
    FEngPackageDesc p = ShellBase("UI_DateEntry.fng");
    p.Objects.push_back(Backdrop(0x80000000));
    p.Objects.push_back(Panel(2, 360, 200, 0xF0182840));
    p.Objects.push_back(Label(3, "Header_text", 0, 0, -70, 0, "", kTitleFont, kCentreAcross));
    const float xs[3] = {-100.0f, 0.0f, 100.0f};
    for (int i = 0; i < 3; i++)
    {
        char name[32];
        std::snprintf(name, sizeof(name), "DATA_%d", i + 1);
        FEngObjectDesc field = Label(10 + (uint32_t)i, name, 0, xs[i], 5, 0, "", kTitleFont, kCentreAcross);
        RowLooks(field, 0xFFFFFFFF);
        p.Objects.push_back(field);
        std::snprintf(name, sizeof(name), "ScrollBar_Arrow_%d", 2 * i + 1);
        p.Objects.push_back(Arrow(20 + 2 * (uint32_t)i, name, xs[i], -28));
        std::snprintf(name, sizeof(name), "ScrollBar_Arrow_%d", 2 * i + 2);
        p.Objects.push_back(Arrow(21 + 2 * (uint32_t)i, name, xs[i], 42));
    }
    PassToScreen(p, {FE_PAD_UP, FE_PAD_DOWN, FE_PAD_LEFT, FE_PAD_RIGHT, FE_PAD_ACCEPT, FE_PAD_BACK});
    return p;
}

FEngPackageDesc DemoMemoryCardPackage(const char *name)
{
    FEngPackageDesc p = ShellBase(name);
    if (std::strcmp(name, "MC_Background.fng") == 0)
    {
        p.Objects.push_back(Backdrop(0xFF0A1420));
        return p;
    }
    p.Objects.push_back(Backdrop(0x90000000));
    if (std::strcmp(name, "MC_List.fng") == 0)
    {
        p.Objects.push_back(Panel(2, 480, 360, 0xF0182840));
        p.Objects.push_back(Label(3, "TITLE", 0x001335F0u, 0, -160, 0, "", kTitleFont, kCentreAcross));
        p.Objects.push_back(Label(4, "PROFILE_NAME", 0xEB406FECu, 0, -130, 0, "", kBodyFont, kCentreAcross));
        for (int row = 1; row <= 8; row++)
        {
            const float y = -100.0f + 30.0f * (float)(row - 1);
            char n[32];
            std::snprintf(n, sizeof(n), "option_backing_%d", row);
            FEngObjectDesc backing = Placed(1, 10 + 3 * (uint32_t)row, n, 0, -10, y, 420, 26, 0xFF243650, 0);
            RowLooks(backing, 0xFF243650);
            p.Objects.push_back(backing);
            std::snprintf(n, sizeof(n), "option_name_%d", row);
            FEngObjectDesc text = Label(11 + 3 * (uint32_t)row, n, 0, -200, y, 0, "", kBodyFont, kLeftCentredDown);
            RowLooks(text, 0xFFFFFFFF);
            p.Objects.push_back(text);
            std::snprintf(n, sizeof(n), "option_data_%d", row);
            FEngObjectDesc data = Label(12 + 3 * (uint32_t)row, n, 0, 60, y, 0, "", kSmallFont, kLeftCentredDown);
            RowLooks(data, 0xFFC0C8D0);
            p.Objects.push_back(data);
        }
        ScrollBar(p, 60, "ScrollBar", 220, -110, 230);
        FEngObjectDesc create = Label(70, "Create_Button", 0x426C7B4Du, 0, 150, 0, "", kBodyFont, kCentreAcross);
        create.Flags |= 0x10000000;
        create.Responses = {{FE_BUTTON_PRESSED, {{2, FE_BUTTON_PRESSED}}}};
        p.Objects.push_back(create);
        PassToScreen(p, {FE_PAD_UP, FE_PAD_DOWN, FE_PAD_ACCEPT, FE_PAD_BACK});
        FEngCountButtons(p);
        return p;
    }
    // The message screens: the message over two further lines, and six buttons on two rows, each
    // a caption over its backing.
    p.Objects.push_back(Panel(2, 460, 240, 0xF0182840));
    p.Objects.push_back(Label(3, "message_text", 0, 0, -80, 0, "", kBodyFont, kCentreAcross));
    p.Objects.push_back(Label(4, "message_text_2", 0, 0, -50, 0, "", kSmallFont, kCentreAcross));
    p.Objects.push_back(Label(5, "message_text_3", 0, 0, -30, 0, "", kSmallFont, kCentreAcross));
    for (uint32_t i = 0; i < 6; i++)
    {
        const float x = -140.0f + 140.0f * (float)(i % 3), y = 30.0f + 40.0f * (float)(i / 3);
        FEngObjectDesc backing = Placed(1, 10 + i, "BUTTON_BACKING", 0xB1000CC6u + i, x, y, 120, 28, 0xFF304868, 0);
        p.Objects.push_back(backing);
        FEngObjectDesc button = Label(20 + i, "BUTTON", 0xB8A7C6CCu + i, x, y, 0, "", kBodyFont, kCentred);
        button.Flags |= 0x10000000;
        RowLooks(button, 0xFFFFFFFF);
        button.Responses = {{FE_BUTTON_PRESSED, {{2, FE_BUTTON_PRESSED}}}};
        p.Objects.push_back(button);
    }
    // The name box the flow opens when the profile needs a name: clear until "Show".
    FEngObjectDesc box = Placed(1, 30, "PC_NAME_ENTRY", 0, 0, -10, 300, 60, 0x00304868, 0);
    FEngScriptDesc show = Script("Show", 0);
    show.Tracks.push_back(FEngColourTrack(0, {{0, {0x68, 0x48, 0x30, 0xF0}}}));
    box.Scripts.push_back(show);
    FEngScriptDesc hide = Script("Hide", 0);
    hide.Tracks.push_back(FEngColourTrack(0, {{0, {0x68, 0x48, 0x30, 0x00}}}));
    box.Scripts.push_back(hide);
    p.Objects.push_back(box);
    p.Objects.push_back(Label(31, "NAME_LABEL", 0xF54CC524u, 0, -25, 0, "", kSmallFont, kCentreAcross));
    FEngObjectDesc typed = Label(32, "NAME_TEXT", 0x5B9D88B9u, 0, 0, 0, "", kTitleFont, kCentreAcross);
    typed.Start = FEngObjectStart(2, 0, 0, 5.0f, 1, 1, 0xFFFFFFFF);
    typed.Extra.U32(0x7753, 240); // the box's width: a longer name scrolls
    p.Objects.push_back(typed);
    PassToScreen(p, {FE_PAD_ACCEPT, FE_PAD_BACK});
    // The package's button list holds its buttons: without it the package does not build.
    FEngCountButtons(p);
    return p;
}

bool IsDemoShellDialogPackage(const char *name)
{
    return std::strcmp(name, "UI_DateEntry.fng") == 0 || std::strncmp(name, "MC_", 3) == 0;
}

void AddDemoShellDialogStrings(LanguageDesc &language, bool german)
{
    language.Strings.push_back({FEHashUpper("MC_OLDER_SAVE"),
                                german ? "Dieser Spielstand stammt aus einer \xe4lteren Version und kann nicht geladen werden."
                                       : "This save comes from an older version of the game and cannot be loaded."});
    // The save list's titles (choosing a save to load, any other list) and the question before a
    // chosen save replaces the profile in memory.
    language.Strings.push_back({0x4754130Eu, german ? "SPIELSTAND W\xc4HLEN" : "CHOOSE A SAVE"});
    language.Strings.push_back({0x424D7A17u, german ? "SPIELST\xc4NDE" : "SAVES"});
    language.Strings.push_back({0x81B1D73Du, german ? "Der gew\xe4hlte Spielstand ersetzt das geladene Profil. Fortfahren?"
                                                   : "The chosen save replaces the profile in memory. Continue?"});
}
