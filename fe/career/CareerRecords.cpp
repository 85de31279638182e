// STAND-IN: see the header.
#include "fe/career/CareerRecords.h"

CareerTables TheCareerTables = {};
CareerState TheCareerState = {};

static bool HasKey(const uint32_t *keys, int count, uint32_t key)
{
    for (int i = 0; keys != nullptr && i < count; i++)
    {
        if (keys[i] == key)
            return true;
    }
    return false;
}

bool RecordList::Contains(uint32_t key) const
{
    return HasKey(Keys, Count, key);
}

bool RecordList::ContainsOther(uint32_t key) const
{
    return HasKey(OtherKeys, OtherCount, key);
}

const CareerRaceEventRecord *FindCareerRaceEvent(uint32_t key)
{
    for (int i = 0; TheCareerTables.Events != nullptr && i < TheCareerTables.EventCount; i++)
    {
        if (TheCareerTables.Events[i].Key == key)
            return &TheCareerTables.Events[i];
    }
    return nullptr;
}
