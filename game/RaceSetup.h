#pragma once
// The race set-up from the front end's database: the race parameters from a profile's race
// options, the player's and the opponents' drivers, and the opponents' performance matched to
// the player's.
class DriverInfo;
struct RaceOptions;

// Copies the race options into the race parameters; with `full` also builds the player's driver
// (the current garage car of profile `index`, named from the database or the default name) and
// the opponents' drivers (their stock cars). Returns the first racer, null without one.
DriverInfo *SetupRaceFromDatabase(int index, const RaceOptions &options, bool full);
// Sets every computer racer's performance: built for the race setting's target rating, or without
// one derived from the reference human racer (the better rated of two humans).
void MatchOpponentPerformance(const RaceOptions &options);
// The career's engage race: the engage state 9, the full set-up, the racers' keys kept and the
// engage-started flag set.
DriverInfo *SetupEngageRace(int index, const RaceOptions &options);
// The race options block of a profile of the front end's database as a record.
void GetProfileRaceOptions(int index, RaceOptions *out);
