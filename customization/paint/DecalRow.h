#pragma once
// The decal row of the decal screen: one entry of a decal list shown at a time with its text and
// icon; PAD_LEFT and PAD_RIGHT step through the entries, wrapping at both ends. The row's Main is
// the list's name text, its Value the entry's text.
#include "feng/widgets/FEWidget.h"

#include <cstdint>

// An entry of a decal list: its language text and the key text its icon is named by.
struct DecalListEntry
{
    uint32_t TextLabel;
    const char *KeyText;
};

struct DecalList
{
    uint32_t LabelHash;
    int32_t Count;
    const DecalListEntry *Entries;
};

enum : uint32_t
{
    DECAL_ICON_MISSING = 1959693323u,
};

class DecalRow : public FESelectorWidget
{
  public:
    // The row shows entry 0 of the list; label offset -232.0, -64.0.
    explicit DecalRow(const DecalList *list);

    // PAD_LEFT shows the next entry (after the last the first), PAD_RIGHT the previous (before
    // the first the last); the arrow of the step blinks and the row is refreshed. An empty list
    // stays at 0. True when the entry changed.
    bool Act(const char *package, uint32_t message) override;
    // The name object shows the list's label, the text object the entry's text, and the icon the
    // texture "DECAL_ICON_<key text>" when it is loaded (else a placeholder); the icon object is
    // marked changed only when its texture changes.
    void Refresh() override;


    const DecalList *List;
    int32_t Index;
    FEObject *Icon;
};
