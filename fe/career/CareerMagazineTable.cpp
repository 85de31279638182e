// STAND-IN: see CareerShopTables.h. The magazine table and the unlock list.
#include "fe/career/CareerShopTables.h"

#include "customization/CustomizationLinks.h"

static const MagazinePageRecord *sMagazines;
static int sMagazineCount;

struct MagazineUnlock
{
    int32_t Id;
    int32_t State;
};

static MagazineUnlock sUnlocks[CAREER_MAGAZINE_UNLOCKS];
static int sUnlockCount;

bool LoadCareerMagazines(const void *records, uint32_t size)
{
    sMagazines = nullptr;
    sMagazineCount = 0;
    if (records == nullptr)
        return true;
    if (((uintptr_t)records & 3) != 0 || size % sizeof(MagazinePageRecord) != 0)
        return false;
    sMagazines = (const MagazinePageRecord *)records;
    sMagazineCount = (int)(size / sizeof(MagazinePageRecord));
    return true;
}

const MagazinePageRecord *GetCareerMagazines(int *count, const MagazinePageRecord **defaultRecord)
{
    if (sMagazines == nullptr || sMagazineCount == 0)
    {
        *count = 0;
        *defaultRecord = nullptr;
        return nullptr;
    }
    *count = sMagazineCount - 1;
    *defaultRecord = &sMagazines[sMagazineCount - 1];
    return sMagazines;
}

int GetMagazineUnlockState(int id)
{
    for (int i = 0; i < sUnlockCount; i++)
    {
        if (sUnlocks[i].Id == id)
            return sUnlocks[i].State;
    }
    return 0;
}

bool SetMagazineUnlockState(int id, int state)
{
    for (int i = 0; i < sUnlockCount; i++)
    {
        if (sUnlocks[i].Id == id)
        {
            sUnlocks[i].State = state;
            return true;
        }
    }
    if (sUnlockCount >= CAREER_MAGAZINE_UNLOCKS)
        return false;
    sUnlocks[sUnlockCount++] = MagazineUnlock{id, state};
    return true;
}

void ClearMagazineUnlocks()
{
    sUnlockCount = 0;
}
