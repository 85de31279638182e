#include "feng/screens/ScreenFactory.h"

#include "base/StringHash.h"
#include "base/bString.h"

static FEScreenRecord sTable[] = {
#include "feng/screens/ScreenTable.inc"
};
static const int kTableRows = (int)(sizeof(sTable) / sizeof(sTable[0]));
// The table as built, so that forgetting the registrations gives the rows their own masks back.
static const FEScreenRecord sTableAsBuilt[] = {
#include "feng/screens/ScreenTable.inc"
};

static FEScreenRecord sExtra[FE_SCREEN_EXTRA_ROWS];
static int sExtraCount;

// Every row: the table's, then the added ones.
template <typename F> static void ForEachRow(F f)
{
    for (int i = 0; i < kTableRows; i++)
        if (!f(sTable[i]))
            return;
    for (int i = 0; i < sExtraCount; i++)
        if (!f(sExtra[i]))
            return;
}

static bool SameName(const char *a, const char *b)
{
    return a != nullptr && b != nullptr && bStrICmp(a, b) == 0;
}

// Gives every row of the name the creator (only rows without one when `keep`) and, when given,
// the navigation bar's buttons to rows that have none of their own; false when no row has the name.
static bool SetNamedCreators(const char *name, FEScreenCreator creator, bool keep, uint32_t helpBarMask)
{
    bool found = false;
    ForEachRow([&](FEScreenRecord &row) {
        if (SameName(row.PackageName, name))
        {
            found = true;
            if (!keep || row.Create == nullptr)
                row.Create = creator;
            if (row.HelpBarMask == 0)
                row.HelpBarMask = helpBarMask;
        }
        return true;
    });
    return found;
}

// A row of its own for a package the table does not name; false when there is no room.
static bool AddRow(const FEScreenRow &from)
{
    if (sExtraCount >= FE_SCREEN_EXTRA_ROWS)
        return false;
    FEScreenRecord &row = sExtra[sExtraCount++];
    row = FEScreenRecord();
    row.PackageName = from.PackageName;
    row.Create = from.Create;
    row.HelpBarMask = from.HelpBarMask;
    return true;
}

// The first row with the name hash (and with a creator when `created`); null when none.
static FEScreenRecord *FindFirst(uint32_t nameHash, bool created)
{
    FEScreenRecord *found = nullptr;
    ForEachRow([&](FEScreenRecord &row) {
        if ((!created || row.Create != nullptr) && FEHashUpper(row.PackageName) == nameHash)
            found = &row;
        return found == nullptr;
    });
    return found;
}

static FEScreenRecord *FindByName(const char *packageName)
{
    return packageName != nullptr ? FindFirst(FEHashUpper(packageName), false) : nullptr;
}

bool FERegisterScreenRows(const FEScreenRow *rows, int count)
{
    if (rows == nullptr || count <= 0)
        return false;
    for (int r = 0; r < count; r++)
        if (rows[r].PackageName != nullptr && !SetNamedCreators(rows[r].PackageName, rows[r].Create, true, rows[r].HelpBarMask) &&
            !AddRow(rows[r]))
            return false;
    return true;
}

void FEScreenClearRegistrations()
{
    for (int i = 0; i < kTableRows; i++)
    {
        sTable[i].Create = nullptr;
        sTable[i].HelpBarMask = sTableAsBuilt[i].HelpBarMask;
    }
    sExtraCount = 0;
}

void FEScreenClearValues()
{
    ForEachRow([](FEScreenRecord &row) {
        row.Value = 0;
        return true;
    });
}

FEScreenRecord *FEScreenFindRecord(uint32_t nameHash)
{
    return FindFirst(nameHash, false);
}

int FEScreenGetValue(const char *packageName)
{
    const FEScreenRecord *row = FindByName(packageName);
    return row != nullptr ? row->Value : 0;
}

void FEScreenSetValue(const char *packageName, int value)
{
    if (FEScreenRecord *row = FindByName(packageName))
        row->Value = value;
}

void FEScreenSetCreator(const char *packageName, FEScreenCreator creator)
{
    if (packageName != nullptr && !SetNamedCreators(packageName, creator, false, 0))
        AddRow(FEScreenRow{packageName, creator});
}

MenuScreen *FEScreenCreate(uint32_t nameHash, FEPackage *package, void *userData)
{
    const FEScreenRecord *found = FindFirst(nameHash, true);
    if (found == nullptr)
        return nullptr;
    FEScreenCreateData data = {found->PackageName, package, found->HelpLabel, found->HelpBarMask, userData};
    return found->Create(&data);
}

std::vector<const char *> FEScreenCreatedPackages()
{
    std::vector<const char *> names;
    ForEachRow([&names](const FEScreenRecord &row) {
        if (row.Create == nullptr)
            return true;
        for (const char *name : names)
            if (SameName(name, row.PackageName))
                return true;
        names.push_back(row.PackageName);
        return true;
    });
    return names;
}
