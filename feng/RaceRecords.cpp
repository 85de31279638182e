/*
 * Keeps the best result for each combination of track, direction and race type in a fixed table of
 * byte records. Submit looks for the matching record, else claims a free one, and writes only when
 * the result is good enough. A record is free while its track is 0, so look-ups must not treat
 * track 0 as a real track. GetBestTime and GetBestScore search across race types and fall back on
 * the track's reference values.
 */
#include "feng/RaceRecords.h"

#include "cars/garage/ProfileDatabase.h"
#include "cars/garage/SaveBytes.h"
#include "world/TrackInfo.h"


static_assert((int)RACE_RECORDS_SIZE <= (int)PROFILE_RACE_COUNTER_AT, "the records end before the race counter");

// Offsets inside a record.
static const int RECORD_TRACK = 0;
static const int RECORD_RACE_TYPE = 2;
static const int RECORD_DIRECTION = 3;
static const int RECORD_VALUE = 4;

// A time that a race actually measured: not 0, not the unset marker, not negative.
static bool IsSetTime(int32_t time) { return time > 0 && time != RACE_RECORD_TIME_UNSET; }

int RaceRecords::GetTrack(int index) const
{
    const uint8_t *r = Record(index);
    return r[RECORD_TRACK] | (r[RECORD_TRACK + 1] << 8);
}

int RaceRecords::GetRaceType(int index) const { return Record(index)[RECORD_RACE_TYPE]; }

int RaceRecords::GetDirection(int index) const { return Record(index)[RECORD_DIRECTION]; }

int32_t RaceRecords::GetValue(int index) const { return (int32_t)ReadSaveWord(Record(index) + RECORD_VALUE); }

int RaceRecords::Find(int track, int direction, int raceType) const
{
    for (int i = 0; i < RACE_RECORDS; i++)
        if (GetTrack(i) == track && GetDirection(i) == direction && GetRaceType(i) == raceType) return i;
    return RACE_RECORD_NONE;
}

bool RaceRecords::Submit(int kind, int track, int direction, int raceType, int32_t result)
{
    // Track 0 marks a free record, and the fields are one and two bytes wide: anything else
    // could never be found again.
    if (track <= 0 || track > 0xFFFF || direction < 0 || direction > 0xFF || raceType < 0 || raceType > 0xFF)
        return false;
    const bool score = kind == RACE_RECORD_KIND_SCORE;
    int index = Find(track, direction, raceType);
    if (index != RACE_RECORD_NONE)
    {
        const int32_t stored = GetValue(index);
        // Only a strict improvement replaces a record: against a stored time of 5000, 4800 is
        // written, while 5000 or an unset time is refused.
        if (score ? !(stored < result) : !(IsSetTime(result) && result < stored)) return false;
    }
    else
    {
        // A first score may be 0, but a first time must be a measured one.
        if (score ? result < 0 : !IsSetTime(result)) return false;
        for (int i = 0; i < RACE_RECORDS && index == RACE_RECORD_NONE; i++)
            if (GetTrack(i) == 0) index = i;
        // A full table refuses a new combination; no existing record is displaced.
        if (index == RACE_RECORD_NONE) return false;
        uint8_t *r = Record(index);
        r[RECORD_TRACK] = (uint8_t)track;
        r[RECORD_TRACK + 1] = (uint8_t)(track >> 8);
        r[RECORD_RACE_TYPE] = (uint8_t)raceType;
        r[RECORD_DIRECTION] = (uint8_t)direction;
    }
    SaveWriter(Record(index) + RECORD_VALUE).Word((uint32_t)result);
    return true;
}

int32_t RaceRecords::GetBestTime(int track, int direction, bool *found) const
{
    bool any = false;
    int32_t best = 0;
    // The track test keeps free records, whose track is 0, from matching.
    for (int i = 0; i < RACE_RECORDS && track > 0; i++)
    {
        if (GetTrack(i) != track || GetDirection(i) != direction) continue;
        const int32_t value = GetValue(i);
        if (!any || value < best) best = value;
        any = true;
    }
    // Reports recorded times only, so it is false when the returned time is the track's reference.
    if (found != nullptr) *found = any;
    if (any) return best;
    const TrackInfo *info = track > 0 ? TrackInfo::GetTrackInfo(track) : nullptr;
    if (info == nullptr) return 0;
    return info->GetReferenceTicks(direction);
}

int32_t RaceRecords::GetBestScore(int track, int direction) const
{
    bool any = false;
    int32_t best = 0;
    for (int i = 0; i < RACE_RECORDS && track > 0; i++)
    {
        if (GetTrack(i) != track || GetDirection(i) != direction) continue;
        const int32_t value = GetValue(i);
        if (!any || value > best) best = value;
        any = true;
    }
    // A best score of 0 counts as no score and gives way to the track's reference value for the
    // direction.
    if (any && best != 0) return best;
    const TrackInfo *info = track > 0 ? TrackInfo::GetTrackInfo(track) : nullptr;
    if (info == nullptr) return 0;
    return direction != 0 ? info->ReferenceValueReverse : info->ReferenceValueForward;
}
