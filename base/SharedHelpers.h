#pragma once
// Small helpers that many parts of the game share and that belong to no owner: pointer and list
// utilities, sentinel and change-flag records, word copies, timer seconds, id lists and a triple
// of running averages.
#include "base/Average.h"
#include "base/Timer.h"

#include <cstdint>

// Moves n bytes (overlap allowed) and returns n.
int bMemMoveCount(void *destination, const void *source, int n);
// From a base sub-object 4 bytes into its owner back to the owner; null stays null.
void *AdjustToOwnerFromOffset4(void *p);
// Does nothing (the empty member function several classes share).
void NullMemberCall();
// Sets a record's first word to 0 and returns the record.
void *ClearFirstWord(void *record);
bool IsFirstWordZero(const void *record);
// A named external tool hook; there are none, so null (callers skip their hook code).
void *bFindExternalHook(const char *name);
// Writes an empty string and returns 0.
int ClearString(char *buffer);

// A small owning container: a word, then the buffer it owns (from bMalloc).
struct HeapArray
{
    int32_t Count;
    void *Buffer;

    // Frees the buffer and clears it.
    void Free();
};
// Frees the buffer held in a record's first word and clears the word.
void FreeFirstWord(void **record);

// A chain of records {word, has-next flag, next}.
struct ChainRecord
{
    int32_t Word;
    int32_t HasNext;
    ChainRecord *Next;
};
// Follows the chain to the record whose flag is 0 and returns that record's next pointer.
ChainRecord *ChainGetLast(ChainRecord *node);
struct ChainHolder
{
    int32_t Count;
    ChainRecord *First;

    // ChainGetLast of the first record when the count is non-zero, else the first record.
    ChainRecord *GetLast() const;
};

// Two words that read 0xABADCAFE while not yet set; the second variant clears three more words.
struct SentinelPair
{
    uint32_t Words[2];
    uint32_t More[3];

    static constexpr uint32_t NOT_SET = 0xABADCAFEu;
    void Init();
    void InitAndClear();
};

// A value with a changed flag (bit 22 of its flags); a change is told to the
// front end (gSharedHelperLinks.FEValueChanged).
struct FEValue
{
    int32_t Value;
    uint32_t Flags;

    static constexpr uint32_t CHANGED = 1u << 22;
    // When the value changes: stores it, marks the record changed and tells the front end.
    void Set(int32_t value);
};

// Copies 13 words.
void CopyWords13(uint32_t *destination, const uint32_t *source);
// Seconds of a timer: 0 when unset (0 or infinite), else ticks x 0.00025.
float TimerSeconds(const Timer &timer);

// floor(Value) x (int)Count.
struct FloorTimesIntRecord
{
    float Value;
    float Count;
};
int FloorTimesInt(const FloorTimesIntRecord &record);

// A count and that many 32-bit ids.
struct CountedIdList
{
    int32_t Count;
    uint32_t Ids[16];

    // Copies the count and the ids (at most 16).
    void CopyFrom(const CountedIdList &other);
};

// Three running averages: two of the first capacity and one of the second, with a value and two
// cleared words.
struct AverageTriple
{
    Average First;
    Average Second;
    Average Third;
    float Value;
    int32_t Words[2];

    AverageTriple(int capacity, int capacity2, float value);
};
