#pragma once
// The shops' icon scrollers and scroll lists: the layout of icons around the scroller's centre
// and their grow-and-shrink animation, selection by index, item or mouse, group bounds and hit
// tests, grids moved by the pad, and the scroll list's row and item look-ups with a highlight
// that skips disabled rows.
#include "base/bList.h"

#include <cstdint>

class IconOption;
struct FEObject;
struct FEPackage;

// An icon's scale animation; times in seconds of the real-time clock.
struct IconAnimation
{
    float StartTime;
    float Duration;
    float StartScale;
    float TargetScale;
    uint8_t Done;
};

struct IconItem : bNode
{
    IconOption *Option;
    FEObject *Object;
    float InitialWidth, InitialHeight;
    float InitialCentreX, InitialCentreY;
    uint32_t Colour;
    IconAnimation Animation;
    float Scale;       // the scale the object shows
    float Offset;      // along the scroller's axis
    int32_t Value;
    uint8_t Enabled;

    // Start "Highlight" or "UnHighlight" on the item's object.
    void Highlight();
    void UnHighlight();
};

struct IconScroller
{
    bList Items;
    IconItem *Current;
    FEObject *Object;           // the scroller's own object: its centre is the layout's centre
    FEObject *Header;           // counted in the group bounds; may be null
    FEPackage *Package;         // the package whose objects serve as item templates
    const char *PackageName;
    const char *ItemObjectName; // template objects carry the upper-case hash of this name
    float Spacing;
    float RunningOffset;        // where the next added item goes along the axis
    float ScrollTarget;
    float ScrollStartTime;
    uint8_t Horizontal;
    uint8_t Moving;
    uint8_t Forced;             // disabled items may be selected
    uint8_t Cleared;
    uint8_t Scrolling;

    IconScroller();
    ~IconScroller();
    IconScroller(const IconScroller &) = delete;
    IconScroller &operator=(const IconScroller &) = delete;

    int Count() const { return Items.CountElements(); }
    // Places n items of the first item's size s apart around the scroller's centre, then selects
    // the current item again.
    void Layout();
    // Scales each item not done by its animation at time `now`.
    void Animate(float now);
    // Selects the item at the 1-based index; false when it is current already, disabled (unless
    // forced) or missing.
    bool SelectIndex(int index);
    bool Select(IconItem *item);
    // Selects the item under the mouse (screen position, 640 x 480); false when none or current.
    bool SelectUnderMouse(float x, float y);
    void RestoreSizes();
    void RestoreCentres();
    // Gives every object its size and colour back, parks it off screen and frees the items and
    // their options.
    void ResetItems();
    // The next template object after `after` (from the package's first with null).
    FEObject *FindTemplateObject(const FEObject *after) const;
    // Appends an item for an option on the next template object; null when none is left.
    IconItem *AddItem(IconOption *option, int value, bool enabled, bool autoSize, float size);
    // Binds an option to the next template object (none when no template is left) and appends
    // it, or inserts it at a 1-based index when the index is 1 or more. The scroller then owns
    // the option (and deletes it at once when its item cannot be allocated). A null option (one
    // that could not be made) is skipped: null.
    IconItem *AddOption(IconOption *option, bool enabled, int index = -1);
    // The option of the current item; null when none.
    IconOption *GetCurrentOption() const;
    // Makes the item current and scrolls to it.
    void ScrollToItem(IconItem *item);
    void GroupBounds(float *left, float *top, float *width, float *height) const;
    float ItemCentreX(const IconItem *item) const;
    float ItemCentreY(const IconItem *item) const;
    IconItem *ItemAt(float x, float y) const;
    IconItem *GetItem(int index) const; // 1-based
    int IndexOf(const IconItem *item) const;
};

// A grid of icons, `columns` to a row, moved by the pad; the row wraps within its own items.
struct IconGrid
{
    IconScroller *Scroller;
    int Columns;

    // FE_PAD_LEFT / FE_PAD_RIGHT; false when nothing moves (no columns, no items).
    bool MoveHorizontal(uint32_t message);
    // FE_PAD_UP / FE_PAD_DOWN; nothing when the items fit in one row.
    bool MoveVertical(uint32_t message);
};
