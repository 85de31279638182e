/*
 * Builds the performance shop's strip of part categories and routes the player onward: forward to
 * the chosen category, back to the previous screen, out to free roam, or to the dyno. The
 * constructor makes sure the session has its rides before Setup adds the items.
 * NotificationMessage then works as a small state machine: Busy holds off further input while a
 * dialog or an exit is pending, Leaving marks an exit as a way out, and Button4Pending marks one
 * that must not go forward. Package input is switched along with these flags, so a path that keeps
 * the player here has to restore both.
 */
#include "fe/shops/ChoosePerfCategory.h"

#include "base/MemoryPool.h"
#include "cars/garage/GarageLinks.h"
#include "customization/magazines/CareerNotifier.h"
#include "customization/shops/CategoryMenus.h"
#include "customization/shops/CustomizationContext.h"
#include "customization/shops/CustomizationScreenManager.h"
#include "customization/shops/PerformanceShop.h"
#include "customization/shops/ShopOptions.h"
#include "customization/tuning/TuningContext.h"
#include "fe/shops/PerformanceShopScreens.h"
#include "fe/shops/ShopScreenSupport.h"
#include "feng/FEDatabase.h"
#include "feng/FEMessages.h"
#include "feng/FEngine.h"
#include "feng/screens/FEDialogs.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/screens/ScreenFactory.h"

namespace
{

const uint32_t kSponsorHeader = 0x6AA654C5u, kCribHeader = 0xDCCD75F8u, kLeaveQuestion = 0xD76E0B5Au,
               kTuneQuestion = 0x54B649F1u;
const int kNotifyShopVisit = 1, kTuningEntryPoint = 1;

struct PerfCategoryRow
{
    int Category;
    uint32_t Icon, Label;
};
// The row order is the order in the strip, not that of the category numbers: the first item is
// category 3 and the last is category 4. Moving a row also changes which item a kept screen value
// selects.
const PerfCategoryRow kCategories[] = {
    {3, 0xC15C94E6u, 0x026EEA5Eu}, {7, 0x502ABEEDu, 0xA7884765u}, {1, 0x01A29FFAu, 0x73AD2F72u},
    {5, 0x178475E7u, 0x9C34C75Fu}, {2, 0x9701BDE4u, 0xA7886F38u}, {8, 0x06E8E477u, 0xABCA6AEFu},
    {6, 0xBAA23A28u, 0xAA8959ADu}, {0, 0xEA57D2C4u, 0x758D5E3Cu}, {4, 0x06EF789Cu, 0xABD0FF14u},
};

// The dyno item: asks whether to take the car to the dyno, over a dimmed screen.
class PerfTuningItem : public IconOption
{
  public:
    PerfTuningItem() : IconOption(PERF_TUNING_ICON, PERF_TUNING_LABEL, 0, -1) { ActAtOnce = 1; }
    void Act(const char *package, uint32_t message, FEObject *, uint32_t, uint32_t) override
    {
        if (message != FE_MESSAGE_BUTTON_PRESSED)
            return;
        // Yes sends PERF_MSG_TUNE. The other two answers send PERF_MSG_STAY, whose case lifts the
        // dimming, clears Busy and turns the input back on.
        ShowDialogTwoButtonLang(package, "GenericDialog_MED.fng", PERF_LABEL_YES, PERF_LABEL_NO, PERF_MSG_TUNE,
                                PERF_MSG_STAY, PERF_MSG_STAY, 0, kTuneQuestion);
        FEngSendMessageToPackage(FE_MESSAGE_ICON_START_DIM, package);
    }
};

// Accepts null, which counts as not the dyno item. Both the icon and the Value of -1 have to
// match.
bool IsTuningItem(const IconOption *item)
{
    return item != nullptr && item->IconHash == PERF_TUNING_ICON && item->Value == -1;
}

bool AtWorldShop()
{
    return TheShopSession.entryKind == CUSTOMIZE_ORIGIN_SHOP;
}

} // namespace

MenuScreen *CreateChoosePerfCategory(const FEScreenCreateData *data)
{
    return new ("ChoosePerfCategory") ChoosePerfCategory(data);
}

ChoosePerfCategory::ChoosePerfCategory(const FEScreenCreateData *data) : IconScrollerMenu(data)
{
    ShopSession &session = TheShopSession;
    if (IsPerformanceSponsorActive())
        FEngSetStringLabel(PackageName, PERF_HEADER_TEXT, kSponsorHeader);
    // Done once per loaded session: the garage car is built into the preview ride and copied as
    // the owned one. The flag keeps a later opening of this screen from overwriting a changed
    // preview. Without a garage car it stays 0, so the next opening tries again.
    if (session.ridesLoaded == 0 && session.garageCar != nullptr)
    {
        session.garageCar->BuildRide(session.playerIndex, &session.previewRide, 0);
        session.ownedRide = session.previewRide;
        session.ridesLoaded = 1;
    }
    if (CustomizationScreenManager *manager = CustomizationScreenManager::Get())
        manager->SetCurrent(PERF_CATEGORY_PACKAGE);
    // Writes the same text object as the sponsor header above, so when both conditions hold this
    // label is the one that remains.
    if (session.entryKind == CUSTOMIZE_ORIGIN_CAREER_HOME)
        FEngSetStringLabel(PackageName, PERF_HEADER_TEXT, kCribHeader);
    // The package is loaded with its input off; the screen takes it once built.
    SetPerformanceInput(PackageName, true);
    PushShopHelpBar(this, Data.HelpBarMask);
    Setup();
}

void ChoosePerfCategory::Setup()
{
    for (const PerfCategoryRow &row : kCategories)
    {
        IconOption *item = ActingAtOnce(new ("PerformanceCategoryOption")
                                            PerformanceCategoryOption(row.Category, row.Icon, row.Label));
        // A null item is passed over before Locked is written through it; the remaining categories
        // are still added.
        if (item == nullptr)
            continue;
        // A locked category keeps its place in the strip; NotificationMessage is what ignores a
        // press on it.
        item->Locked = IsPerformanceCategoryLocked(row.Category) ? 1 : 0;
        AddOption(item);
    }
    // Added after the nine categories, and only when both tests hold, so a visit from the crib has
    // no dyno item.
    if (TheFEDatabase.IsFreeRoamMode() && AtWorldShop())
        AddOption(new ("PerfTuningItem") PerfTuningItem());
    if (IconOption *start = Scroller.ItemAt(FEScreenGetValue(PackageName)))
        Scroller.SetCurrent(start);
    UpdateHeaderTexts();
}

int ChoosePerfCategory::GetSoundEvent(uint32_t message, FEObject *object, uint32_t parameter, FEPackage *package,
                                      int suggested)
{
    // Suggestions 4 and 5 are answered with 0 here; any other, such as 3, is left to the base
    // class.
    if (suggested == 4 || suggested == 5)
        return 0;
    return IconScrollerMenu::GetSoundEvent(message, object, parameter, package, suggested);
}

void ChoosePerfCategory::NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package)
{
    ShopSession &session = TheShopSession;
    // Only press, back and button 4 are held off. Dialog answers and FE_MESSAGE_EXIT_COMPLETE must
    // get through while Busy is set, or the screen could never finish what it is waiting for.
    const bool blocked = Busy || IsShopForwardRunning(PackageName);
    if (blocked && (message == FE_MESSAGE_BUTTON_PRESSED || message == FE_MESSAGE_PAD_BACK ||
                    message == FE_MESSAGE_PAD_BUTTON4))
        return;
    if (message == FE_MESSAGE_PAD_BACK)
    {
        // Both back paths return before the base handler is called, so this screen handles the
        // back alone. Input goes off first, and staying turns it on again.
        SetPerformanceInput(PackageName, false);
        if (AtWorldShop())
        {
            ShowDialogTwoButtonLang(PackageName, "GenericDialog_MED.fng", PERF_LABEL_YES, PERF_LABEL_NO, PERF_MSG_LEAVE,
                                    PERF_MSG_STAY, PERF_MSG_STAY, 0, kLeaveQuestion);
            StartDim();
            Busy = 1;
            return;
        }
        SetShopControllerPort(one);
        // Leaving must be set before the exit starts, because FE_MESSAGE_EXIT_COMPLETE uses it to
        // tell a way out from a step forward.
        Busy = Leaving = 1;
        Scroller.RestoreColours();
        StartShopForward(PackageName);
        return;
    }
    IconScrollerMenu::NotificationMessage(message, object, one, package);
    const IconOption *current = Scroller.GetCurrent();
    switch (message)
    {
    case FE_MESSAGE_BUTTON_PRESSED:
        // With no item or a locked one, Busy stays 0 and the input stays on, so the player can
        // simply move on to another item.
        if (current == nullptr || current->Locked)
            break;
        Busy = 1;
        SetPerformanceInput(PackageName, false);
        break;
    case PERF_MSG_STAY:
        StopDim();
        Busy = 0;
        SetPerformanceInput(PackageName, true);
        break;
    case PERF_MSG_TUNE: {
        SetShopControllerPort(one);
        SetPerformanceInput(PackageName, true);
        // Setup picks its starting item from this value, so it is reset before leaving instead of
        // carrying the old place into the next visit.
        FEScreenSetValue(PackageName, 0);
        session.ExitShop();
        const uint32_t key = TheFEDatabase.IsFreeRoamMode() ? gGarageLinks.GetCurrentCarKey()
                                                            : TheFEDatabase.GetRaceOptions().GetSelectedCar(0);
        CustomizeGarageCar(0, key, kTuningEntryPoint);
        break;
    }
    case FE_MESSAGE_INIT_COMPLETE:
        TheCareerNotifier.HandleEvent(kNotifyShopVisit);
        TheFEDatabase.TakeSaveSnapshot(false);
        break;
    case PERF_MSG_OK:
        StopDim();
        // Ends what FE_MESSAGE_PAD_BUTTON4 began; after this a completed exit can lead forward
        // again.
        Button4Pending = 0;
        break;
    case FE_MESSAGE_PAD_BUTTON4:
        Button4Pending = 1;
        break;
    case PERF_MSG_LEAVE:
        // Busy stays set from here on, so further presses and backs are dropped. The session
        // leaves within this same case, without waiting for an exit to complete.
        Busy = Leaving = 1;
        SetShopControllerPort(one);
        SetPerformanceInput(PackageName, true);
        FEScreenSetValue(PackageName, 0);
        session.LeaveToFreeRoam();
        break;
    case FE_MESSAGE_EXIT_COMPLETE:
        // The order of the tests matters: a way out wins over a pending button 4, and only when
        // neither is set does the selected category open.
        if (Leaving)
        {
            FEScreenSetValue(PackageName, 0);
            if (AtWorldShop())
                session.LeaveToFreeRoam();
            else if (CustomizationScreenManager *manager = CustomizationScreenManager::Get())
                manager->GoBack();
        }
        else if (Button4Pending)
            Busy = 0;
        else if (current != nullptr && !IsTuningItem(current))
        {
            if (CustomizationScreenManager *manager = CustomizationScreenManager::Get())
                manager->GoForward();
        }
        break;
    default:
        break;
    }
}
