/*
 * Builds a scrolling list of a parts item, one item per package level and a removal item, then
 * turns the selection into a preview, part rows, prices and rating bars. Setup fills the list,
 * UpdateHeaderTexts redraws for the selected item, and NotificationMessage turns presses into
 * dialogs whose answers come back as PERF_MSG messages. Input goes off when a dialog opens and the
 * handler of its answer turns it on again. TheShopSession carries the category, the owned and
 * preview rides and the chosen package, while ThePerformanceShopFlags tracks the overlay and which
 * undim script a closing dialog needs.
 */
#include "fe/shops/ChoosePerformancePackages.h"

#include "base/MemoryPool.h"
#include "base/StringHash.h"
#include "customization/CustomizationLinks.h"
#include "customization/shops/CustomizationContext.h"
#include "customization/shops/CustomizationScreenManager.h"
#include "customization/shops/PerformanceRatingBar.h"
#include "customization/shops/PerformanceShop.h"
#include "customization/shops/ShopPartQuestions.h"
#include "customization/shops/ShopSlotMaps.h"
#include "fe/shops/PerformanceShopScreens.h"
#include "fe/shops/ShopScreenDialogs.h"
#include "fe/shops/ShopScreenSupport.h"
#include "feng/FEDatabase.h"
#include "feng/FEMessages.h"
#include "feng/FEngine.h"
#include "feng/screens/FEDialogs.h"
#include "feng/screens/FEScreenLinks.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/screens/ScreenFactory.h"
#include "performance/PerformanceLinks.h"
#include "performance/PerformancePackage.h"

#include <cstdio>

namespace
{

const uint32_t kItemLabelText = 0x0666176Bu, kPackagesLabel = 0x8109153Du, kPartsLabel = 0xA0F26827u;
const uint32_t kPartsIcon = 0xC7D3F6A7u, kPartsItemLabel = 0xDF3FD1D6u, kRemoveIcon = 0x6A93275Fu,
               kRemoveLabel = 0xED55C635u;
const uint32_t kPriceCaption = 0x06E0C9A8u, kSavingsText = 0xBE8693E1u, kPriceText = 0x0380B632u,
               kCashCaption = 0x89CA4FDBu, kSponsorCaption = 0x66559034u, kUsualCaption = 0x6DA17A25u,
               kFreeLabel = 0xA4C02484u;
const uint32_t kAllInstalled = 0xB84A37FAu, kInstallText = 0xF2D7FFABu, kInstallOverText = 0x0217453Fu,
               kBuyText = 0x94F4C140u, kBuyOverText = 0xFDDD0C23u, kRemoveQuestion = 0x5D336F96u,
               kNothingToRemove = 0x89D4E03Fu;
// RefreshBars picks one of these by the item's place in the list: first, last or between.
const uint32_t kBarMaskParts = 0x409, kBarMaskRemove = 0x405, kBarMaskPackage = 0x441;
const int kInstallSoundEvent = 13;

// The category labels, which also head the package screen.
struct CategoryLabel
{
    int Category;
    uint32_t Label;
};
// The rows are not in category order, so they must be searched and not indexed: category 3 is in
// row 0 and category 0 in row 7.
const CategoryLabel kCategoryLabels[] = {
    {3, 0x026EEA5Eu}, {7, 0xA7884765u}, {1, 0x73AD2F72u}, {5, 0x9C34C75Fu}, {2, 0xA7886F38u},
    {8, 0xABCA6AEFu}, {6, 0xAA8959ADu}, {0, 0x758D5E3Cu}, {4, 0xABD0FF14u},
};

// A category missing from the table gives 0, which UpdateHeaderTexts would pass on as the header
// label.
uint32_t CategoryLabelOf(int category)
{
    for (const CategoryLabel &row : kCategoryLabels)
        if (row.Category == category)
            return row.Label;
    return 0;
}

// Four package types have a scheme of their own and the rest share 0. Purchase plays the result
// together with kInstallSoundEvent.
int InstallSoundScheme(int category)
{
    switch (category)
    {
    case PERF_PACKAGE_TYPE_DRIVETRAIN:
        return 21;
    case PERF_PACKAGE_TYPE_NOS:
        return 19;
    case PERF_PACKAGE_TYPE_TURBO:
        return 18;
    case PERF_PACKAGE_TYPE_TIRES:
        return 20;
    default:
        return 0;
    }
}

// In this state Setup leaves out the package levels, and the parts item fades the main group in
// where it would otherwise fade it out.
bool CribInFreeRoam()
{
    return TheFEDatabase.IsFreeRoamMode() && TheShopSession.entryKind == CUSTOMIZE_ORIGIN_CAREER_HOME;
}

void PlayMain(const char *package, const char *script)
{
    FEngSetScript(package, PERF_MAIN_GROUP, script, true);
}

// The bar number is the index into Bars, so this order has to match kPerformanceRatingBarNames.
// Any number other than 0 or 1 gives handling.
float Rating(RideInfo &ride, int bar)
{
    CarPerformance &performance = ride.GetPerformance();
    switch (bar)
    {
    case 0:
        return performance.GetAccelerationRating();
    case 1:
        return performance.GetTopSpeedRating();
    default:
        return performance.GetHandlingRating();
    }
}

} // namespace

MenuScreen *CreateChoosePerformancePackages(const FEScreenCreateData *data)
{
    return new ("ChoosePerformancePackages") ChoosePerformancePackages(data);
}

// The bars are bound before Setup because Setup ends in UpdateHeaderTexts, which reaches
// RefreshBars and writes to them. Input stays off until FE_MESSAGE_INIT_COMPLETE arrives.
ChoosePerformancePackages::ChoosePerformancePackages(const FEScreenCreateData *data) : IconScrollerMenu(data)
{
    for (int i = 0; i < PERF_RATING_BARS; i++)
        BindPerformanceRatingBar(&Bars[i], PackageName, kPerformanceRatingBarNames[i]);
    PushShopHelpBar(this, Data.HelpBarMask);
    Setup();
    // When the first package is locked, UpdateHeaderTexts picks no help label, so one is set here.
    HelpLabel = kPackagesLabel;
    SetPerformanceInput(PackageName, false);
}

// The screen owns its part rows. FillPartRows frees the previous set on a refill, and this frees
// the last one.
ChoosePerformancePackages::~ChoosePerformancePackages()
{
    for (PricedPartRow *&row : Rows)
    {
        delete row;
        row = nullptr;
    }
}

// Places in the list count from 1. With a limit of three levels the parts item is 1, the packages
// are 2 to 4 and the removal item is 5. Other methods rely on parts being first and removal last,
// so new items belong between them.
void ChoosePerformancePackages::Setup()
{
    ShopSession &session = TheShopSession;
    AddOption(new ("PerfPackageItem") PerfPackageItem(PERF_ITEM_PARTS, kPartsIcon, kPartsItemLabel, nullptr));
    if (CribInFreeRoam())
        PackagesSuppressed = 1;
    else
    {
        const int limit = GetPerformanceLevelLimit();
        for (int level = 1; level <= limit; level++)
        {
            const PerformancePackage *package = gPerformanceLinks.FindPackage(session.perfCategory, level);
            char icon[64], label[64];
            // The texture and label are found by hashed name: level 2 hashes
            // "PERFORMANCE_ICON_PACKAGE_2" and "PERFORMANCE_PACKAGE_2".
            std::snprintf(icon, sizeof(icon), "PERFORMANCE_ICON_PACKAGE_%d", level);
            std::snprintf(label, sizeof(label), "PERFORMANCE_PACKAGE_%d", level);
            PerfPackageItem *item = new ("PerfPackageItem")
                PerfPackageItem(PERF_ITEM_PACKAGE, bStringHash(icon), bStringHash(label), package);
            if (item == nullptr)
                continue;
            // A level without a package still gets an item, but a locked one. The null test comes
            // first, so an unlocked package item always has a package behind it.
            item->Locked = package == nullptr || !gCustomizationLinks.IsUnlockedByCareerOrCode(
                                                     GetRaceModeMask(), session.perfCategory, level);
            AddOption(item);
        }
    }
    AddOption(new ("PerfPackageItem") PerfPackageItem(PERF_ITEM_REMOVE, kRemoveIcon, kRemoveLabel, nullptr));
    // The overlay is marked as wanted and pushed here, and the refresh below pops it again once
    // the selection is on anything but the parts item.
    ThePerformanceShopFlags.OverlayRequested = 1;
    DetailsHidden = 1;
    HideDetailsWithParts = 1;
    PushOverlay();
    // Until this is set UpdateHeaderTexts returns at once, so a refresh asked for while the list
    // is half built does nothing.
    Built = 1;
    // Place 2 is the first package, or the removal item when no package levels were added.
    if (IconOption *start = Scroller.ItemAt(2))
        Scroller.SetCurrent(start);
    FEngSetScript(PackageName, PERF_DETAILS_GROUP, "Hide", true);
    UpdateHeaderTexts();
}

const PerfPackageItem *ChoosePerformancePackages::Selected() const
{
    // The cast holds because Setup adds nothing but PerfPackageItem objects. The result is null
    // when nothing is selected, and callers test for that.
    return static_cast<const PerfPackageItem *>(Scroller.GetCurrent());
}

void ChoosePerformancePackages::PushOverlay()
{
    // The test keeps a second request from stacking another copy of the overlay.
    if (!FEngIsPackageActive(PERF_PARTS_PACKAGE))
        FEngPushPackage(PERF_PARTS_PACKAGE, PackageName, 255, nullptr);
}

// Redraws everything that depends on the selected item. It first drops the overlay if the
// selection has left the parts item, then takes one branch for a locked, removal, package or parts
// item, and ends with the bars in every case. DetailsHidden remembers the state of the details
// group between calls, so a fade plays on a change and not on each move.
void ChoosePerformancePackages::UpdateHeaderTexts()
{
    if (!Built)
        return;
    ShopSession &session = TheShopSession;
    PerformanceShopFlags &flags = ThePerformanceShopFlags;
    const PerfPackageItem *item = Selected();
    if (item == nullptr)
        return;
    if (flags.OverlayRequested && item->Value != PERF_ITEM_PARTS)
    {
        FEngPopPackage(PERF_PARTS_PACKAGE);
        flags.OverlayRequested = 0;
    }
    FEngSetStringLabel(PackageName, PERF_HEADER_TEXT, CategoryLabelOf(session.perfCategory));
    FEngSetStringLabel(PackageName, kItemLabelText, item->LabelHash);
    SelectedKind = item->Value;
    // A locked item gets no preview. The preview ride keeps what it held, and RefreshBars ignores
    // it for such an item.
    if (item->Locked)
    {
        DetailsHidden = 1;
        FEngSetScript(PackageName, PERF_DETAILS_GROUP, "Hide", true);
    }
    else if (SelectedKind == PERF_ITEM_REMOVE)
    {
        HelpLabel = kPackagesLabel;
        // The preview is discarded first so that the removal is shown against a fresh ride and not
        // on top of the package looked at before. Passing the preview ride keeps this a trial; the
        // real removal passes nullptr.
        session.DiscardPreview();
        RemovePerformanceCategory(session.perfCategory, &session.previewRide);
        if (!DetailsHidden && Scroller.ItemAt(Scroller.Count()) != nullptr && !Scroller.ItemAt(Scroller.Count())->Locked)
            PlayMain(PackageName, "PackageFadeOut");
        DetailsHidden = 1;
    }
    else if (SelectedKind == PERF_ITEM_PACKAGE && item->Package != nullptr)
    {
        HelpLabel = kPackagesLabel;
        // This test has to come before FillPartRows, which clears DetailsHidden itself. Moving
        // from one unlocked package to the next finds it already 0 and plays no fade.
        if (DetailsHidden)
        {
            PlayMain(PackageName, "PackageFadeIn");
            DetailsHidden = 0;
            FEngShow(PackageName, PERF_DETAILS_GROUP);
        }
        FillPartRows(*item->Package);
        PreviewPerformancePackage(*item->Package);
        const PerformancePackagePrice price = PricePerformancePackage(*item->Package, IsPerformanceSponsorActive());
        // Prices and cash are shown in free roam when the shop was not entered from the career
        // home. Otherwise the four price texts are hidden.
        if (TheFEDatabase.IsFreeRoamMode() && session.entryKind != CUSTOMIZE_ORIGIN_CAREER_HOME)
        {
            FEngSetStringLabel(PackageName, kPriceCaption,
                               IsPerformanceSponsorActive() ? kSponsorCaption : kUsualCaption);
            const uint32_t texts[2] = {kSavingsText, kPriceText};
            const int values[2] = {price.Savings, price.Price};
            for (int i = 0; i < 2; i++)
            {
                // An amount below 1 shows the free label instead of a number. With savings of 0
                // and a price of 500, the savings text gets the label and the price text gets 500.
                if (values[i] < 1)
                    FEngSetStringLabel(PackageName, texts[i], kFreeLabel);
                else
                    FEngPrintf(PackageName, texts[i], "%$d", values[i]);
            }
            FEngPrintfByName(PackageName, "Player_cash", "%$d", gCustomizationLinks.GetCash());
        }
        else
        {
            for (uint32_t hidden : {kPriceCaption, kSavingsText, kPriceText, kCashCaption})
                FEngHide(PackageName, hidden);
        }
    }
    else if (SelectedKind == PERF_ITEM_PARTS)
    {
        HelpLabel = kPartsLabel;
        // The overlay is pushed and the fade played only on arrival from another item. A refresh
        // while it is already wanted just makes sure that the details stay hidden.
        if (!flags.OverlayRequested)
        {
            PushOverlay();
            PlayMain(PackageName, CribInFreeRoam() ? "PackageFadeIn" : "PackageFadeOut");
            DetailsHidden = 1;
            flags.OverlayRequested = 1;
        }
        else if (HideDetailsWithParts)
            FEngSetScript(PackageName, PERF_DETAILS_GROUP, "Hide", true);
    }
    RefreshBars();
}

// Rebuilds the rows from nothing for one package. With two parts, rows 1 and 2 are filled and
// shown while the texts of rows 3 and 4 are hidden. Parts beyond PERF_PACKAGE_ROWS are not shown.
void ChoosePerformancePackages::FillPartRows(const PerformancePackage &package)
{
    ThePerformanceShopFlags.OverlayRequested = 0;
    DetailsHidden = 0;
    char name[32], price[32];
    for (int n = 1; n <= PERF_PACKAGE_ROWS; n++)
    {
        // The purchased marks belong to the package shown before, so all of them are hidden before
        // the new rows are refreshed.
        std::snprintf(name, sizeof(name), "PURCHASED_ICON_%d", n);
        FEngSetScript(PackageName, bStringHash(name), "Hide", true);
    }
    for (PricedPartRow *&row : Rows)
    {
        delete row;
        row = nullptr;
    }
    RowCounter = 0;
    for (int j = 0; j < PERF_PACKAGE_ROWS; j++)
    {
        if (j < (int)package.PartCount)
        {
            PricedPartRow *row = new ("PricedPartRow") PricedPartRow(&package.Parts[j], false);
            if (row == nullptr)
                continue;
            // The counter moves only when a row was made, so the text names stay consecutive and
            // start at 1, while Rows is indexed from 0.
            RowCounter++;
            std::snprintf(name, sizeof(name), "PartName_%d", RowCounter);
            std::snprintf(price, sizeof(price), "PartPrice_%d", RowCounter);
            // The row needs its two text objects before Refresh can write the part's name and
            // price.
            row->Main = FEngFindStringByName(PackageName, name);
            row->Value = FEngFindStringByName(PackageName, price);
            FEngShowByName(PackageName, name);
            FEngShowByName(PackageName, price);
            row->Refresh();
            Rows[j] = row;
            continue;
        }
        std::snprintf(name, sizeof(name), "PartName_%d", j + 1);
        std::snprintf(price, sizeof(price), "PartPrice_%d", j + 1);
        FEngHideByName(PackageName, name);
        FEngHideByName(PackageName, price);
    }
}

// Compares the owned car with the preview for each bar. A locked or absent item passes the owned
// value twice, so its bars show no difference.
void ChoosePerformancePackages::RefreshBars()
{
    ShopSession &session = TheShopSession;
    const PerfPackageItem *item = Selected();
    const bool locked = item == nullptr || item->Locked;
    for (int i = 0; i < PERF_RATING_BARS; i++)
    {
        const float owned = Rating(session.ownedRide, i);
        SetPerformanceRatingBar(&Bars[i], owned, locked ? owned : Rating(session.previewRide, i));
    }
    const int index = Scroller.GetCurrentIndex();
    // The button mask follows the place in the list. With five items, place 1 gets kBarMaskParts,
    // place 5 kBarMaskRemove and places 2 to 4 kBarMaskPackage.
    const uint32_t mask = index == 1 ? kBarMaskParts : index == Scroller.Count() ? kBarMaskRemove : kBarMaskPackage;
    gFEScreenLinks.ShowNavigationButtons(PackageName, mask);
}

// Decides which dialog a pressed package opens, testing in order for a package already installed,
// too little cash, a purchase and a plain install. The confirming message it passes decides
// whether the answer leads to payment.
void ChoosePerformancePackages::OfferPackage(const PerformancePackage &package)
{
    // A press is ignored while the fade to the packages runs and the overlay is still wanted.
    if (FadeInRunning && ThePerformanceShopFlags.OverlayRequested)
        return;
    if (IsPerformancePackageInstalled(package))
    {
        SetPerformanceInput(PackageName, false);
        ShowShopNotice(PackageName, kAllInstalled, PERF_MSG_OK);
        return;
    }
    uint32_t yes = PERF_MSG_INSTALL, text = kInstallText, overText = kInstallOverText;
    // Payment is needed only in free roam and only when some part is not yet owned. A package
    // whose parts are all owned goes straight to the install question.
    if (TheFEDatabase.IsFreeRoamMode() && !ArePerformancePackagePartsOwned(package))
    {
        const PerformancePackagePrice price = PricePerformancePackage(package, IsPerformanceSponsorActive());
        // Cash equal to the price is enough: 1000 against 1000 goes on to the buy question, 999
        // gets the notice.
        if (gCustomizationLinks.GetCash() < price.Price)
        {
            SetPerformanceInput(PackageName, false);
            ShowShopNotice(PackageName, PERF_NOT_ENOUGH_CASH, PERF_MSG_OK);
            PlayMain(PackageName, "Dim");
            StartDim();
            return;
        }
        yes = PERF_MSG_BUY;
        text = kBuyText;
        overText = kBuyOverText;
    }
    SetPerformanceInput(PackageName, false);
    // The second wording is used when the package would supersede at least one entry.
    ShowShopQuestion(PackageName, CountSupersededEntries(package) == 0 ? text : overText, yes, PERF_MSG_CANCEL);
    PlayMain(PackageName, "Dim");
    StartDim();
}

// Looks at the owned ride and not the preview, because selecting this item has already removed the
// category from the preview.
void ChoosePerformancePackages::OfferRemoval()
{
    StartDim();
    SetPerformanceInput(PackageName, false);
    if (TheShopSession.ownedRide.GetUpgrades().GetLevel(TheShopSession.perfCategory) != 0)
        ShowShopQuestion(PackageName, kRemoveQuestion, PERF_MSG_REMOVE, PERF_MSG_CANCEL);
    else
        ShowShopNotice(PackageName, kNothingToRemove, PERF_MSG_OK);
    PlayMain(PackageName, "Dim2");
    // This dialog dims with "Dim2", so the flag makes the cancel and OK handler answer with
    // "UnDim2".
    ThePerformanceShopFlags.SecondUndim = 1;
}

// Installs a package and brings the screen up to date, charging for it first when pay is set. A
// package stored in the session wins over the selected item, since the brand choice takes place on
// another screen.
void ChoosePerformancePackages::Purchase(bool pay)
{
    ShopSession &session = TheShopSession;
    const PerfPackageItem *item = Selected();
    const PerformancePackage *package = session.chosenPackage != nullptr ? session.chosenPackage
                                        : item != nullptr                 ? item->Package
                                                                          : nullptr;
    PlayMain(PackageName, "UnDim");
    StopDim();
    if (package == nullptr)
        return;
    if (pay)
    {
        PayForPerformancePackage(*package);
        FEngPrintfByName(PackageName, "Player_cash", "%$d", gCustomizationLinks.GetCash());
    }
    // Left set, this would override the selected item in the next purchase.
    session.chosenPackage = nullptr;
    session.InstallPackage(*package, nullptr);
    session.DiscardPreview();
    // The bars and rows are redrawn after the install, so they show the new state of the owned
    // car.
    RefreshBars();
    for (PricedPartRow *row : Rows)
        if (row != nullptr)
            row->Refresh();
    PlayShopScreenSound(kInstallSoundEvent, InstallSoundScheme(package->Category));
}

void ChoosePerformancePackages::NotificationMessage(uint32_t message, FEObject *object, uint32_t one,
                                                    FEPackage *package)
{
    ShopSession &session = TheShopSession;
    PerformanceShopFlags &flags = ThePerformanceShopFlags;
    // Read before the base handler runs, so the exit case below tests the message remembered on
    // entry.
    const uint32_t started = RememberedMessage;
    // A second back press during the exit transition is dropped before the base handler sees it.
    if (message == FE_MESSAGE_PAD_BACK && IsShopForwardRunning(PackageName))
        return;
    IconScrollerMenu::NotificationMessage(message, object, one, package);
    // Read after the base handler, so if that moves the selection, the cases act on the new item.
    const PerfPackageItem *item = Selected();
    // On the first and last items a dialog opened with this button has to close with "UnDim2", so
    // the flag is raised in advance.
    if (message == FE_MESSAGE_PAD_BUTTON4 &&
        (Scroller.GetCurrentIndex() == 1 || Scroller.GetCurrentIndex() == Scroller.Count()))
        flags.SecondUndim = 1;
    switch (message)
    {
    case FE_MESSAGE_BUTTON_PRESSED:
        if (item == nullptr || item->Locked)
            break;
        if (item->Value == PERF_ITEM_PARTS)
            FEngSendMessageToPackage(FE_MESSAGE_BUTTON_PRESSED, PERF_PARTS_PACKAGE);
        else if (item->Value == PERF_ITEM_PACKAGE && item->Package != nullptr)
            OfferPackage(*item->Package);
        else if (item->Value == PERF_ITEM_REMOVE)
            OfferRemoval();
        break;
    case PERF_MSG_BUY: {
        if (item == nullptr || item->Package == nullptr)
            break;
        // Stored before going forward, so the choice outlasts this screen when brands have to be
        // picked.
        session.chosenPackage = item->Package;
        SetPerformanceInput(PackageName, true);
        int brands = 0;
        // Adds up the brand choices, counting negative values as 0. Counts of 0, 3 and -1 give 3
        // and lead to the brand screen; a sum of 0 buys at once.
        for (uint32_t i = 0; i < item->Package->PartCount && i < PERFORMANCE_PACKAGE_MAX_PARTS; i++)
            brands += item->Package->Parts[i].BrandChoiceCount > 0 ? item->Package->Parts[i].BrandChoiceCount : 0;
        if (brands < 1)
        {
            Purchase(true);
            break;
        }
        if (CustomizationScreenManager *manager = CustomizationScreenManager::Get())
            manager->GoForward();
        break;
    }
    case PERF_MSG_TO_BRANDS:
        if (CustomizationScreenManager *manager = CustomizationScreenManager::Get())
            manager->GoForward();
        break;
    case PERF_MSG_TUNE:
    case PERF_MSG_CANCEL:
    case PERF_MSG_OK:
        StopDim();
        // The undim script has to match the dim script that was played. The flag is used up here,
        // so the next dialog starts from the plain pair.
        if (flags.SecondUndim || (item != nullptr && item->Locked))
        {
            PlayMain(PackageName, "UnDim2");
            flags.SecondUndim = 0;
        }
        else
            PlayMain(PackageName, "UnDim");
        SetPerformanceInput(PackageName, true);
        break;
    case FE_MESSAGE_INIT_COMPLETE:
        SetPerformanceInput(PackageName, true);
        flags.BackRequested = 0;
        // Without package levels no part rows were filled, so there is nothing to mark.
        if (!PackagesSuppressed)
            MarkPurchasedRows(Rows, PERF_PACKAGE_ROWS);
        break;
    case PERF_MSG_INSTALL:
        SetPerformanceInput(PackageName, true);
        Purchase(false);
        break;
    case PERF_MSG_FOCUS_PACKAGES:
        flags.OverlayRequested = 0;
        if (item != nullptr && !item->Locked)
        {
            // Stays set until PERF_MSG_FADE_IN_DONE, and OfferPackage checks it.
            FadeInRunning = 1;
            PlayMain(PackageName, "PackageFadeIn");
        }
        break;
    case FE_MESSAGE_PAD_BACK:
        // Only starts the transition. The screen is left when FE_MESSAGE_EXIT_COMPLETE arrives
        // with back as the remembered message.
        StartShopForward(PackageName);
        break;
    case PERF_MSG_FADE_IN_DONE:
        FadeInRunning = 0;
        break;
    case FE_MESSAGE_EXIT_COMPLETE:
        if (started == FE_MESSAGE_PAD_BACK)
        {
            // The flags are set before GoBack, so they are in place when the manager changes
            // screens.
            flags.BackRequested = 1;
            flags.OverlayClosing = 1;
            flags.OverlayRequested = 0;
            if (CustomizationScreenManager *manager = CustomizationScreenManager::Get())
                manager->GoBack();
        }
        break;
    case PERF_MSG_REMOVE:
        StopDim();
        PlayMain(PackageName, "UnDim2");
        SetPerformanceInput(PackageName, true);
        // The removal comes before DiscardPreview and the bars, so the bars are drawn from the
        // changed car.
        RemovePerformanceCategory(session.perfCategory, nullptr);
        flags.SecondUndim = 0;
        session.DiscardPreview();
        RefreshBars();
        break;
    case PERF_MSG_REFRESH_BARS:
        RefreshBars();
        break;
    case PERF_MSG_PUSH_OVERLAY:
        // The selection may have moved on since the message was sent, so the overlay is pushed
        // only if it is still wanted.
        if (flags.OverlayRequested)
            PushOverlay();
        break;
    default:
        break;
    }
}
