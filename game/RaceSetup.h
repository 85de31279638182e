#pragma once
// The race set-up from the front end's database: the race parameters from a profile's race
// options, the player's and the opponents' drivers, and the opponents' performance matched to
// the player's.
#include "feng/RaceOptions.h"

#include <cstdint>

class DriverInfo;

enum
{
    RACE_SETUP_OPPONENTS = 5,
};

// The opponents a career race names: a target rating for all of them (-1 none), one per
// opponent (-1 none) and their cars (stock keys, 0 for none).
struct RaceOpponentSettings
{
    int32_t AllOpponentsRating;
    int32_t OpponentRatings[RACE_SETUP_OPPONENTS];
    uint32_t OpponentKeys[RACE_SETUP_OPPONENTS];
};

// Copies the race options into the race parameters (their first three words, the current race
// type's track, laps and direction, and the values the race type selects); with `full` also
// builds the player's driver (the current garage car of profile `index`, named from the database
// or the default name) and the opponents' drivers (their stock cars). Returns the first racer,
// null without one.
DriverInfo *SetupRaceFromDatabase(int index, const RaceOptions &options, const RaceOpponentSettings &opponents,
                                  bool full);
// Sets every computer racer's performance: built for the opponents' target rating, or without
// one (or without opponent settings) derived from the reference human racer (the better rated
// of two humans); drag races (race kind 2) match the nitrous too.
void MatchOpponentPerformance(const RaceOpponentSettings *opponents, int raceKind);
// The career's engage race: the engage state 9, the full set-up, the racers' keys kept and the
// engage-started flag set.
DriverInfo *SetupEngageRace(int index, const RaceOptions &options, const RaceOpponentSettings &opponents);
// The race options block of a profile of the front end's database.
RaceOptions GetProfileRaceOptions(int index);
