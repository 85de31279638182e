/*
 * Finds, clears and orders race records held as plain 32-bit words. The sort predicates take their
 * column from the two global indices, so these must be set before a sort and stay unchanged during
 * it.
 */
#include "cars/garage/RaceRecordTable.h"

#include <cstring>

int32_t gRaceRecordWideIndex = 0;
int32_t gRaceRecordSortIndex = 0;

void RaceRecord::Reset()
{
    // Words 3..6 keep their values.
    Value[0] = Value[1] = Value[2] = 0;
    memset(&Value[RACE_RECORD_FIRST_TABLE], 0, 2 * RACE_RECORD_TABLE_WORDS * sizeof(int32_t));
    memset(&Value[RACE_RECORD_RESULT], 0, (RACE_RECORD_WORDS - RACE_RECORD_RESULT) * sizeof(int32_t));
}

RaceRecord *RaceRecordTable::FindByKey(uint32_t key)
{
    for (int i = 0; i < Count && i < RACE_RECORD_TABLE_SIZE; i++)
    {
        if (Records[i].GetKey() == key)
            return &Records[i];
    }
    return nullptr;
}

static int ClampIndex(int32_t k)
{
    return k >= 0 && k < RACE_RECORD_TABLE_WORDS ? k : 0;
}

bool CompareByValue102(const RaceRecord &a, const RaceRecord &b)
{
    const int k = ClampIndex(gRaceRecordWideIndex);
    return a.Value[102 + k] >= b.Value[102 + k];
}

// 0 when the flag word is set, else 2: records with the flag sort first.
static int Tier(const RaceRecord &r, int word)
{
    return r.Value[word] != 0 ? 0 : 2;
}

// A record with word 7 + k set goes before one without, whatever their values; within a tier the
// smaller word 28 + k goes first.
bool CompareByTimeThenValue28(const RaceRecord &a, const RaceRecord &b)
{
    const int k = ClampIndex(gRaceRecordSortIndex);
    const int ta = Tier(a, 7 + k), tb = Tier(b, 7 + k);
    if (b.Value[28 + k] < a.Value[28 + k])
        return tb >= ta + 1;
    return tb + 1 >= ta;
}

// As above with the flag at 81 + k, but the larger word 102 + k goes first.
bool CompareByValue81ThenValue102(const RaceRecord &a, const RaceRecord &b)
{
    const int k = ClampIndex(gRaceRecordSortIndex);
    const int ta = Tier(a, 81 + k), tb = Tier(b, 81 + k);
    if (a.Value[102 + k] < b.Value[102 + k])
        return tb >= ta + 1;
    return tb + 1 >= ta;
}
