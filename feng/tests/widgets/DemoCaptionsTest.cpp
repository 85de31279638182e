// The demo front end's captions in the demo font, measured as the engine lays them out, with every
// text the demo languages give them: the help bar's captions lie beside their icons, clear of
// their own and the next slot's, and on the bar, and its help line (the keys' and the pad's) on
// the bar clear of its icons; the controller options' "Done" and the dialogs'
// button captions lie inside their buttons.
#include "base/StringHash.h"
#include "feng/FEObject.h"
#include "feng/FEngine.h"
#include "feng/FEngineCore.h"
#include "feng/screens/FEDialogs.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/text/FETextLayout.h"
#include "feng/screens/ScreenFactory.h"
#include "feng/tests/FEngTestData.h"
#include "feng/text/LocalisedText.h"
#include "feng/widgets/PCNavigationBar.h"
#include "tools/DemoFonts.h"
#include "tools/DemoFrontEndData.h"
#include "tools/LanguageWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

namespace
{

struct Rect
{
    float Left, Top, Right, Bottom;
};

Rect RectOf(const FEObject *o)
{
    Rect r{0, 0, 0, 0};
    EXPECT_TRUE(FEngGetObjectRect(o, &r.Left, &r.Top, &r.Right, &r.Bottom));
    return r;
}

bool Overlap(const Rect &a, const Rect &b)
{
    return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

bool Within(const Rect &inner, const Rect &outer)
{
    return inner.Left >= outer.Left && inner.Right <= outer.Right && inner.Top >= outer.Top && inner.Bottom <= outer.Bottom;
}

std::string Describe(const Rect &r)
{
    return std::to_string(r.Left) + ".." + std::to_string(r.Right) + " x " + std::to_string(r.Top) + ".." +
           std::to_string(r.Bottom);
}

const char *const kControllerOptions = "UI_Options_PC_Controller.fng";

// The front-end engine with the demo fonts and the packages of the test loaded.
struct DemoCaptions : ::testing::Test
{
    FEngTestFiles Files;
    void SetUp() override
    {
        FEScreenClearRegistrations();
        InitFrontEndEngine();
        std::vector<TextureDesc> textures;
        std::vector<FEngFontDesc> fonts;
        CollectDemoFonts(&textures, &fonts);
        ASSERT_EQ(fonts.size(), (size_t)DEMO_FONT_COUNT + 1) << "the demo fonts and the fallback";
        ChunkWriter w;
        for (const FEngFontDesc &f : fonts) AddFEngFontChunk(w, f);
        AddDemoFrontEndExtras(w);
        AddDemoFrontEndLibrary(w);
        AddDemoFrontEndPackage(w, "UI_PC_Help_Bar.fng");
        AddDemoFrontEndPackage(w, kControllerOptions);
        Files.Register(w);
        RegisterWidgetScreens();
    }
    void TearDown() override
    {
        Files.Clear();
        ShutdownFrontEndEngine();
        FEScreenClearRegistrations();
    }
};

// The captions of the buttons, by their label: quit, the main menu, accept and back on the help
// bar (the last two under every label the demo languages give them), the dialogs' answers.
std::vector<uint32_t> HelpLabels()
{
    std::vector<uint32_t> labels = {0x1C101778u, 0x545C5292u};
    labels.insert(labels.end(), std::begin(kDemoHelpAcceptLabels), std::end(kDemoHelpAcceptLabels));
    labels.insert(labels.end(), std::begin(kDemoHelpBackLabels), std::end(kDemoHelpBackLabels));
    return labels;
}
const uint32_t kDialogLabels[] = {1593u, 63344u, 1564u, 0x541389E5u};

// The box a String's glyphs are laid out in, wrapped as the object says, on the screen.
Rect LaidOut(const FEObject *o)
{
    struct Box
    {
        Rect R;
        bool Any;
    } box{{0, 0, 0, 0}, false};
    const FEFont *font = FEngFindFont(o->ResourceHandle);
    EXPECT_NE(font, nullptr);
    if (font == nullptr) return box.R;
    static wchar16 buffer[FE_TEXT_BUFFER];
    auto sink = [](void *context, const FEGlyphQuad &q) {
        Box &b = *(Box *)context;
        b.R = b.Any ? Rect{std::min(b.R.Left, q.X0), std::min(b.R.Top, q.Y0), std::max(b.R.Right, q.X1),
                           std::max(b.R.Bottom, q.Y1)}
                    : Rect{q.X0, q.Y0, q.X1, q.Y1};
        b.Any = true;
    };
    FEngLayoutString(font, 1, 1, FEngStringText(o, buffer), o, sink, &box);
    const float *at = o->PropFloats(FE_PROP_POSITION, 3);
    EXPECT_TRUE(box.Any && at != nullptr) << "the text is laid out";
    if (at == nullptr) return box.R;
    return {box.R.Left + at[0], box.R.Top + at[1], box.R.Right + at[0], box.R.Bottom + at[1]};
}

} // namespace

TEST_F(DemoCaptions, HelpBarCaptionsStandBesideTheirIconsOnTheBar)
{
    ASSERT_TRUE(FEngPushPackage("UI_PC_Help_Bar.fng", nullptr, 1, nullptr));
    const char *bar = "UI_PC_Help_Bar.fng";
    const Rect barRect = RectOf(FEngFindObject(bar, FEHashUpper("BAR")));
    Rect icons[FE_NAV_SLOTS];
    for (int i = 0; i < FE_NAV_SLOTS; i++) icons[i] = RectOf(FEngFindObject(bar, FEHashUpper(("icon_" + std::to_string(i + 1)).c_str())));
    for (const char *language : {"ENGLISH", "GERMAN"})
    {
        LanguageTableFixture table(DemoLanguage(language));
        ASSERT_TRUE(table.Loaded());
        for (uint32_t label : HelpLabels())
            for (int i = 0; i < FE_NAV_SLOTS; i++)
            {
                SCOPED_TRACE(std::string(language) + " label " + std::to_string(label) + " slot " + std::to_string(i + 1));
                const std::string name = "button" + std::to_string(i + 1);
                FEngSetStringLabel(bar, FEHashUpper(name.c_str()), label);
                const Rect caption = RectOf(FEngFindString(bar, FEHashUpper(name.c_str())));
                ASSERT_GT(caption.Right - caption.Left, 10.0f) << "the text is there";
                EXPECT_FALSE(Overlap(caption, icons[i])) << Describe(caption) << " on its icon " << Describe(icons[i]);
                if (i + 1 < FE_NAV_SLOTS)
                    EXPECT_FALSE(Overlap(caption, icons[i + 1])) << Describe(caption) << " on the next icon " << Describe(icons[i + 1]);
                EXPECT_LE(caption.Right, 320.0f) << "on the screen";
                EXPECT_TRUE(Within(caption, barRect)) << Describe(caption) << " on the bar " << Describe(barRect);
                // Beside its icon: centred on the same row.
                EXPECT_NEAR((caption.Top + caption.Bottom) * 0.5f, (icons[i].Top + icons[i].Bottom) * 0.5f, 1.0f);
            }
    }
}

// The help line in each language, for the keyboard and for a pad, lies on the bar clear of the
// messenger icons and the online icon group at its left.
TEST_F(DemoCaptions, TheHelpLineFitsOnTheBarBesideTheIconsInEveryLanguage)
{
    ASSERT_TRUE(FEngPushPackage("UI_PC_Help_Bar.fng", nullptr, 1, nullptr));
    const char *bar = "UI_PC_Help_Bar.fng";
    const Rect barRect = RectOf(FEngFindObject(bar, FEHashUpper("BAR")));
    std::vector<Rect> icons;
    for (int k = 1; k <= 4; k++)
        icons.push_back(RectOf(FEngFindObjectByName(bar, ("PC_ZJM_Status_" + std::to_string(k)).c_str())));
    icons.push_back(RectOf(FEngFindObjectByName(bar, "OL_ICON_GROUP")));
    for (const char *language : {"ENGLISH", "GERMAN"})
    {
        LanguageTableFixture table(DemoLanguage(language));
        ASSERT_TRUE(table.Loaded());
        for (const char *label : FENavHelpLineLabelNames)
        {
            SCOPED_TRACE(std::string(language) + " " + label);
            ASSERT_NE(FindLanguageString(FEHashUpper(label)), nullptr) << "the language has the line";
            FEngSetStringLabel(bar, FEHashUpper("HELP"), FEHashUpper(label));
            const Rect line = RectOf(FEngFindString(bar, FEHashUpper("HELP")));
            ASSERT_GT(line.Right - line.Left, 50.0f) << "the text is there";
            EXPECT_TRUE(Within(line, barRect)) << Describe(line) << " on the bar " << Describe(barRect);
            for (const Rect &icon : icons)
                EXPECT_FALSE(Overlap(line, icon)) << Describe(line) << " on an icon " << Describe(icon);
        }
    }
}

TEST_F(DemoCaptions, TheDoneCaptionAndTheDialogAnswersLieInsideTheirButtons)
{
    ASSERT_TRUE(FEngPushPackage(kControllerOptions, nullptr, 1, nullptr));
    const Rect button = RectOf(FEngFindObject(kControllerOptions, FEHashUpper("DONE_BUTTON")));
    for (const char *language : {"ENGLISH", "GERMAN"})
    {
        SCOPED_TRACE(std::string("Done in ") + language);
        LanguageTableFixture table(DemoLanguage(language));
        ASSERT_TRUE(table.Loaded());
        FEngSetStringLabel(kControllerOptions, FEHashUpper("DONE_TEXT"), FEHashUpper("CONTROLLER_DONE"));
        const Rect caption = RectOf(FEngFindString(kControllerOptions, FEHashUpper("DONE_TEXT")));
        EXPECT_GT(caption.Right - caption.Left, 10.0f) << "the text is there";
        EXPECT_TRUE(Within(caption, button)) << Describe(caption) << " in " << Describe(button);
    }
    FEngPopPackage(kControllerOptions);
    for (const char *dialog : kDemoDialogPackages)
    {
        SCOPED_TRACE(dialog);
        Files.Add(DemoDialogPackage(dialog));
        ASSERT_TRUE(FEngPushPackage(dialog, nullptr, 1, nullptr));
        for (const char *language : {"ENGLISH", "GERMAN"})
        {
            LanguageTableFixture table(DemoLanguage(language));
            for (uint32_t label : kDialogLabels)
                for (int i = 1; i <= 3; i++)
                {
                    SCOPED_TRACE(std::string(language) + " label " + std::to_string(label) + " button " + std::to_string(i));
                    const std::string caption = "BUTTON_TEXT_" + std::to_string(i), button = "Button" + std::to_string(i);
                    FEngSetStringLabel(dialog, FEHashUpper(caption.c_str()), label);
                    const Rect c = RectOf(FEngFindString(dialog, FEHashUpper(caption.c_str())));
                    const Rect b = RectOf(FEngFindObject(dialog, FEHashUpper(button.c_str())));
                    EXPECT_TRUE(Within(c, b)) << Describe(c) << " in " << Describe(b);
                }
        }
        FEngPopPackage(dialog);
    }
}

// A dialog's message wraps inside the dialog: the longest the demo shows (the terms of service
// the online login asks the player to accept, in each language, and a sponsor's question), in
// the dialog chosen for its length, lies inside the background, above the buttons, on the screen.
TEST_F(DemoCaptions, ADialogsMessageWrapsInsideItsDialogAboveTheButtons)
{
    const char *const messages[] = {
        "Online play is offered as it is, without any warranty. Be fair to other drivers: no cheating, no abuse in "
        "names or messages. Accounts that break these rules may be closed.\n\nDo you accept these terms?",
        "Das Online-Spiel wird ohne jede Gew\xe4hr angeboten. Seid fair zu anderen Fahrern: kein Schummeln, keine "
        "Beleidigungen in Namen oder Nachrichten. Konten, die gegen diese Regeln versto\xdf" "en, k\xf6nnen "
        "geschlossen werden.\n\nAkzeptierst du diese Bedingungen?",
        "SIGN WITH ROADHOUSE AUTOMOTIVE? YOU CAN SIGN ONE SPONSOR A STAGE.",
    };
    for (const char *message : messages)
    {
        FEDialogConfig request;
        std::snprintf(request.Text, sizeof(request.Text), "%s", message);
        request.DialogPackage = "";
        const std::string dialog = ChooseDialogPackage(&request);
        SCOPED_TRACE(dialog + ": " + message);
        Files.Add(DemoDialogPackage(dialog.c_str()));
        ASSERT_TRUE(FEngPushPackage(dialog.c_str(), nullptr, 1, nullptr));
        FEObject *blurb = FEngFindStringByName(dialog.c_str(), "message_blurb");
        ASSERT_NE(blurb, nullptr);
        std::vector<uint16_t> wide;
        for (const char *c = message; *c != 0; c++) wide.push_back((uint8_t)*c);
        wide.push_back(0);
        FEngSetObjectText(blurb, wide.data());
        const Rect text = LaidOut(blurb);
        const Rect background = RectOf(FEngFindObjectByName(dialog.c_str(), "BACKGROUND"));
        const Rect button = RectOf(FEngFindObjectByName(dialog.c_str(), "Button1"));
        EXPECT_TRUE(Within(text, background)) << Describe(text) << " in " << Describe(background);
        EXPECT_LE(text.Bottom, button.Top) << Describe(text) << " above " << Describe(button);
        EXPECT_TRUE(Within(text, Rect{-320, -240, 320, 240})) << Describe(text);
        FEngPopPackage(dialog.c_str());
    }
}

// The texts a page is written with lie on the screen and clear of one another: the sponsor pages'
// one title (the icon strip's, no second one over it) and their captions, the statistics page's
// headings over their columns.
TEST_F(DemoCaptions, APagesTextsLieOnTheScreenClearOfOneAnother)
{
    LanguageTableFixture table(DemoLanguage("ENGLISH"));
    ASSERT_TRUE(table.Loaded());
    for (const char *page : {"UI_Sponsorship_new.fng", "UI_RewardsSponsor.fng", "UI_PostRaceStats.fng"})
    {
        SCOPED_TRACE(page);
        Files.Add(DemoFrontEndPackageDesc(page));
        ASSERT_TRUE(FEngPushPackage(page, nullptr, 1, nullptr));
        const FEPackage *package = FEngFindPackage(page);
        ASSERT_NE(package, nullptr);
        std::vector<std::pair<std::string, Rect>> texts;
        int titles = 0;
        for (const FEObject *o = package->FirstObject; o != nullptr; o = o->Next)
        {
            wchar16 buffer[FE_TEXT_BUFFER];
            if (o->Type != FE_OBJECT_STRING || !FEngIsObjectVisible(o) || FEngStringText(o, buffer)[0] == 0) continue;
            const Rect r = LaidOut(o);
            const std::string name = o->Name != nullptr ? o->Name : "?";
            // A title: the title font along the top of the screen.
            if (o->ResourceHandle == FEHashUpper(kDemoFonts[DEMO_FONT_TITLE].Name) && r.Top < -160.0f) titles++;
            EXPECT_TRUE(Within(r, Rect{-320, -240, 320, 240})) << name << " " << Describe(r);
            for (const auto &other : texts)
                EXPECT_FALSE(Overlap(r, other.second)) << name << " " << Describe(r) << " on " << other.first << " "
                                                        << Describe(other.second);
            texts.push_back({name, r});
        }
        EXPECT_GE(texts.size(), 2u);
        EXPECT_LE(titles, 1) << "one title a page";
        FEngPopPackage(page);
    }
}
