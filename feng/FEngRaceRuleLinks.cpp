#include "feng/FEngRaceRuleLinks.h"

#include "feng/FEDatabase.h"
#include "race/rules/RaceRuleLinks.h"

static bool IsQuickRaceGetAwayLink() { return TheFEDatabase.IsQuickRaceBreakaway(); }

static int GetGetAwayTimeLimitMinutesLink() { return TheFEDatabase.GetRaceOptions().GetTimeLimitMinutes(); }

// A point byte holds at most 255: a long match stays there rather than wrapping to a low count.
static void AddPlayerPointsLink(int player, int points)
{
    RaceOptions options = TheFEDatabase.GetRaceOptions();
    int total = options.GetPlayerPoints(player) + points;
    if (total > 255) total = 255;
    if (total < 0) total = 0;
    options.SetPlayerPoints(player, total);
}

void InstallFEngRaceRuleLinks()
{
    gRaceRuleLinks.IsQuickRaceGetAway = IsQuickRaceGetAwayLink;
    gRaceRuleLinks.GetGetAwayTimeLimitMinutes = GetGetAwayTimeLimitMinutesLink;
    gRaceRuleLinks.AddPlayerPoints = AddPlayerPointsLink;
}
