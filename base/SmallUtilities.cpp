/*
 * Provides small independent helpers around three globals: a test of one byte, stubs that return
 * constants, a drawing record filled in by its constructor, a move of one object between lists,
 * and a table of four timers.
 */
#include "base/SmallUtilities.h"

#include "base/bList.h"

#include <cstring>

uint8_t gTerritorySubcode = 0;
FEDrawRecord gFEDrawRecord;
DebugTimerEntry gDebugTimers[4];

bool TestTerritorySubcode()
{
    return gTerritorySubcode == 1 || (gTerritorySubcode >= 5 && gTerritorySubcode <= 9);
}

bool ReturnTrue() { return true; }
int ReturnZero() { return 0; }
bool ReturnFalseArg(void *) { return false; }
int ReturnZeroFiveArgs(void *, void *, void *, void *, void *) { return 0; }
int ReturnZeroOneArg(void *) { return 0; }
int64_t ReturnZero64() { return 0; }

void *ReturnAddressPlus4(void *object)
{
    return (char *)object + 4;
}

void *ClearField68(void *object)
{
    memset((char *)object + 68, 0, 4);
    return object;
}

FEDrawRecord::FEDrawRecord()
{
    memset(Matrix, 0, sizeof(Matrix));
    Colour = 0xFFFF0000u;
    // This is the word at offset 68, so ClearField68 on a record turns the 1 into 0.
    Flag = 1;
    Scale = 4.2666669f;
    Reserved0 = 0;
    Depth = 60.0f;
    Reserved1 = 0;
}

void MovePendingToList(bPList *from, bPList *to)
{
    if (from->IsEmpty())
        return;
    bPNode *node = from->GetHead();
    // The object pointer is kept aside because the cell is emptied and removed once the object has
    // joined the other list.
    void *object = node->Object;
    if (!object)
        return;
    to->AddTail(object);
    node->Object = nullptr;
    from->Remove(node);
}

void DebugTimerHook()
{
    // The results of the four timers are read and discarded, as in the
    // development build's frame statistics.
    uint64_t total = 0;
    for (const DebugTimerEntry &entry : gDebugTimers)
        total += entry.Total;
    (void)total;
}

void ClearDebugTimer(int index)
{
    if (index >= 0 && index < 4)
        gDebugTimers[index] = DebugTimerEntry();
}
