// The magazine table of the career database and (STAND-IN) the unlock list; see CareerShopTables.h.
#include "fe/career/CareerShopTables.h"

#include "customization/CustomizationLinks.h"

// An id appears at most once in the list, because setting a known id overwrites its entry.
struct MagazineUnlock
{
    int32_t Id;
    int32_t State;
};

static MagazineUnlock sUnlocks[CAREER_MAGAZINE_UNLOCKS];
static int sUnlockCount;

// The last stored record is the default and is left out of the count: with 21 records stored,
// count is 20 and the default is the record at index 20.
const MagazinePageRecord *GetCareerMagazines(int *count, const MagazinePageRecord **defaultRecord)
{
    int stored = 0;
    const MagazinePageRecord *magazines =
        (const MagazinePageRecord *)CareerDatabase::GetTable(BCHUNK_CAREER_MAGAZINES, &stored);
    if (magazines == nullptr)
    {
        *count = 0;
        *defaultRecord = nullptr;
        return nullptr;
    }
    *count = stored - 1;
    *defaultRecord = &magazines[stored - 1];
    return magazines;
}

// An id that was not set gives 0, the same as one set to state 0.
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
    // Known ids were handled above, so a full list still accepts changes to them and refuses only
    // new ids.
    if (sUnlockCount >= CAREER_MAGAZINE_UNLOCKS)
        return false;
    sUnlocks[sUnlockCount++] = MagazineUnlock{id, state};
    return true;
}

void ClearMagazineUnlocks()
{
    // Entries beyond the count are not read, so dropping the count is enough to empty the list.
    sUnlockCount = 0;
}
