/*
 * Places a scroll bar's handle for a list window and turns mouse input into one scroll answer per
 * frame. Init binds and measures the objects, Update computes the handle position and Step, and
 * Tick tests the pointer against that layout, so the calls belong in that order. During a drag the
 * drawn handle follows the pointer while HandleX or HandleY keeps the position Update computed,
 * and the gap between the two decides when to scroll.
 */
#include "feng/widgets/FEScrollBar.h"

#include "base/StringHash.h"
#include "feng/FEObject.h"
#include "feng/screens/FESounds.h"
#include "feng/screens/FEngFunctions.h"
#include "platform/WindowInput.h"
#include "runstate/FrameClock.h"

#include <cmath>

namespace
{
FEObject *Bind(const char *package, const char *base, const char *suffix)
{
    char name[128];
    FEngSPrintf(name, sizeof(name), "%s%s", base, suffix);
    return FEngFindObject(package, FEHashUpper(name));
}

int PrimaryButton()
{
    return PlatformMouseButtonsSwapped() ? 1 : 0;
}
} // namespace

// Starts from a fresh default state, so a second call drops the old objects, a running drag and
// the arrow timer.
void FEScrollBar::Init(const char *package, const char *baseName, bool vertical, bool proportional, bool mouseOff)
{
    *this = FEScrollBar();
    Vertical = vertical ? 1 : 0;
    Proportional = proportional ? 1 : 0;
    MouseOff = mouseOff ? 1 : 0;
    if (baseName == nullptr)
        return;
    Backing = Bind(package, baseName, "_Backing");
    Handle = Bind(package, baseName, "_Handle");
    Arrow1 = Bind(package, baseName, "_Arrow_1");
    Arrow2 = Bind(package, baseName, "_Arrow_2");
    BackingEnd1 = Bind(package, baseName, "_Backing_End_1");
    BackingEnd2 = Bind(package, baseName, "_Backing_End_2");
    FEngGetObjectBounds(Backing, &BackingX, &BackingY, &BackingWidth, &BackingHeight);
    // A proportional handle takes its thickness from the backing, and Update sets its length along
    // the axis. A fixed handle keeps its own size.
    if (Proportional)
        HandleWidth = HandleHeight = Vertical ? BackingWidth : BackingHeight;
    else
        FEngGetObjectSize(Handle, &HandleWidth, &HandleHeight);
}

// Moves the drawn handle along the scroll axis only. HandleX and HandleY are left alone because
// Tick needs them to measure a drag.
void FEScrollBar::PlaceHandle(float along)
{
    float x = 0.0f, y = 0.0f;
    FEngGetObjectTopLeft(Handle, &x, &y);
    if (Vertical)
        FEngSetObjectTopLeft(Handle, x, along);
    else
        FEngSetObjectTopLeft(Handle, along, y);
}

void FEScrollBar::Update(int visible, int total, int position)
{
    // With every entry in view there is nothing to scroll. Returning here also keeps a zero total
    // out of the division below.
    if (visible >= total || total == 0)
    {
        FEngHideObject(Handle);
        FEngHideObject(Arrow1);
        FEngHideObject(Arrow2);
        return;
    }
    FEngShowObject(Backing);
    FEngShowObject(Arrow1);
    FEngShowObject(Arrow2);
    FEngShowObject(BackingEnd1);
    FEngShowObject(BackingEnd2);
    if (position != 0)
        FEngShowObject(Handle);
    else
        FEngHideObject(Handle);
    const float start = AxisStart();
    const float length = AxisLength();
    const int spare = total - visible > 1 ? total - visible : 1;
    float along;
    if (Proportional)
    {
        // With 5 of 20 entries visible on a backing 200 long, the handle is 50 long and Step is
        // (200 - 50) / 15 = 10. Position 16, the last, puts it at start + 150, flush with the end.
        const float handle = (float)visible / (float)total * length;
        if (Vertical)
            HandleHeight = handle;
        else
            HandleWidth = handle;
        FEngSetObjectSize(Handle, HandleWidth, HandleHeight);
        Step = (length - handle) / (float)spare;
        along = start + (float)(position - 1) * Step;
    }
    else
    {
        const float handle = HandleLength();
        Step = (length - handle) / (float)spare;
        float centre;
        if (position == 1)
            centre = start + handle / 2.0f;
        else if (position - 1 == total - 1)
            centre = start + length - handle / 2.0f;
        else
            centre = start + handle / 2.0f + (float)(position - 1) * Step;
        along = centre - handle / 2.0f;
    }
    if (Vertical)
        HandleY = along;
    else
        HandleX = along;
    // During a drag the pointer owns the drawn handle, so only the logical position changes.
    if (!Dragging)
        PlaceHandle(along);
}

int FEScrollBar::Tick()
{
    Result = FE_SCROLL_NONE;
    if (MouseOff)
        return Result;
    float x = 0.0f, y = 0.0f;
    FEngGetMousePos(&x, &y);
    const int button = PrimaryButton();
    const bool pressed = gFEngMouse.Clicked[button] != 0;
    const bool held = gFEngMouse.Held[button] != 0;
    const float pointer = Vertical ? y : x;
    float hx = 0.0f, hy = 0.0f;
    FEngGetObjectTopLeft(Handle, &hx, &hy);
    const float handleStart = Vertical ? hy : hx;
    // The handle is tested before the backing so that a press on it starts a drag and not a page.
    if (pressed && Handle != nullptr && FEngIsPointInObject(x, y, Handle))
    {
        Dragging = 1;
        DragStartX = x;
        DragStartY = y;
        GrabX = x - hx;
        GrabY = y - hy;
    }
    else if (pressed && Backing != nullptr && FEngIsPointInObject(x, y, Backing))
    {
        // The page codes have the opposite signs to the step codes, so callers must compare the
        // names, not the sign.
        if (pointer < handleStart)
            Result = FE_SCROLL_PAGE_BACK;
        else if (pointer > handleStart + HandleLength())
            Result = FE_SCROLL_PAGE_FORWARD;
    }
    if (!held)
        Dragging = 0;
    if (Dragging)
    {
        float along = pointer - (Vertical ? GrabY : GrabX);
        const float lo = AxisStart();
        const float hi = AxisStart() + AxisLength() - HandleLength();
        along = along < lo ? lo : (along > hi ? hi : along);
        PlaceHandle(along);
        const float logical = Vertical ? HandleY : HandleX;
        // Answers at most one step per frame. With Step 10 and the logical position at 30, a drag
        // to 45 answers forward; once Update has moved the position to 40, the gap of 5 gives no
        // answer.
        if (std::fabs(along - logical) > Step)
            Result = along > logical ? FE_SCROLL_FORWARD : FE_SCROLL_BACK;
        return Result;
    }
    // Unsigned subtraction keeps the interval right when the tick count wraps. A held button
    // repeats after more than 250 ticks, which is 62.5 ms.
    const uint32_t now = (uint32_t)TheFrameClock.RealTime4000;
    if (held && now - LastArrowTicks > FE_SCROLL_ARROW_REPEAT_TICKS)
    {
        if (Arrow1 != nullptr && FEngIsPointInObject(x, y, Arrow1))
        {
            Result = FE_SCROLL_BACK;
            FEngPlaySoundEvent(FE_SOUND_LEFT, FE_SOUND_GENERIC);
            LastArrowTicks = now;
        }
        else if (Arrow2 != nullptr && FEngIsPointInObject(x, y, Arrow2))
        {
            Result = FE_SCROLL_FORWARD;
            FEngPlaySoundEvent(FE_SOUND_RIGHT, FE_SOUND_GENERIC);
            LastArrowTicks = now;
        }
    }
    return Result;
}

void FEScrollBar::SetArrow2Static()
{
    if (Arrow2 != nullptr && !FEngIsScriptRunning(Arrow2, "Static"))
        FEngSetObjectScript(Arrow2, "Static", true);
}

void FEScrollBar::BlinkArrow(int which)
{
    FEObject *arrow = which == 1 ? Arrow1 : (which == 2 ? Arrow2 : nullptr);
    if (arrow != nullptr && !FEngIsScriptRunning(arrow, "Blink"))
        FEngSetObjectScript(arrow, "Blink", true);
}

void FEScrollBar::SetBackingVisible(bool show)
{
    FEObject *objects[] = {Backing, BackingEnd1, BackingEnd2};
    for (FEObject *o : objects)
    {
        if (show)
            FEngShowObject(o);
        else
            FEngHideObject(o);
    }
}

void SetPairedObjectVisible(FEScrollBar *bar, int which, bool show)
{
    if (bar == nullptr || (which != 1 && which != 2))
        return;
    FEObject *arrow = which == 1 ? bar->Arrow1 : bar->Arrow2;
    if (show)
        FEngShowObject(arrow);
    else
        FEngHideObject(arrow);
}
