#pragma once
// The best lap times and scores of a profile, per track, direction and race type: 320 records of
// 8 bytes at the start of the profile's race statistics block, read and written little-endian in
// place. A record is a track number (16-bit, 0 marks a free record), the race type (byte), the
// direction (byte: 0 forward, 1 reversed) and its value (a time in ticks of 1/4000 s, or a score).
#include <cstdint>

enum
{
    RACE_RECORDS = 320,
    RACE_RECORD_SIZE = 8,
    RACE_RECORDS_SIZE = RACE_RECORDS * RACE_RECORD_SIZE,
    RACE_RECORD_KIND_SCORE = 2,         // the kind of result that is a score; any other is a time
    RACE_RECORD_NONE = -1,
};
static const int32_t RACE_RECORD_TIME_UNSET = 0x7FFFFFFF;

class RaceRecords
{
  public:
    // The records at the start of a race statistics block (at least RACE_RECORDS_SIZE bytes).
    explicit RaceRecords(uint8_t *statistics) : Records(statistics) {}

    // The index of the record of that track, direction and race type; RACE_RECORD_NONE when none.
    int Find(int track, int direction, int raceType) const;
    // Records a race result: a score (kind 2) must beat the stored score, a time must be set
    // (neither 0 nor RACE_RECORD_TIME_UNSET, nor negative) and beat the stored time. A new track
    // takes the first free record; with none free nothing is written. True when written.
    bool Submit(int kind, int track, int direction, int raceType, int32_t result);
    // The smallest time of the track and direction (found set); without one the track's par
    // time of that direction in ticks (found clear), 0 without track information.
    int32_t GetBestTime(int track, int direction, bool *found) const;
    // The largest score of the track and direction; without one, or when it is 0, the track's
    // default score of that direction.
    int32_t GetBestScore(int track, int direction) const;

    int GetTrack(int index) const;
    int GetRaceType(int index) const;
    int GetDirection(int index) const;
    int32_t GetValue(int index) const;

  private:
    uint8_t *Record(int index) const { return Records + RACE_RECORD_SIZE * index; }

    uint8_t *Records;
};
