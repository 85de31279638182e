/*
 * Draws one brand choice and steps it on left and right. The row changes its own copy of the
 * choice, not the one it was constructed from, so whoever stores the brands must read them from
 * the row.
 */
#include "customization/shops/PerformanceBrandRow.h"

#include "base/FEHashFormat.h"
#include "customization/paint/DecalRow.h"
#include "customization/shops/RimBrands.h"
#include "feng/FEMessages.h"
#include "feng/FEObject.h"
#include "feng/screens/FEngFunctions.h"
#include "performance/PerformancePackage.h"
#include "render/packs/TextureInfo.h"

PerformanceBrandRow::PerformanceBrandRow(const PerformanceBrandChoice &choice)
    : FESelectorWidget(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, choice.Enabled != 0), Choice(choice)
{
    LabelOffsetX = -232.0f;
    LabelOffsetY = -64.0f;
}

bool PerformanceBrandRow::Act(const char *, uint32_t message)
{
    if (message != FE_MESSAGE_PAD_LEFT && message != FE_MESSAGE_PAD_RIGHT)
        return false;
    // Left passes +1 and right -1: with three brands and index 2 shown, left wraps to 0 and right
    // goes to 1.
    const bool changed = StepPerformanceBrand(&Choice, message == FE_MESSAGE_PAD_LEFT ? 1 : -1);
    Blink(message);
    Refresh();
    return changed;
}

void PerformanceBrandRow::Refresh()
{
    if (Choice.Part == nullptr)
        return;
    FEngSetLanguageHash(Main, Choice.Part->NameLabel);
    const int32_t brand = GetPerformanceBrand(Choice);
    const char *text = brand != -1 ? BrandDisplayName((uint32_t)brand) : nullptr;
    FEngPrintfObject(Value, "%s", text != nullptr ? text : "");
    const char *name = brand != -1 ? BrandName((uint32_t)brand) : nullptr;
    const uint32_t named = FEHashFormat("DECAL_ICON_%s", name != nullptr ? name : "");
    // Without a name the hash is of the bare prefix, so the name is tested before the texture is
    // looked up.
    const uint32_t texture = name != nullptr && eFindTextureInfo(named) != nullptr ? named : DECAL_ICON_MISSING;
    if (Icon != nullptr && FEngGetTextureHash(Icon) != texture)
        FEngSetTextureHash(Icon, texture);
}
