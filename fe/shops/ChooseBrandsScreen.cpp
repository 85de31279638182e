/*
 * Shows a selector row for each brand choice collected from the shop session and completes the
 * purchase with the brands left showing. BuildRows fills the list once, in the constructor. A
 * press sets Accepted and starts the exit animation, and the purchase itself waits for the
 * exit-complete message, which reads the choices back out of the rows. Accepted ties the two steps
 * together.
 */
#include "fe/shops/ChooseBrandsScreen.h"

#include "fe/shops/ShopScreenSupport.h"
#include "base/MemoryPool.h"
#include "base/StringHash.h"
#include "customization/shops/CustomizationContext.h"
#include "customization/shops/CustomizationScreenManager.h"
#include "customization/shops/PerformanceBrandRow.h"
#include "fe/shops/PerformanceShopScreens.h"
#include "feng/FEMessages.h"
#include "feng/FEngine.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/screens/ScreenFactory.h"

#include <cstdio>

namespace
{

const uint32_t kScrollHint = 0x6D017BC5u, kMoreRows = 0xB34A6C2Bu;
const int kArrowStyle = 1;

} // namespace

MenuScreen *CreateChooseBrandsScreen(const FEScreenCreateData *data)
{
    return new ("ChooseBrandsScreen") ChooseBrandsScreen(data);
}

ChooseBrandsScreen::ChooseBrandsScreen(const FEScreenCreateData *data) : UIWidgetMenu(data)
{
    const ShopSession &session = TheShopSession;
    // A chosen package takes precedence: the single part counts only when no package is chosen.
    SinglePart = session.chosenPackage == nullptr && session.chosenPerfPart != nullptr ? 1 : 0;
    // Accept buys what the rows show, as a press of the screen does.
    AcceptIsPress = 1;
    PushShopHelpBar(this, Data.HelpBarMask);
    BuildRows();
}

void ChooseBrandsScreen::BuildRows()
{
    PerformanceBrandChoice choices[PERFORMANCE_BRAND_CHOICES];
    const int count = CollectPerformanceBrandChoices(SinglePart != 0, choices, PERFORMANCE_BRAND_CHOICES);
    if (SinglePart)
        FEngHide(PackageName, kScrollHint);
    for (int i = 0; i < count; i++)
    {
        PerformanceBrandRow *row = new ("PerformanceBrandRow") PerformanceBrandRow(choices[i]);
        // A failed allocation ends the list early; the rows already added stay usable.
        if (row == nullptr)
            break;
        char image[32];
        // The image is found by row number: with NextRowNumber at 2 the name is OPTION_IMAGE_2.
        std::snprintf(image, sizeof(image), "OPTION_IMAGE_%d", NextRowNumber);
        row->Icon = FEngFindImageByName(PackageName, image);
        AddSelectorWidget(row, kArrowStyle);
    }
    if (!SinglePart && count <= 1)
        FEngHide(PackageName, kScrollHint);
    SelectInitialOption(0);
}

void ChooseBrandsScreen::NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package)
{
    UIWidgetMenu::NotificationMessage(message, object, one, package);
    switch (message)
    {
    case FE_MESSAGE_BUTTON_PRESSED:
        // A second press during the exit is ignored, so the purchase can't be started twice.
        if (Accepted || FEngIsScriptRunningHash(PackageName, PERF_MAIN_GROUP, FE_SCRIPT_FORWARD))
            break;
        Accepted = 1;
        FEngSetScriptHash(PackageName, PERF_MAIN_GROUP, FE_SCRIPT_FORWARD, true);
        // A package without the exit animation completes at once.
        if (!FEngIsScriptRunningHash(PackageName, PERF_MAIN_GROUP, FE_SCRIPT_FORWARD))
            NotificationMessage(FE_MESSAGE_EXIT_COMPLETE, nullptr, one, package);
        break;
    case FE_MESSAGE_INIT_COMPLETE:
        if (Head != nullptr && !Head->Enabled)
            Head->Disable();
        break;
    case FE_MESSAGE_PAD_UP:
    case FE_MESSAGE_PAD_DOWN:
        if (RowCount() < 2)
            FEngHide(PackageName, kMoreRows);
        else
            FEngShow(PackageName, kMoreRows);
        break;
    case FE_MESSAGE_EXIT_COMPLETE: {
        // A completion without an accepted press buys nothing. The flag is cleared before paying,
        // so a repeated completion can't pay again.
        if (!Accepted)
            break;
        Accepted = 0;
        PerformanceBrandChoice choices[PERFORMANCE_BRAND_CHOICES];
        int count = 0;
        // The cast relies on BuildRows adding nothing but PerformanceBrandRow widgets; another
        // kind of row in this list would be read as the wrong type.
        for (FEWidget *row = Head; row != nullptr && count < PERFORMANCE_BRAND_CHOICES; row = row->Next)
            choices[count++] = static_cast<PerformanceBrandRow *>(row)->Choice;
        StoreChosenBrands(choices, count);
        CompleteBrandPurchase();
        if (CustomizationScreenManager *manager = CustomizationScreenManager::Get())
            manager->GoForward();
        break;
    }
    default:
        break;
    }
}
