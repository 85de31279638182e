/*
 * Runs the list of single performance parts that opens over the packages screen in the shop, and
 * handles buying or installing the selected one. Rows are built once from the session's category;
 * moving the selection previews that part and redraws the torque and power bars from the owned and
 * preview rides. Accept opens a dialog, whose answer comes back as a message to the same handler
 * that carries out the purchase. Closing is deferred: a handler raises a flag, and the next tick
 * pops the package. Both packages share the back and closing flags, and their input and dimming
 * must be switched together around each dialog.
 */
#include "fe/shops/BuyPerformanceParts.h"

#include "fe/shops/ShopScreenSupport.h"
#include "base/MemoryPool.h"
#include "customization/CustomizationLinks.h"
#include "customization/shops/CustomizationContext.h"
#include "customization/shops/PartRows.h"
#include "customization/shops/PerformanceRatingBar.h"
#include "customization/shops/PerformanceShop.h"
#include "customization/shops/ShopPartQuestions.h"
#include "customization/shops/ShopSlotMaps.h"
#include "fe/shops/PerformanceShopScreens.h"
#include "fe/shops/ShopScreenDialogs.h"
#include "feng/FEDatabase.h"
#include "feng/FEMessages.h"
#include "feng/FEngine.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/screens/ScreenFactory.h"
#include "feng/text/LocalisedText.h"
#include "feng/widgets/IconScrollerMenu.h"
#include "performance/PerformanceLinks.h"
#include "performance/PerformancePackage.h"

namespace
{

const uint32_t kTorqueText = 0x18531358u, kPowerText = 0x6BB32446u;
const uint32_t kTorqueMetric = 0x5B81D613u, kTorqueImperial = 0xACB8DFF3u, kPowerMetric = 0x5B81D5BAu,
               kPowerImperial = 0xCBBC6512u;
const uint32_t kPartInstalled = 0xDA15D7E5u, kInstallOverText = 0xF1BD1A8Au, kInstallText = 0xF5AC2B2Au,
               kBuyOverText = 0x3949ABEEu, kBuyText = 0x44B7167Fu;
const int kInstallSoundEvent = 13, kSoundUp = 6, kSoundDown = 7;

const PerformanceRatingBarNames kTorqueNames = {"torque_backing", nullptr, "torque_current_bar", "torque_left_cap",
                                                "torque_preview_bar"};
const PerformanceRatingBarNames kPowerNames = {"horsepower_backing", nullptr, "horsepower_current_bar",
                                               "horsepower_left_cap", "horsepower_preview_bar"};

bool Metric()
{
    return TheFEDatabase.Profiles[0].Game.SpeedoUnits == 1;
}

// Turns a missing string into an empty one, so the result can go to a %s without a null check.
const char *Text(uint32_t label)
{
    const char *text = GetLanguageString(label);
    return text != nullptr ? text : "";
}

void BothInputs(const char *overlay, bool on)
{
    SetPerformanceInput(overlay, on);
    SetPerformanceInput(PERF_PACKAGES_PACKAGE, on);
}

// The two packages use different script names, UnDim here and UnDim2 underneath, matching the Dim
// and Dim2 that OfferPart starts.
void UndimBoth(const char *overlay)
{
    FEngSendMessageToPackage(FE_MESSAGE_ICON_STOP_DIM, PERF_PACKAGES_PACKAGE);
    FEngSetScript(overlay, PERF_MAIN_GROUP, "UnDim", true);
    FEngSetScript(PERF_PACKAGES_PACKAGE, PERF_MAIN_GROUP, "UnDim2", true);
}

} // namespace

MenuScreen *CreateBuyPerformanceParts(const FEScreenCreateData *data)
{
    return new ("BuyPerformanceParts") BuyPerformanceParts(data);
}

// The order matters: the bars are bound before Refresh fills them, and the rows exist before one
// is selected. The flags are global, so values left by an earlier visit are cleared first. Input
// stays off until FE_MESSAGE_INIT_COMPLETE turns it on.
BuyPerformanceParts::BuyPerformanceParts(const FEScreenCreateData *data) : UIWidgetMenu(data)
{
    BindPerformanceRatingBar(&TorqueBar, PackageName, kTorqueNames);
    BindPerformanceRatingBar(&PowerBar, PackageName, kPowerNames);
    ThePerformanceShopFlags.BackRequested = 0;
    ThePerformanceShopFlags.OverlayClosing = 0;
    // Accept offers the selected row's part, as a press of the screen does.
    AcceptIsPress = 1;
    PushShopHelpBar(this, Data.HelpBarMask);
    BuildRows();
    SelectInitialOption(0);
    Refresh();
    SetPerformanceInput(PackageName, false);
}

// Goes through the levels from 1 up to and including the limit, so a limit of 3 looks up packages
// 1, 2 and 3. A level with no package adds nothing, and locked parts are left out. If no row
// results, Empty is set and a placeholder row is added, so the menu still has something to select.
void BuyPerformanceParts::BuildRows()
{
    const ShopSession &session = TheShopSession;
    const int limit = GetPerformanceLevelLimit();
    for (int level = 1; level <= limit; level++)
    {
        const PerformancePackage *package = gPerformanceLinks.FindPackage(session.perfCategory, level);
        for (uint32_t i = 0; package != nullptr && i < package->PartCount && i < PERFORMANCE_PACKAGE_MAX_PARTS; i++)
        {
            const PerformancePart &part = package->Parts[i];
            if (gCustomizationLinks.IsCareerUnlocked(GetRaceModeMask(), part.Id))
                AddValueWidget(new ("PricedPartRow") PricedPartRow(&part, true));
        }
    }
    if (RowCount() > 0)
        return;
    Empty = 1;
    AddValueWidget(new ("EmptyPartRow") EmptyPartRow());
}

// Returns null for an empty list or no selection, and callers must check for it. Empty has to be
// tested before the cast, because the placeholder is an EmptyPartRow and not a PricedPartRow.
const PerformancePart *BuyPerformanceParts::SelectedPart() const
{
    if (Empty || Current == nullptr)
        return nullptr;
    return static_cast<const PricedPartRow *>(Current)->Entry;
}

void BuyPerformanceParts::Refresh()
{
    ShopSession &session = TheShopSession;
    // The preview is changed before any figure is read from previewRide below; on an empty list it
    // is passed null.
    PreviewPerformancePart(SelectedPart());
    FEngSendMessageToPackage(PERF_MSG_REFRESH_BARS, PERF_PACKAGES_PACKAGE);
    CarPerformance &owned = session.ownedRide.GetPerformance();
    CarPerformance &preview = session.previewRide.GetPerformance();
    // The bars ask for the peaks with true as the second argument, while the printed gains below
    // ask with false, so the two sets of values are not interchangeable.
    SetPerformanceRatingBar(&TorqueBar, owned.GetPeakTorque(nullptr, true), preview.GetPeakTorque(nullptr, true));
    SetPerformanceRatingBar(&PowerBar, owned.GetPeakPower(nullptr, true), preview.GetPeakPower(nullptr, true));
    const bool metric = Metric();
    FEngPrintf(PackageName, kTorqueText, "%$2.2f %s",
               GetShownTorqueGain(owned.GetPeakTorque(nullptr, false), preview.GetPeakTorque(nullptr, false), metric),
               Text(metric ? kTorqueMetric : kTorqueImperial));
    FEngPrintf(PackageName, kPowerText, "%$2.2f %s",
               GetShownPowerGain(owned.GetPeakPower(nullptr, false), preview.GetPeakPower(nullptr, false), metric),
               Text(metric ? kPowerMetric : kPowerImperial));
}

void BuyPerformanceParts::RefreshRows()
{
    // Refreshing covers each row, so the selected one is highlighted again afterwards.
    for (FEWidget *row = Head; row != nullptr; row = row->Next)
        row->Refresh();
    if (Current != nullptr)
        Current->Highlight(PackageName);
}

// Picks the dialog by the first case that fits: already installed, installable without paying, too
// little cash, or for sale. Outside free roam the price is never checked. The cash test is strict,
// so 500 in cash against a price of 500 still gets the buy question.
void BuyPerformanceParts::OfferPart()
{
    const PerformancePart *part = SelectedPart();
    if (part == nullptr)
        return;
    BothInputs(PackageName, false);
    if (TheShopSession.ownedRide.GetUpgrades().IsPartInstalled(part->Id))
        ShowShopNotice(PackageName, kPartInstalled, PERF_MSG_OK);
    else if (!TheFEDatabase.IsFreeRoamMode() || TheFEDatabase.Profiles[0].Garage.IsPartUnlockedOnCurrentCar(*part))
        ShowShopQuestion(PackageName, IsEntrySuperseded(*part) ? kInstallOverText : kInstallText, PERF_MSG_INSTALL,
                         PERF_MSG_CANCEL);
    else if (gCustomizationLinks.GetCash() < part->Price)
        ShowShopNotice(PackageName, PERF_NOT_ENOUGH_CASH, PERF_MSG_OK);
    else
        ShowShopQuestion(PackageName, IsEntrySuperseded(*part) ? kBuyOverText : kBuyText, PERF_MSG_BUY,
                         PERF_MSG_CANCEL);
    FEngSendMessageToPackage(FE_MESSAGE_ICON_START_DIM, PERF_PACKAGES_PACKAGE);
    FEngSetScript(PackageName, PERF_MAIN_GROUP, "Dim", true);
    FEngSetScript(PERF_PACKAGES_PACKAGE, PERF_MAIN_GROUP, "Dim2", true);
}

void BuyPerformanceParts::AfterDialog()
{
    UndimBoth(PackageName);
    BothInputs(PackageName, true);
}

void BuyPerformanceParts::NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package)
{
    ShopSession &session = TheShopSession;
    PerformanceShopFlags &flags = ThePerformanceShopFlags;
    // The base menu sees the message first, so the cases below work on the selection it leaves.
    // After a back request or while blocked it gets nothing, but the switch still runs, which is
    // why cases test Blocked themselves and a tick can still close the screen.
    if (!flags.BackRequested && !Blocked)
        UIWidgetMenu::NotificationMessage(message, object, one, package);
    switch (message)
    {
    case PERF_MSG_BUY: {
        BothInputs(PackageName, true);
        const PerformancePart *part = SelectedPart();
        // Stored before the brand check, so the session already holds the part when the brands
        // message is sent.
        session.chosenPerfPart = part;
        session.chosenPackage = nullptr;
        if (part == nullptr)
            break;
        // A part with brand choices is neither paid for nor installed here; the screen hands over
        // and closes on the next tick.
        if (part->BrandChoiceCount > 0)
        {
            FEngSendMessageToPackage(PERF_MSG_TO_BRANDS, PERF_PACKAGES_PACKAGE);
            Closing = 1;
            break;
        }
        // Payment comes before the cash is printed, and the install before the refreshes, so both
        // show the new state.
        PayForSinglePerformancePart(*part);
        session.InstallUpgrade(*part, nullptr);
        FEngPrintfByName(PERF_PACKAGES_PACKAGE, "Player_cash", "%$d", gCustomizationLinks.GetCash());
        UndimBoth(PackageName);
        RefreshRows();
        Refresh();
        break;
    }
    case FE_MESSAGE_BUTTON_PRESSED:
        if (!flags.BackRequested && !Blocked)
            OfferPart();
        break;
    case PERF_MSG_TUNE:
    case PERF_MSG_CANCEL:
    case PERF_MSG_OK:
        AfterDialog();
        break;
    case FE_MESSAGE_INIT_COMPLETE:
        SetPerformanceInput(PackageName, true);
        Blocked = 0;
        RefreshRows();
        break;
    case FE_MESSAGE_UNDIM_COMPLETE:
        RefreshRows();
        break;
    case PERF_MSG_INSTALL:
        AfterDialog();
        if (const PerformancePart *part = SelectedPart())
            session.InstallUpgrade(*part, nullptr);
        PlayShopScreenSound(kInstallSoundEvent, 0);
        RefreshRows();
        Refresh();
        break;
    case FE_MESSAGE_PAD_UP:
    case FE_MESSAGE_PAD_DOWN:
        if (Blocked)
            break;
        Refresh();
        PlayShopScreenSound(message == FE_MESSAGE_PAD_UP ? kSoundUp : kSoundDown, 0);
        break;
    case FE_MESSAGE_PAD_BACK:
    case FE_MESSAGE_PAD_RIGHT:
        if (Blocked)
            break;
        BothInputs(PackageName, false);
        if (message == FE_MESSAGE_PAD_BACK)
            flags.BackRequested = 1;
        // Remembers which way the player is leaving until FE_MESSAGE_EXIT_COMPLETE acts on it.
        ExitMessage = message;
        FEngSetScriptHash(PackageName, PERF_MAIN_GROUP, FE_SCRIPT_FORWARD, true);
        break;
    case FE_MESSAGE_TICK:
        if (Closing || flags.OverlayClosing)
        {
            flags.OverlayClosing = 0;
            FEngPopPackage(PackageName);
            // Returns at once, so nothing touches this screen after its package is popped.
            return;
        }
        break;
    case FE_MESSAGE_EXIT_COMPLETE:
        if (Blocked)
            break;
        if (ExitMessage == FE_MESSAGE_PAD_BACK)
        {
            Closing = 1;
            flags.BackRequested = 1;
            // Input on the packages screen was turned off when leaving began, so it is restored
            // before the message is passed on.
            SetPerformanceInput(PERF_PACKAGES_PACKAGE, true);
            FEngSendMessageToPackage(FE_MESSAGE_PAD_BACK, PERF_PACKAGES_PACKAGE);
        }
        else if (ExitMessage == FE_MESSAGE_PAD_RIGHT)
        {
            SetPerformanceInput(PERF_PACKAGES_PACKAGE, true);
            FEngSendMessageToPackage(PERF_MSG_FOCUS_PACKAGES, PERF_PACKAGES_PACKAGE);
            Closing = 1;
        }
        ExitMessage = 0;
        break;
    default:
        break;
    }
}
