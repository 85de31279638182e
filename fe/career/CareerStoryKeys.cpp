/*
 * Hashes each story event name on the first call and returns the kept key afterwards.
 */
#include "fe/career/CareerStoryKeys.h"

#include "base/StringHash.h"

uint32_t GetStoryEventAKey()
{
    static const uint32_t key = bStringHash("DDAY_EVENT_A");
    return key;
}

uint32_t GetStoryEventBKey()
{
    static const uint32_t key = bStringHash("DDAY_EVENT_B");
    return key;
}
