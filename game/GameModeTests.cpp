/*
 * Maps types and kinds to indices, tests ids and state words against fixed values, sets flags and
 * steps a selection. Most functions depend on their arguments alone; SetFirstFlagWhenIdle also
 * asks TheNISDirector, and CycleSelection reads TheRaceParameters, so the race has to be set up
 * before its range is right.
 */
#include "game/GameModeTests.h"

#include "anim/NISDirector.h"
#include "race/rules/RaceParameters.h"

int UnlockTypeToSlot(int type)
{
    static const int slots[10] = {3, 7, 5, 2, 1, 0, 8, 6, 4, 9};
    return type >= 1 && type <= 10 ? slots[type - 1] : -1;
}

int RaceKindToIndex(int kind)
{
    switch (kind)
    {
    case 0:
        return 2;
    case 1:
        return 4;
    case 2:
        return 1;
    case 4:
        return 5;
    default:
        return 0;
    }
}

bool IsSpecialEventType(int type)
{
    return type == 3 || type == 22 || type == 23 || type == 27;
}

bool IsSpecialEventId(int id)
{
    return id == 4000 || id == 4021 || id == 4177;
}

static bool IsActive(int state)
{
    return state != 0 && state != 9;
}

bool IsStateActiveAndTwo(int state)
{
    return IsActive(state) && state == 2;
}

bool IsStateActiveAboveTwo(int state, int secondWord)
{
    return IsActive(state) && state > 2 && (state != 5 || secondWord == 0);
}

bool IsStateActiveAboveFive(int state)
{
    // The idle test matters here because 9 is above 5: state 9 fails while 8 and 10 pass.
    return IsActive(state) && state > 5;
}

bool IsStateActiveAboveSix(int state)
{
    return IsActive(state) && state > 6;
}

bool IsStateActiveAboveEight(int state)
{
    return IsActive(state) && state > 8;
}

void SetFlagByte(uint8_t *const *record)
{
    if (record != nullptr && *record != nullptr)
        **record = 1;
}

void SetFirstFlagWhenIdle(int32_t *record)
{
    if (!TheNISDirector.IsEventScenePending() && !TheNISDirector.IsEventScenePlaying() && *record == 0)
        *record = 1;
}

int CycleSelection(int index, int step)
{
    const RaceParameters &race = TheRaceParameters;
    const bool five = race.RaceFlags[0] != 0 || race.RaceFlags[1] != 0 ||
                      (race.TrackNumber >= 4174 && race.TrackNumber <= 4179);
    const int last = five ? 4 : 3;
    // Only the sign of the step counts, and 0 steps up. An index left at 4 when the range shrinks
    // to 0..3 recovers: up gives 5 and wraps to 0, down gives 3.
    index += step >= 0 ? 1 : -1;
    if (index > last)
        return 0;
    if (index < 0)
        return last;
    return index;
}
