/*
 * Shows a linked list of entries through a shorter chain of rows, where the first row displays
 * FirstVisible and each later row the next entry. TopIndex is the 1-based index of FirstVisible,
 * and the two must change together. StepForward and StepBack move the selection and the window,
 * then FinishStep updates highlights, texts and the scroll bar. ScrollWindow moves the window
 * alone and may leave the selection out of view, which OutOfView records. HandleMouse turns
 * hovering, clicks, the wheel and the bar's answers into the same steps. The list owns its rows
 * and entries and frees both.
 */
#include "feng/widgets/FEScrollList.h"

#include "base/MemoryPool.h"
#include "base/StringHash.h"
#include "feng/FEObject.h"
#include "feng/FEngine.h"
#include "feng/screens/FEngFunctions.h"
#include "platform/WindowInput.h"

#include <cstring>
#include <new>

// Rows.

FEHighlightGroup::FEHighlightGroup() = default;

// Main is not a member: it is a separate object that the group's methods handle after the members.
bool FEHighlightGroup::AddMember(FEObject *object)
{
    if (object == nullptr || MemberCount >= FE_HIGHLIGHT_GROUP_MEMBERS)
        return false;
    Members[MemberCount++] = object;
    return true;
}

// A null mainScript gives Main the same script as the members. Highlighting passes both, because
// each row names its own member scripts.
void FEHighlightGroup::SetScript(const char *script, const char *mainScript)
{
    for (int i = 0; i < MemberCount; i++)
        FEngSetObjectScript(Members[i], script, true);
    FEngSetObjectScript(Main, mainScript != nullptr ? mainScript : script, true);
}

// This flag describes the row only. Stepping and mouse selection read the entry's Enabled flag
// instead.
void FEHighlightGroup::Disable()
{
    SetScript("Disable", nullptr);
    Enabled = 0;
}

void FEHighlightGroup::Enable()
{
    SetScript("Enable", nullptr);
    Enabled = 1;
}

void FEHighlightGroup::Show()
{
    for (int i = 0; i < MemberCount; i++)
        FEngShowObject(Members[i]);
    FEngShowObject(Main);
}

void FEHighlightGroup::Hide()
{
    for (int i = 0; i < MemberCount; i++)
        FEngHideObject(Members[i]);
    FEngHideObject(Main);
}

// Stores the smallest box around the members and Main, so x ranges 10 to 50 and 40 to 90 give BoxX
// 10 and BoxWidth 80. The box is a snapshot and must be computed again if the objects move.
void FEHighlightGroup::ComputeBounds()
{
    bool any = false;
    float l = 0.0f, t = 0.0f, r = 0.0f, b = 0.0f;
    auto add = [&](const FEObject *o) {
        float ol, ot, orr, ob;
        if (o == nullptr || !FEngGetObjectRect(o, &ol, &ot, &orr, &ob))
            return;
        // The first rectangle is copied whole, since merging it with the zero start values would
        // stretch the box to the origin.
        if (!any)
        {
            l = ol, t = ot, r = orr, b = ob;
            any = true;
            return;
        }
        l = ol < l ? ol : l;
        t = ot < t ? ot : t;
        r = orr > r ? orr : r;
        b = ob > b ? ob : b;
    };
    for (int i = 0; i < MemberCount; i++)
        add(Members[i]);
    add(Main);
    BoxX = l;
    BoxY = t;
    BoxWidth = r - l;
    BoxHeight = b - t;
}

// The edges count as inside, so two touching rows can both contain a point; HandleMouse takes the
// first enabled one.
bool FEHighlightGroup::ContainsPoint(float x, float y) const
{
    return x >= BoxX && x <= BoxX + BoxWidth && y >= BoxY && y <= BoxY + BoxHeight;
}

// Entries.

static ScrollerDatumNode *CreateDatum(const char *text, uint32_t value, uint32_t userValue)
{
    // The node is built in pool memory, so it must be released with an explicit destructor call
    // and bFree, never with delete.
    void *memory = bMallocTagged((int)sizeof(ScrollerDatumNode), "ScrollerDatumNode", __LINE__, 0);
    if (memory == nullptr)
        return nullptr;
    ScrollerDatumNode *datum = new (memory) ScrollerDatumNode();
    if (text != nullptr)
    {
        // strncpy writes no terminator when the text fills the limit, so the last byte is set by
        // hand. Longer text is cut to FE_SCROLLER_TEXT - 1 characters.
        strncpy(datum->Text, text, FE_SCROLLER_TEXT - 1);
        datum->Text[FE_SCROLLER_TEXT - 1] = 0;
    }
    datum->Value = value;
    datum->UserValue = userValue;
    return datum;
}

// Appends at the tail and changes nothing but links; the entry count and the selection are left to
// AddEntry.
static void LinkDatum(ScrollerDatumNode **head, ScrollerDatumNode **tail, ScrollerDatumNode *datum)
{
    datum->Prev = *tail;
    datum->Next = nullptr;
    if (*tail != nullptr)
        (*tail)->Next = datum;
    else
        *head = datum;
    *tail = datum;
}

// Builds a chain on the caller's own head and tail, outside any list. If the allocation fails it
// returns null and leaves the chain as it was.
ScrollerDatumNode *NewScrollerDatum(ScrollerDatumNode **head, ScrollerDatumNode **tail, const char *text,
                                    uint32_t value, uint32_t userValue)
{
    ScrollerDatumNode *datum = CreateDatum(text, value, userValue);
    if (datum != nullptr)
        LinkDatum(head, tail, datum);
    return datum;
}

// The list.

FEScrollList::FEScrollList(const char *package, const char *areaName, const char *scrollBarName, bool vertical,
                           bool proportional, bool wrap, bool showBacking)
    : PackageName(package), Wrap(wrap ? 1 : 0), ShowBacking(showBacking ? 1 : 0)
{
    ScrollBar.Init(package, scrollBarName, vertical, proportional, false);
    if (areaName != nullptr)
        Area = FEngFindImage(package, FEHashUpper(areaName));
    if (Area != nullptr)
    {
        FEngGetObjectBounds(Area, &AreaX, &AreaY, &AreaWidth, &AreaHeight);
        HasArea = 1;
    }
    // The handle and arrows stay hidden until an update finds more entries than rows.
    FEngHideObject(ScrollBar.Handle);
    FEngHideObject(ScrollBar.Arrow1);
    FEngHideObject(ScrollBar.Arrow2);
}

// Rows are released with delete, so a row given to AddItem must come from new and must not be
// freed elsewhere.
FEScrollList::~FEScrollList()
{
    DeleteAllEntries();
    for (FEHighlightGroup *row = RowHead; row != nullptr;)
    {
        FEHighlightGroup *next = row->Next;
        delete row;
        row = next;
    }
}

void FEScrollList::RecomputeArea()
{
    bool any = false;
    float l = 0.0f, t = 0.0f, r = 0.0f, b = 0.0f;
    for (FEHighlightGroup *row = RowHead; row != nullptr; row = row->Next)
    {
        const float rl = row->BoxX, rt = row->BoxY, rr = row->BoxX + row->BoxWidth, rb = row->BoxY + row->BoxHeight;
        l = !any || rl < l ? rl : l;
        t = !any || rt < t ? rt : t;
        r = !any || rr > r ? rr : r;
        b = !any || rb > b ? rb : b;
        any = true;
    }
    AreaX = l;
    AreaY = t;
    AreaWidth = r - l;
    AreaHeight = b - t;
}

void FEScrollList::AddItem(FEHighlightGroup *row)
{
    if (row == nullptr)
        return;
    row->Prev = RowTail;
    row->Next = nullptr;
    if (RowTail != nullptr)
        RowTail->Next = row;
    else
        RowHead = row;
    RowTail = row;
    RowCount++;
    // The row's box has to be known before RecomputeArea merges it into the mouse area. Without an
    // area image, that merged box is the area.
    row->ComputeBounds();
    if (Area == nullptr)
        RecomputeArea();
    if (CurrentRow == nullptr)
        CurrentRow = row;
}

// Takes ownership of the entry, which must be allocated the way CreateDatum does it. The return
// value is the selected entry, not the added one; the text overload returns the new entry.
ScrollerDatumNode *FEScrollList::AddEntry(ScrollerDatumNode *entry)
{
    if (entry == nullptr)
        return CurrentEntry;
    LinkDatum(&EntryHead, &EntryTail, entry);
    EntryCount++;
    // The first entry becomes both the selection and the top of the window, which also restarts a
    // list emptied by DeleteAllEntries.
    if (EntryCount == 1)
    {
        CurrentEntry = FirstVisible = entry;
        TopIndex = 1;
    }
    return CurrentEntry;
}

ScrollerDatumNode *FEScrollList::AddEntry(const char *text, uint32_t value, uint32_t userValue)
{
    ScrollerDatumNode *datum = CreateDatum(text, value, userValue);
    if (datum != nullptr)
        AddEntry(datum);
    return datum;
}

// Counts from 1, so 0 is free to mean null or not in the list.
int FEScrollList::EntryIndex(const ScrollerDatumNode *entry) const
{
    int i = 1;
    for (const ScrollerDatumNode *e = EntryHead; e != nullptr; e = e->Next, i++)
        if (e == entry)
            return i;
    return 0;
}

void FEScrollList::DeleteAllEntries()
{
    for (ScrollerDatumNode *e = EntryHead; e != nullptr;)
    {
        ScrollerDatumNode *next = e->Next;
        e->~ScrollerDatumNode();
        bFree(e);
        e = next;
    }
    EntryHead = EntryTail = CurrentEntry = FirstVisible = nullptr;
    EntryCount = 0;
}

// Counts from 0, unlike EntryIndex. The final range check is what rejects a negative n, for which
// the loop never runs.
FEHighlightGroup *FEScrollList::GetRow(int n) const
{
    FEHighlightGroup *row = RowHead;
    for (int i = 0; row != nullptr && i < n; i++)
        row = row->Next;
    return n >= 0 && n < RowCount ? row : nullptr;
}

// Walks rows and entries side by side from FirstVisible, so the result is null for an entry
// outside the window. FirstVisible must be up to date before the call.
FEHighlightGroup *FEScrollList::RowOfEntry(const ScrollerDatumNode *entry) const
{
    FEHighlightGroup *row = RowHead;
    for (const ScrollerDatumNode *e = FirstVisible; row != nullptr && e != nullptr; row = row->Next, e = e->Next)
        if (e == entry)
            return row;
    return nullptr;
}

ScrollerDatumNode *FEScrollList::EntryOfRow(const FEHighlightGroup *row) const
{
    ScrollerDatumNode *e = FirstVisible;
    for (const FEHighlightGroup *r = RowHead; r != nullptr && e != nullptr; r = r->Next, e = e->Next)
        if (r == row)
            return e;
    return nullptr;
}

// Selects the next enabled entry and scrolls just far enough to show it. Rows are not touched, so
// callers that need them redrawn follow up with FinishStep.
bool FEScrollList::StepForward()
{
    if (CurrentEntry == nullptr)
        return false;
    ScrollerDatumNode *e = CurrentEntry->Next;
    while (e != nullptr && !e->Enabled)
        e = e->Next;
    if (e == nullptr)
    {
        if (!Wrap)
            return false;
        for (e = EntryHead; e != nullptr && !e->Enabled; e = e->Next)
        {
        }
        if (e == nullptr)
            return false;
        // Wrapping restarts the window at the top; the loop below then scrolls down if the first
        // enabled entry lies further on.
        FirstVisible = EntryHead;
        TopIndex = 1;
    }
    const int index = EntryIndex(e);
    // With 5 rows and TopIndex 1, stepping to entry 6 moves the window once, to entries 2 to 6.
    while (index >= TopIndex + RowCount && FirstVisible != nullptr && FirstVisible->Next != nullptr)
    {
        FirstVisible = FirstVisible->Next;
        TopIndex++;
    }
    CurrentEntry = e;
    return true;
}

bool FEScrollList::StepBack()
{
    if (CurrentEntry == nullptr)
        return false;
    ScrollerDatumNode *e = CurrentEntry->Prev;
    while (e != nullptr && !e->Enabled)
        e = e->Prev;
    if (e == nullptr)
    {
        if (!Wrap)
            return false;
        for (e = EntryTail; e != nullptr && !e->Enabled; e = e->Prev)
        {
        }
        if (e == nullptr)
            return false;
        // The last page; with fewer entries than rows that is the whole list from the first.
        TopIndex = EntryCount - RowCount + 1 > 1 ? EntryCount - RowCount + 1 : 1;
        // With 12 entries and 5 rows TopIndex is 8, so FirstVisible is found seven links from the
        // head and the page shows entries 8 to 12.
        FirstVisible = EntryHead;
        for (int i = 1; i < TopIndex && FirstVisible != nullptr; i++)
            FirstVisible = FirstVisible->Next;
    }
    // This also applies after wrapping: if the last enabled entry lies above the last page, the
    // window moves up to start at it.
    const int index = EntryIndex(e);
    if (index < TopIndex)
    {
        FirstVisible = e;
        TopIndex = index;
    }
    CurrentEntry = e;
    return true;
}

// Expects CurrentEntry and the window to be set already, with old holding the previous selection.
// Returns whether the selection changed; texts are rewritten either way.
bool FEScrollList::FinishStep(ScrollerDatumNode *old)
{
    const bool changed = CurrentEntry != old;
    if (changed)
    {
        if (CurrentRow != nullptr)
            CurrentRow->SetScript(CurrentRow->UnHighlightScript, "UnHighlight");
        CurrentRow = RowOfEntry(CurrentEntry);
        if (CurrentRow != nullptr)
            CurrentRow->SetScript(CurrentRow->HighlightScript, "Highlight");
        // After a scroll the rows stand for other entries, so their enabled look is applied again.
        RefreshRowsEnabled();
    }
    RebuildRows();
    if (HasArea)
        UpdateScrollBar();
    return changed;
}

bool FEScrollList::SelectNext()
{
    if (EntryHead == nullptr || RowHead == nullptr)
        return false;
    // If the window was scrolled away from the selection, the first step only brings it back into
    // view and returns false.
    if (OutOfView)
    {
        BringIntoView();
        return false;
    }
    ScrollerDatumNode *old = CurrentEntry;
    StepForward();
    return FinishStep(old);
}

bool FEScrollList::SelectPrev()
{
    if (EntryHead == nullptr || RowHead == nullptr)
        return false;
    if (OutOfView)
    {
        BringIntoView();
        return false;
    }
    ScrollerDatumNode *old = CurrentEntry;
    StepBack();
    return FinishStep(old);
}

// Finds the pointer again from TopIndex, so it must follow a direct change of that index. TopIndex
// 3 means two links from the head.
void FEScrollList::SetFirstVisibleFromTop()
{
    FirstVisible = EntryHead;
    for (int i = 1; i < TopIndex && FirstVisible != nullptr; i++)
        FirstVisible = FirstVisible->Next;
}

// Keeps the highlight on the selected entry when the window moves beneath it. CurrentRow becomes
// null while that entry is out of view, and an unchanged row does not get its script again.
void FEScrollList::FollowCurrentRow()
{
    FEHighlightGroup *row = RowOfEntry(CurrentEntry);
    if (row == CurrentRow)
        return;
    if (CurrentRow != nullptr)
        CurrentRow->SetScript(CurrentRow->UnHighlightScript, "UnHighlight");
    CurrentRow = row;
    if (CurrentRow != nullptr)
        CurrentRow->SetScript(CurrentRow->HighlightScript, "Highlight");
}

// Scrolls no further than needed: with 5 rows, TopIndex 2 and entry 9 selected, TopIndex becomes 5
// and entries 5 to 9 show.
void FEScrollList::BringIntoView()
{
    const int index = EntryIndex(CurrentEntry);
    if (index < TopIndex)
        TopIndex = index;
    else if (index >= TopIndex + RowCount)
        TopIndex = index - RowCount + 1;
    SetFirstVisibleFromTop();
    OutOfView = 0;
    FollowCurrentRow();
    RefreshRowsEnabled();
    RebuildRows();
    if (HasArea)
        UpdateScrollBar();
}

// Moves the window by one entry and leaves the selection alone.
void FEScrollList::ScrollWindow(int direction)
{
    if (EntryCount <= RowCount || RowHead == nullptr)
        return;
    // Stops at the last full page: with 12 entries and 5 rows, TopIndex 7 may still advance to 8,
    // but at 8 the test 12 < 12 fails.
    if (direction > 0 && TopIndex + RowCount - 1 < EntryCount)
        TopIndex++;
    else if (direction < 0 && TopIndex > 1)
        TopIndex--;
    else
        return;
    SetFirstVisibleFromTop();
    const int index = EntryIndex(CurrentEntry);
    OutOfView = index < TopIndex || index > TopIndex + RowCount - 1 ? 1 : 0;
    FollowCurrentRow();
    RefreshRowsEnabled();
    RebuildRows();
    if (HasArea)
        UpdateScrollBar();
}

// One call per entry is enough to reach the top from anywhere; the surplus calls return without
// redrawing.
void FEScrollList::ScrollToTop()
{
    for (int i = 0; i < EntryCount; i++)
        ScrollWindow(-1);
}

void FEScrollList::ScrollToBottom()
{
    for (int i = 0; i < EntryCount; i++)
        ScrollWindow(1);
}

// Swaps the selected entry with its neighbour, without wrapping at the ends, and keeps it
// selected. With layout false the row texts are not rewritten.
bool FEScrollList::MoveItem(int direction, bool layout)
{
    ScrollerDatumNode *item = CurrentEntry;
    if (item == nullptr)
        return false;
    ScrollerDatumNode *other = direction > 0 ? item->Next : item->Prev;
    if (other == nullptr)
        return false;
    // Unlink, then link again on the far side of the neighbour.
    (item->Prev != nullptr ? item->Prev->Next : EntryHead) = item->Next;
    (item->Next != nullptr ? item->Next->Prev : EntryTail) = item->Prev;
    // Moving B down in A B C D first leaves A C D, then links B after C to give A C B D. The
    // neighbour's outer link must be read before it is overwritten.
    if (direction > 0)
    {
        item->Prev = other;
        item->Next = other->Next;
        (other->Next != nullptr ? other->Next->Prev : EntryTail) = item;
        other->Next = item;
    }
    else
    {
        item->Next = other;
        item->Prev = other->Prev;
        (other->Prev != nullptr ? other->Prev->Next : EntryHead) = item;
        other->Prev = item;
    }
    // The window keeps its place unless the item left it.
    const int index = EntryIndex(item);
    if (RowCount > 0 && index >= TopIndex + RowCount)
        TopIndex = index - RowCount + 1;
    else if (index < TopIndex)
        TopIndex = index;
    SetFirstVisibleFromTop();
    OutOfView = 0;
    FollowCurrentRow();
    if (layout)
        RebuildRows();
    if (HasArea)
        UpdateScrollBar();
    return true;
}

void FEScrollList::DisableItem(ScrollerDatumNode *entry)
{
    if (entry == nullptr)
        return;
    // Cleared before stepping, so that a wrapping search cannot come back to this entry.
    entry->Enabled = 0;
    if (entry == CurrentEntry)
    {
        ScrollerDatumNode *old = CurrentEntry;
        // StepBack covers a list without wrapping that has no enabled entry further down.
        if (!StepForward() && !StepBack())
            return;
        FinishStep(old);
    }
    // The row is looked up after the step, which may have scrolled the window.
    if (FEHighlightGroup *row = RowOfEntry(entry))
        row->Disable();
}

// Takes n steps from the first entry, and steps skip disabled entries: with entry 2 disabled, n =
// 2 selects entry 4. Row texts and the scroll bar are not updated here.
void FEScrollList::SelectIndex(int n)
{
    CurrentEntry = EntryHead;
    FirstVisible = EntryHead;
    TopIndex = EntryHead != nullptr ? 1 : 0;
    for (int i = 0; i < n; i++)
        StepForward();
}

void FEScrollList::ResetSelection(bool refresh)
{
    CurrentEntry = FirstVisible = EntryHead;
    TopIndex = EntryHead != nullptr ? 1 : 0;
    if (refresh)
    {
        RebuildRows();
        UpdateScrollBar();
    }
}

void FEScrollList::Refresh(bool rebuild)
{
    if (rebuild)
        RebuildRows();
    if (HasArea)
        UpdateScrollBar();
}

void FEScrollList::UpdateScrollBar()
{
    // In index mode the handle follows the selection as a window of one entry, so the fourth of 12
    // gives Update(1, 12, 4).
    if (IndexMode)
        ScrollBar.Update(1, EntryCount, EntryIndex(CurrentEntry));
    else
        ScrollBar.Update(RowCount, EntryCount, TopIndex);
    // Update returns before showing the backing when all entries fit, so a list that wants it
    // visible asks for it separately.
    if (ShowBacking)
        ScrollBar.SetBackingVisible(true);
}

// Disabling through this method only clears the flag; DisableItem is the one that also moves the
// selection and changes the row's look.
void FEScrollList::EnableEntry(ScrollerDatumNode *entry, bool enable)
{
    if (entry == nullptr)
        return;
    entry->Enabled = enable ? 1 : 0;
    FEHighlightGroup *row = RowOfEntry(entry);
    if (enable && row != nullptr && row != CurrentRow)
        row->SetScript(row->UnHighlightScript, "UnHighlight");
}

void FEScrollList::RefreshRowsEnabled()
{
    ScrollerDatumNode *e = FirstVisible;
    for (FEHighlightGroup *row = RowHead; row != nullptr && e != nullptr; row = row->Next, e = e->Next)
    {
        // The selected row is skipped so that an enable or disable script does not replace its
        // highlight.
        if (e == CurrentEntry)
            continue;
        if (!e->Enabled)
            row->Disable();
        else
            row->Enable();
    }
}

void FEScrollList::RebuildRows()
{
    ScrollerDatumNode *e = FirstVisible;
    for (FEHighlightGroup *row = RowHead; row != nullptr; row = row->Next)
    {
        // Rows left over after the last entry are hidden, and Show brings them back once entries
        // reach them again.
        if (e == nullptr)
        {
            row->Hide();
            continue;
        }
        row->Show();
        for (int i = 0; i < row->MemberCount; i++)
        {
            FEObject *member = row->Members[i];
            if (member->Type != FE_OBJECT_STRING)
                continue;
            // A nonzero Value is used as a language hash and takes precedence over Text. The "%s"
            // format keeps percent signs in Text from being read as format codes.
            if (e->Value != 0)
                FEngSetLanguageHash(member, e->Value);
            else
                FEngPrintfObject(member, "%s", e->Text);
        }
        e = e->Next;
    }
}

void FEScrollList::HandleMouse()
{
    float x = 0.0f, y = 0.0f;
    FEngGetMousePos(&x, &y);
    const int button = PlatformMouseButtonsSwapped() ? 1 : 0;
    const bool clicked = gFEngMouse.Clicked[button] != 0;
    if (x >= AreaX && x <= AreaX + AreaWidth && y >= AreaY && y <= AreaY + AreaHeight)
    {
        // The wheel acts before the row test, so the pointer is matched against the window as it
        // stands after scrolling.
        if (gFEngMouse.Wheel > 0)
            SelectPrev();
        else if (gFEngMouse.Wheel < 0)
            SelectNext();
        ScrollerDatumNode *e = FirstVisible;
        for (FEHighlightGroup *row = RowHead; row != nullptr && e != nullptr; row = row->Next, e = e->Next)
        {
            if (!e->Enabled || !row->ContainsPoint(x, y))
                continue;
            const bool onCurrent = e == CurrentEntry;
            // With ClickToAct the first click selects and a click on the selected row sends the
            // message. Otherwise hovering selects and any click on the row sends it.
            if (ClickToAct)
            {
                if (clicked && onCurrent)
                    FEngSendMessageToPackage(ClickMessage, PackageName);
                else if (clicked)
                {
                    ScrollerDatumNode *old = CurrentEntry;
                    CurrentEntry = e;
                    FinishStep(old);
                }
            }
            else
            {
                if (!onCurrent)
                {
                    ScrollerDatumNode *old = CurrentEntry;
                    CurrentEntry = e;
                    FinishStep(old);
                }
                // The selection is finished before the message goes out, so the receiver finds the
                // clicked entry selected.
                if (clicked)
                    FEngSendMessageToPackage(ClickMessage, PackageName);
            }
            break;
        }
    }
    switch (ScrollBar.Tick())
    {
    case FE_SCROLL_FORWARD:
        SelectNext();
        break;
    case FE_SCROLL_BACK:
        SelectPrev();
        break;
    case FE_SCROLL_PAGE_BACK:
        // A page is one step per row, so disabled entries are skipped and wrapping applies. With 5
        // rows and all entries enabled, entry 7 leads to entry 2.
        for (int i = 0; i < RowCount; i++)
            SelectPrev();
        break;
    case FE_SCROLL_PAGE_FORWARD:
        for (int i = 0; i < RowCount; i++)
            SelectNext();
        break;
    default:
        // Updating without a scroll answer also puts the handle back at its computed position once
        // a drag has ended.
        ScrollBar.Update(RowCount, EntryCount, TopIndex);
        break;
    }
}
