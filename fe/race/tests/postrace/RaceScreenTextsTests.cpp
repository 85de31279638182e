// The demo languages hold a text for every label the pause menu, the post-race menu and their
// questions, and the result tables put on screen, so none of them shows as a hash.
#include <gtest/gtest.h>

#include <vector>

#include "base/StringHash.h"
#include "fe/race/postrace/PauseMenu.h"
#include "fe/race/postrace/PostRaceMenu.h"
#include "fe/race/postrace/PostRaceResultsScreen.h"
#include "fe/race/postrace/PostRaceScreenManager.h"
#include "fe/race/postrace/PostRaceTournamentScreens.h"
#include "feng/text/LocalisedText.h"
#include "race/rules/RaceParameters.h"
#include "tools/LanguageWriter.h"

namespace
{

// The labels the pause menu can show: the options of every kind of game and race, and the quit
// question of every kind of game.
std::vector<uint32_t> PauseLabels()
{
    std::vector<uint32_t> labels = {0x6C839FBEu, 0x933DD695u, 0x8202C364u, 0x0972A44Bu, 0x60B42AFBu};
    const int gameModes[] = {FE_MODE_CAREER_WORLD, FE_MODE_CAREER_MENUS, FE_MODE_QUICK_RACE, FE_MODE_ONLINE, FE_MODE_LAN};
    const int raceModes[] = {RACE_MODE_FREE_ROAM, 1, RACE_MODE_GET_AWAY};
    for (int game : gameModes)
    {
        for (int race : raceModes)
            for (int freeRoam = 0; freeRoam < 2; freeRoam++)
            {
                PauseMenuConditions c = {race, game, (uint8_t)freeRoam, 1};
                PauseOptionLook looks[PM_OPTION_KINDS];
                const int n = PauseMenuOptions(c, looks);
                for (int i = 0; i < n; i++) labels.push_back(looks[i].Label);
            }
        for (int host = 0; host < 2; host++)
            for (int ranked = 0; ranked < 2; ranked++) labels.push_back(PauseQuitDialogText(game, host, ranked));
    }
    return labels;
}

std::vector<uint32_t> PostRaceLabels()
{
    std::vector<uint32_t> labels = {0x001335F0u,
                                    0x79AD657Fu,
                                    0x6C328734u,
                                    0xAA50AA02u,
                                    PR_MSG_QUIT_REQUEST,
                                    0xC03F9F19u,
                                    0xF82DF37Eu,
                                    POSTRACE_LABEL_GAPS_HEADER,
                                    POSTRACE_LABEL_TOTALS_HEADER,
                                    POSTRACE_LABEL_WINNER,
                                    PostRaceStandingsNextLabel(false),
                                    PostRaceStandingsNextLabel(true),
                                    0xD87133BDu /* the second local player's name */};
    for (const char *option : {"PR_EXPLORE", "PR_RESTART", "PR_STATS", "PR_REPLAY", "PR_QUIT"})
        labels.push_back(FEHashUpper(option));
    return labels;
}

TEST(RaceScreenTexts, EveryLabelOfTheRaceScreensHasATextInBothDemoLanguages)
{
    for (const char *name : {"ENGLISH", "GERMAN"})
    {
        LanguageTableFixture table(DemoLanguage(name));
        ASSERT_TRUE(table.Loaded()) << name;
        for (const std::vector<uint32_t> &labels : {PauseLabels(), PostRaceLabels()})
            for (uint32_t label : labels)
            {
                const char *text = FindLanguageString(label);
                ASSERT_NE(text, nullptr) << name << std::hex << " 0x" << label;
                EXPECT_NE(text[0], 0) << name << std::hex << " 0x" << label;
            }
    }
}

// The offline results' button names what accept does there: it goes on to the post-race menu (as
// the standings' button does when the match is over), it restarts nothing.
TEST(RaceScreenTexts, TheResultsButtonSaysItGoesOn)
{
    for (const char *name : {"ENGLISH", "GERMAN"})
    {
        LanguageTableFixture table(DemoLanguage(name));
        ASSERT_TRUE(table.Loaded()) << name;
        const char *button = FindLanguageString(POSTRACE_LABEL_RESTART);
        const char *goesOn = FindLanguageString(PostRaceStandingsNextLabel(true));
        const char *restart = FindLanguageString(FEHashUpper("PR_RESTART"));
        ASSERT_TRUE(button != nullptr && goesOn != nullptr && restart != nullptr) << name;
        EXPECT_STREQ(button, goesOn) << name;
        EXPECT_STRNE(button, restart) << name;
    }
}

} // namespace
