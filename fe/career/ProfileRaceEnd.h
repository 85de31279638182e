#pragma once
// The profile's post-race step: once a race's results are final, the local players' results count
// in their profiles' race statistics and, in the career's free roam, the career records the result
// of its running race (the event itself is settled when the player leaves the race,
// CareerSaveData::EndCareerRace).
#include <cstdint>

struct RacerInfo;

enum
{
    RACE_END_MAX_RESULTS = 16, // the racers whose results the step takes, in race order
};

// The results of one finished race, and which local player (0 or 1, -1 none) each one belongs to.
struct RaceEndResults
{
    RacerInfo *Results;
    const int8_t *PlayerIndex;
    int Count;
};

// The step on given results: the track's flags pick the result kind (GetRaceResultKind); the first
// player's result counts in profile 1's statistics and, in the quick race (both profiles race),
// the second player's in profile 2's; in career free roam CareerSaveData::RecordRaceFinish follows.
// Returns the result kind.
int OnProfileRaceEnd(const RaceEndResults &race, int track, int direction, uint32_t trackFlags);

// The step on the race that has just ended (TheRace's racers, the race set-up's track and
// direction): what the race coordinator runs when it takes the race results.
void TakeFinishedRaceResults();
