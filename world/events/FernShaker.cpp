/*
 * Keeps one timed record per trigger key in a fixed pool and a list, along with two emitter lists
 * for the bush effects. InitFernShakers must run before StartFernShake can hand out records.
 * Expiry happens inside StartFernShake, so old records stay listed until its next call or an
 * explicit release.
 */
#include "world/events/FernShaker.h"

#include "base/SlotPool.h"
#include "base/StringHash.h"
#include "base/WorldTime.h"
#include "world/scenery/SceneryInstance.h"
#include "world/WorldLinks.h"

#include <cstring>

static SlotPool *sFernShakerPool;
static bTList<FernShaker> sFernShakers;
static FernShakerInfoTable sInfoTable;

void InitFernShakers()
{
    if (sFernShakerPool == nullptr)
    {
        // A slot is at least 28 bytes and grows where pointers make the record larger.
        const int slotSize = sizeof(FernShaker) > 28 ? (int)sizeof(FernShaker) : 28;
        sFernShakerPool = bNewSlotPool(slotSize, FERN_SHAKER_SLOTS, "FernShakerSlotPool", 0);
        if (sFernShakerPool != nullptr)
            sFernShakerPool->Flags = 0;
    }
    const char *const names[2] = {"BUSHSHAKE_A", "BUSHSHAKE_B"};
    sInfoTable.Count = 2;
    for (int i = 0; i < 2; i++)
    {
        FernShakerInfo &entry = sInfoTable.Entries[i];
        entry.NameHash = bStringHash(names[i]);
        entry.GroupKey = entry.NameHash;
        // An entry that already has a list keeps it on a repeated call; without the renderer's
        // link it stays null.
        if (entry.Emitters == nullptr && gWorldRenderLinks.CloneEmitters != nullptr)
            entry.Emitters = gWorldRenderLinks.CloneEmitters(entry.GroupKey);
    }
}

void ShutdownFernShakers()
{
    for (int i = 0; i < 2; i++)
    {
        FernShakerInfo &entry = sInfoTable.Entries[i];
        if (entry.Emitters != nullptr && gWorldRenderLinks.DeleteEmitterList != nullptr)
            gWorldRenderLinks.DeleteEmitterList(entry.Emitters);
        entry.Emitters = nullptr;
    }
    sInfoTable.Count = 0;
    // Records go back before the pool is deleted, since ReleaseFernShaker frees into it.
    ReleaseAllFernShakers();
    bDeleteSlotPool(sFernShakerPool);
    sFernShakerPool = nullptr;
}

void ReleaseFernShaker(FernShaker *shaker)
{
    sFernShakers.Remove(shaker);
    if (shaker->Instance != nullptr)
        shaker->Instance->Flags &= (uint16_t)~SCENERY_FLAG_HIDDEN;
    if (shaker->WorldModel != nullptr && gWorldCarRenderLinks.DestroyWorldModel != nullptr)
        gWorldCarRenderLinks.DestroyWorldModel(shaker->WorldModel);
    // Freed last, because the steps above still read the record.
    sFernShakerPool->FreeSlot(shaker);
}

void ReleaseAllFernShakers()
{
    while (!sFernShakers.IsEmpty())
        ReleaseFernShaker(sFernShakers.GetHead());
}

FernShaker *StartFernShake(uint32_t key, const bVector3 &)
{
    if (sFernShakerPool == nullptr)
        return nullptr;
    const int now = gWorldTime.Ticks60;
    for (FernShaker *s = sFernShakers.GetHead(); s != sFernShakers.EndOfList();)
    {
        // Read first, since the release frees the record the loop stands on.
        FernShaker *next = s->GetNext();
        // A record started at tick 1000 survives at 1240 and goes at 1241.
        if (now - s->StartTick > FERN_SHAKE_TICKS)
            ReleaseFernShaker(s);
        s = next;
    }
    for (FernShaker *s = sFernShakers.GetHead(); s != sFernShakers.EndOfList(); s = s->GetNext())
    {
        if (s->Key == key)
            return s;
    }
    FernShaker *shaker = (FernShaker *)sFernShakerPool->MallocSlot();
    if (shaker == nullptr)
        return nullptr;
    // Cleared before linking: the memset would wipe the list links, and ReleaseFernShaker relies
    // on null for an unset instance or model.
    std::memset((void *)shaker, 0, sizeof(FernShaker));
    shaker->Key = key;
    shaker->StartTick = now;
    sFernShakers.AddTail(shaker);
    return shaker;
}

int CountFernShakers()
{
    return sFernShakers.CountElements();
}

const FernShakerInfoTable &GetFernShakerInfoTable()
{
    return sInfoTable;
}
