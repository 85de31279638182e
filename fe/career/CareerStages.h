#pragma once
// The career's stage rules: what kind of race an event is, its world-map icon and reward score,
// the sponsor's pay for a sponsor race, and the event counts the online persona reports. The
// per-stage counters themselves are `CareerStageProgress` (CareerSaveData.h).
#include <cstdint>

struct CareerEventRecord;

// Marker icons of events (the world map shows shops, items and tasks with others).
enum
{
    CAREER_ICON_OTHER = 0,
    CAREER_ICON_DRAG = 1,
    CAREER_ICON_STREET = 2,
    CAREER_ICON_DRIFT = 3,
    CAREER_ICON_SPRINT = 4,
    CAREER_ICON_ZEZ = 5,
    CAREER_ICON_SUV = 7,
};

// Event types of CountEventsOfType.
enum
{
    CAREER_COUNT_CIRCUIT = 0,
    CAREER_COUNT_SPRINT = 1,
    CAREER_COUNT_DRIFT = 2,
    CAREER_COUNT_DRAG = 3,
    CAREER_COUNT_STREET = 4,
    CAREER_COUNT_ZEZ = 5,
    CAREER_COUNT_SUV = 6,
    CAREER_COUNT_TYPES = 7,
};

// A regular race: class 3 and not an SUV event.
bool IsRegularRace(const CareerEventRecord *event);
bool IsSponsorRace(const CareerEventRecord *event);
bool IsZEZRace(const CareerEventRecord *event);

// The marker icon of an event: SUV 7, ZEZ 5, else by race kind (sprint 4, street 2, drag 1,
// drift 3, other 0).
int GetEventMarkerIcon(const CareerEventRecord *event);
// The row of the reward score table an event scores by (0: none).
int GetEventScoreKey(const CareerEventRecord *event);
// The reward score of a winning margin in an event: 0, 100, 200 or 300.
float GetRaceScore(float margin, const CareerEventRecord *event);
// What winning the event pays: for a sponsor race the pay per race of the sponsor signed for the
// event's stage (0 when none is signed), else the event's cash reward. 0 for no event.
int GetSponsorRaceReward(const CareerEventRecord *event);
// What the running race pays: the above for the engaged event when the player won it, else 0.
int GetSponsorRaceReward();

// Whether a career car slot has been chosen and its car type is an SUV.
bool IsCareerCarSUV();

// Over all events of the database, the number of a type (CAREER_COUNT_*) and how many of them
// the career has completed; 0 and 0 for an unknown type.
void CountEventsOfType(int type, int *total, int *completed);
