/*
 * Drives a debug list of car types, slots and parts from the pad and passes the chosen part to the
 * shop session. The state lives in Lists: left and right move one of its current entries according
 * to the focused row, and the info display is refreshed afterwards. Preview and install both read
 * the slot and part from there, so the part list has to be refilled whenever the slot changes.
 */
#include "fe/shops/DebugCarCustomizeScreen.h"

#include "base/MemoryPool.h"
#include "customization/shops/CustomizationContext.h"
#include "customization/shops/CustomizationScreenManager.h"
#include "feng/FEDatabase.h"
#include "feng/FEMessages.h"
#include "feng/FEObject.h"
#include "feng/FEngine.h"

enum
{
    GAME_MODE_ONLINE_CAR_LOT = 256,
};

MenuScreen *CreateDebugCarCustomizeScreen(const FEScreenCreateData *data)
{
    return new ("DebugCarCustomizeScreen") DebugCarCustomizeScreen(data);
}

DebugCarCustomizeScreen::DebugCarCustomizeScreen(const FEScreenCreateData *data) : MenuScreen(data)
{
    if (CustomizationScreenManager *manager = CustomizationScreenManager::Get())
        manager->SetCurrent(PackageName);
    FillDebugCarLists(&Lists);
    // Runs after the car lists are filled, since the parts depend on the current slot.
    FillDebugPartList(&Lists);
    ShowDebugPartInfo(&Lists);
}

// Steps a list's current entry by one, wrapping at both ends.
static void Cycle(DebugCarList &list, bool forward)
{
    // The wrap below needs at least one real node; in an empty list the head would be the end
    // marker, not an option.
    if (list.Options.IsEmpty())
        return;
    bNode *node = list.Current != nullptr ? (bNode *)list.Current : list.Options.GetHead();
    node = forward ? node->GetNext() : node->GetPrev();
    // The end marker is skipped in both directions. With A, B, C, forward from C gives A and
    // backward from A gives C.
    if (node == list.Options.EndOfList())
        node = forward ? list.Options.GetHead() : list.Options.GetTail();
    list.Current = (DebugCarOption *)node;
}

// Same wrap as Cycle, but returns the node for the caller to store; an empty list gives null,
// which clears the current part.
static bPNode *CyclePart(bPList &parts, bPNode *current, bool forward)
{
    if (parts.IsEmpty())
        return nullptr;
    bPNode *node = current != nullptr ? current : parts.GetHead();
    node = forward ? node->GetNext() : node->GetPrev();
    if (node == parts.EndOfList())
        node = forward ? parts.GetHead() : parts.GetTail();
    return node;
}

// Returns -1 when no slot is current.
static int CurrentSlot(const DebugCarScreen &lists)
{
    const DebugCarOption *slot = lists.Lists[DEBUG_LIST_SLOTS].Current;
    return slot != nullptr ? slot->Value : -1;
}

void DebugCarCustomizeScreen::PreviewCurrent()
{
    if (Lists.CurrentPart != nullptr)
        TheShopSession.Preview(CurrentSlot(Lists), (const CarPart *)Lists.CurrentPart->GetObject());
}

void DebugCarCustomizeScreen::InstallCurrent()
{
    if (Lists.CurrentPart != nullptr)
        TheShopSession.Install(CurrentSlot(Lists), (const CarPart *)Lists.CurrentPart->GetObject());
}

void DebugCarCustomizeScreen::NotificationMessage(uint32_t message, FEObject *object, uint32_t, FEPackage *)
{
    switch (message)
    {
    case FE_MESSAGE_PAD_LEFT:
    case FE_MESSAGE_PAD_RIGHT: {
        const bool forward = message == FE_MESSAGE_PAD_RIGHT;
        // Without a focused object the row is 0, which matches none of the rows, so no list moves.
        const uint32_t row = object != nullptr ? object->NameHash : 0;
        if (row == DEBUG_ROW_CAR_TYPE)
            Cycle(Lists.Lists[DEBUG_LIST_CAR_TYPES], forward);
        else if (row == DEBUG_ROW_SLOT)
        {
            Cycle(Lists.Lists[DEBUG_LIST_SLOTS], forward);
            // The old parts belong to the previous slot. Refilling does not try anything on; that
            // waits for a step on the part row.
            FillDebugPartList(&Lists);
        }
        else if (row == DEBUG_ROW_PART)
        {
            Lists.CurrentPart = CyclePart(Lists.Parts, Lists.CurrentPart, forward);
            PreviewCurrent();
        }
        ShowDebugPartInfo(&Lists);
        break;
    }
    case FE_MESSAGE_PAD_ACCEPT:
        InstallCurrent();
        break;
    case FE_MESSAGE_PAD_BACK: {
        // The shop session is ended before the package is switched away.
        TheShopSession.ExitShop();
        const char *target = TheFEDatabase.GameMode == GAME_MODE_ONLINE_CAR_LOT ? "UI_OLCarSelect.fng" : "UI_QRCarSelect.fng";
        FEngSwitchPackage(PackageName, target, nullptr);
        break;
    }
    default:
        break;
    }
}
