/*
 * Gathers the results of the finished race and books them for the local players and the career.
 * TakeFinishedRaceResults fills two parallel arrays, results and player indexes, and passes them
 * with the track data to OnProfileRaceEnd. There RecordRaceResult also writes a verdict into each
 * player's result, so the career step, which comes last, is handed results that already carry it.
 */
#include "fe/career/ProfileRaceEnd.h"

#include "fe/career/CareerRaceResults.h"
#include "fe/career/CareerSaveData.h"
#include "fe/career/RaceResultStatistics.h"
#include "feng/FEDatabase.h"
#include "race/coordinator/Player.h"
#include "race/rules/Race.h"
#include "race/rules/RaceParameters.h"
#include "race/rules/RaceSession.h"
#include "race/rules/RacerInfo.h"
#include "race/rules/RacingCar.h"
#include "world/TrackInfo.h"

#include <cstring>

static RacerInfo *FindPlayerResult(const RaceEndResults &race, int player)
{
    for (int i = 0; i < race.Count; i++)
        if (race.PlayerIndex[i] == player)
            return &race.Results[i];
    return nullptr;
}

int OnProfileRaceEnd(const RaceEndResults &race, int track, int direction, uint32_t trackFlags)
{
    const int kind = GetRaceResultKind(trackFlags);
    // 255 becomes -1, which keeps the result out of the per-kind totals; the caller still gets the
    // raw 255 back.
    const int statisticsKind = kind == 255 ? RACE_STATISTICS_NO_KIND : kind;
    const int profiles = TheFEDatabase.GameMode == GAME_MODE_QUICK_RACE ? 2 : 1;
    for (int player = 0; player < profiles; player++)
    {
        RacerInfo *result = FindPlayerResult(race, player);
        if (result != nullptr)
            RecordRaceResult(TheFEDatabase.Profiles[player].RaceStatistics, statisticsKind, track, direction,
                             statisticsKind, true, result);
    }
    if (TheFEDatabase.IsFreeRoamMode())
        TheCareerSaveData.RecordRaceFinish(race.Results, race.Count);
    return kind;
}

void TakeFinishedRaceResults()
{
    static RacerInfo results[RACE_END_MAX_RESULTS];
    int8_t players[RACE_END_MAX_RESULTS];
    // The array is static, so without this the slots past the count would keep results of an
    // earlier race.
    std::memset(results, 0, sizeof(results));
    int count = 0;
    const Race *race = TheRace;
    const int racers = race != nullptr ? race->GetRacerCount() : 0;
    for (int i = 0; i < racers && count < RACE_END_MAX_RESULTS; i++)
    {
        const RacingCar *racer = race->GetRacer(i);
        // A missing racer takes no slot: if racer 1 of 3 is null, racers 0 and 2 fill slots 0 and
        // 1.
        if (racer == nullptr)
            continue;
        results[count].SetFromCar(racer, false);
        const Player *player = racer->GetPlayer();
        // -1 matches neither player index that FindPlayerResult is asked for.
        players[count] = player != nullptr && (player->index == 0 || player->index == 1) ? (int8_t)player->index : -1;
        count++;
    }
    const int track = RaceTrackNumber();
    const TrackInfo *info = TrackInfo::GetTrackInfo(track);
    const int direction = TheRaceParameters.Direction == 1 ? 1 : 0;
    OnProfileRaceEnd({results, players, count}, track, direction, info != nullptr ? info->Flags : 0);
}
