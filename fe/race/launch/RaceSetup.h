#pragma once
// The drivers of a race launch: the launch routines fill the race set-up
// record's flags and counts, and these add the drivers to its array (humans
// from their garage cars, computer opponents with drawn names, cars and
// levels, traffic) and number their start positions. Every draw comes from
// the world's generator (bRandom), so a recorded start-up replays the same
// field.

class RideInfo;
struct CareerEventRecord;

enum
{
    DRIVER_SLOT_TRAFFIC_FIRST = 50,
    DRIVER_SLOT_OPPONENT_FIRST = 100,
    // A career event's opponent j takes slot 100 + j (98 + i, i counting from 2).
    DRIVER_SLOT_CAREER_OPPONENT_BASE = 98,
    DRIVER_LEVEL_HUMAN = 254,
    DRIVER_LEVEL_TRAFFIC = 255,
    DRIVER_NAME_COUNT = 53,
    RACE_TRAFFIC_DRIVERS_MAX = 16,
    RACE_OPPONENT_NAMES = 8,
    // Tuning sets of a garage car's ride.
    TUNING_SET_CIRCUIT = 0,
    TUNING_SET_DRAG = 1,
    TUNING_SET_DRIFT = 2,
    TUNING_SET_SHORT_TRACK = 3,
    TUNING_SET_HRL = 4,
    // Grid numbering: humans then opponents; opponents then humans; humans
    // then opponents with the humans shuffled in.
    GRID_HUMANS_FIRST = 1,
    GRID_OPPONENTS_FIRST = 2,
    GRID_HUMANS_SHUFFLED = 3,
};

// A car type every opponent takes (-1: none); the boot-to-race reset sets it.
extern int gForcedOpponentCarType;
// Per opponent slot 100..104 a car type it takes (-1: none).
extern int gDebugOpponentCarTypes[5];
// Per human a start position it is moved to after the numbering (0: none).
extern int gHumanStartPositionOverride[2];

// One of the 53 opponent names; null outside 0..52.
const char *GetDriverName(int index);

// Player 0 or 1's ride: the garage car with the selected key for the tuning
// set; a stock car of the first car type when the garage has none.
void BuildPlayerRide(int player, int tuningSet, RideInfo *ride);
// One human driver per player 0..count-1: slot i, the player's garage car
// with the selected key (a stock car of the first car type when the garage
// has none) for the tuning set, the profile name, level 254.
void AddHumanRacers(int count, int tuningSet);
// `count` computer opponents (slots 100 up) with drawn names, cars near the
// first driver's performance and drawn levels; none online.
void AddAIRacers(int count);
// As AddAIRacers, on stock cars with stock paint and no vinyls, the first
// driver's ride the reference.
void AddTestTrackOpponents(int count);
// Traffic drivers (slots 50 up, no start position) as many as the track
// gives for the traffic level and direction, at most 16; none online, at
// traffic level 0 or without traffic cars.
void AddTrafficRacers();

// The listed opponents of a career event (its extra entrants): each entry's car (drawn near its
// target for "RANDOM", else its preset ride; an unknown preset is drawn instead), performance by
// its mode, the name from the career's string pool, the level for the race's AI skill and the
// entry's flag. Slots 100 up; the race's opponent count becomes the event's.
void AddCareerEventOpponents(const CareerEventRecord &event);

// Fills `ride` with an opponent's car: the forced or the slot's debug car
// type when the car table holds it, else the first of the shuffled
// candidates (the AI data's list, only types the car table holds) whose
// performance index lies within a growing tolerance of `target` (negative:
// the reference's index); without candidates, the reference's car type.
// `reference` null: the first driver's ride.
void ChooseOpponentCar(RideInfo *ride, int slot, int skin, bool allowSameCar, const RideInfo *reference,
                       float target);
// A level 0..9 drawn from the AI data's cumulative probabilities of the skill
// (0..2; others read skill 0's); 0 without the data.
int PickOpponentLevel(int skill);
// `count` distinct names (at most 53). A name whose draws all hit taken names
// is the first free one in table order.
void PickRandomDriverNames(const char **out, int count);

// Numbers the start positions of the humans and opponents (traffic none) by
// the grid type, moves the humans as the race kind asks, applies the humans'
// overrides and copies their positions into the set-up record.
void AssignGridPositions(int type);
// Moves the human of `slot` to `position`, exchanging with its holder.
void SetHumanGridPosition(int slot, int position);
// Draws the humans' places among the opponents.
void ShuffleHumanGridPositions();
