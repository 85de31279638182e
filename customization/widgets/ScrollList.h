#pragma once
// The shops' scroll lists: items (named data) shown in rows; the highlighted row moves over the
// enabled rows only.
#include "base/bList.h"

#include <cstdint>

struct FEObject;
struct FEPackage;

struct ScrollListItem : bNode
{
    const char *Name;
    void *Data;
    FEObject *Object; // the object the item is shown on (its button)
};

struct ScrollListRow : bNode
{
    FEObject *Objects[2]; // the objects the highlight scripts run on
    void *Data;
    uint8_t Enabled;      // its option is enabled
};

struct ScrollList
{
    bList Items;
    bList Rows;
    ScrollListRow *Current;
    ScrollListRow *FirstVisible;
    int32_t ItemCount;
    int32_t RowCount;
    int32_t CurrentPosition; // 1-based, 0 without a current row
    uint8_t Frozen;          // the bounds are kept
    float Left, Top, Width, Height;
    FEPackage *Package;
    const char *PackageName;
    int32_t RememberedIndex; // the item whose object becomes the current button (1-based)

    ScrollList();

    ScrollListItem *FindItemByName(const char *name) const;
    void Recount();
    // 1-based position of an item, 0 when absent.
    int IndexOf(const ScrollListItem *item) const;
    void *GetCurrentData() const;
    void UpdateBounds();
    // Moves the highlight to the next enabled row down (1) or up (-1); false when none is left.
    bool MoveHighlight(int direction);
    // Makes the current button the object of the item at the remembered index; false without a
    // package or such an item.
    bool SetCurrentButtonFromPackage();
    bool SetCurrentButtonByIndex(int index);
};
