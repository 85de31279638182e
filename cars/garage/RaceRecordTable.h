#pragma once
// The profile's table of race records (six records of 548 bytes and a count), looked up by key,
// and the comparators with which the race results sort them.
#include <cstdint>

enum
{
    RACE_RECORD_WORDS = 137,
    RACE_RECORD_TABLE_SIZE = 6,
    RACE_RECORD_KEY_WORD = 1,
    RACE_RECORD_FIRST_TABLE = 7,   // two tables of 21 words (84 bytes) at words 7 and 28
    RACE_RECORD_TABLE_WORDS = 21,
    RACE_RECORD_RESULT = 49,       // the embedded result record: the words from 49 on
};

// A record's values are 32-bit words.
struct RaceRecord
{
    int32_t Value[RACE_RECORD_WORDS];

    uint32_t GetKey() const { return (uint32_t)Value[RACE_RECORD_KEY_WORD]; }
    // Clears the first three words and the two 84-byte tables, and resets the embedded result
    // record (the words from 49 on) to 0.
    void Reset();
};
static_assert(sizeof(RaceRecord) == 548, "race record");

struct RaceRecordTable
{
    RaceRecord Records[RACE_RECORD_TABLE_SIZE];
    int32_t Count;

    // The counted record whose key word equals the key; null when none.
    RaceRecord *FindByKey(uint32_t key);
};

// The race-wide index word that CompareByValue102 reads, and the index the race results set
// before sorting with the other two comparators. Indices outside 0..20 compare as 0.
extern int32_t gRaceRecordWideIndex;
extern int32_t gRaceRecordSortIndex;

// Sort predicates (true: a goes before b).
bool CompareByValue102(const RaceRecord &a, const RaceRecord &b);
bool CompareByTimeThenValue28(const RaceRecord &a, const RaceRecord &b);
bool CompareByValue81ThenValue102(const RaceRecord &a, const RaceRecord &b);
