/*
 * Builds a list of items that tie options to front-end objects, then lays them out, scales,
 * scrolls and selects them. AddItem and AddOption look up an object and hand over to PlaceItem,
 * which records its size, centre and colour; the restore and reset methods put those values back.
 * Select only starts the scale animations, so Animate has to be called with later times before a
 * change of size shows. IconGrid keeps no selection of its own: it works out an index from the
 * scroller's Current and goes through SelectIndex.
 */
#include "customization/widgets/IconScroller.h"

#include "base/MemoryPool.h"
#include "base/StringHash.h"
#include "customization/CustomizationLinks.h"
#include "feng/FEObject.h"
#include "feng/widgets/IconOption.h"

#include <new>

static const float SELECT_DURATION = 0.125f;
static const float SELECTED_SCALE = 1.25f;
static const float OFF_SCREEN = 6969.0f;

// The factor makes 4000 ticks one second, so SELECT_DURATION lasts 500 ticks.
static float Now()
{
    return (float)gCustomizationLinks.GetRealTicks() * 0.00025f;
}

static IconItem *NextItem(const IconItem *item)
{
    return (IconItem *)item->GetNext();
}

// The next node is read from the item after the loop body has run, so a body must not free or
// unlink its item. The destructor and ResetItems therefore take items off the head instead.
#define FOR_EACH_ITEM(scroller, item)                                                                            \
    for (IconItem *item = (IconItem *)(scroller).Items.GetHead();                                               \
         item != (const IconItem *)(scroller).Items.EndOfList(); item = NextItem(item))

void IconItem::Highlight()
{
    FEngSetObjectScript(Object, "Highlight", true);
}

void IconItem::UnHighlight()
{
    FEngSetObjectScript(Object, "UnHighlight", true);
}

IconScroller::IconScroller()
    : Current(nullptr), Object(nullptr), Header(nullptr), Package(nullptr), PackageName(nullptr),
      ItemObjectName(nullptr), Spacing(0.0f), RunningOffset(0.0f), ScrollTarget(0.0f), ScrollStartTime(0.0f),
      Horizontal(1), Moving(0), Forced(0), Cleared(0), Scrolling(0)
{
}

// Frees an item with the option it owns.
static void FreeItem(IconItem *item)
{
    delete item->Option;
    bFree(item);
}

// Frees the items but leaves their objects as they are; ResetItems is the one that also restores
// and parks the objects.
IconScroller::~IconScroller()
{
    while (!Items.IsEmpty())
        FreeItem((IconItem *)Items.RemoveHead());
}

// Counts from 1, so an index of 0 or less, or one past the last item, matches nothing and gives
// null. Select and PlaceItem both accept that null.
IconItem *IconScroller::GetItem(int index) const
{
    int n = 1;
    FOR_EACH_ITEM(*this, item)
    {
        if (n++ == index)
            return item;
    }
    return nullptr;
}

int IconScroller::IndexOf(const IconItem *item) const
{
    return item != nullptr ? Items.GetNodeNumber(item) : 0;
}

void IconScroller::Layout()
{
    const int n = Count();
    if (n == 0)
        return;
    float w, h, cx, cy;
    FEngGetObjectSize(((IconItem *)Items.GetHead())->Object, &w, &h);
    FEngGetObjectCenter(Object, &cx, &cy);
    const float s = Spacing;
    // The row of n items and n - 1 gaps is centred by starting half its length before the centre.
    // Three items 40 wide, 10 apart, around 0 take 140, so they start at -70, -20 and 30 and the
    // last ends at 70.
    float at = Horizontal ? cx - ((float)(n - 1) * s + (float)n * w) / 2.0f
                          : cy - ((float)(n - 1) * s + (float)n * h) / 2.0f;
    FOR_EACH_ITEM(*this, item)
    {
        if (Horizontal)
            FEngSetObjectTopLeft(item->Object, at, cy - h / 2.0f);
        else
            FEngSetObjectTopLeft(item->Object, cx - w / 2.0f, at);
        at += Horizontal ? s + w : s + h;
    }
    if (Current != nullptr)
        TheFEng.SetCurrentButton(PackageName, Current->Object != nullptr ? Current->Object->NameHash : 0);
}

static void SetScale(IconItem *item, float scale)
{
    item->Scale = scale;
    FEngSetObjectWidth(item->Object, item->InitialWidth * scale);
    FEngSetObjectHeight(item->Object, item->InitialHeight * scale);
}

// Interpolates linearly from StartScale to TargetScale. Halfway through a selection, 0.0625 s
// after its start, a scale going from 1.0 to 1.25 is 1.125. Moving is raised while an item is
// still short of its target.
void IconScroller::Animate(float now)
{
    FOR_EACH_ITEM(*this, item)
    {
        IconAnimation &a = item->Animation;
        if (a.Done || a.Duration <= 0.0f)
            continue; // an animation without a duration does nothing
        const float scale = a.StartScale + (a.TargetScale - a.StartScale) * (now - a.StartTime) / a.Duration;
        // The comparison depends on the direction, since a shrinking icon passes its target from
        // above. On arrival the exact target is set, so a late frame cannot overshoot it.
        const bool reached = a.TargetScale >= a.StartScale ? scale >= a.TargetScale : scale <= a.TargetScale;
        if (reached)
        {
            SetScale(item, a.TargetScale);
            a.Done = 1;
        }
        else
        {
            SetScale(item, scale);
            Moving = 1;
        }
    }
}

static void StartAnimation(IconItem *item, float target, float now)
{
    item->Animation.StartTime = now;
    item->Animation.Duration = SELECT_DURATION;
    // Starting from the scale now shown avoids a jump when an animation is interrupted: an icon
    // that has grown to 1.125 shrinks from there, not from 1.25.
    item->Animation.StartScale = item->Scale;
    item->Animation.TargetScale = target;
    item->Animation.Done = 0;
}

// The outgoing item must get its shrink animation before Current is overwritten. Both animations
// share one start time, so they run in step. A refused item leaves Current and the running
// animations alone.
bool IconScroller::Select(IconItem *item)
{
    if (item == nullptr || item == Current || (!item->Enabled && !Forced))
        return false;
    const float now = Now();
    if (Current != nullptr)
        StartAnimation(Current, 1.0f, now);
    StartAnimation(item, SELECTED_SCALE, now);
    Current = item;
    TheFEng.SetCurrentButton(PackageName, item->Object != nullptr ? item->Object->NameHash : 0);
    return true;
}

bool IconScroller::SelectIndex(int index)
{
    return Select(GetItem(index));
}

// Edges count as inside, so at a point shared by two touching items ItemAt returns the one earlier
// in the list.
static bool Contains(const FEObject *object, float x, float y)
{
    float left, top, width, height;
    FEngGetObjectBounds(object, &left, &top, &width, &height);
    return object != nullptr && x >= left && x <= left + width && y >= top && y <= top + height;
}

IconItem *IconScroller::ItemAt(float x, float y) const
{
    FOR_EACH_ITEM(*this, item)
    {
        if (Contains(item->Object, x, y))
            return item;
    }
    return nullptr;
}

bool IconScroller::SelectUnderMouse(float x, float y)
{
    // Moves the origin from the screen's top left corner to its middle, which is where object
    // positions are measured from: a mouse at (400, 240) is tested as (80, 0).
    IconItem *item = ItemAt(x - 320.0f, y - 240.0f);
    if (item == nullptr || item == Current || !Select(item))
        return false;
    Moving = 1;
    return true;
}

// Leaves the animations alone, so one that is not done yet sets its own scale again at the next
// Animate.
void IconScroller::RestoreSizes()
{
    FOR_EACH_ITEM(*this, item)
    {
        FEngSetObjectWidth(item->Object, item->InitialWidth);
        FEngSetObjectHeight(item->Object, item->InitialHeight);
        item->Scale = 1.0f;
    }
}

void IconScroller::RestoreCentres()
{
    FOR_EACH_ITEM(*this, item)
        FEngSetObjectCenter(item->Object, item->InitialCentreX, item->InitialCentreY);
}

// An object has to be restored before its item is freed, because the original size and colour are
// stored in the item. PlaceItem measures objects afresh, so a size left scaled here would become
// the initial size at the next fill.
void IconScroller::ResetItems()
{
    while (!Items.IsEmpty())
    {
        IconItem *item = (IconItem *)Items.RemoveHead();
        FEngSetObjectWidth(item->Object, item->InitialWidth);
        FEngSetObjectHeight(item->Object, item->InitialHeight);
        FEngSetObjectColor(item->Object, item->Colour);
        FEngSetObjectTopLeft(item->Object, OFF_SCREEN, OFF_SCREEN);
        FreeItem(item);
    }
    Current = nullptr;
    RunningOffset = 0.0f;
    Cleared = 1;
}

FEObject *IconScroller::FindTemplateObject(const FEObject *after) const
{
    if (ItemObjectName == nullptr)
        return nullptr;
    return FEngFindObjectAfter(Package, after, FEHashUpper(ItemObjectName));
}

// Fills a new item for an option on an object (null: none) and appends it, or inserts it before
// an item.
static IconItem *PlaceItem(IconScroller *scroller, void *memory, IconOption *option, FEObject *object, int value,
                           bool enabled, IconItem *before)
{
    IconItem *item = new (memory) IconItem;
    item->Option = option;
    item->Object = object;
    FEngGetObjectSize(object, &item->InitialWidth, &item->InitialHeight);
    FEngGetObjectCenter(object, &item->InitialCentreX, &item->InitialCentreY);
    item->Colour = FEngGetObjectARGB(object);
    // Done is set from the start, so Animate passes over the item until a selection starts an
    // animation.
    item->Animation = {0.0f, 0.0f, 1.0f, 1.0f, 1};
    item->Scale = 1.0f;
    item->Offset = scroller->RunningOffset;
    item->Value = value;
    item->Enabled = enabled ? 1 : 0;
    // The offset is stored before this step, so it marks the item's leading edge. With items 40
    // wide and a spacing of 10, appended items get 0, 50 and 100.
    scroller->RunningOffset += (scroller->Horizontal ? item->InitialWidth : item->InitialHeight) + scroller->Spacing;
    if (before != nullptr)
        scroller->Items.AddBefore(before, item);
    else
        scroller->Items.AddTail(item);
    scroller->Cleared = 0;
    return item;
}

// On a null result the option still belongs to the caller, unlike in AddOption, which deletes it
// when the allocation fails. The object is looked up first, so there is no memory to give back
// when none is found.
IconItem *IconScroller::AddItem(IconOption *option, int value, bool enabled, bool autoSize, float size)
{
    const IconItem *last = Items.IsEmpty() ? nullptr : (const IconItem *)Items.GetTail();
    FEObject *object = FindTemplateObject(last != nullptr ? last->Object : nullptr);
    if (object == nullptr)
        return nullptr;
    void *memory = bMallocTagged(sizeof(IconItem), "IconItem", __LINE__, 0);
    if (memory == nullptr)
        return nullptr;
    // The resize has to come before PlaceItem, which takes the size it finds as the initial one.
    // Only the size along the scroller's axis changes.
    if (!autoSize && size > 0.0f)
    {
        if (Horizontal)
            FEngSetObjectWidth(object, size);
        else
            FEngSetObjectHeight(object, size);
    }
    return PlaceItem(this, memory, option, object, value, enabled, nullptr);
}

IconItem *IconScroller::AddOption(IconOption *option, bool enabled, int index)
{
    if (option == nullptr)
        return nullptr;
    void *memory = bMallocTagged(sizeof(IconItem), "IconItem", __LINE__, 0);
    if (memory == nullptr)
    {
        delete option;
        return nullptr;
    }
    const IconItem *last = Items.IsEmpty() ? nullptr : (const IconItem *)Items.GetTail();
    FEObject *object = FindTemplateObject(last != nullptr ? last->Object : nullptr);
    // GetItem gives null for an index past the end, so the item is then appended: index 5 in a
    // list of three puts it last, index 1 puts it first.
    IconItem *item = PlaceItem(this, memory, option, object, option->Value, enabled, index >= 1 ? GetItem(index) : nullptr);
    option->ScrollerItem = item;
    return item;
}

IconOption *IconScroller::GetCurrentOption() const
{
    return Current != nullptr ? Current->Option : nullptr;
}

// Sets Current directly, without Select: no scale animation starts, the package's current button
// stays, and a disabled item is accepted.
void IconScroller::ScrollToItem(IconItem *item)
{
    if (item == nullptr)
        return;
    Current = item;
    // Scrolling by the negated offset brings the item to the origin of the axis: an item at offset
    // 100 needs a target of -100.
    const float target = -item->Offset;
    if (target != ScrollTarget)
    {
        ScrollTarget = target;
        Scrolling = 1;
    }
    ScrollStartTime = Now();
}

// The first object sets all four edges, since comparing it with the initial zeros would stretch
// the group to the origin. Objects spanning 10 to 50 and 60 to 100 give a left of 10 and a width
// of 90. With no objects all four results are 0.
void IconScroller::GroupBounds(float *left, float *top, float *width, float *height) const
{
    bool any = false;
    float l = 0.0f, t = 0.0f, r = 0.0f, b = 0.0f;
    auto add = [&](const FEObject *object) {
        if (object == nullptr)
            return;
        float ol, ot, ow, oh;
        FEngGetObjectBounds(object, &ol, &ot, &ow, &oh);
        if (!any || ol < l)
            l = ol;
        if (!any || ot < t)
            t = ot;
        if (!any || ol + ow > r)
            r = ol + ow;
        if (!any || ot + oh > b)
            b = ot + oh;
        any = true;
    };
    FOR_EACH_ITEM(*this, item)
        add(item->Object);
    add(Header);
    *left = l;
    *top = t;
    *width = r - l;
    *height = b - t;
}

float IconScroller::ItemCentreX(const IconItem *item) const
{
    float x, y;
    FEngGetObjectCenter(item != nullptr ? item->Object : nullptr, &x, &y);
    return x;
}

float IconScroller::ItemCentreY(const IconItem *item) const
{
    float x, y;
    FEngGetObjectCenter(item != nullptr ? item->Object : nullptr, &x, &y);
    return y;
}

// Works with 0-based positions, so no current item gives -1 and is refused. With 7 items in 3
// columns, right from 5 wraps to 3, while item 6 is alone in its row and stays, returning false. A
// disabled target is not stepped over; the move just fails.
bool IconGrid::MoveHorizontal(uint32_t message)
{
    const int n = Scroller != nullptr ? Scroller->Count() : 0;
    const int i = Scroller != nullptr ? Scroller->IndexOf(Scroller->Current) - 1 : -1;
    if (Columns <= 0 || n == 0 || i < 0 || (message != FE_PAD_LEFT && message != FE_PAD_RIGHT))
        return false;
    const int rowStart = i / Columns * Columns;
    const int rowEnd = (rowStart + Columns < n ? rowStart + Columns : n) - 1;
    int target;
    if (message == FE_PAD_LEFT)
        target = i == rowStart ? rowEnd : i - 1;
    else
        target = i == rowEnd ? rowStart : i + 1;
    return Scroller->SelectIndex(target + 1);
}

// Wraps within a column. With 7 items in 3 columns the last row starts at 6: up from 0 goes to 6,
// but up from 1 would give 7, which does not exist, so it goes to 4. Down from 4 goes back to 1.
// More items than columns are required, so stepping back a row cannot go below 0.
bool IconGrid::MoveVertical(uint32_t message)
{
    const int n = Scroller != nullptr ? Scroller->Count() : 0;
    const int i = Scroller != nullptr ? Scroller->IndexOf(Scroller->Current) - 1 : -1;
    if (Columns <= 0 || n <= Columns || i < 0 || (message != FE_PAD_UP && message != FE_PAD_DOWN))
        return false;
    const int column = i % Columns;
    const int lastRowStart = (n - 1) / Columns * Columns;
    int target;
    if (message == FE_PAD_UP)
    {
        target = i - Columns;
        if (target < 0)
        {
            target = lastRowStart + column;
            if (target >= n)
                target -= Columns; // the short last row has no item in this column
        }
    }
    else
    {
        target = i + Columns;
        if (target >= n)
            target = column;
    }
    return Scroller->SelectIndex(target + 1);
}
