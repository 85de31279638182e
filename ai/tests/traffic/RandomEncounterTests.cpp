// The race's random encounters, through the links the AI installs at start-up:
// the race makes them anew, steps them in free roam, hands them the get-away's
// start and end, and carries their block in its snapshots.
#include "ai/AIRaceLinks.h"
#include "ai/traffic/RandomEncounterManager.h"
#include "base/SnapshotStream.h"
#include "race/rules/Race.h"
#include "race/rules/RaceParameters.h"
#include "race/rules/RaceRuleLinks.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
TEST(RandomEncounterTest, TheRaceRunsItsEncountersThroughTheAIsLinks)
{
    InstallAIRaceLinks();
    TheRaceParameters.SetDefaults();
    TheRaceParameters.GameMode = RACE_MODE_FREE_ROAM;
    TheRandomEncounterManager.State = ENCOUNTER_RACING;
    Race *race = new Race;
    EXPECT_EQ(TheRandomEncounterManager.State, ENCOUNTER_NONE) << "made anew with the race";
    EXPECT_EQ(TheRandomEncounterManager.OpponentCount, 1);
    race->Update();
    EXPECT_EQ(TheRandomEncounterManager.State, ENCOUNTER_POLL_CAREER) << "stepped in free roam";
    race->Update();
    EXPECT_EQ(TheRandomEncounterManager.State, ENCOUNTER_POLL_CAREER) << "the career offers no encounter";

    race->StartGetAway();
    EXPECT_EQ(TheRandomEncounterManager.State, ENCOUNTER_RACING);
    // The race's block carries the manager's.
    SnapshotStream s;
    s.Start(SNAPSHOT_WRITE);
    race->DoSnapshot(&s);
    s.Finish();
    ASSERT_FALSE(s.Failed);
    const int size = s.Size;
    race->ReturnToFreeRoam();
    EXPECT_EQ(TheRandomEncounterManager.State, ENCOUNTER_DEACTIVATE_OPPONENT);
    race->Update();
    EXPECT_EQ(TheRandomEncounterManager.State, ENCOUNTER_NONE) << "no opponent car to wait for";
    s.Start(SNAPSHOT_READ);
    race->DoSnapshot(&s);
    EXPECT_FALSE(s.Failed);
    EXPECT_EQ(s.Position, size);
    EXPECT_EQ(TheRandomEncounterManager.State, ENCOUNTER_RACING) << "restored from the race's block";

    // Two players alone: the get-away counts seven opponents and ends at once.
    TheRaceParameters.NumPlayers = 2;
    TheRaceParameters.OpponentCount = 0;
    TheRandomEncounterManager.StartRace();
    EXPECT_EQ(TheRandomEncounterManager.OpponentCount, 7);
    TheRandomEncounterManager.EndRace();
    EXPECT_EQ(TheRandomEncounterManager.State, ENCOUNTER_NONE);
    delete race;
    std::memset((void *)&gRaceRuleLinks, 0, sizeof(gRaceRuleLinks));
    TheRaceParameters.SetDefaults();
}
} // namespace
