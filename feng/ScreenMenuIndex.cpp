// STAND-IN: see the header.
#include "feng/ScreenMenuIndex.h"

#include "base/StringHash.h"

#include <cstdint>

enum
{
    MENU_INDEX_ENTRIES = 64,
};

struct MenuIndexEntry
{
    uint32_t PackageHash; // 0: free
    int Index;
};

static MenuIndexEntry sEntries[MENU_INDEX_ENTRIES];

// The entry of a package, made when asked and there is room; null otherwise.
static MenuIndexEntry *FindEntry(const char *package, bool make)
{
    if (package == nullptr)
        return nullptr;
    // Only the hash is stored, so names that hash alike share one entry.
    const uint32_t hash = FEHashUpper(package);
    for (MenuIndexEntry &entry : sEntries)
    {
        if (entry.PackageHash == hash)
            return &entry;
    }
    if (!make)
        return nullptr;
    // A free slot is taken only after the whole table was searched for a match; otherwise one
    // package could end up with two entries.
    for (MenuIndexEntry &entry : sEntries)
    {
        if (entry.PackageHash == 0)
        {
            entry.PackageHash = hash;
            entry.Index = 0;
            return &entry;
        }
    }
    return nullptr;
}

int FEScreenGetMenuIndex(const char *package)
{
    const MenuIndexEntry *entry = FindEntry(package, false);
    // An unknown package and a stored 0 read the same to the caller.
    return entry != nullptr ? entry->Index : 0;
}

void FEScreenSetMenuIndex(const char *package, int index)
{
    // With all 64 entries taken by other packages, a new package's index is dropped.
    if (MenuIndexEntry *entry = FindEntry(package, true))
        entry->Index = index;
}

void FEScreenClearMenuIndices()
{
    for (MenuIndexEntry &entry : sEntries)
        entry = MenuIndexEntry();
}
