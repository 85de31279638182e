/*
 * Builds the brand choices of a purchase, steps them and completes the purchase. The choices come
 * from the session's chosen part or package; stepping changes only the Index of a choice.
 * StoreChosenBrands must run before CompleteBrandPurchase, because paying records the brands found
 * in the session and then resets them.
 */
#include "customization/shops/PerformanceBrands.h"

#include "customization/shops/CustomizationContext.h"
#include "customization/shops/PerformanceShop.h"
#include "performance/PerformancePackage.h"

int GetPerformanceBrandCount(const PerformancePart &part)
{
    if (part.BrandChoiceCount <= 0)
        return 0;
    // Capped so that an index below the count stays within the brand list: a count of 12 gives 8.
    return part.BrandChoiceCount < PERFORMANCE_PART_BRANDS ? part.BrandChoiceCount : PERFORMANCE_PART_BRANDS;
}

static bool AddChoice(const PerformancePart &part, int position, bool enabled, PerformanceBrandChoice *out, int max,
                      int *count)
{
    if (*count >= max)
        return false;
    out[*count] = {&part, position, 0, (uint8_t)(enabled ? 1 : 0)};
    (*count)++;
    return true;
}

int CollectPerformanceBrandChoices(bool singlePart, PerformanceBrandChoice *out, int max)
{
    const ShopSession &session = TheShopSession;
    int count = 0;
    if (singlePart)
    {
        // Added even when the part has no brands; the brand shown is then -1, and stepping does
        // nothing with fewer than two.
        if (session.chosenPerfPart != nullptr)
            AddChoice(*session.chosenPerfPart, 0, true, out, max, &count);
        return count;
    }
    const PerformancePackage *package = session.chosenPackage;
    if (package == nullptr)
        return 0;
    for (uint32_t i = 0; i < package->PartCount && i < PERFORMANCE_PACKAGE_MAX_PARTS; i++)
    {
        const int brands = GetPerformanceBrandCount(package->Parts[i]);
        // The package position is kept, not the output index: brand counts 0, 3, 1 give two
        // choices, position 1 enabled and position 2 disabled. A full output array ends the loop.
        if (brands != 0 && !AddChoice(package->Parts[i], (int)i, brands > 1, out, max, &count))
            break;
    }
    return count;
}

bool StepPerformanceBrand(PerformanceBrandChoice *choice, int direction)
{
    if (choice == nullptr || choice->Part == nullptr)
        return false;
    const int brands = GetPerformanceBrandCount(*choice->Part);
    if (brands <= 1)
        return false;
    int index = choice->Index + (direction > 0 ? 1 : -1);
    if (index >= brands)
        index = 0;
    if (index < 0)
        index = brands - 1;
    const bool changed = index != choice->Index;
    choice->Index = index;
    return changed;
}

int32_t GetPerformanceBrand(const PerformanceBrandChoice &choice)
{
    // The range test also covers a part without brands, whose count is 0.
    if (choice.Part == nullptr || choice.Index < 0 || choice.Index >= GetPerformanceBrandCount(*choice.Part))
        return -1;
    return choice.Part->BrandIds[choice.Index];
}

void StoreChosenBrands(const PerformanceBrandChoice *choices, int count)
{
    for (int i = 0; i < count; i++)
    {
        const int position = choices[i].Position;
        if (position >= 0 && position < SHOP_CHOSEN_BRANDS)
            TheShopSession.chosenBrands[position] = GetPerformanceBrand(choices[i]);
    }
}

bool CompleteBrandPurchase()
{
    ShopSession &session = TheShopSession;
    if (const PerformancePackage *package = session.chosenPackage)
    {
        // Payment comes before the install because pricing leaves out installed parts; the other
        // way round the package would cost nothing. Paying also clears the session's pointer, so
        // the local one is used for the install.
        PayForPerformancePackage(*package);
        session.InstallPackage(*package, nullptr);
        return true;
    }
    if (const PerformancePart *part = session.chosenPerfPart)
    {
        PayForSinglePerformancePart(*part);
        session.InstallUpgrade(*part, nullptr);
        return true;
    }
    return false;
}
