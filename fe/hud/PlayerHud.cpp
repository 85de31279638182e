/*
 * Prints a race's progress for one player by comparing the race state with what was last shown.
 * Update runs the checks in order: countdown, then checkpoint and position while racing, then the
 * finish. The Shown fields hold the last printed values, so calling it every frame repeats no
 * line.
 */
#include "fe/hud/PlayerHud.h"

#include <cstdio>

#include "base/Timer.h"
#include "race/world/Car.h"
#include "race/coordinator/Player.h"
#include "race/rules/Race.h"
#include "race/rules/RaceSession.h"
#include "race/rules/RacingCar.h"

PlayerHud::PlayerHud(const char *package, int index)
    : PlayerIndex(index), Features(0), FeatureChanges(0), Updates(0), FinishCleared(0), ShownCountdown(-1),
      ShownLap(0), ShownPosition(0), ShownFinish(0), ShownCheckpoint(-1)
{
    // A null package becomes an empty name, and a name over 39 characters is cut to fit with its
    // terminator.
    std::snprintf(Package, sizeof(Package), "%s", package != nullptr ? package : "");
}

void PlayerHud::SetFeatures(Player *, uint64_t mask)
{
    Features = mask;
    FeatureChanges++;
}

static void PrintTicks(char out[16], int32_t ticks)
{
    Timer(ticks).Print(out, 0);
}

// A timing line the racer has newly crossed: the lap time and the race time at
// the finish line, else the split of the lap so far.
void PlayerHud::ShowCheckpoint(const RacingCar *racer)
{
    // BestCheckpoint packs lap and line as lap * RACE_MAX_LINES + line, so a larger value is
    // further on. If several lines were crossed since the last call, only the furthest is printed.
    if (racer->BestCheckpoint <= ShownCheckpoint) return;
    ShownCheckpoint = racer->BestCheckpoint;
    const int line = racer->BestCheckpoint % RACE_MAX_LINES;
    const int lap = racer->BestCheckpoint / RACE_MAX_LINES;
    const int laps = RaceLapCount();
    char time[16], total[16];
    if (line == TheRace->Lines.FinishLine)
    {
        // Lap 0 at the finish line is the start, with no lap time yet. In a 3-lap race, lap 1
        // prints its time and then "lap 2 of 3"; lap 3 prints only its time.
        if (lap > 0 && lap < RACE_MAX_LAPS)
        {
            PrintTicks(time, racer->LapTime[lap]);
            PrintTicks(total, racer->CumulativeTime[lap]);
            HudPrint("HUD %d: lap %d of %d: %s (race %s)\n", PlayerIndex + 1, lap, laps, time, total);
        }
        if (lap < laps) HudPrint("HUD %d: lap %d of %d\n", PlayerIndex + 1, lap + 1, laps);
        return;
    }
    if (lap < 0) return;
    PrintTicks(time, racer->Split[line]);
    HudPrint("HUD %d: split %d of lap %d: %s\n", PlayerIndex + 1, line, lap + 1, time);
}

// The countdown numbers and "GO", the laps, splits and place changes of the
// player's racer, then the finish, each printed once.
void PlayerHud::Update(Player *player, Car *car)
{
    Updates++;
    const int stage = RaceGetStage();
    int shown = ShownCountdown;
    if (stage == RACE_STAGE_COUNTDOWN)
    {
        const float step = RaceCountdownStep();
        const float since = RaceSecondsSinceCountdown();
        // With a step of 1 second, 0.5 s shows 3, 1.5 s shows 2, 2.5 s shows 1, and 3 s or later
        // gives 0, which prints as GO.
        shown = since < step ? 3 : since < 2.0f * step ? 2 : since < 3.0f * step ? 1 : 0;
    }
    else if (stage == RACE_STAGE_RACING && ShownCountdown > 0)
        shown = 0;
    if (shown != ShownCountdown && shown >= 0)
    {
        if (shown > 0)
            HudPrint("HUD %d: countdown %d\n", PlayerIndex + 1, shown);
        else
            HudPrint("HUD %d: GO\n", PlayerIndex + 1);
        ShownCountdown = shown;
    }
    const RacingCar *racer = car != nullptr ? car->Racing : nullptr;
    // Once the finish has been shown, laps and positions stay quiet even if the stage is still
    // racing.
    if (racer != nullptr && TheRace != nullptr && stage == RACE_STAGE_RACING && ShownFinish == 0)
    {
        ShowCheckpoint(racer);
        if (racer->Position > 0 && racer->Position != ShownPosition)
        {
            HudPrint("HUD %d: position %d of %d\n", PlayerIndex + 1, (int)racer->Position, TheRace->GetRacerCount());
            ShownPosition = racer->Position;
        }
    }
    if (player != nullptr && player->finishFrame != 0 && !ShownFinish)
    {
        if (racer != nullptr)
        {
            char time[16];
            // The clamp and the modulo keep the index inside the per-lap times, which are used
            // only when FinishTime is 0.
            const int laps = racer->LapsCompleted < 0 ? 0 : racer->LapsCompleted % RACE_MAX_LAPS;
            PrintTicks(time, racer->FinishTime != 0 ? racer->FinishTime : racer->CumulativeTime[laps]);
            HudPrint("HUD %d: FINISHED, place %d, time %s\n", PlayerIndex + 1,
                     racer->Place != 0 ? (int)racer->Place : (int)racer->Position, time);
        }
        else
            HudPrint("HUD %d: FINISHED\n", PlayerIndex + 1);
        ShownFinish = 1;
    }
    // A cleared finish frame means the player is running again, so the next finish can be printed.
    if (player != nullptr && player->finishFrame == 0) ShownFinish = 0;
}
