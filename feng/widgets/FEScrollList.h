#pragma once
// A scroll list: a window of data entries shown in a fixed set of row groups of a package, with
// a scroll bar that follows the window (or the current entry). The current entry moves over the
// enabled entries only, clamped at the ends or wrapping.
#include <cstdint>

#include "feng/widgets/FEScrollBar.h"

struct FEObject;

enum
{
    FE_HIGHLIGHT_GROUP_MEMBERS = 16,
    FE_SCROLLER_TEXT = 128,
};

// A row of a scroll list: its member objects, an optional main object, and its bounding box.
class FEHighlightGroup
{
  public:
    FEHighlightGroup();
    virtual ~FEHighlightGroup() {}
    virtual void Idle() {}

    // False (nothing added) when the row is full or the object is null.
    bool AddMember(FEObject *object);
    // Runs a script on every member, and mainScript (the same one when null) on the main object.
    void SetScript(const char *script, const char *mainScript);
    // "Disable" or "Enable" on every member and the main object; the row is marked so.
    void Disable();
    void Enable();
    void Show();
    void Hide();
    // The union of the members' and the main object's rectangles.
    void ComputeBounds();
    bool ContainsPoint(float x, float y) const;

    FEHighlightGroup *Next = nullptr;
    FEHighlightGroup *Prev = nullptr;
    FEObject *Members[FE_HIGHLIGHT_GROUP_MEMBERS] = {};
    int32_t MemberCount = 0;
    FEObject *Main = nullptr;
    float BoxX = 0.0f, BoxY = 0.0f, BoxWidth = 0.0f, BoxHeight = 0.0f;
    uint8_t Enabled = 1;
    const char *HighlightScript = "Highlight";
    const char *UnHighlightScript = "UnHighlight";
};

// A list datum: a text (at most 127 characters), a value (a language label when not 0) and a
// user value.
struct ScrollerDatumNode
{
    ScrollerDatumNode *Next = nullptr;
    ScrollerDatumNode *Prev = nullptr;
    char Text[FE_SCROLLER_TEXT] = {};
    uint32_t Value = 0;
    uint32_t UserValue = 0;
    uint8_t Enabled = 1;
};

class FEScrollList
{
  public:
    // The area rectangle comes from the named Image (without one the list has no area and does
    // not drive its scroll bar).
    FEScrollList(const char *package, const char *areaName, const char *scrollBarName, bool vertical,
                 bool proportional, bool wrap, bool showBacking);
    virtual ~FEScrollList();
    FEScrollList(const FEScrollList &) = delete;
    FEScrollList &operator=(const FEScrollList &) = delete;

    // Writes the entries into the rows from the first visible entry on; rows past the entries are
    // hidden.
    virtual void RebuildRows();

    // Links a row (the list owns it from here).
    void AddItem(FEHighlightGroup *row);
    // Links an entry (the list owns it); answers the current entry.
    ScrollerDatumNode *AddEntry(ScrollerDatumNode *entry);
    // A new entry from a text, value and user value; null when it cannot be allocated.
    ScrollerDatumNode *AddEntry(const char *text, uint32_t value, uint32_t userValue);
    int EntryIndex(const ScrollerDatumNode *entry) const;
    void DeleteAllEntries();

    // One enabled entry forward or back (wrapping with Wrap set); true when the current entry
    // changed. Nothing happens without entries or rows. While the current entry lies outside the
    // window (the wheel moved the window away from it) the step only brings the window back.
    bool SelectNext();
    bool SelectPrev();
    // Moves the window one entry down (+1) or up (-1) without moving the current entry (the
    // mouse wheel); the current entry's row keeps the highlight while it is in view, and
    // OutOfView tells when it is not.
    void ScrollWindow(int direction);
    // The window to the first or the last entries.
    void ScrollToTop();
    void ScrollToBottom();
    // Moves the current entry one place down (+1) or up (-1) in the list, the window following
    // it; false (nothing moved) at either end.
    bool MoveItem(int direction, bool layout);
    // Makes an entry not selectable; when it is the current one, the current entry steps forward,
    // or back when it cannot. The entry's row shows it disabled unless no other entry could take
    // the selection.
    void DisableItem(ScrollerDatumNode *entry);
    void SelectIndex(int n);
    void ResetSelection(bool refresh);
    void Refresh(bool rebuild);
    void UpdateScrollBar();
    void EnableEntry(ScrollerDatumNode *entry, bool enable);
    // "Disable" on the rows of disabled entries, "Enable" on the others, except the current row.
    void RefreshRowsEnabled();
    void HandleMouse();

    bool IsCurrentLast() const { return CurrentEntry == EntryTail; }
    FEHighlightGroup *GetRow(int n) const;
    FEHighlightGroup *RowOfEntry(const ScrollerDatumNode *entry) const;
    ScrollerDatumNode *EntryOfRow(const FEHighlightGroup *row) const;

    const char *PackageName;
    FEHighlightGroup *RowHead = nullptr;
    FEHighlightGroup *RowTail = nullptr;
    ScrollerDatumNode *EntryHead = nullptr;
    ScrollerDatumNode *EntryTail = nullptr;
    int32_t RowCount = 0;
    int32_t EntryCount = 0;
    int32_t TopIndex = 0;
    ScrollerDatumNode *CurrentEntry = nullptr;
    ScrollerDatumNode *FirstVisible = nullptr;
    FEHighlightGroup *CurrentRow = nullptr;
    FEObject *Area = nullptr;
    float AreaX = 0.0f, AreaY = 0.0f, AreaWidth = 0.0f, AreaHeight = 0.0f;
    FEScrollBar ScrollBar;
    uint8_t HasArea = 0;
    uint8_t FreeScroll = 0;
    uint8_t Wrap = 0;
    uint8_t ShowBacking = 0;
    uint8_t IndexMode = 0;
    uint32_t ClickMessage = 0;
    uint8_t ClickToAct = 0;
    uint8_t OutOfView = 0;

  private:
    // Puts the window back around the current entry and highlights its row.
    void BringIntoView();
    // Makes the current entry's row (none when it is out of view) the highlighted one.
    void FollowCurrentRow();
    void SetFirstVisibleFromTop();
    bool StepForward();
    bool StepBack();
    bool FinishStep(ScrollerDatumNode *old);
    void RecomputeArea();
};

// A datum linked at the end of a list given by its head and tail; null when it cannot be allocated.
ScrollerDatumNode *NewScrollerDatum(ScrollerDatumNode **head, ScrollerDatumNode **tail, const char *text,
                                    uint32_t value, uint32_t userValue);
