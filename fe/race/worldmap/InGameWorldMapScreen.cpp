/*
 * Runs the in-game world map screen: it builds the map, its hot spots and the legend, then turns
 * pad, mouse and dialog messages into selection, filtering, zooming and setting or clearing the
 * navigation target. CurrentRow, Map->Selected and the navigation target are the shared state.
 * While a target is set, moving between rows, hovering and stepping leave the selected marker
 * alone. Dialog answers come back through NotificationMessage, and leaving is only requested
 * there, then carried out on the next tick.
 */
#include "fe/race/worldmap/InGameWorldMapScreen.h"

#include <initializer_list>

#include "base/StringHash.h"
#include "fe/career/NavigationTarget.h"
#include "feng/FEMessages.h"
#include "feng/FEObject.h"
#include "feng/FEngine.h"
#include "feng/FrontEndState.h"
#include "feng/input/FEPadMessages.h"
#include "feng/screens/FEDialogs.h"
#include "feng/screens/FESounds.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/widgets/PCNavigationBar.h"
#include "race/coordinator/RaceCoordinator.h"

namespace
{

const char *const kPackage = "UI_InGame_WorldMap.fng";
const uint32_t kHelpButtons = 0x20000000u, kHelpButtonsNoTarget = 0x10000000u;

// Read afresh at each use, since the dialogs this screen opens can set or clear the target while
// it is up.
bool HasTarget() { return TheNavigationTarget.GetStatus() != NAV_STATUS_INACTIVE; }

void SetHelpMask(uint32_t mask, const char *package)
{
    if (PCNavigationBar *bar = GetNavigationBar()) bar->SetButtonMask(mask, package);
}

} // namespace

InGameWorldMapScreen::InGameWorldMapScreen(const FEScreenCreateData *data) : MenuScreen(data)
{
    const char *package = PackageName;
    // The map comes before the legend because the rows are built from its Markers and selecting
    // the first row may call into it. It also receives the hot spot list that this screen owns.
    Map = new WorldMap(package, &HotSpots);
    WorldMapAddHotSpot(&HotSpots, WORLD_MAP_HOT_SPOT_ZOOM, FEngFindObject(package, WORLD_MAP_ZOOM_OUT_BUTTON),
                       WORLD_MAP_ZOOM_OUT, nullptr);
    WorldMapAddHotSpot(&HotSpots, WORLD_MAP_HOT_SPOT_ZOOM, FEngFindObject(package, WORLD_MAP_ZOOM_IN_BUTTON),
                       WORLD_MAP_ZOOM_IN, nullptr);
    // Every legend row starts hidden; its button is disabled.
    for (int row = 1; row <= WORLD_MAP_LEGEND_ROWS; row++)
    {
        for (const char *format : {"DATA_A_%d", "DATA_B_%d", "DATA_C_%d", "DATA_D_%d"})
            FEngHideObject(FindLegendRowObject(package, format, row));
        FEngSetButtonEnabled(package, FEHashUpperFormat("DATA_C_%d", row), 0);
    }
    // A row for each category of the markers the map shows, in the markers' order.
    for (bNode *n = Map->Markers.GetHead(); n != Map->Markers.EndOfList(); n = n->GetNext())
    {
        const WorldMapMarkerNode *node = static_cast<const WorldMapMarkerNode *>(n);
        const int category = node->Element->Category;
        // The first marker of a category decides its row's label and sponsor mark. Markers of
        // categories 2, 2, 5 give row 1 to category 2 and row 2 to category 5.
        if (RowOfCategory(category) != nullptr) continue;
        const int row = RowCount() + 1;
        // Categories beyond the legend's last row get no toggle, though their markers stay in the
        // map's list.
        if (row > WORLD_MAP_LEGEND_ROWS) continue;
        FilterToggler *t = new FilterToggler(package, row, category);
        // Adding at the head leaves the list in reverse, with row 1 at the tail, so rows are
        // looked up by their Row number and not by position.
        Rows.AddHead(t);
        // The hot spot only points at the row; Rows owns it. The mouse is tested against the row's
        // backing object.
        WorldMapAddHotSpot(&HotSpots, WORLD_MAP_HOT_SPOT_ROW, FindLegendRowObject(package, "ICON_BACKING_%d", row), 0, t);
        t->ShowForMarker(node->Marker);
    }
    // The help bar, with the map's buttons.
    const char *help = GetHelpBarPackageName();
    // The help bar may already be up from elsewhere, and is pushed only when it is not active.
    if (help != nullptr && !FEngIsPackageActive(help)) FEngPushPackage(help, nullptr, 0, nullptr);
    // The career's map mode is the navigation target's status: without a target (status 4) the
    // bar offers no clearing of it.
    SetHelpMask(HasTarget() ? kHelpButtons : kHelpButtonsNoTarget, package);
    if (FilterToggler *first = FindRow(1)) SelectRow(first);
}

// The lists' nodes are owned here. The map holds a pointer to HotSpots, so it is deleted before
// that list's entries are freed, and each node is unlinked before its deletion.
InGameWorldMapScreen::~InGameWorldMapScreen()
{
    delete Map;
    while (!HotSpots.IsEmpty()) delete static_cast<WorldMapHotSpot *>(HotSpots.RemoveHead());
    while (!Rows.IsEmpty()) delete static_cast<FilterToggler *>(Rows.RemoveHead());
}

// Returns null when the category has no row, which the constructor uses to tell whether one is
// still needed.
FilterToggler *InGameWorldMapScreen::RowOfCategory(int category) const
{
    for (const bNode *n = Rows.GetHead(); n != Rows.EndOfList(); n = n->GetNext())
        if (static_cast<const FilterToggler *>(n)->Category == category) return (FilterToggler *)n;
    return nullptr;
}

FilterToggler *InGameWorldMapScreen::FindRow(int row) const
{
    for (const bNode *n = Rows.GetHead(); n != Rows.EndOfList(); n = n->GetNext())
        if (static_cast<const FilterToggler *>(n)->Row == row) return (FilterToggler *)n;
    return nullptr;
}

int InGameWorldMapScreen::RowCount() const
{
    int count = 0;
    for (const bNode *n = Rows.GetHead(); n != Rows.EndOfList(); n = n->GetNext()) count++;
    return count;
}

// Null just clears the current row. The old row loses its highlight first, so selecting the same
// row again ends with it highlighted.
void InGameWorldMapScreen::SelectRow(FilterToggler *row)
{
    if (CurrentRow != nullptr) CurrentRow->Unhighlight();
    CurrentRow = row;
    if (row == nullptr) return;
    row->Highlight();
    // With a target set, or with the category filtered out, the map's selection stays as it was.
    if (!HasTarget() && WorldMapCategoryShown(row->Category)) Map->SelectFirstOfCategory(row->Category);
}

// The current row's category is hidden or shown; a selection of a hidden category is dropped.
void InGameWorldMapScreen::ToggleCurrentRow()
{
    FilterToggler *row = CurrentRow;
    if (row == nullptr) return;
    row->SetHidden(!row->Hidden);
    // SetHidden has already flipped the flag, so this passes the new state: a shown row now has
    // Hidden 1 and its category is stored as not shown.
    WorldMapSetCategoryShown(row->Category, !row->Hidden);
    // Showing a category again also restores a selection: its first marker without a target, else
    // the target's own marker if the map has it.
    if (!row->Hidden)
    {
        if (!HasTarget())
            Map->SelectFirstOfCategory(row->Category);
        else if (WorldMapMarkerNode *n = Map->FindNode(TheNavigationTarget.Key))
            Map->SelectNode(n);
    }
    Map->Update();
    if (Map->Selected != nullptr && !WorldMapCategoryShown(Map->Selected->Element->Category)) Map->SelectNode(nullptr);
}

// Moves the selection to the next qualifying marker, going round the list. A negative category
// accepts every category; a filtered-out one clears the selection instead.
void InGameWorldMapScreen::StepMarker(bool left, int category)
{
    WorldMapMarkerNode *old = Map->Selected;
    if (category >= 0 && !WorldMapCategoryShown(category))
    {
        Map->SelectNode(nullptr);
        return;
    }
    bList &list = Map->Markers;
    // Markers outside the visible image are skipped, so after zooming in the step stays within
    // what can be seen.
    auto qualifies = [&](const WorldMapMarkerNode *n) {
        return (category < 0 || n->Element->Category == category) && Map->IsInsideImage(n->Element);
    };
    WorldMapMarkerNode *found = nullptr;
    // With nothing selected, either direction takes the first qualifying marker from the head, or
    // null if there is none.
    if (old == nullptr)
    {
        for (bNode *n = list.GetHead(); n != list.EndOfList() && found == nullptr; n = n->GetNext())
            if (qualifies(static_cast<WorldMapMarkerNode *>(n))) found = static_cast<WorldMapMarkerNode *>(n);
    }
    else
    {
        bNode *n = old;
        for (;;)
        {
            n = left ? n->GetNext() : n->GetPrev();
            // The end marker is not a real marker and must be jumped over before the cast. With
            // markers A, B, C and C selected, left reaches the end and goes on to A.
            if (n == list.EndOfList()) n = left ? list.GetHead() : list.GetTail();
            // Coming back to the start ends the search, even when the old marker itself does not
            // qualify. The old selection is then kept and no sound is played.
            if (n == old) break;
            if (qualifies(static_cast<WorldMapMarkerNode *>(n)))
            {
                found = static_cast<WorldMapMarkerNode *>(n);
                break;
            }
        }
        if (found == nullptr) found = old;
    }
    if (found != old) FEngPlaySoundEvent(left ? 4 : 5, 0);
    Map->SelectNode(found);
}

// The set-destination key: a two-button question without a target, else the one-button note
// whose button clears the target.
void InGameWorldMapScreen::AskDestination()
{
    if (!HasTarget())
    {
        // Without a selected marker there is nothing to set as the destination, so no dialog
        // opens.
        if (Map->Selected == nullptr) return;
        ShowDialogTwoButtonLang(PackageName, "", 0xF770u, 0x61Cu, WORLD_MAP_DESTINATION_SET, WORLD_MAP_DIALOG_CLOSED,
                                WORLD_MAP_DIALOG_CLOSED, 0, 0x63477036u);
    }
    else
        ShowDialogOneButtonNoBackLang(PackageName, "", 0x639u, WORLD_MAP_TARGET_CLEARED, 0x12C23B2Cu);
    // Mouse handling stops until one of the dialog's answers resets this flag.
    DialogOpen = 1;
    FEngPlaySoundEvent(8, SoundScheme);
}

// Makes one pass over the hot spots, handling clicks before hovering. A click acts every time,
// while hovering acts only on entering a different hot spot.
void InGameWorldMapScreen::HandleMouse()
{
    float mx = 0.0f, my = 0.0f;
    FEngGetMousePos(&mx, &my);
    bool over = false;
    for (bNode *n = HotSpots.GetHead(); n != HotSpots.EndOfList(); n = n->GetNext())
    {
        WorldMapHotSpot *h = static_cast<WorldMapHotSpot *>(n);
        if (h->Object == nullptr) continue;
        // Target's real type depends on Kind, so it is cast to a marker only for marker hot spots
        // and stays null for the others.
        WorldMapMarkerNode *marker = h->Kind == WORLD_MAP_HOT_SPOT_MARKER ? static_cast<WorldMapMarkerNode *>(h->Target) : nullptr;
        if (FEngIsMouseClickOver(h->Object))
        {
            if (h->Kind == WORLD_MAP_HOT_SPOT_ROW)
            {
                // The row must become current before the toggle, which works on CurrentRow.
                SelectRow(static_cast<FilterToggler *>(h->Target));
                ToggleCurrentRow();
            }
            else if (h->Kind == WORLD_MAP_HOT_SPOT_ZOOM)
                Map->Zoom(h->Value);
            else if (marker != nullptr && WorldMapCategoryShown(marker->Element->Category))
            {
                Map->SelectNode(marker);
                AskDestination();
            }
        }
        if (!FEngIsPointInObject(mx, my, h->Object)) continue;
        over = true;
        // Without this check, each mouse message over a row would select it again and pull the
        // map's selection back to the category's first marker.
        if (h == Hovered) continue;
        Hovered = h;
        if (h->Kind == WORLD_MAP_HOT_SPOT_ROW)
            SelectRow(static_cast<FilterToggler *>(h->Target));
        else if (marker != nullptr && !HasTarget() && WorldMapCategoryShown(marker->Element->Category) &&
                 Map->IsInsideImage(marker->Element))
            Map->SelectNode(marker);
    }
    // Off all hot spots no row is current, so left and right then step through every category.
    // Forgetting Hovered lets the same spot react on re-entry.
    if (!over)
    {
        if (CurrentRow != nullptr) CurrentRow->Unhighlight();
        CurrentRow = nullptr;
        Hovered = nullptr;
    }
}

void InGameWorldMapScreen::NotificationMessage(uint32_t message, FEObject *, uint32_t, FEPackage *)
{
    switch (message)
    {
    case FE_MESSAGE_BUTTON_PRESSED:
        ToggleCurrentRow();
        FEngPlaySoundEvent(8, SoundScheme);
        break;
    case WORLD_MAP_SET_DESTINATION:
        AskDestination();
        break;
    case WORLD_MAP_DESTINATION_SET:
        // The marker is read again from the selection when the answer arrives, as the dialog does
        // not carry it.
        if (Map->Selected != nullptr) TheNavigationTarget.SetTo(Map->Selected->Marker);
        ExitRequested = 1;
        DialogOpen = 0;
        break;
    case WORLD_MAP_TARGET_CLEARED:
        TheNavigationTarget.Clear();
        SetHelpMask(kHelpButtonsNoTarget, PackageName);
        [[fallthrough]];
    case WORLD_MAP_DIALOG_CLOSED:
        // Chosen from the target's present status, so closing the question without setting a
        // target leaves the bar as it was.
        SetHelpMask(HasTarget() ? kHelpButtons : kHelpButtonsNoTarget, PackageName);
        DialogOpen = 0;
        break;
    case FE_PAD_LTRIGGER:
        Map->Zoom(WORLD_MAP_ZOOM_OUT);
        break;
    case FE_PAD_RTRIGGER:
        Map->Zoom(WORLD_MAP_ZOOM_IN);
        break;
    case FE_PAD_UP:
    case FE_PAD_DOWN:
    {
        const int count = RowCount();
        if (count == 0) break;
        // With no current row, both up and down start at the last row.
        if (CurrentRow == nullptr)
        {
            SelectRow(FindRow(count));
            break;
        }
        const bool up = message == FE_PAD_UP;
        int row = CurrentRow->Row + (up ? -1 : 1);
        // Rows are numbered from 1 and wrap: of 5 rows, up from 1 gives 0 and so 5, and down from
        // 5 gives 6 and so 1.
        if (row < 1) row = count;
        if (row > count) row = 1;
        SelectRow(FindRow(row));
        FEPlaySoundId(up ? 2 : 3);
        break;
    }
    case FE_PAD_LEFT:
    case FE_PAD_RIGHT:
        // Stepping keeps to the current row's category, and -1 lifts that limit when no row is
        // current.
        if (!HasTarget()) StepMarker(message == FE_PAD_LEFT, CurrentRow != nullptr ? CurrentRow->Category : -1);
        break;
    case FE_MESSAGE_MOUSE_NEWS:
        if (!DialogOpen) HandleMouse();
        break;
    case FE_PAD_BACK:
        FEngPlaySoundEvent(10, SoundScheme);
        ExitRequested = 1;
        break;
    case FE_MESSAGE_TICK:
        // The request is cleared before the screen is popped, so the exit runs once. On a tick
        // without a request the map is updated instead.
        if (ExitRequested)
        {
            ExitRequested = 0;
            FEngPopPackage(PackageName);
            PopHelpBar();
            if (TheRaceCoordinator != nullptr) TheRaceCoordinator->QueueScreenExit(1);
        }
        else
            Map->Update();
        break;
    default:
        break;
    }
}

MenuScreen *CreateInGameWorldMapScreen(const FEScreenCreateData *data) { return new InGameWorldMapScreen(data); }

void RegisterInGameWorldMapScreen()
{
    // The table is static, so the pointer handed to the registry stays valid after this function
    // returns.
    static const FEScreenRow kRows[] = {{kPackage, CreateInGameWorldMapScreen}};
    FERegisterScreenRows(kRows, 1);
}
