/*
 * Fills the shop's category menu according to where the shop was entered and turns the player's
 * choice into a move through the screen manager or a tuning visit. The constructor prepares the
 * shared ShopSession rides before Setup adds the rows. Category presses and back finish only when
 * the exit animation completes, and the message remembered from before tells forward from back.
 * Tuning instead goes through a question, a save if one is needed, and CUSTOMIZE_MSG_TUNE_NOW.
 */
#include "fe/shops/ChooseCustomizeCategory.h"

#include "base/MemoryPool.h"
#include "cars/garage/GarageLinks.h"
#include "customization/shops/CustomizationContext.h"
#include "customization/shops/CustomizationScreenManager.h"
#include "customization/shops/StockRideCheck.h"
#include "customization/tuning/TuningContext.h"
#include "customization/CustomizationLinks.h"
#include "customization/shops/ShopOptions.h"
#include "fe/shops/ShopScreenSupport.h"
#include "feng/FEDatabase.h"
#include "feng/FEMessages.h"
#include "feng/FEPackageFiles.h"
#include "feng/FEngine.h"
#include "feng/FrontEndState.h"
#include "feng/screens/FEDialogs.h"
#include "feng/screens/FEScreenLinks.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/screens/MemcardOperation.h"
#include "feng/screens/ScreenFactory.h"

enum : uint32_t
{
    GAME_MODE_ONLINE_CAR_LOT = 256,
    ONLINE_HELP_TEXT = 0x9FE6DADAu,
    CRIB_HEADER_LABEL = 0xE1497A54u,
    TUNE_DIALOG_TEXT = 0x54B649F1u,
    LABEL_YES = 63344u,
    LABEL_NO = 1564u,
    TUNE_ENTRY_POINT = 2,
    ALL_CONTROLS = 255,
    // The status object's target: the state the online main menu keeps.
    ONLINE_STATUS_TARGET = 14,
};

static const char *const PACKAGE = "UI_ChooseCustomizeCategory.fng";

// Label comes before Icon here, while the option constructors take the icon first; Setup swaps
// them when it passes a row on.
struct CategoryRow
{
    int Category;
    uint32_t Label;
    uint32_t Icon;
};

static const CategoryRow sOnlineLot = {CUSTOMIZE_CATEGORY_ONLINE_LOT, 0x8244F164u, 0x7EDC9715u};
static const CategoryRow sParts = {CUSTOMIZE_CATEGORY_PARTS, 0xB802F10Eu, 0xA92B4AE8u};
static const CategoryRow sPerformance = {CUSTOMIZE_CATEGORY_PERFORMANCE, 0xC56D3032u, 0xECA6B0CCu};
static const CategoryRow sPaint = {CUSTOMIZE_CATEGORY_PAINT, 0xDC99AAFEu, 0xC6089CA7u};
static const CategoryRow sAudio = {CUSTOMIZE_CATEGORY_AUDIO, 0x3F40E75Fu, 0xC10D7979u};

// "Tune the car": asks first, over a dimmed screen.
class TuneCarItem : public IconOption
{
  public:
    TuneCarItem() : IconOption(0x8513F2C0u, 0x7A9B397Au, 0, -1) { ActAtOnce = 1; }
    void Act(const char *package, uint32_t message, FEObject *, uint32_t, uint32_t) override
    {
        // Other messages also reach an item, and only a press may raise the question.
        if (message != FE_MESSAGE_BUTTON_PRESSED)
            return;
        // Declining and cancelling send the same message, which ends the dimming started below.
        ShowDialogTwoButtonLang(package, "GenericDialog_MED.fng", LABEL_YES, LABEL_NO, CUSTOMIZE_MSG_TUNE_YES,
                                CUSTOMIZE_MSG_TUNE_NO, CUSTOMIZE_MSG_TUNE_NO, 0, TUNE_DIALOG_TEXT);
        FEngSendMessageToPackage(FE_MESSAGE_ICON_START_DIM, package);
    }
};

MenuScreen *CreateChooseCustomizeCategory(const FEScreenCreateData *data)
{
    return new ("ChooseCustomizeCategory") ChooseCustomizeCategory(data);
}

ChooseCustomizeCategory::ChooseCustomizeCategory(const FEScreenCreateData *data) : IconScrollerMenu(data)
{
    FEPackage *package = FEngFindPackage(PackageName);
    // Only the second mask is tested, but when it is zero all of the package's masks are opened.
    if (package != nullptr && package->InputMasks[1] == 0)
    {
        for (uint32_t &mask : package->InputMasks)
            mask = ALL_CONTROLS;
    }
    if (TheFEDatabase.GameMode == GAME_MODE_ONLINE)
        HelpLabel = ONLINE_HELP_TEXT;
    ShopSession &session = TheShopSession;
    if (CustomizationScreenManager *manager = CustomizationScreenManager::Get())
        manager->SetCurrent(PACKAGE);
    // The rides are built once per session, with the preview starting as a copy of the owned car.
    // Without the ridesLoaded check, returning to this screen would overwrite the preview with the
    // owned car.
    if (session.ridesLoaded == 0 && session.garageCar != nullptr)
    {
        session.garageCar->BuildRide(session.playerIndex, &session.ownedRide, 0);
        session.previewRide = session.ownedRide;
        session.ridesLoaded = 1;
    }
    ShowRaceCarInGarage();
    Setup();
    if (session.entryKind == CUSTOMIZE_ORIGIN_CAREER_HOME)
        FEngSetLanguageHash(FEngFindString(PackageName, CUSTOMIZE_CATEGORY_PACKAGE_HEADER), CRIB_HEADER_LABEL);
    if (TheFEDatabase.GameMode == GAME_MODE_ONLINE_CAR_LOT)
        OnlineStatus.Begin(this, 0);
    // The help bar comes up under the shop with this screen's buttons.
    PushShopHelpBar(this, Data.HelpBarMask);
}

void ChooseCustomizeCategory::Setup()
{
    const int kind = TheShopSession.entryKind;
    const auto add = [this](const CategoryRow &row) {
        AddOption(ActingAtOnce(new ("CustomiseCategoryOption") CustomiseCategoryOption(row.Category, row.Icon, row.Label)));
    };
    // This row comes first when present, which shifts the others: parts is at position 2 with it
    // and at 1 without it.
    if (TheFEDatabase.GameMode == GAME_MODE_ONLINE_CAR_LOT && gCustomizationLinks.IsOnlineCarLotAvailable())
        add(sOnlineLot);
    add(sParts);
    add(sPerformance);
    if (kind != CUSTOMIZE_ORIGIN_CAREER_HOME)
        add(sPaint);
    add(sAudio);
    // The range test depends on the order of the CUSTOMIZE_ORIGIN values; an origin inserted
    // between these two would also get the tuning item.
    if (kind >= CUSTOMIZE_ORIGIN_QUICK_RACE && kind <= CUSTOMIZE_ORIGIN_ONLINE)
        AddOption(new ("TuneCarItem") TuneCarItem());
    // The stored value is a position, not a category. When no item is found there, the scroller
    // keeps its own current item.
    const int stored = FEScreenGetValue(PackageName);
    if (IconOption *start = Scroller.ItemAt(stored))
        Scroller.SetCurrent(start);
    UpdateHeaderTexts();
}

void ChooseCustomizeCategory::NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package)
{
    // Kept because the tuning visit starts messages later, after the question, and still needs the
    // flags of the press that began it.
    if (message == FE_MESSAGE_BUTTON_PRESSED)
        ControllerFlags = one;
    if (message == FE_MESSAGE_PAD_BACK)
    {
        // A second back during the exit is dropped before the base handler can see it.
        if (IsShopForwardRunning(PackageName))
            return;
        StartShopForward(PackageName);
    }
    // Taken before the base handler runs, so the exit-complete case knows which message began the
    // exit even if the base changes the field.
    const uint32_t started = RememberedMessage;
    IconScrollerMenu::NotificationMessage(message, object, one, package);
    ShopSession &session = TheShopSession;
    switch (message)
    {
    case CUSTOMIZE_MSG_TUNE_NO:
        StopDim();
        break;
    case CUSTOMIZE_MSG_TUNE_YES:
        // A changed profile is saved before the tuning visit; an unchanged one of a loaded
        // profile needs no save.
        if (TheFEDatabase.IsChangedSinceSnapshot() || TheFEDatabase.Profiles[0].Loaded == 0)
            StartMemcardOperation(PackageName, PackageName, CUSTOMIZE_TUNE_SAVE_OPERATION, nullptr, nullptr, 0, 0);
        else
            FEngSendMessageToPackage(CUSTOMIZE_MSG_TUNE_NOW, PackageName);
        break;
    case CUSTOMIZE_MSG_TUNE_NOW: {
        // The remembered position is cleared and the shop session closed before the garage opens
        // for tuning.
        FEScreenSetValue(PackageName, 0);
        session.ExitShop();
        // In free roam the car being driven is tuned; otherwise it is the first car selected in
        // the race options.
        const uint32_t key = TheFEDatabase.IsFreeRoamMode() ? gGarageLinks.GetCurrentCarKey()
                                                            : TheFEDatabase.GetRaceOptions().GetSelectedCar(0);
        SetShopControllerPort(ControllerFlags);
        CustomizeGarageCar(0, key, TUNE_ENTRY_POINT);
        break;
    }
    case CUSTOMIZE_MSG_NOTICE:
        ShowDialogOneButtonLang(PackageName, "GenericDialog_SMALL.fng", 1593u, 1593u, 1593u, 0x60D24D65u);
        break;
    case FE_MESSAGE_EXIT_COMPLETE:
        if (started == FE_MESSAGE_BUTTON_PRESSED)
        {
            if (CustomizationScreenManager *manager = CustomizationScreenManager::Get())
                manager->GoForward();
        }
        else if (started == FE_MESSAGE_PAD_BACK)
        {
            // Backing out forgets the position, while going forward keeps it for the return.
            FEScreenSetValue(PackageName, 0);
            if (CustomizationScreenManager *manager = CustomizationScreenManager::Get())
                manager->GoBack();
        }
        break;
    default:
        break;
    }
    // Runs after the switch for any message that gets this far, not just for online ones; a result
    // of -1 brings up the failure message.
    if (TheFEDatabase.GameMode == GAME_MODE_ONLINE_CAR_LOT &&
        OnlineStatus.HandleMessage(message, object, nullptr, MessageParameter, ONLINE_STATUS_TARGET) == -1)
        OnlineStatus.ShowMessage(CUSTOMIZE_ONLINE_FAILED_TEXT, CUSTOMIZE_ONLINE_ABANDON);
}
