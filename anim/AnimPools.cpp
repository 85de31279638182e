/*
 * Creates, hands out and deletes four fixed-size slot pools held in file-level pointers. The
 * create functions share CreateOnce, which makes a pool only while its pointer is null, so a
 * repeated call keeps the first pool. The getters return null before creation and after
 * DeleteAnimPools.
 */
#include "anim/AnimPools.h"

#include "anim/banks/AnimBanks.h"
#include "anim/controllers/AnimCtrl.h"
#include "base/SlotPool.h"

static SlotPool *sCtrlPool;
static SlotPool *sBankPool;
static SlotPool *sSkeletonPool;
static SlotPool *sPartPool;

static int LargerOf(int a, int b)
{
    return a > b ? a : b;
}

// Creates the named pool the first time, fixed in size; later calls keep it.
static void CreateOnce(SlotPool **pool, int slotSize, int count, const char *name)
{
    if (*pool != nullptr)
        return;
    *pool = bNewSlotPool(slotSize, count, name, 0);
    // Clearing the flag keeps the pool at its first count. A failed creation leaves the pointer
    // null, so the next call tries again.
    if (*pool != nullptr)
        (*pool)->ClearFlag(SLOTPOOL_FLAG_AUTO_EXPAND);
}

void CreateAnimCtrlPool()
{
    CreateOnce(&sCtrlPool, LargerOf(128, (int)sizeof(AnimCtrl)), ANIM_CTRL_SLOTS, "AnimCtrlSlotPool");
}

void CreateAnimBankPool()
{
    CreateOnce(&sBankPool, LargerOf(60, (int)sizeof(CQRVAnimBank)), ANIM_BANK_SLOTS, "Anim_CQRVAnimBank_SlotPool");
}

void CreateSkeletonPool()
{
    CreateOnce(&sSkeletonPool, LargerOf(40, (int)sizeof(CAnimSkeleton)), ANIM_SKELETON_SLOTS,
               "Anim_CAnimSkeleton_SlotPool");
}

void InitAnimPartPool()
{
    CreateOnce(&sPartPool, 20, 8, "Anim_CAnimPart_SlotPool");
}

SlotPool *GetAnimCtrlPool()
{
    return sCtrlPool;
}

SlotPool *GetAnimBankPool()
{
    return sBankPool;
}

SlotPool *GetSkeletonPool()
{
    return sSkeletonPool;
}

void DeleteAnimPools()
{
    SlotPool **pools[] = {&sCtrlPool, &sBankPool, &sSkeletonPool, &sPartPool};
    for (SlotPool **pool : pools)
    {
        // Clearing the pointer lets a later create call make the pool anew.
        if (*pool != nullptr)
            bDeleteSlotPool(*pool);
        *pool = nullptr;
    }
}
