#include "customization/shops/ShopOptions.h"

#include "customization/magazines/CareerNotifier.h"
#include "customization/shops/CustomizationContext.h"
#include "customization/CustomizationLinks.h"
#include "feng/FEMessages.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/screens/ScreenFactory.h"

void ForwardMenu(const char *package)
{
    FEngSetScriptHash(package, FE_OBJECT_MENU_FORWARD, FE_SCRIPT_FORWARD, true);
}

void CustomiseCategoryOption::Act(const char *package, uint32_t message, FEObject *, uint32_t, uint32_t)
{
    if (message != FE_MESSAGE_BUTTON_PRESSED)
        return;
    if (Value == CUSTOMIZE_CATEGORY_AUDIO)
        TheShopSession.accessoryMode = 0;
    TheShopSession.startCategory = Value;
    ForwardMenu(package);
}

void PerformanceCategoryOption::Act(const char *package, uint32_t message, FEObject *, uint32_t, uint32_t)
{
    if (message != FE_MESSAGE_BUTTON_PRESSED)
        return;
    TheShopSession.perfCategory = Value;
    TheCareerNotifier.RecordCategoryVisit(Value);
    ForwardMenu(package);
}

void ShopOption::Act(const char *package, uint32_t message, FEObject *, uint32_t, uint32_t)
{
    gCustomizationLinks.ReactShopOption(Reaction, this, package, message);
}

void PaintKindOption::Act(const char *, uint32_t message, FEObject *, uint32_t, uint32_t)
{
    if (message != FE_MESSAGE_BUTTON_PRESSED)
        return;
    TheShopSession.paintCategory = Value;
    TheShopSession.paintMode = Mode;
}
