// The results screen of an online race drawn on the software rasteriser with the demo's package,
// fonts and texts: both racers by their online names with their places, cars and times, under the
// online header. The frames are written as PNGs (into VX_SHOT_DIR, else the temporary folder) for
// a look, and match their references.
#include "fe/online/tests/gl/OnlineGlFixture.h"

#include "fe/race/postrace/PostRaceResultsScreen.h"
#include "fe/race/postrace/PostRaceScreenManager.h"
#include "feng/FEDatabase.h"
#include "feng/text/FETextLayout.h"
#include "race/rules/RaceParameters.h"
#include "race/rules/Race.h"
#include "tools/DemoData.h"

#include <cstdio>
#include <string>

using shellgl::BrightIn;

namespace
{

// The one package under test, used for the push, the pop and each lookup of an object by name.
const char kResults[] = "UI_PostRaceResults.fng";

std::string Shown(const char *object)
{
    wchar16 text[FE_TEXT_BUFFER];
    std::string out;
    const FEObject *o = FEngFindObjectByName(kResults, object);
    if (o == nullptr) return "<none>";
    for (const wchar16 *c = FEngStringText(o, text); *c != 0; c++)
        out.push_back((char)*c);
    return out;
}

} // namespace

// Holds a post-race manager filled by hand with two finished racers, so that the results screen
// can be built without running a race. The fixture owns the manager and also publishes it through
// gPostRaceScreenManager for the length of each test.
class OnlineResultsGlTest : public onlinegl::OnlineGlFixture
{
  protected:
    void SetUp() override
    {
        SetUpPages({kResults}, false);
        TheRaceParameters.SetDefaults();
        TheRaceParameters.LapCount = 2;
        PostRaceConditions c{};
        c.GameMode = FE_MODE_ONLINE;
        Manager = new cPostRaceScreenManager(nullptr, c);
        gPostRaceScreenManager = Manager;
        const std::vector<DemoCarName> cars = GetDemoCarNames();
        ASSERT_GE(cars.size(), 2u);
        const char *names[2] = {"Ashgrove", "Quillrun"};
        // Times count 4000 units to the second: 4000 * 80 is 80 seconds and 840 / 4000 adds 0.21,
        // giving 1:20.21.
        const int times[2] = {4000 * 80 + 840, 4000 * 84 + 2080}; // 1:20.21 and 1:24.52
        Manager->ResultCount = 2;
        for (int i = 0; i < 2; i++)
        {
            RacerInfo &r = Manager->Results[i];
            r.Place = i + 1;
            r.Status = RACING_CAR_NORMAL_COMPLETION;
            r.FinishTime = times[i];
            std::snprintf(Manager->Names[i], sizeof(Manager->Names[i]), "%s", names[i]);
            // The manager gets the car's type name, while the fixture keeps the display name for
            // the same index. The car column is later compared with the display name, so the test
            // also covers the step from one to the other.
            std::snprintf(Manager->CarNames[i], sizeof(Manager->CarNames[i]), "%s", cars[i].Type.c_str());
            Shown[i] = cars[i].Shown;
        }
    }
    void TearDown() override
    {
        // Covers a test that an ASSERT ended before its own pop. The global is cleared before the
        // delete so that it never points at a freed manager, and the defaults undo the lap count
        // set for this test.
        FEngPopPackage(kResults);
        gPostRaceScreenManager = nullptr;
        delete Manager;
        TheRaceParameters.SetDefaults();
        OnlineGlFixture::TearDown();
    }

    // Starts null so that the delete in TearDown is harmless if SetUp stops before the manager is
    // made.
    cPostRaceScreenManager *Manager = nullptr;
    std::string Shown[2];
    FEScreenCreateData Data{kResults, nullptr, 0, 0, nullptr};
};

TEST_F(OnlineResultsGlTest, TheResultsNameBothRacersWithTheirPlacesCarsAndTimes)
{
    const struct
    {
        const char *Language;
        int Id;
        const char *Shot;
        int OnlineRaceKind;
        uint32_t Next; // the label of the way on to the room's next race
    } cases[] = {{"ENGLISH", 0, "online-results-en", 0, POSTRACE_LABEL_ONLINE_NEXT_RACE},
                 {"GERMAN", 2, "online-results-de", 8, POSTRACE_LABEL_ONLINE_NEXT_ROUND}};
    // Both cases share the manager and its results; just the language and the race kind change.
    // Kind 0 expects the next-race label and kind 8 the next-round label, and the kind is stored
    // before the screen is constructed.
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.Shot);
        UseLanguage(c.Language, c.Id);
        Manager->Conditions.OnlineRaceKind = c.OnlineRaceKind;
        ASSERT_TRUE(FEngPushPackage(kResults, nullptr, 1, nullptr));
        {
            // The screen lives on the stack in its own block, so its destructor runs before the
            // package is popped below, also when an ASSERT returns early.
            PostRaceResultsScreen screen(&Data);
            shellgl::Frames(20);
            const ImageData image = Draw();
            shellgl::Shot(image, c.Shot);
            // Object names count rows from 1 and the arrays from 0, so PLAYER_DATA_1 is checked
            // against Names[0].
            for (int row = 1; row <= 2; row++)
            {
                SCOPED_TRACE(row);
                char name[24];
                std::snprintf(name, sizeof(name), "PLAYER_DATA_%d", row);
                // Compared with the manager's stored copy, which is the name as cut to fit its
                // buffer.
                EXPECT_EQ(::Shown(name), std::string(Manager->Names[row - 1]));
                std::snprintf(name, sizeof(name), "CAR_DATA_%d", row);
                EXPECT_EQ(::Shown(name), Shown[row - 1]);
                // Each column's text is drawn where its object stands.
                for (const char *column : {"RANKING_DATA_%d", "PLAYER_DATA_%d", "CAR_DATA_%d", "TIME_DATA_%d"})
                {
                    std::snprintf(name, sizeof(name), column, row);
                    int x0, y0, x1, y1;
                    // ASSERT, not EXPECT, because the corners have no initial value and must not
                    // be used when the lookup fails.
                    ASSERT_TRUE(onlinegl::ScreenRect(FEngFindObjectByName(kResults, name), &x0, &y0, &x1, &y1)) << name;
                    EXPECT_GT(BrightIn(image, x0, y0 - 2, x1 + 1, y1 + 2), 10) << name;
                }
            }
            // The captions stand over their columns: each caption's middle within its column's first
            // text, and drawn.
            const struct
            {
                const char *Caption, *Column;
            } heads[] = {{"HEADER_TEXT_1", "PLAYER_DATA_1"}, {"HEADER_TEXT_2", "CAR_DATA_1"}, {"HEADER_TEXT_3", "TIME_DATA_1"}};
            for (const auto &h : heads)
            {
                int hx0, hy0, hx1, hy1, cx0, cy0, cx1, cy1;
                ASSERT_TRUE(onlinegl::ScreenRect(FEngFindObjectByName(kResults, h.Caption), &hx0, &hy0, &hx1, &hy1));
                ASSERT_TRUE(onlinegl::ScreenRect(FEngFindObjectByName(kResults, h.Column), &cx0, &cy0, &cx1, &cy1));
                EXPECT_FALSE(::Shown(h.Caption).empty()) << h.Caption;
                EXPECT_GT(BrightIn(image, hx0, hy0 - 2, hx1 + 1, hy1 + 2), 10) << h.Caption;
                // A caption from x 100 to 160 has its middle at 130, which passes over a column
                // text from 90 to 200. Just the middle has to fit, so a caption may be wider than
                // the text below it.
                EXPECT_TRUE((hx0 + hx1) / 2 >= cx0 && (hx0 + hx1) / 2 <= cx1) << h.Caption << " over " << h.Column;
                // Screen y grows downwards, so the caption's bottom edge must not lie below the
                // text's top edge; touching is allowed.
                EXPECT_LE(hy1, cy0) << h.Caption << " above " << h.Column;
            }
            const char *next = FindLanguageString(c.Next);
            ASSERT_NE(next, nullptr);
            EXPECT_EQ(::Shown("RESTART"), std::string(next));
            int rx0, ry0, rx1, ry1;
            ASSERT_TRUE(onlinegl::ScreenRect(FEngFindObjectByName(kResults, "RESTART"), &rx0, &ry0, &rx1, &ry1));
            EXPECT_GT(BrightIn(image, rx0, ry0 - 2, rx1 + 1, ry1 + 2), 10) << "the way on";
            // ResultCount is 2, so the third row's objects must be hidden.
            for (const char *column : {"PLAYER_DATA_3", "TIME_DATA_3"})
                EXPECT_FALSE(FEngIsObjectVisible(FEngFindObjectByName(kResults, column))) << column;
            onlinegl::ExpectMatchesPageReference(image, c.Shot);
        }
        FEngPopPackage(kResults);
        shellgl::Frames(2);
    }
}
