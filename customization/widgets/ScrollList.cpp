/*
 * Keeps two separate lists, items for look-ups by name or index and rows for display, and moves a
 * highlight over the rows. Current always points at a row, while RememberedIndex counts items. The
 * counts and CurrentPosition are copies that Recount takes from the lists, and the bounds are
 * another copy, taken by UpdateBounds.
 */
#include "customization/widgets/ScrollList.h"

#include "base/bString.h"
#include "feng/FEObject.h"
#include "feng/screens/FEngFunctions.h"

ScrollList::ScrollList()
    : Current(nullptr), FirstVisible(nullptr), ItemCount(0), RowCount(0), CurrentPosition(0), Frozen(0), Left(0.0f),
      Top(0.0f), Width(0.0f), Height(0.0f), Package(nullptr), PackageName(nullptr), RememberedIndex(0)
{
}

// Items without a name are passed over, and the first match in list order wins when names repeat.
ScrollListItem *ScrollList::FindItemByName(const char *name) const
{
    if (name == nullptr)
        return nullptr;
    for (bNode *node = Items.GetHead(); node != Items.EndOfList(); node = node->GetNext())
    {
        const ScrollListItem *item = (const ScrollListItem *)node;
        if (item->Name != nullptr && bStrCmp(item->Name, name) == 0)
            return (ScrollListItem *)item;
    }
    return nullptr;
}

// Has to run after rows or items are added or removed, or Current changes, as the stored numbers
// do not follow by themselves. MoveHighlight does this itself.
void ScrollList::Recount()
{
    ItemCount = Items.CountElements();
    RowCount = Rows.CountElements();
    CurrentPosition = Current != nullptr ? Rows.GetNodeNumber(Current) : 0;
}

int ScrollList::IndexOf(const ScrollListItem *item) const
{
    return item != nullptr ? Items.GetNodeNumber(item) : 0;
}

void *ScrollList::GetCurrentData() const
{
    return Current != nullptr ? Current->Data : nullptr;
}

// An object that yields no rectangle is left out, so it cannot pull the bounds towards 0. Without
// a single rectangle all four values become 0; when frozen, the previous ones stay.
void ScrollList::UpdateBounds()
{
    if (Frozen)
        return;
    bool any = false;
    float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
    for (bNode *node = Rows.GetHead(); node != Rows.EndOfList(); node = node->GetNext())
    {
        for (const FEObject *object : ((ScrollListRow *)node)->Objects)
        {
            float l, t, r, b;
            if (!FEngGetObjectRect(object, &l, &t, &r, &b))
                continue;
            if (!any || l < left)
                left = l;
            if (!any || t < top)
                top = t;
            if (!any || r > right)
                right = r;
            if (!any || b > bottom)
                bottom = b;
            any = true;
        }
    }
    Left = left;
    Top = top;
    Width = right - left;
    Height = bottom - top;
}

static void RunOnRow(ScrollListRow *row, const char *script)
{
    for (FEObject *object : row->Objects)
        FEngSetObjectScript(object, script, true);
}

// The end of the list stops the search in both directions, and there is no wrap. With row 3 of 4
// disabled, moving down from row 2 lands on row 4; another move down returns false and row 4 stays
// highlighted.
bool ScrollList::MoveHighlight(int direction)
{
    if (Current == nullptr || (direction != 1 && direction != -1))
        return false;
    bNode *node = direction > 0 ? Current->GetNext() : Current->GetPrev();
    while (node != Rows.EndOfList() && !((ScrollListRow *)node)->Enabled)
        node = direction > 0 ? node->GetNext() : node->GetPrev();
    if (node == Rows.EndOfList())
        return false;
    // The old row's script must run before Current is replaced, and only once a target is known,
    // so a failed move leaves the highlight untouched.
    RunOnRow(Current, "UnHighlight");
    Current = (ScrollListRow *)node;
    RunOnRow(Current, "Highlight");
    Recount();
    return true;
}

// Counts items from 1, not rows. An item without an object ends the search with false, and the
// current button stays as it was.
bool ScrollList::SetCurrentButtonByIndex(int index)
{
    if (Package == nullptr || index < 1)
        return false;
    int n = 1;
    for (bNode *node = Items.GetHead(); node != Items.EndOfList(); node = node->GetNext(), n++)
    {
        if (n == index)
        {
            const FEObject *object = ((ScrollListItem *)node)->Object;
            if (object == nullptr)
                return false;
            TheFEng.SetCurrentButton(Package->Name, object->NameHash);
            return true;
        }
    }
    return false;
}

// A new list has a remembered index of 0, which is refused until an item's index is stored.
bool ScrollList::SetCurrentButtonFromPackage()
{
    return SetCurrentButtonByIndex(RememberedIndex);
}
