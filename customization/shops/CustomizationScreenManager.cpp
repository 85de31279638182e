#include "customization/shops/CustomizationScreenManager.h"

#include "base/MemoryPool.h"
#include "base/bString.h"
#include "customization/shops/CustomizationContext.h"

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
static const char *const EMPTY = "";

// The packages the manager knows, in the order SetCurrent searches them.
struct PackageEntry : bNode
{
    const char *Name;
};

static const char *const sPackageNames[] = {CUSTOMIZE, PERFORMANCE_CATEGORY, PERFORMANCE_PACKAGE, PERFORMANCE_BRAND,
                                            BUY_PERFORMANCE, PAINT_CATEGORY, VINYL_LAYER, DECALS, ICE, NEON, PARTS,
                                            PAINT, CAR_LOT, RIM_BRAND, RIMS, SPINNER};
static const int NUM_PACKAGES = (int)(sizeof(sPackageNames) / sizeof(sPackageNames[0]));
static PackageEntry sEntries[NUM_PACKAGES];

CustomizationScreenManager::CustomizationScreenManager() : Current(nullptr)
{
    for (int i = 0; i < NUM_PACKAGES; i++)
    {
        sEntries[i].Name = sPackageNames[i];
        Entries.AddTail(&sEntries[i]);
    }
}

CustomizationScreenManager::~CustomizationScreenManager()
{
    Entries.InitList();
}

CustomizationScreenManager *CustomizationScreenManager::Get()
{
    static CustomizationScreenManager *manager = nullptr;
    if (manager == nullptr)
    {
        void *memory = bMallocTagged(sizeof(CustomizationScreenManager), "CustomizationScreenManager", __LINE__, 0);
        if (memory != nullptr)
            manager = new (memory) CustomizationScreenManager;
    }
    return manager;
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

static bool Is(const char *current, const char *package)
{
    return bStrICmp(current, package) == 0;
}

// Back from the audio screens: sub-state 4 steps to 3, the other sub-screens to the main screen.
static const char *AudioBack(CustomizationContext *context)
{
    const int state = context->AudioSubState;
    if (state == 0 || state > 8)
        return CUSTOMIZE;
    context->AudioSubState = state == 4 ? 3 : 0;
    return ICE;
}

const char *CustomizationScreenManager::GetNextPackage(CustomizationContext *context) const
{
    const char *current = GetCurrent();
    if (Is(current, CUSTOMIZE))
    {
        static const char *const byCategory[6] = {PARTS, PERFORMANCE_CATEGORY, PAINT_CATEGORY,
                                                  ICE,   "UI_DebugCarCustomize.fng", CAR_LOT};
        return context->Category >= 0 && context->Category < 6 ? byCategory[context->Category] : EMPTY;
    }
    if (Is(current, PERFORMANCE_CATEGORY) || Is(current, PERFORMANCE_BRAND))
        return PERFORMANCE_PACKAGE;
    if (Is(current, PERFORMANCE_PACKAGE))
        return PERFORMANCE_BRAND;
    if (Is(current, PAINT_CATEGORY))
        return PAINT;
    if (Is(current, VINYL_LAYER))
        return context->ReturnToPaint ? PAINT : PARTS;
    if (Is(current, ICE))
        return context->AudioSubState == 7 ? NEON : context->AudioSubState == 8 ? SPINNER : ICE;
    if (Is(current, PARTS))
        return context->TrailingFlags[4] ? RIM_BRAND : PAINT;
    if (Is(current, PAINT))
    {
        if (context->PaintMode == PAINT_MODE_VINYL_LAYERS)
            return VINYL_LAYER;
        return context->PaintMode == PAINT_MODE_PARTS_BROWSER ? PARTS : nullptr;
    }
    if (Is(current, RIM_BRAND))
        return RIMS;
    return EMPTY;
}

const char *CustomizationScreenManager::GetPreviousPackage(CustomizationContext *context) const
{
    const char *current = GetCurrent();
    if (Is(current, CUSTOMIZE))
    {
        switch (context->Origin)
        {
        case CUSTOMIZE_ORIGIN_CAREER_HOME:
            return "UI_CareerCrib.fng";
        case CUSTOMIZE_ORIGIN_QUICK_RACE:
        case CUSTOMIZE_ORIGIN_QUICK_RACE_2:
            return "UI_QRCarSelect.fng";
        case CUSTOMIZE_ORIGIN_ONLINE:
            return "UI_OLCarSelect.fng";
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
        return context->Origin != CUSTOMIZE_ORIGIN_SHOP ? CUSTOMIZE : EMPTY;
    if (Is(current, VINYL_LAYER) || Is(current, DECALS))
        return PAINT_CATEGORY;
    if (Is(current, ICE) || Is(current, NEON))
        return AudioBack(context);
    if (Is(current, PARTS))
    {
        if (context->Category == CUSTOMIZE_CATEGORY_PAINT)
            return context->PaintMode == PAINT_MODE_VINYL_LAYERS ? VINYL_LAYER : PAINT_CATEGORY;
        return context->Origin != CUSTOMIZE_ORIGIN_SHOP ? CUSTOMIZE : nullptr;
    }
    if (Is(current, PAINT))
    {
        if (context->PaintMode == PAINT_MODE_VINYL_LAYERS)
            return VINYL_LAYER;
        return context->PaintMode == PAINT_MODE_PARTS_BROWSER ? EMPTY : PAINT_CATEGORY;
    }
    if (Is(current, RIM_BRAND))
        return PARTS;
    if (Is(current, RIMS))
        return RIM_BRAND;
    if (Is(current, SPINNER))
    {
        context->AudioSubState = 0;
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
        return "UI_ChooseUniquePart.fng";
    default:
        return PARTS;
    }
}
