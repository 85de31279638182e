// The demo front end's captions in the demo font, measured as the engine lays them out, with every
// text the demo languages give them: the help bar's captions lie beside their icons, clear of
// their own and the next slot's, and on the bar, and its help line (the keys' and the pad's) on
// the bar clear of its icons; the controller options' "Done" and the dialogs'
// button captions lie inside their buttons.
#include "base/StringHash.h"
#include "feng/FEObject.h"
#include "feng/FEngine.h"
#include "feng/FEngineCore.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/screens/ScreenFactory.h"
#include "feng/tests/FEngTestData.h"
#include "feng/text/LocalisedText.h"
#include "feng/widgets/PCNavigationBar.h"
#include "tools/DemoFonts.h"
#include "tools/DemoFrontEndData.h"
#include "tools/LanguageWriter.h"

#include <gtest/gtest.h>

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
