/*
 * Fills three text objects once, when the screen is built, from the career's reward values and the
 * first player's profile, then leaves accept and back to the manager's walk. It registers and
 * unregisters through the same set-up and closing functions as the results screen.
 */
#include "fe/race/postrace/PostRaceRewardsScreen.h"

#include <cmath>
#include <cstdio>

#include "fe/career/CareerRewardValues.h"
#include "fe/race/postrace/PostRaceResultsScreen.h"
#include "fe/race/postrace/PostRaceScreenManager.h"
#include "feng/FEDatabase.h"
#include "feng/FEMessages.h"
#include "feng/screens/FEngFunctions.h"

const char *const gRewardTextObjects[REWARD_TEXT_OBJECTS] = {"REWARD_VALUE_1", "REWARD_VALUE_2", "PLAYER_NAME"};

// Each text must fit its 40 bytes; 32 characters of a name and the terminator do.
void PostRaceRewardTexts(const CareerRewardValues &values, const char *name,
                         char out[REWARD_TEXT_OBJECTS][REWARD_TEXT_BYTES])
{
    // A value that is no number, or beyond what an integer holds, shows as 0.
    const double first = std::round((double)values.First);
    // The range is tested before the cast, since converting a double that does not fit is
    // undefined. Halves round away from zero: 1234.5 shows 1235, while 3000000000 shows 0.
    const long long shown = std::isfinite(first) && std::fabs(first) < 2147483648.0 ? (long long)first : 0;
    std::snprintf(out[0], REWARD_TEXT_BYTES, "%lld", shown);
    std::snprintf(out[1], REWARD_TEXT_BYTES, "%d", (int)values.Second);
    // A profile name fills its 32 characters without an end.
    std::snprintf(out[2], REWARD_TEXT_BYTES, "%.32s", name != nullptr ? name : "");
}

MenuScreen *CreatePostRaceRewardsScreen(const FEScreenCreateData *data)
{
    return new PostRaceRewardsScreen(data);
}

PostRaceRewardsScreen::PostRaceRewardsScreen(const FEScreenCreateData *data) : MenuScreen(data)
{
    PostRaceScreenSetup(PackageName);
    char texts[REWARD_TEXT_OBJECTS][REWARD_TEXT_BYTES];
    const FEPlayerSettings &first = TheFEDatabase.PlayerSettings[0];
    PostRaceRewardTexts(GetCareerRewardValues(), first.NameSet ? first.Name : "", texts);
    for (int i = 0; i < REWARD_TEXT_OBJECTS; i++) FEngPrintfByName(PackageName, gRewardTextObjects[i], "%s", texts[i]);
}

PostRaceRewardsScreen::~PostRaceRewardsScreen()
{
    PostRaceScreenClosed(PackageName);
}

// On the first package Prev does nothing; on the last, Next goes to the manager's end-of-walk
// decision.
void PostRaceRewardsScreen::NotificationMessage(uint32_t message, FEObject *, uint32_t, FEPackage *)
{
    cPostRaceScreenManager *m = gPostRaceScreenManager;
    if (m == nullptr) return;
    if (message == FE_MESSAGE_PAD_ACCEPT)
        m->Next();
    else if (message == FE_MESSAGE_PAD_BACK)
        m->Prev();
}
