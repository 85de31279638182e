/*
 * Steps through a decal list and shows the current entry. Act moves Index and then calls Refresh,
 * which writes the texts and icon from the list; the list is only pointed to, so it must outlive
 * the row.
 */
#include "customization/paint/DecalRow.h"

#include "base/FEHashFormat.h"
#include "feng/FEMessages.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/FEObject.h"
#include "render/packs/TextureInfo.h"

DecalRow::DecalRow(const DecalList *list)
    : FESelectorWidget(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, true), List(list), Index(0), Icon(nullptr)
{
    LabelOffsetX = -232.0f;
    LabelOffsetY = -64.0f;
}

bool DecalRow::Act(const char *, uint32_t message)
{
    const int n = List != nullptr ? List->Count : 0;
    const int before = Index;
    // With 3 entries, left goes 0, 1, 2, 0 and right goes 0, 2, 1, 0. A single entry stays at 0,
    // so Act returns false.
    if (n > 0 && message == FE_MESSAGE_PAD_LEFT)
        Index = Index >= n - 1 ? 0 : Index + 1;
    else if (n > 0 && message == FE_MESSAGE_PAD_RIGHT)
        Index = Index <= 0 ? n - 1 : Index - 1;
    Blink(message);
    Refresh();
    return Index != before;
}

void DecalRow::Refresh()
{
    if (List == nullptr)
        return;
    // Set before the range check, so an empty list still shows its name.
    FEngSetLanguageHash(Main, List->LabelHash);
    if (Index < 0 || Index >= List->Count || List->Entries == nullptr)
        return;
    const DecalListEntry &entry = List->Entries[Index];
    FEngSetLanguageHash(Value, entry.TextLabel);
    const uint32_t named = FEHashFormat("DECAL_ICON_%s", entry.KeyText != nullptr ? entry.KeyText : "");
    const uint32_t texture = eFindTextureInfo(named) != nullptr ? named : DECAL_ICON_MISSING;
    if (Icon != nullptr && FEngGetTextureHash(Icon) != texture)
        FEngSetTextureHash(Icon, texture);
}
