/*
 * Runs the paint shop's category strip and decides how the player moves on from it. The
 * constructor prunes the shared cart in TheShopSession, fills the strip and shows the cash; from
 * then on messages drive everything. A press on the paint item or a back only starts the exit, and
 * FE_MESSAGE_EXIT_COMPLETE later goes forward or leaves, depending on RememberedMessage. Dialog
 * answers come back to the same handler, which also commits, clears or discards the cart on
 * request.
 */
#include "fe/shops/ChoosePaintShopCategory.h"

#include "base/MemoryPool.h"
#include "customization/CustomizationLinks.h"
#include "customization/shops/CustomizationContext.h"
#include "customization/shops/CustomizationScreenManager.h"
#include "customization/magazines/CareerNotifier.h"
#include "customization/shops/ShopOptions.h"
#include "fe/shops/ShopScreenSupport.h"
#include "feng/FEDatabase.h"
#include "feng/FEMessages.h"
#include "feng/FEngine.h"
#include "feng/screens/FEDialogs.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/screens/ScreenFactory.h"

enum : uint32_t
{
    LABEL_YES = 63344u,
    LABEL_NO = 1564u,
    LEAVE_QUESTION = 0xD76E0B5Au,
    INFO_TEXT = 0xE99BC583u,
    CAREER_EVENT_PAINT_SHOP = 15,
    PAINT_INFO_ICON = 1, // the second item's icon word
};

static const char *const PACKAGE = "UI_ChoosePaintCategory.fng";

// The second item: a notice over a dimmed screen.
class PaintInfoItem : public IconOption
{
  public:
    PaintInfoItem() : IconOption(PAINT_INFO_ICON, 0x55778E5Au, 0, -1)
    {
        ActAtOnce = 1;
        ScrollerWords[0] = 0x78DEEA1Cu;
    }
    void Act(const char *package, uint32_t message, FEObject *, uint32_t, uint32_t) override
    {
        if (message != FE_MESSAGE_BUTTON_PRESSED)
            return;
        // The dimming begun here is ended by the screen, not the item: closing the notice sends
        // PAINT_CATEGORY_MSG_STAY, whose case calls StopDim.
        FEngSendMessageToPackage(FE_MESSAGE_ICON_START_DIM, package);
        ShowDialogOneButtonLang(package, "GenericDialog_LARGE.fng", 1593u, PAINT_CATEGORY_MSG_STAY,
                                PAINT_CATEGORY_MSG_STAY, INFO_TEXT);
    }
};

// True for the item that answers a press with its own dialog, so the screen must neither start the
// exit nor go forward for it. The item is read without a null check; callers test for null first.
static bool HasOwnAction(const IconOption *item)
{
    return item->IconHash == PAINT_INFO_ICON;
}

MenuScreen *CreateChoosePaintShopCategory(const FEScreenCreateData *data)
{
    return new ("ChoosePaintShopCategory") ChoosePaintShopCategory(data);
}

ChoosePaintShopCategory::ChoosePaintShopCategory(const FEScreenCreateData *data) : IconScrollerMenu(data)
{
    ShopSession &session = TheShopSession;
    if (CustomizationScreenManager *manager = CustomizationScreenManager::Get())
        manager->SetCurrent(PACKAGE);
    // Both prunings come before the CartCount test below, so entries they drop no longer count as
    // a filled cart.
    session.CartPrune();
    session.CartPruneLayers();
    Setup();
    ShowShopCash(PackageName);
    // The garage car is set from the owned ride only while the cart is empty; with even one entry
    // left the call is skipped.
    if (TheFEDatabase.IsFreeRoamMode() && session.CartCount() == 0)
        gCustomizationLinks.SetGarageCar(&session.ownedRide, 2, 0);
}

void ChoosePaintShopCategory::Setup()
{
    // Body paint: paint category 2 in paint mode 0.
    AddOption(ActingAtOnce(new ("PaintKindOption") PaintKindOption(2, 0, 0x6A4C46A6u, 0x550681A4u)));
    AddOption(new ("PaintInfoItem") PaintInfoItem());
    // The value kept for this package picks the starting item. When it matches no item, ItemAt
    // gives null and the scroller keeps its own choice.
    if (IconOption *start = Scroller.ItemAt(FEScreenGetValue(PackageName)))
        Scroller.SetCurrent(start);
    UpdateHeaderTexts();
}

// Backing out of the screen: the cart goes, then a world shop leaves for free roam and the
// others return to the screen before.
static void LeaveScreen(const char *package)
{
    ShopSession &session = TheShopSession;
    // Emptied before either way out, so RebuildPreview below runs with no cart entries left.
    session.ClearCart();
    FEScreenSetValue(package, 0);
    if (session.entryKind == CUSTOMIZE_ORIGIN_SHOP)
    {
        session.LeaveToFreeRoam();
        return;
    }
    session.RebuildPreview();
    if (CustomizationScreenManager *manager = CustomizationScreenManager::Get())
        manager->GoBack();
}

void ChoosePaintShopCategory::NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package)
{
    ShopSession &session = TheShopSession;
    if (message == FE_MESSAGE_PAD_BACK)
    {
        // A second back during a running exit is dropped, so it can neither open the question nor
        // start the exit again.
        if (IsShopForwardRunning(PackageName))
            return;
        if (TheFEDatabase.IsFreeRoamMode())
        {
            // Asks before leaving: the back is remembered, the exit waits for the answer.
            IconScrollerMenu::NotificationMessage(message, object, one, package);
            ShowDialogTwoButtonLang(PackageName, "GenericDialog_MED.fng", LABEL_YES, LABEL_NO, PAINT_CATEGORY_MSG_LEAVE,
                                    PAINT_CATEGORY_MSG_STAY, PAINT_CATEGORY_MSG_STAY, 0, LEAVE_QUESTION);
            StartDim();
            return;
        }
        // Outside free roam nothing is asked: the exit starts here and the back still reaches the
        // base handler below.
        StartShopForward(PackageName);
    }
    if (message == FE_MESSAGE_BUTTON_PRESSED)
    {
        const IconOption *current = Scroller.GetCurrent();
        // Returning here keeps the press from the base handler too, so a locked item does nothing
        // at all. A missing item is not stopped here; the later cases test for it.
        if (IsShopForwardRunning(PackageName) || (current != nullptr && current->Locked))
            return;
    }
    // Taken before the base handler runs, so the exit case judges by the value that stood when the
    // message arrived, whatever the base does to it.
    const uint32_t started = RememberedMessage;
    IconScrollerMenu::NotificationMessage(message, object, one, package);
    const IconOption *current = Scroller.GetCurrent();
    switch (message)
    {
    case FE_MESSAGE_BUTTON_PRESSED:
        // Only the paint item starts the exit. For the notice the screen has to stay in place
        // under the dialog.
        if (current != nullptr && !HasOwnAction(current))
            StartShopForward(PackageName);
        break;
    case PAINT_CATEGORY_MSG_STAY:
    case PAINT_CATEGORY_MSG_BACK:
        // A back that asked first is forgotten when the player stays.
        if (RememberedMessage == FE_MESSAGE_PAD_BACK)
            RememberedMessage = 0;
        StopDim();
        break;
    case PAINT_CATEGORY_MSG_PRESETS:
        StopDim();
        session.ApplyDemoPresetVinyls();
        break;
    case FE_MESSAGE_INIT_COMPLETE:
        TheCareerNotifier.HandleEvent(CAREER_EVENT_PAINT_SHOP);
        TheFEDatabase.TakeSaveSnapshot(false);
        break;
    case PAINT_CATEGORY_MSG_LEAVE:
        StopDim();
        // The port is stored now because the exit completes with a later message, and LeaveScreen
        // is not given the pad that answered.
        SetShopControllerPort(one);
        // Saying yes does not leave yet. The remembered back is still set, so when the exit
        // completes, started equals FE_MESSAGE_PAD_BACK and LeaveScreen runs.
        StartShopForward(PackageName);
        break;
    case PAINT_CATEGORY_MSG_COMMIT:
        // When the commit fails the case ends here, so the kept value is not reset and the player
        // stays on this screen.
        if (!session.CommitCart(PackageName))
            break;
        FEScreenSetValue(PackageName, 0);
        if (session.entryKind != CUSTOMIZE_ORIGIN_SHOP)
        {
            session.RebuildPreview();
            if (CustomizationScreenManager *manager = CustomizationScreenManager::Get())
                manager->GoBack();
        }
        else
        {
            SetShopControllerPort(one);
            session.LeaveToFreeRoam();
        }
        break;
    case PAINT_CATEGORY_MSG_DISCARD:
        session.DiscardPreview();
        session.ClearCart();
        if (TheFEDatabase.IsFreeRoamMode())
        {
            gCustomizationLinks.LaunchTestTrack();
            session.ExitShop();
        }
        else if (CustomizationScreenManager *manager = CustomizationScreenManager::Get())
            manager->GoBack();
        break;
    case PAINT_CATEGORY_MSG_CLEAR:
        if (current != nullptr && Scroller.IndexOf(current) != 4)
        {
            static const uint32_t questions[3] = {0x6EE64972u, 0x449A9DD9u, 0x1A311489u};
            // Values 0 and 1 choose their own question and all others share the third: 1 gives
            // questions[1], while -1 or 7 gives questions[2]. The index therefore cannot run past
            // the array.
            const int kind = current->Value >= 0 && current->Value < 2 ? current->Value : 2;
            ShowDialogTwoButtonLang(PackageName, "GenericDialog_MED.fng", LABEL_YES, LABEL_NO,
                                    PAINT_CATEGORY_MSG_CLEAR_YES, PAINT_CATEGORY_MSG_STAY, PAINT_CATEGORY_MSG_BACK, 0,
                                    questions[kind]);
            StartDim();
        }
        break;
    case PAINT_CATEGORY_MSG_PAY:
        StopDim();
        session.CommitCart(PackageName);
        // Drawn again after the commit so that the panel does not go on showing the figures from
        // before it.
        ShowShopCash(PackageName);
        break;
    case PAINT_CATEGORY_MSG_CLEAR_YES:
        StopDim();
        // The category is that of the item selected when the answer arrives; the question itself
        // stores none.
        if (current != nullptr)
            session.ClearCategory(current->Value);
        break;
    case FE_MESSAGE_EXIT_COMPLETE:
        // A press leads forward and a back leads out. With another remembered message the finished
        // exit has no effect here.
        if (started == FE_MESSAGE_BUTTON_PRESSED)
        {
            if (current == nullptr || HasOwnAction(current))
                break;
            if (CustomizationScreenManager *manager = CustomizationScreenManager::Get())
                manager->GoForward();
        }
        else if (started == FE_MESSAGE_PAD_BACK)
            LeaveScreen(PackageName);
        break;
    default:
        break;
    }
}
