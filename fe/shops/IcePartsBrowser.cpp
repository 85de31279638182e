/*
 * Lets the player try on and fit parts for one slot, adding purge, hood and door previews to the
 * neon overlay. Building the list selects a part, previews it and aims the garage camera.
 * Purchases and cancelled dialogs come back as messages; the menu underneath is told of results
 * through queued messages to MenuPackage. Closing finishes on a tick, and messages not handled
 * here go to NeonPartsBrowser.
 */
#include "fe/shops/IcePartsBrowser.h"

#include "base/MemoryPool.h"
#include "cars/parts/CarSlots.h"
#include "customization/CustomizationLinks.h"
#include "customization/shops/CustomizationContext.h"
#include "customization/shops/ShopServices.h"
#include "fe/garage/GarageMainScreen.h"
#include "fe/shops/IceSelectionScreen.h"
#include "fe/shops/ShopCategoryItems.h"
#include "fe/shops/ShopScreenSupport.h"
#include "feng/FEMessages.h"
#include "feng/FEngine.h"
#include "feng/screens/FEngFunctions.h"
#include "runstate/FrameClock.h"

static const int kPurgeState = 13;

MenuScreen *CreateIcePartsBrowser(const FEScreenCreateData *data)
{
    return new ("IcePartsBrowser") IcePartsBrowser(data, true);
}

IcePartsBrowser::IcePartsBrowser(const FEScreenCreateData *data, bool build)
    : NeonPartsBrowser(data, ICE_MENU_PACKAGE, false)
{
    if (build)
        IcePartsBrowser::BuildPartList();
}

IcePartsBrowser::~IcePartsBrowser()
{
    // Stops a purge preview that is still running when the screen is destroyed.
    SetPurging(false);
}

void IcePartsBrowser::SetPurging(bool on)
{
    // Passes the flag's address, so the switching code can update it.
    SwitchShopPurge(&purging, on);
}

void IcePartsBrowser::BuildPartList()
{
    // An empty list skips selection, preview and camera, but the texts and end markers are still
    // refreshed.
    if (FillList(nullptr) > 0)
    {
        const CarPart *owned = TheShopSession.ownedRide.GetPart(Slot());
        IconOption *current = PartList.First();
        // Starts on the owned part if it is listed, otherwise on the first entry. Items count from
        // 1, and the last match wins because the loop runs on. Front wheels skip the search and
        // start on the first entry.
        for (int i = 1; Slot() != CARSLOT_FRONT_WHEEL && i <= PartList.Count(); i++)
            if (static_cast<PartListItem *>(PartList.ItemAt(i))->Part == owned)
                current = PartList.ItemAt(i);
        PartList.SetCurrent(current);
        PartList.InputOn = 1;
        PartList.SetVisible(true);
        TheShopSession.Preview(Slot(), CurrentPart());
        gCustomizationLinks.SetGarageCameraView((uint32_t)Slot(), 0, 0, 0);
    }
    UpdateTexts();
    FollowEnds();
}

void IcePartsBrowser::Step(int direction)
{
    StepStamp = (uint32_t)TheFrameClock.RealTickCount;
    NeonPartsBrowser::Step(direction);
}

void IcePartsBrowser::NotifyMenu()
{
    // Modes other than these two send nothing.
    const int mode = TheShopSession.accessoryMode;
    if (mode == ACCESSORY_MODE_TRUNK_AUDIO)
        FEngQueuePackageMessage(ICE_MESSAGE_LAYOUT_BOUGHT, MenuPackage, 0);
    else if (mode == ACCESSORY_MODE_COMPONENTS)
        FEngQueuePackageMessage(ICE_MESSAGE_COMPONENT_BOUGHT, MenuPackage, 0);
}

void IcePartsBrowser::AnimatePart(int part, bool open)
{
    AnimateBodyPart(part, open);
}

void IcePartsBrowser::NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package)
{
    switch (message)
    {
    case OVERLAY_MESSAGE_BUY:
    case OVERLAY_MESSAGE_FIT:
        UndimAfterDialog();
        NotifyMenu();
        // The flag is true for a purchase and false for a plain fit; only a purchase also reports
        // changed cash.
        FitCurrent(message == OVERLAY_MESSAGE_BUY);
        if (message == OVERLAY_MESSAGE_BUY)
            FEngQueuePackageMessage(OVERLAY_MESSAGE_CASH_CHANGED, MenuPackage, 0);
        break;
    case OVERLAY_MESSAGE_STAY:
    case OVERLAY_MESSAGE_NOTICE_DONE:
    case OVERLAY_MESSAGE_CANCEL:
    case OVERLAY_MESSAGE_OK:
        UndimAfterDialog();
        break;
    case FE_MESSAGE_PAD_BACK:
        // Back does not close this screen itself; the menu gets it, unless the overlay is already
        // marked closed.
        if (!gAccessoryFlags.OverlayClosed)
            FEngQueuePackageMessage(FE_MESSAGE_PAD_BACK, MenuPackage, 0);
        break;
    case OVERLAY_MESSAGE_CLOSE:
        if (!IsExitRunning())
            FEngSetScriptHash(PackageName, OVERLAY_MAIN_GROUP, OVERLAY_EXIT_SCRIPT, true);
        break;
    case ICE_MESSAGE_PREVIEW_ACTION:
        if (Slot() == CARSLOT_NOS_PURGE)
            SetPurging(!purging);
        else if (Slot() == CARSLOT_HOOD || (Slot() == ACCESSORY_SLOT_DOOR_STYLE && IsGarageSameCarSwapReady()))
        {
            PreviewOpen = !PreviewOpen;
            AnimatePart(Slot() == CARSLOT_HOOD ? 0 : 2, PreviewOpen != 0);
        }
        break;
    case ICE_MESSAGE_PREVIEW_STOP:
        if (Slot() == CARSLOT_NOS_PURGE)
            SetPurging(false);
        break;
    case FE_MESSAGE_TICK:
        // The menu learns whether a part was fitted before this package is popped, and the break
        // keeps the list from being updated after that.
        if (closing)
        {
            SetPurging(false);
            closing = 0;
            FEngQueuePackageMessage(installed ? OVERLAY_MESSAGE_CLOSED_FITTED : OVERLAY_MESSAGE_CLOSED, MenuPackage, 0);
            FEngPopPackage(PackageName);
            break;
        }
        // The car's purge state is applied again on each tick for as long as the preview runs.
        if (purging)
            SetGarageCarPartState(kPurgeState, 1.0f, 0);
        PartList.Update(TheFrameClock.TimeStep);
        break;
    default:
        NeonPartsBrowser::NotificationMessage(message, object, one, package);
        break;
    }
}
