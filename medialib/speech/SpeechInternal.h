#pragma once
// The speech library's state and the readers of its blocks, shared by its
// request logic and its sentence builder.

#include "medialib/speech/Speech.h"

#include "medialib/sound/Csis.h"

#include <cstddef>
#include <cstdint>

inline uint16_t SpchU16(const uint8_t *at) { return (uint16_t)(at[0] | at[1] << 8); }
inline uint16_t SpchU16BE(const uint8_t *at) { return (uint16_t)(at[0] << 8 | at[1]); }
inline uint32_t SpchU32(const uint8_t *at)
{
    return (uint32_t)at[0] | (uint32_t)at[1] << 8 | (uint32_t)at[2] << 16 | (uint32_t)at[3] << 24;
}

// Speech bank: the header fields and where its tables lie.
enum
{
    SPCH_BANK_ID = 0,
    SPCH_BANK_SUB_ID = 2,
    SPCH_BANK_FEATURES = 4,  // bit 7: availability groups; bits 0..6 feature count
    SPCH_BANK_VARIANTS = 5,
    SPCH_BANK_HISTORY = 6,
    SPCH_BANK_UNIT = 7,
    SPCH_BANK_END = 8,
    SPCH_BANK_ARGUMENT_LIMIT = 10,
    SPCH_BANK_VARIANT_TABLE = 12,
    SPCH_NO_ARGUMENT_LIMIT = 0xFFFF,
};

struct SpchBank
{
    uint8_t *At;
    uint16_t Id, SubId;
    int FeatureCount, VariantCount, HistorySize;
    uint32_t UnitBytes;        // (u + 1) x 256
    uint16_t End;
    uint16_t ArgumentLimit;
    size_t Masks;              // offsets from At; 0 when absent
    size_t Availability;
    size_t History;
    size_t Presence;
    const uint8_t *Variant(int k) const { return At + SPCH_BANK_VARIANT_TABLE + (size_t)k * (FeatureCount + 2); }
    uint16_t Start(int k) const { return SpchU16BE(Variant(k)); }
    uint16_t Next(int k) const { return k + 1 < VariantCount ? Start(k + 1) : End; }
    uint8_t Feature(int k, int j) const { return Variant(k)[2 + j]; }
    uint32_t Mask(int j) const { return SpchU32(At + Masks + 4 * (size_t)j); }
    bool HasGroups() const { return Availability != 0; }
    bool Available(int k) const { return (At[Availability + 1 + k / 8] >> (k % 8)) & 1; }
    bool Present(int copy, int k) const
    {
        const size_t bit = (size_t)copy * VariantCount + k;
        return (At[Presence + bit / 8] >> (bit % 8)) & 1;
    }
};

// Reads a bank's header and finds its tables; false when any of them passes
// size or the bank contradicts itself.
bool SpchReadBank(uint8_t *bank, size_t size, SpchBank *out);

// Event tables
enum
{
    SPCH_TABLE_MARKER0 = 0,       // 3
    SPCH_TABLE_MARKER1 = 1,       // 17
    SPCH_TABLE_CALLS = 4,         // offset of the named call entries, 0 none
    SPCH_TABLE_BYTE8 = 8,
    SPCH_TABLE_BYTE9 = 9,
    SPCH_TABLE_EVENT_COUNT = 16,
    SPCH_TABLE_VARIABLE_COUNT = 18,
    SPCH_TABLE_EVENTS = 24,
    SPCH_EVENT_HEADER = 12,
    SPCH_ALTERNATIVE_HEADER = 5,
    SPCH_SLOT_HEADER = 8,
    SPCH_SLOT_ENTRY = 8,
    SPCH_MAX_LINKS = 32,
    SPCH_MAX_CALLS = 32,
    SPCH_SOURCE_WRITE = 254,
    SPCH_SOURCE_MATCH = 255,
    SPCH_NO_CONDITION = 255,
    SPCH_UNSET = 255,
};

struct SpchEvent
{
    const uint8_t *At;
    uint16_t Number, Lifetime, Priority;
    int AlternativeCount, ConditionCount, RepeatMax, ArgumentMaskCount, Probability, Flags, ArgumentCount;
    int MaskBytes;               // (condition count + 7) / 8
    const uint8_t *Conditions;   // 3 bytes each
    const uint8_t *Masks;        // per alternative: required values, care mask
    const uint8_t *ArgumentMasks;  // 3 bytes each
    const uint8_t *Keys;         // flag 0x08: code word, then a key per alternative
    const uint8_t *FollowUps;    // flag 0x10: count, then numbers
    const uint8_t *Alternative(int a) const { return At + 4 * (size_t)SpchU16(At + SPCH_EVENT_HEADER + 2 * a); }
    uint32_t MaskWord(const uint8_t *at) const
    {
        uint32_t word = 0;
        for (int i = 0; i < MaskBytes; i++) word |= (uint32_t)at[i] << (24 - 8 * i);
        return word;
    }
    uint32_t Required(int a) const { return MaskWord(Masks + (size_t)a * 2 * MaskBytes); }
    uint32_t Care(int a) const { return MaskWord(Masks + (size_t)a * 2 * MaskBytes + MaskBytes); }
};

struct SpchAlternative
{
    const uint8_t *At;
    uint32_t Weight;
    int Probability, SlotCount, Mode, LinkCount, ArgumentMaskCount;
    const uint8_t *Slot(int s) const { return At + 4 * (size_t)At[SPCH_ALTERNATIVE_HEADER + s]; }
    uint32_t ArgumentMask(int i) const
    {
        return i < ArgumentMaskCount ? SpchU32(At + SPCH_ALTERNATIVE_HEADER + SlotCount + 4 * (size_t)i) : 0;
    }
    // Slots beyond twelve, and the modes 1 and 3, are not for sentences.
    bool Usable() const { return SlotCount <= SPCH_MAX_SLOTS && (Mode & 1) == 0 && LinkCount <= SPCH_MAX_LINKS; }
};

// Reads the event at index in a table checked at registration.
bool SpchReadEvent(const uint8_t *table, size_t size, int index, SpchEvent *out);
// The same for a record at a byte offset of the table.
bool SpchReadEventAt(const uint8_t *table, size_t size, size_t at, SpchEvent *out);
void SpchReadAlternative(const SpchEvent &event, int a, SpchAlternative *out);
// Walks everything the builder reads; false when any of it passes size.
bool SpchCheckTable(const uint8_t *table, size_t size);

// The request copy taken through the allocator.
struct SpchRequestCopy
{
    uint32_t EventWord;
    int32_t Count;
    int32_t Arguments[SPCH_MAX_ARGUMENTS];
    int32_t Argument(int index) const { return index >= 1 && index <= Count ? Arguments[index - 1] : 0; }
};

struct SpchSentenceSlot
{
    int32_t BankHandle;
    int16_t BankIndex;
    int16_t Copy;
    uint8_t Variant;
    const uint8_t *Slot;
};

struct SpchSentence
{
    const uint8_t *Event;
    int Table;
    const uint8_t *Alternative;
    int AlternativeIndex;
    bool Ready;
    int SlotCount;
    SpchRequestCopy Request;
    SpchSentenceSlot Slots[SPCH_MAX_SLOTS];
};

struct SpchRow
{
    uint32_t Time;
    uint16_t Sequence;
    uint8_t Active;
    uint8_t Channel;
    int Table;
    const uint8_t *Event;
    SpchRequestCopy *Request;
};

struct SpchContext
{
    int16_t LastEvent;
    int32_t Repeats;
    const uint8_t *LastEventRecord;
    int LastTable;
};

struct SpchChannel
{
    int32_t Pending;
    int32_t LastRow;
    SpchContext Context;
    SpchSentence Sentence;
};

struct SpchTableSlot
{
    uint8_t *Table;
    size_t Size;
    int32_t Kind;
};

// The named call entries of one table, attached to its registered functions.
struct SpchCallTable
{
    const uint8_t *Table;
    const uint8_t *Interface;
    int Count;
    uint32_t EventWords[SPCH_MAX_CALLS];
    CsisCallback Nodes[SPCH_MAX_CALLS];
};

struct SpchState
{
    uint32_t Initialised;
    SpchPlayFunction Play;
    SpchQueryFunction Query;
    SpchSetFunction Set;
    SpchMayPlayFunction MayPlay;
    SpchInterface Interface;
    int32_t Seed;
    int32_t BytesPer100ms;
    Allocator *Memory;
    SpchBankEntry *Banks;
    int32_t BankCapacity, BankCount, NextHandle;
    SpchTableSlot Tables[SPCH_TABLES];
    SpchRow Rows[SPCH_ROWS];
    SpchChannel Channels[SPCH_CHANNELS];
    SpchCallTable Calls[SPCH_TABLES];
    bool PostGuard, ServiceGuard;
    uint32_t LastPostTime;
    uint16_t SequenceCounter;
};

extern SpchState gSpch;

uint32_t SpchNow();
// The registry index of a bank: by id (the first of that id), by id and
// sub-id, by handle; -1 none.
int SpchFindBank(uint16_t id);
int SpchFindBankSub(uint16_t id, uint16_t subId);
int SpchFindHandle(int32_t handle);
bool SpchBankAt(int index, SpchBank *out);
// The event record an event word names (its table index in *table); null none.
const uint8_t *SpchFindEvent(uint32_t eventWord, int *table);

// Builds the sentence of a request into the channel's record: 1 stored, 0 no
// alternative qualified, -1 an event without alternatives.
int SpchBuildSentence(const SpchRequestCopy *request, int channel);
