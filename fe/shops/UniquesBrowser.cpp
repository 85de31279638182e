/*
 * Offers the career's reward parts as a scroller from which one is taken, or none. BuildList fills
 * the rows from the career reward, a header update previews the current part, and a press raises
 * the question posted by ReactToUniqueReward. The answers come back to NotificationMessage as
 * UNIQUE_MESSAGE codes. Taking and leaving both finish the career event and set the leaving flag;
 * the next tick exits the shop and launches the test track.
 */
#include "fe/shops/UniquesBrowser.h"

#include "base/MemoryPool.h"
#include "base/StringHash.h"
#include "cars/garage/GarageCar.h"
#include "cars/parts/CarPart.h"
#include "cars/parts/CarSlots.h"
#include "customization/CustomizationLinks.h"
#include "customization/magazines/CareerNotifier.h"
#include "customization/shops/CategoryMenus.h"
#include "customization/shops/CustomizationContext.h"
#include "customization/shops/RimBrands.h"
#include "customization/shops/ShopSlotMaps.h"
#include "fe/career/CareerSaveData.h"
#include "fe/shops/ShopScreenDialogs.h"
#include "feng/FEMessages.h"
#include "feng/FEngine.h"
#include "feng/screens/FEDialogs.h"
#include "feng/screens/FEngFunctions.h"

static const uint32_t kHeaderText = 0x42ADB44Cu;

void ReactToUniqueReward(const char *package, uint32_t message)
{
    if (message != FE_MESSAGE_BUTTON_PRESSED)
        return;
    // The screen is known here only by its package name, so dimming is requested by message
    // instead of through StartDim.
    ShowShopQuestion(package, UNIQUE_TEXT_TAKE, UNIQUE_MESSAGE_TAKE, UNIQUE_MESSAGE_STAY);
    // A dismissal by another dialog counts as staying, so the screen does not remain dimmed.
    SetDismissedByOtherDialogMsg(UNIQUE_MESSAGE_STAY);
    FEngSendMessageToPackage(FE_MESSAGE_ICON_START_DIM, package);
}

void GetUniqueRewardEntries(const IconScrollerMenu *, UniquePartEntries *out)
{
    const TaskPartList &reward = TheCareerSaveData.Engage.Parts;
    // The count is held within both the reward's arrays and the caller's, and a negative count
    // becomes 0, so the loop can overrun neither.
    const int listed = reward.Count < TASK_PART_LIST_SIZE ? reward.Count : TASK_PART_LIST_SIZE;
    const int count = listed < UNIQUE_PART_ENTRIES_MAX ? listed : UNIQUE_PART_ENTRIES_MAX;
    out->CategoryMode = reward.Performance ? 1 : 0;
    out->Slot = reward.Slot;
    out->Count = count < 0 ? 0 : count;
    for (int i = 0; i < out->Count; i++)
    {
        out->Categories[i] = reward.PerformanceTypes[i];
        out->Parts[i] = reward.Parts[i];
    }
}

MenuScreen *CreateUniquesBrowser(const FEScreenCreateData *data)
{
    return new ("UniquesBrowser") UniquesBrowser(data);
}

UniquesBrowser::UniquesBrowser(const FEScreenCreateData *data) : IconScrollerMenu(data)
{
    TheShopSession.ShowCommitted();
    Setup();
}

void UniquesBrowser::Setup()
{
    BuildList();
}

void UniquesBrowser::BuildList()
{
    // Read from the same flag as CategoryMode and set before the first header update, which
    // depends on it.
    performanceMode = TheCareerSaveData.Engage.Parts.Performance ? 1 : 0;
    BuildUniquePartMenu(this);
    // A press asks at once, over the row.
    for (int i = 1; i <= Scroller.Count(); i++)
        Scroller.ItemAt(i)->ActAtOnce = 1;
    if (Scroller.Count() > 0)
    {
        Scroller.SetCurrent(Scroller.First());
        UpdateHeaderTexts();
    }
}

void UniquesBrowser::UpdateHeaderTexts()
{
    FEngSetStringLabel(PackageName, kHeaderText, UNIQUE_HEADER_LABEL);
    const ShopOption *item = Current();
    if (item == nullptr)
        return;
    const uint32_t title = FEHashUpper("ICON_TITLE");
    // In performance mode Value is a performance type and the row's own label is the title;
    // otherwise Value is a car slot and the title comes from Part.
    if (performanceMode)
    {
        FEngSetStringLabel(PackageName, title, item->LabelHash);
        TheShopSession.MarkUniquePerformancePart(item->Value);
        return;
    }
    // Wheels add brand and size: a rim size of 18 ends the title with 18", and a missing brand
    // prints as an empty string.
    if (item->Value == CARSLOT_FRONT_WHEEL)
    {
        const char *brand = BrandDisplayName(item->Part->GetBaseNameKey());
        FEngPrintf(PackageName, title, "%s %s %d\"", brand != nullptr ? brand : "", GetPartDisplayName(item->Part),
                   (int)item->Part->GetRimSize());
    }
    else
        FEngPrintf(PackageName, title, "%s", GetPartDisplayName(item->Part));
    TheShopSession.Preview(item->Value, item->Part);
}

void UniquesBrowser::NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package)
{
    // While the leave question is up the base class must not see these, or the row behind the
    // dialog could react.
    if (dialogUp && (message == FE_MESSAGE_BUTTON_PRESSED || message == FE_MESSAGE_PAD_BACK))
        return;
    IconScrollerMenu::NotificationMessage(message, object, one, package);
    ShopSession &session = TheShopSession;
    switch (message)
    {
    case FE_MESSAGE_PAD_BACK:
        RememberedMessage = 0;
        dialogUp = 1;
        ShowShopQuestion(PackageName, UNIQUE_TEXT_LEAVE, UNIQUE_MESSAGE_LEAVE, UNIQUE_MESSAGE_STAY);
        SetDismissedByOtherDialogMsg(UNIQUE_MESSAGE_STAY);
        StartDim();
        break;
    case UNIQUE_MESSAGE_STAY:
        dialogUp = 0;
        StopDim();
        break;
    case UNIQUE_MESSAGE_LEAVE:
        leaving = 1;
        TheCareerSaveData.Engage.FinishEvent();
        break;
    case UNIQUE_MESSAGE_TAKE: {
        const ShopOption *item = Current();
        if (item == nullptr)
            break;
        if (performanceMode)
        {
            session.InstallUniquePerformancePart(item->Value);
            TheCareerNotifier.ScheduleType9();
        }
        else
        {
            // A reward is given, not sold: it is recorded on the career car without a charge.
            session.Install(item->Value, item->Part);
            // Without a current career car the install and the notification still happen; only the
            // ownership record is left out.
            if (GarageCarRecord *car = TheCareerSaveData.GetCurrentCareerCar())
                car->MarkPartOwned(item->Value, item->Part);
            TheCareerNotifier.ScheduleType8();
        }
        TheCareerSaveData.Engage.FinishEvent();
        leaving = 1;
        break;
    }
    case FE_MESSAGE_TICK:
        if (leaving)
        {
            // Cleared first so that a further tick cannot exit the shop and launch the track a
            // second time.
            leaving = 0;
            session.ExitShop();
            gCustomizationLinks.LaunchTestTrack();
        }
        break;
    default:
        break;
    }
}
