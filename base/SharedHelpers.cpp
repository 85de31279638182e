/*
 * Independent helpers for raw memory, small records and chains. Most work directly on the caller's
 * record without checking for null; FEValue::Set also calls out through the link table.
 */
#include "base/SharedHelpers.h"

#include "base/MemoryPool.h"
#include "base/SharedHelperLinks.h"

#include <cmath>
#include <cstring>

int bMemMoveCount(void *destination, const void *source, int n)
{
    // A negative count would turn into a huge size_t, so it moves nothing, yet it is still
    // returned unchanged.
    if (n > 0)
        memmove(destination, source, (size_t)n);
    return n;
}

void *AdjustToOwnerFromOffset4(void *p)
{
    return p != nullptr ? (uint8_t *)p - 4 : nullptr;
}

void NullMemberCall() {}

void *ClearFirstWord(void *record)
{
    const uint32_t zero = 0;
    memcpy(record, &zero, 4);
    return record;
}

bool IsFirstWordZero(const void *record)
{
    uint32_t word;
    memcpy(&word, record, 4);
    return word == 0;
}

void *bFindExternalHook(const char *)
{
    return nullptr;
}

int ClearString(char *buffer)
{
    buffer[0] = 0;
    return 0;
}

void HeapArray::Free()
{
    if (Buffer != nullptr)
        bFree(Buffer);
    // Clearing the pointer lets Free run again without a double free; Count keeps its value.
    Buffer = nullptr;
}

void FreeFirstWord(void **record)
{
    if (*record != nullptr)
        bFree(*record);
    *record = nullptr;
}

// Needs a non-null node. A null Next also ends the walk, even with the flag set, and null is then
// returned.
ChainRecord *ChainGetLast(ChainRecord *node)
{
    while (node->HasNext != 0 && node->Next != nullptr)
        node = node->Next;
    return node->Next;
}

ChainRecord *ChainHolder::GetLast() const
{
    return Count != 0 ? ChainGetLast(First) : First;
}

void SentinelPair::Init()
{
    Words[0] = Words[1] = NOT_SET;
}

void SentinelPair::InitAndClear()
{
    Init();
    More[0] = More[1] = More[2] = 0;
}

void FEValue::Set(int32_t value)
{
    if (value == Value)
        return;
    Value = value;
    Flags |= CHANGED;
    // Called after the value and flag are stored, so the receiver sees the new state.
    gSharedHelperLinks.FEValueChanged(this);
}

void CopyWords13(uint32_t *destination, const uint32_t *source)
{
    memmove(destination, source, 13 * sizeof(uint32_t));
}

float TimerSeconds(const Timer &timer)
{
    // 4000 ticks give 1 second.
    return timer.IsSet() ? (float)timer.Ticks * 0.00025f : 0.0f;
}

int FloorTimesInt(const FloorTimesIntRecord &record)
{
    // Value is floored but Count is truncated: -1.5 and 2.9 give -2 * 2 = -4.
    return (int)std::floor(record.Value) * (int)record.Count;
}

void CountedIdList::CopyFrom(const CountedIdList &other)
{
    // Keeps the copy inside Ids: a count of 20 becomes 16, a negative one 0. Ids past the count
    // keep their old contents.
    Count = other.Count < 0 ? 0 : (other.Count > 16 ? 16 : other.Count);
    memcpy(Ids, other.Ids, (size_t)Count * sizeof(uint32_t));
}

AverageTriple::AverageTriple(int capacity, int capacity2, float value)
    : First(capacity), Second(capacity), Third(capacity2), Value(value)
{
    Words[0] = Words[1] = 0;
}
