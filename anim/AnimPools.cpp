#include "anim/AnimPools.h"

#include "base/SlotPool.h"

// Creates the named pool the first time; later calls keep it.
static void CreateOnce(SlotPool **pool, int slotSize, int count, const char *name)
{
    if (*pool == nullptr) *pool = bNewSlotPool(slotSize, count, name, 0);
}

static SlotPool *sCtrlPool;
static SlotPool *sBankPool;
static SlotPool *sPartPool;
static SlotPool *sSkeletonPool;

void InitAnimCtrlPool() { CreateOnce(&sCtrlPool, 128, 64, "AnimCtrlSlotPool"); }
void InitAnimBankPool() { CreateOnce(&sBankPool, 60, 81, "Anim_CQRVAnimBank_SlotPool"); }
void InitAnimPartPool() { CreateOnce(&sPartPool, 20, 8, "Anim_CAnimPart_SlotPool"); }
void InitAnimSkeletonPool() { CreateOnce(&sSkeletonPool, 40, 8, "Anim_CAnimSkeleton_SlotPool"); }
