/*
 * Turns the program's boot record into the settings of a boot-to-race launch. The reader starts
 * from the struct's defaults and takes over a checked value only when it lies in range; a refused
 * one prints an alert and the reading goes on. Some limits are built from earlier results, so the
 * players must be settled before the opponents, and both before the start position.
 */
#include "fe/race/launch/SkipFESettings.h"

#include "base/core/PrintChannels.h"
#include "race/rules/Race.h"
#include "race/rules/RaceParameters.h"
#include "race/rules/RacingCar.h"
#include "runstate/JoylogConfig.h"

static bool InRange(int32_t v, int32_t lo, int32_t hi) { return v >= lo && v <= hi; }

static bool IsKnownGameMode(int32_t mode)
{
    return mode == RACE_MODE_FREE_ROAM || mode == RACE_MODE_RACE || mode == RACE_MODE_LAP_TARGET ||
           mode == RACE_MODE_KNOCKOUT || mode == RACE_MODE_ONLINE || mode == RACE_MODE_GET_AWAY ||
           mode == RACE_MODE_DYNO;
}

SkipFESettings ReadSkipFESettings(const JoylogConfig &boot)
{
    SkipFESettings s;
    s.EventId = boot.BootRaceEventId;
    s.Reset = boot.BootRaceReset != 0 ? 1 : 0;
    // 0 passes as well as 1 and gives one player without an alert; 3 or a negative count is
    // refused.
    if (InRange(boot.BootRacerCount, 0, 2))
        s.Humans = boot.BootRacerCount == 2 ? 2 : 1;
    else
        SysPrintAlert("SkipFE: the start-up racer count %d is refused (1 or 2 players race); one player races\n",
                      (int)boot.BootRacerCount);
    const int room = RACE_GRID_SLOTS - s.Humans;
    if (InRange(boot.BootRaceSetting4, 0, room))
        s.AiCount = boot.BootRaceSetting4;
    else
        SysPrintAlert("SkipFE: the start-up opponent count %d is refused (0 to %d beside the players); no computer "
                      "racers\n",
                      (int)boot.BootRaceSetting4, room);
    // 0 is accepted too and becomes one lap.
    if (InRange(boot.BootRaceSetting5, 0, RACE_MAX_LAPS - 1))
        s.Laps = boot.BootRaceSetting5 > 0 ? boot.BootRaceSetting5 : 1;
    else
        SysPrintAlert("SkipFE: the start-up lap count %d is refused (a race has 1 to %d laps); the race runs 1 lap\n",
                      (int)boot.BootRaceSetting5, RACE_MAX_LAPS - 1);
    // The bound uses the counts accepted above: with two players and three opponents 5 passes and
    // 6 is refused. 0 leaves the first human without an override.
    if (InRange(boot.BootRaceSetting6, 0, s.Humans + s.AiCount))
        s.StartPositionOverride[0] = boot.BootRaceSetting6;
    else
        SysPrintAlert("SkipFE: the start-up grid slot %d is refused (1 to %d); the first player keeps slot 1\n",
                      (int)boot.BootRaceSetting6, s.Humans + s.AiCount);
    if (IsKnownGameMode(boot.BootRaceKind))
        s.GameMode = boot.BootRaceKind;
    else
        SysPrintAlert("SkipFE: the start-up race game mode %d is refused; the boot race is a race\n",
                      (int)boot.BootRaceKind);
    if (InRange(boot.BootRaceTrafficLevel, 0, 3))
        s.TrafficLevel = boot.BootRaceTrafficLevel;
    else
        SysPrintAlert("SkipFE: the start-up traffic level %d is refused (0 to 3); no traffic\n",
                      (int)boot.BootRaceTrafficLevel);
    return s;
}
