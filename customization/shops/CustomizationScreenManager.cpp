#include "customization/shops/CustomizationScreenManager.h"

#include "base/MemoryPool.h"
#include "base/bString.h"
#include "customization/shops/AssetMeter.h"
#include "customization/shops/CustomizationContext.h"
#include "customization/shops/StockRideCheck.h"
#include "feng/FEDatabase.h"
#include "feng/FEngine.h"
#include "feng/screens/MemcardOperation.h"

#include <new>

static const char *const CUSTOMIZE = "UI_ChooseCustomizeCategory.fng";
static const char *const PERFORMANCE_CATEGORY = "UI_ChoosePerformanceCategory.fng";
static const char *const PERFORMANCE_PACKAGE = "UI_ChoosePerformancePackage.fng";
static const char *const PERFORMANCE_BRAND = "UI_PerformanceBrandSelect.fng";
static const char *const BUY_PERFORMANCE = "UI_BuyPerformanceParts.fng";
static const char *const PAINT_CATEGORY = "UI_ChoosePaintCategory.fng";
static const char *const VINYL_LAYER = "UI_ChooseVinylLayer.fng";
static const char *const DECALS = "UI_DecalMain.fng";
static const char *const ICE = "UI_ICEMAIN.fng";
static const char *const NEON = "UI_CustomNeonMain.fng";
static const char *const PARTS = "UI_GenericParts_Browser.fng";
static const char *const PAINT = "UI_Paint.fng";
static const char *const CAR_LOT = "UI_OLCarLot.fng";
static const char *const RIM_BRAND = "UI_ChooseRimBrand.fng";
static const char *const RIMS = "UI_Rims_Browser.fng";
static const char *const SPINNER = "UI_ChooseSpinner.fng";
static const char *const DEBUG_CUSTOMIZE = "UI_DebugCarCustomize.fng";
static const char *const DECALS_OVERLAY = "UI_DecalsOverlay.fng";
static const char *const UNIQUE_PART = "UI_ChooseUniquePart.fng";
static const char *const CAREER_CRIB = "UI_CareerCrib.fng";
static const char *const QR_CAR_SELECT = "UI_QRCarSelect.fng";
static const char *const OL_CAR_SELECT = "UI_OLCarSelect.fng";
static const char *const EMPTY = "";

enum : uint32_t
{
    SHOP_LEAVE_SAVE_OPERATION = 0x2042, // save, then switch to the car select
};

// The packages the manager knows, in list order; the performance category stands twice, and
// SetCurrent takes the first of a name while GoForward and GoBack take the last.
struct PackageEntry : bNode
{
    const char *Name;
};

static const char *const sPackageNames[] = {
    CUSTOMIZE,       PERFORMANCE_CATEGORY, PARTS,           PAINT_CATEGORY, ICE,         PAINT,
    PERFORMANCE_CATEGORY, PERFORMANCE_PACKAGE, BUY_PERFORMANCE, DEBUG_CUSTOMIZE, PERFORMANCE_BRAND,
    VINYL_LAYER,     DECALS,               DECALS_OVERLAY,  CAR_LOT,        UNIQUE_PART, NEON,
    RIM_BRAND,       RIMS,                 SPINNER};
static const int NUM_PACKAGES = (int)(sizeof(sPackageNames) / sizeof(sPackageNames[0]));

static CustomizationScreenManager *sManager = nullptr;

// The package a visit opens on: the top category screen unless the shop stands in the world,
// where the kind of shop picks it.
static const char *StartPackage(const ShopSession &session)
{
    if (session.entryKind != CUSTOMIZE_ORIGIN_SHOP)
        return CUSTOMIZE;
    switch (session.startCategory)
    {
    case CUSTOMIZE_CATEGORY_PERFORMANCE:
        return PERFORMANCE_CATEGORY;
    case CUSTOMIZE_CATEGORY_PAINT:
        return PAINT_CATEGORY;
    case CUSTOMIZE_CATEGORY_AUDIO:
        return ICE;
    case CUSTOMIZE_CATEGORY_UNIQUE:
        return UNIQUE_PART;
    default:
        return PARTS;
    }
}

CustomizationScreenManager::CustomizationScreenManager() : Current(nullptr)
{
    for (int i = 0; i < NUM_PACKAGES; i++)
    {
        PackageEntry *entry = (PackageEntry *)bMallocTagged(sizeof(PackageEntry), "bPNode", __LINE__, 0);
        if (entry == nullptr)
            break;
        entry->Next = entry->Prev = entry;
        entry->Name = sPackageNames[i];
        Entries.AddTail(entry);
    }
    SetCurrent(StartPackage(TheShopSession));
}

CustomizationScreenManager::~CustomizationScreenManager()
{
    while (!Entries.IsEmpty())
        bFree(Entries.GetHead()->Remove());
}

CustomizationScreenManager *CustomizationScreenManager::Get()
{
    if (sManager == nullptr)
    {
        void *memory = bMallocTagged(sizeof(CustomizationScreenManager), "CustomizationScreenManager", __LINE__, 0);
        if (memory != nullptr)
            sManager = new (memory) CustomizationScreenManager;
    }
    return sManager;
}

void CustomizationScreenManager::Delete()
{
    if (sManager == nullptr)
        return;
    sManager->~CustomizationScreenManager();
    bFree(sManager);
    sManager = nullptr;
}

bool CustomizationScreenManager::Exists()
{
    return sManager != nullptr;
}

void CustomizationScreenManager::SetCurrent(const char *package)
{
    if (package == nullptr)
        return;
    for (bNode *node = Entries.GetHead(); node != Entries.EndOfList(); node = node->GetNext())
    {
        if (bStrICmp(((PackageEntry *)node)->Name, package) == 0)
        {
            Current = node;
            return;
        }
    }
}

const char *CustomizationScreenManager::GetCurrent() const
{
    return Current != nullptr ? ((const PackageEntry *)Current)->Name : EMPTY;
}

int CustomizationScreenManager::GetCurrentIndex() const
{
    int index = 0;
    for (bNode *node = Entries.GetHead(); node != Entries.EndOfList(); node = node->GetNext(), index++)
    {
        if (node == Current)
            return index;
    }
    return -1;
}

static bool Is(const char *current, const char *package)
{
    return bStrICmp(current, package) == 0;
}

// Back from the audio screens: sub-state 4 steps to 3, the other sub-screens to the main screen.
static const char *AudioBack(ShopSession *context)
{
    const int state = context->accessoryMode;
    if (state == 0 || state > 8)
        return CUSTOMIZE;
    context->accessoryMode = state == 4 ? 3 : 0;
    return ICE;
}

const char *CustomizationScreenManager::GetForwardPackage(ShopSession *context) const
{
    const char *current = GetCurrent();
    if (Is(current, CUSTOMIZE))
    {
        static const char *const byCategory[6] = {PARTS, PERFORMANCE_CATEGORY, PAINT_CATEGORY,
                                                  ICE,   DEBUG_CUSTOMIZE, CAR_LOT};
        return context->startCategory >= 0 && context->startCategory < 6 ? byCategory[context->startCategory] : EMPTY;
    }
    if (Is(current, PERFORMANCE_CATEGORY) || Is(current, PERFORMANCE_BRAND))
        return PERFORMANCE_PACKAGE;
    if (Is(current, PERFORMANCE_PACKAGE))
        return PERFORMANCE_BRAND;
    if (Is(current, PAINT_CATEGORY))
        return PAINT;
    if (Is(current, VINYL_LAYER))
        return context->vinylFromBrowser ? PAINT : PARTS;
    if (Is(current, ICE))
        return context->accessoryMode == 7 ? NEON : context->accessoryMode == 8 ? SPINNER : ICE;
    if (Is(current, PARTS))
        return context->rimMode ? RIM_BRAND : PAINT;
    if (Is(current, PAINT))
    {
        if (context->paintMode == PAINT_MODE_VINYL_LAYERS)
            return VINYL_LAYER;
        return context->paintMode == PAINT_MODE_PARTS_BROWSER ? PARTS : nullptr;
    }
    if (Is(current, RIM_BRAND))
        return RIMS;
    return EMPTY;
}

const char *CustomizationScreenManager::GetBackPackage(ShopSession *context) const
{
    const char *current = GetCurrent();
    if (Is(current, CUSTOMIZE))
    {
        switch (context->entryKind)
        {
        case CUSTOMIZE_ORIGIN_CAREER_HOME:
            return CAREER_CRIB;
        case CUSTOMIZE_ORIGIN_QUICK_RACE:
        case CUSTOMIZE_ORIGIN_QUICK_RACE_2:
            return QR_CAR_SELECT;
        case CUSTOMIZE_ORIGIN_ONLINE:
            return OL_CAR_SELECT;
        default:
            return EMPTY;
        }
    }
    if (Is(current, PERFORMANCE_CATEGORY) || Is(current, CAR_LOT))
        return CUSTOMIZE;
    if (Is(current, PERFORMANCE_PACKAGE))
        return PERFORMANCE_CATEGORY;
    if (Is(current, BUY_PERFORMANCE))
        return PERFORMANCE_PACKAGE;
    if (Is(current, PAINT_CATEGORY))
        return context->entryKind != CUSTOMIZE_ORIGIN_SHOP ? CUSTOMIZE : EMPTY;
    if (Is(current, VINYL_LAYER) || Is(current, DECALS))
        return PAINT_CATEGORY;
    if (Is(current, ICE) || Is(current, NEON))
        return AudioBack(context);
    if (Is(current, PARTS))
    {
        if (context->startCategory == CUSTOMIZE_CATEGORY_PAINT)
            return context->paintMode == PAINT_MODE_VINYL_LAYERS ? VINYL_LAYER : PAINT_CATEGORY;
        return context->entryKind != CUSTOMIZE_ORIGIN_SHOP ? CUSTOMIZE : nullptr;
    }
    if (Is(current, PAINT))
    {
        if (context->paintMode == PAINT_MODE_VINYL_LAYERS)
            return VINYL_LAYER;
        return context->paintMode == PAINT_MODE_PARTS_BROWSER ? EMPTY : PAINT_CATEGORY;
    }
    if (Is(current, RIM_BRAND))
        return PARTS;
    if (Is(current, RIMS))
        return RIM_BRAND;
    if (Is(current, SPINNER))
    {
        context->accessoryMode = 0;
        return ICE;
    }
    return EMPTY;
}

const char *GetShopEntryPackage(int shopKind)
{
    switch (shopKind)
    {
    case SHOP_KIND_PAINT:
        return PAINT_CATEGORY;
    case SHOP_KIND_PERFORMANCE:
        return PERFORMANCE_CATEGORY;
    case SHOP_KIND_AUDIO:
        return ICE;
    case SHOP_KIND_UNIQUE:
        return UNIQUE_PART;
    default:
        return PARTS;
    }
}

static bool IsLeavingPackage(const char *package)
{
    return Is(package, CAREER_CRIB) || Is(package, QR_CAR_SELECT) || Is(package, OL_CAR_SELECT);
}

bNode *CustomizationScreenManager::FindLast(const char *package) const
{
    bNode *found = nullptr;
    for (bNode *node = Entries.GetHead(); node != Entries.EndOfList(); node = node->GetNext())
    {
        if (Is(((const PackageEntry *)node)->Name, package))
            found = node;
    }
    return found;
}

bool CustomizationScreenManager::SwitchTo(const char *target)
{
    if (target == nullptr || target[0] == '\0')
        return false;
    bNode *node = FindLast(target);
    if (node == nullptr)
        return false;
    const char *from = GetCurrent();
    Current = node;
    FEngSwitchPackage(from, target, nullptr);
    OnShopScreenChanged(target);
    return true;
}

void CustomizationScreenManager::GoForward()
{
    SwitchTo(GetForwardPackage(&TheShopSession));
}

void CustomizationScreenManager::GoBack()
{
    ShopSession &session = TheShopSession;
    const char *target = GetBackPackage(&session);
    if (target == nullptr || !IsLeavingPackage(target))
    {
        SwitchTo(target);
        return;
    }
    const char *from = GetCurrent();
    if (Is(target, CAREER_CRIB))
        FEngSwitchPackage(from, target, nullptr);
    else
    {
        ReleaseIfStock(&session);
        const bool changed = TheFEDatabase.IsChangedSinceSnapshot();
        if (session.profileChanged == 0)
            session.profileChanged = changed ? 1 : 0;
        const bool asksSave = session.entryKind == CUSTOMIZE_ORIGIN_QUICK_RACE || session.entryKind == CUSTOMIZE_ORIGIN_ONLINE;
        if (asksSave && session.profileChanged != 0)
            StartMemcardOperation(from, target, SHOP_LEAVE_SAVE_OPERATION, nullptr, nullptr, 0, 0);
        else
        {
            FEngSwitchPackage(from, target, nullptr);
            OnShopScreenChanged(from);
        }
    }
    // Deletes this manager: nothing of it is touched after.
    session.ExitShop();
}
