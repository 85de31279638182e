/*
 * Creates a menu screen from a package name by finding the name in a fixed table and calling the
 * creator bound to it.
 */
#include "fe/engine/ScreenFactory.h"

#include "fe/engine/FEngine.h"
#include "fe/shell/DemoMarketingScreen.h"

static const FEScreenRecord kScreenRecords[] = {
    {"PC_Loading.fng", nullptr},
    {"loading_boot.fng", nullptr},
    {"UI_PC_Help_Bar.fng", nullptr},
    {"LS_Demo_Marketing.fng", CreateDemoMarketingScreen},
};

// The record of a package (name compared without regard to case); null when none.
static const FEScreenRecord *FEScreenFindRecordByName(const char *packageName)
{
    for (const FEScreenRecord &record : kScreenRecords)
        if (FEngIsSamePackageName(record.PackageName, packageName)) return &record;
    return nullptr;
}

MenuScreen *FEScreenCreate(const char *packageName, void *userData)
{
    const FEScreenRecord *record = FEScreenFindRecordByName(packageName);
    // A listed package without a creator gives the same null as an unlisted name.
    if (record == nullptr || record->Create == nullptr) return nullptr;
    // The data is local to this call, so a creator must copy the fields it needs later.
    FEScreenCreateData data = {packageName, userData};
    return record->Create(&data);
}
