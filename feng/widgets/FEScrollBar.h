#pragma once
// A scroll bar made of six objects of a package (backing, handle, two arrows, two backing ends)
// that shows where a window lies in a list and reacts to the mouse: dragging the handle, paging on
// the backing and stepping, with a repeat limit, on the arrows.
#include <cstdint>

struct FEObject;

enum
{
    FE_SCROLL_NONE = -9,
    FE_SCROLL_BACK = -1,
    FE_SCROLL_FORWARD = 1,
    FE_SCROLL_PAGE_BACK = 10,
    FE_SCROLL_PAGE_FORWARD = -10,
    // The shortest time between two arrow steps (1/4000 s ticks).
    FE_SCROLL_ARROW_REPEAT_TICKS = 250,
};

struct FEScrollBar
{
    uint8_t Vertical = 0;
    uint8_t Proportional = 0;
    uint8_t Dragging = 0;
    uint8_t MouseOff = 0;
    float DragStartX = 0.0f, DragStartY = 0.0f;
    float HandleX = 0.0f, HandleY = 0.0f;       // the logical handle position (top-left)
    float GrabX = 0.0f, GrabY = 0.0f;
    float BackingX = 0.0f, BackingY = 0.0f;
    float BackingWidth = 0.0f, BackingHeight = 0.0f;
    float HandleWidth = 0.0f, HandleHeight = 0.0f;
    float Step = 0.0f;
    uint32_t LastArrowTicks = 0;
    int32_t Result = FE_SCROLL_NONE;
    FEObject *Backing = nullptr;
    FEObject *Handle = nullptr;
    FEObject *Arrow1 = nullptr;
    FEObject *Arrow2 = nullptr;
    FEObject *BackingEnd1 = nullptr;
    FEObject *BackingEnd2 = nullptr;

    // Binds the objects named base name + "_Backing", "_Handle", "_Arrow_1", "_Arrow_2",
    // "_Backing_End_1", "_Backing_End_2"; a null base name binds nothing.
    void Init(const char *package, const char *baseName, bool vertical, bool proportional, bool mouseOff);
    // Shows the window of `visible` entries of `total` whose first is `position` (1-based).
    void Update(int visible, int total, int position);
    // Once a frame: reads the mouse and leaves its answer in Result (FE_SCROLL_*).
    int Tick();
    void SetArrow2Static();
    // "Blink" on the first (which 1) or second (which 2) arrow unless it runs already.
    void BlinkArrow(int which);
    void SetBackingVisible(bool show);

  private:
    float AxisStart() const { return Vertical ? BackingY : BackingX; }
    float AxisLength() const { return Vertical ? BackingHeight : BackingWidth; }
    float HandleLength() const { return Vertical ? HandleHeight : HandleWidth; }
    void PlaceHandle(float along);
};

// Shows or hides the first (which 1) or second (which 2) arrow; other values do nothing.
void SetPairedObjectVisible(FEScrollBar *bar, int which, bool show);
