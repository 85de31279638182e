// Small shared pieces: the territory sub-code test, the stub functions that
// fill slots of many unrelated function tables, the front end's static
// drawing record, list housekeeping and the debug timer table.
#pragma once

#include <cstdint>

struct bPList;

// True when the territory sub-code byte is 1 or 5..9. Nothing sets the byte, so it stays 0.
bool TestTerritorySubcode();
extern uint8_t gTerritorySubcode;

// Stubs shared by function tables and callbacks; they carry no class.
bool ReturnTrue();
int ReturnZero();
bool ReturnFalseArg(void *argument);
int ReturnZeroFiveArgs(void *a, void *b, void *c, void *d, void *e);
int ReturnZeroOneArg(void *argument);
int64_t ReturnZero64();
void *ReturnAddressPlus4(void *object);
// Clears the 32-bit field at +68 of the object and returns the object.
void *ClearField68(void *object);

// The front end's drawing record: a 4x4 matrix and six parameters of its render pass.
struct FEDrawRecord
{
    float Matrix[16];
    uint32_t Colour;
    int32_t Flag;
    float Scale;
    int32_t Reserved0;
    float Depth;
    int32_t Reserved1;

    FEDrawRecord();
};
static_assert(sizeof(FEDrawRecord) == 88, "front-end drawing record");
static_assert(__builtin_offsetof(FEDrawRecord, Flag) == 68, "field cleared by ClearField68");

extern FEDrawRecord gFEDrawRecord;

// Moves the payload of the first cell of from to the tail of to and drops that cell;
// nothing happens when from is empty or its first cell has no payload.
void MovePendingToList(bPList *from, bPList *to);

// The frame-statistics hook over the four debug timers; it changes no state.
void DebugTimerHook();
// Zeroes debug timer index (0..3); other indices are ignored.
void ClearDebugTimer(int index);

struct DebugTimerEntry
{
    uint64_t Start;
    uint64_t Total;
};
extern DebugTimerEntry gDebugTimers[4];
