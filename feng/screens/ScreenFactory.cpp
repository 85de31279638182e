#include "feng/screens/ScreenFactory.h"

#include "base/StringHash.h"
#include "base/bString.h"

static FEScreenRecord sTable[] = {
#include "feng/screens/ScreenTable.inc"
};
static const int kTableRows = (int)(sizeof(sTable) / sizeof(sTable[0]));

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

bool FERegisterScreenRows(const FEScreenRow *rows, int count)
{
    if (rows == nullptr || count <= 0)
        return false;
    for (int r = 0; r < count; r++)
    {
        if (rows[r].PackageName == nullptr)
            continue;
        bool found = false;
        ForEachRow([&](FEScreenRecord &row) {
            if (SameName(row.PackageName, rows[r].PackageName))
            {
                found = true;
                if (row.Create == nullptr)
                    row.Create = rows[r].Create;
            }
            return true;
        });
        if (found)
            continue;
        if (sExtraCount >= FE_SCREEN_EXTRA_ROWS)
            return false;
        sExtra[sExtraCount] = FEScreenRecord();
        sExtra[sExtraCount].PackageName = rows[r].PackageName;
        sExtra[sExtraCount].Create = rows[r].Create;
        sExtra[sExtraCount].HelpBarMask = rows[r].HelpBarMask;
        sExtraCount++;
    }
    return true;
}

void FEScreenClearRegistrations()
{
    for (FEScreenRecord &row : sTable)
        row.Create = nullptr;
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
    FEScreenRecord *found = nullptr;
    ForEachRow([&](FEScreenRecord &row) {
        if (FEHashUpper(row.PackageName) == nameHash)
            found = &row;
        return found == nullptr;
    });
    return found;
}

int FEScreenGetValue(const char *packageName)
{
    const FEScreenRecord *row = packageName != nullptr ? FEScreenFindRecord(FEHashUpper(packageName)) : nullptr;
    return row != nullptr ? row->Value : 0;
}

void FEScreenSetValue(const char *packageName, int value)
{
    if (FEScreenRecord *row = packageName != nullptr ? FEScreenFindRecord(FEHashUpper(packageName)) : nullptr)
        row->Value = value;
}

void FEScreenSetCreator(const char *packageName, FEScreenCreator creator)
{
    bool found = false;
    ForEachRow([&](FEScreenRecord &row) {
        if (SameName(row.PackageName, packageName))
        {
            row.Create = creator;
            found = true;
        }
        return true;
    });
    if (!found && packageName != nullptr)
    {
        const FEScreenRow row = {packageName, creator};
        FERegisterScreenRows(&row, 1);
    }
}

MenuScreen *FEScreenCreate(uint32_t nameHash, FEPackage *package, void *userData)
{
    const FEScreenRecord *found = nullptr;
    ForEachRow([&](FEScreenRecord &row) {
        if (row.Create != nullptr && FEHashUpper(row.PackageName) == nameHash)
            found = &row;
        return found == nullptr;
    });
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
            if (bStrICmp(name, row.PackageName) == 0)
                return true;
        names.push_back(row.PackageName);
        return true;
    });
    return names;
}
