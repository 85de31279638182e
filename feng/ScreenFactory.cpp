/*
 * Maps package names to screen creators through a fixed array of registered row blocks.
 * Registration stores a pointer and a count; creation scans the blocks in order and calls the
 * creator of the first matching row, so a block must be registered before its screens are
 * requested.
 */
#include "feng/ScreenFactory.h"

#include "feng/FEngine.h"

struct FEScreenRegistration
{
    const FEScreenRecord *Records;
    int Count;
};

static FEScreenRegistration sRegistrations[FE_SCREEN_MAX_REGISTRATIONS];
static int sRegistrationCount;

bool FERegisterScreenRows(const FEScreenRecord *rows, int count)
{
    if (rows == nullptr || count <= 0 || sRegistrationCount >= FE_SCREEN_MAX_REGISTRATIONS) return false;
    sRegistrations[sRegistrationCount++] = {rows, count};
    return true;
}

void FEScreenClearRegistrations()
{
    // Resetting the count is enough: lookups stop at it and later registrations overwrite the old
    // slots.
    sRegistrationCount = 0;
}

// The record of a package (name compared without regard to case); null when none.
static const FEScreenRecord *FEScreenFindRecordByName(const char *packageName)
{
    for (int r = 0; r < sRegistrationCount; r++)
        for (int i = 0; i < sRegistrations[r].Count; i++)
        {
            const FEScreenRecord &record = sRegistrations[r].Records[i];
            if (FEngIsSamePackageName(record.PackageName, packageName)) return &record;
        }
    return nullptr;
}

MenuScreen *FEScreenCreate(const char *packageName, void *userData)
{
    const FEScreenRecord *record = FEScreenFindRecordByName(packageName);
    if (record == nullptr || record->Create == nullptr) return nullptr;
    FEScreenCreateData data = {packageName, userData};
    // data lives on this call's stack, so a creator must not keep its address.
    return record->Create(&data);
}
