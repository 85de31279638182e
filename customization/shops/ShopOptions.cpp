/*
 * Turns button presses on shop menu entries into changes of the shared TheShopSession, and builds
 * the entries for the icon scroller menus. The category options write their value to the session
 * and then run the menu's forward script, while ShopOption hands the message to
 * gCustomizationLinks unfiltered. The Add functions create an option, fill in its extra fields and
 * pass it to AddToMenu, whose result tells the caller whether the menu took it.
 * RefreshMenuAtRememberedOption searches the scroller's items, so it has to run after the options
 * are added.
 */
#include "customization/shops/ShopOptions.h"

#include "cars/parts/CarSlots.h"
#include "customization/magazines/CareerNotifier.h"
#include "customization/shops/CustomizationContext.h"
#include "customization/CustomizationLinks.h"
#include "feng/FEMessages.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/screens/ScreenFactory.h"
#include "feng/widgets/IconScrollerMenu.h"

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
    // The session takes the category before the menu moves on, so whatever follows the forward
    // script already finds it there.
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

// Only records the choice: unlike the category options it does not run the forward script, so the
// menu stays where it is.
void PaintKindOption::Act(const char *, uint32_t message, FEObject *, uint32_t, uint32_t)
{
    if (message != FE_MESSAGE_BUTTON_PRESSED)
        return;
    TheShopSession.paintCategory = Value;
    TheShopSession.paintMode = Mode;
}

IconOption *AddToMenu(IconScrollerMenu *menu, IconOption *option)
{
    if (menu == nullptr || option == nullptr)
    {
        // Ownership passes in with the call, so an option without a menu is freed here; deleting a
        // null option does nothing.
        delete option;
        return nullptr;
    }
    return menu->AddOption(option) ? option : nullptr;
}

IconOption *AddAudioOption(IconScrollerMenu *menu, int slot, uint32_t icon, uint32_t label, uint32_t description)
{
    return AddToMenu(menu, new ("AudioOption") PartOption(slot, icon, label, description));
}

IconOption *AddPartOption(IconScrollerMenu *menu, const CarPart *part, int slot, uint32_t icon, uint32_t label,
                          const char *package)
{
    PartOption *option = new ("AudioOption") PartOption(slot, icon, label, 0);
    if (option != nullptr)
    {
        // These fields are set before the hand-over because AddToMenu deletes the option when
        // there is no menu.
        option->Part = part;
        option->Package = package;
        if (slot == CARSLOT_TRUNK_AUDIO)
        {
            option->IconHash = TRUNK_AUDIO_ICON;
            option->LabelHash = TRUNK_AUDIO_LABEL;
            option->Locked = 1;
            option->Marked = 1;
        }
    }
    return AddToMenu(menu, option);
}

IconOption *AddNeonOption(IconScrollerMenu *menu, int slot, uint32_t icon, uint32_t label, int partValue)
{
    PartOption *option = new ("NeonOption") PartOption(slot, icon, label, 0);
    if (option != nullptr)
    {
        option->Package = "UI_NeonPartsOverlay.fng";
        option->PartValue = partValue;
        option->Locked = 1;
    }
    return AddToMenu(menu, option);
}

IconOption *AddListOption(IconScrollerMenu *menu, int index, uint32_t icon, uint32_t label)
{
    return AddToMenu(menu, new ("ListOption") ListOption(index, icon, label));
}

// The menu must not be null here, unlike in GetCurrentMenuOption.
void RefreshMenuAtRememberedOption(IconScrollerMenu *menu)
{
    FEIconScroller &scroller = menu->Scroller;
    IconOption *current = scroller.ItemAt(FEScreenGetValue(menu->PackageName));
    if (current == nullptr)
        current = scroller.First();
    if (current != nullptr)
    {
        // Current and CurrentIndex describe the same item and have to change together; with an
        // empty list both are left alone and only the layout runs.
        scroller.Current = current;
        scroller.CurrentIndex = scroller.IndexOf(current);
    }
    scroller.Layout();
}

IconOption *GetCurrentMenuOption(const IconScrollerMenu *menu)
{
    return menu != nullptr ? menu->Scroller.GetCurrent() : nullptr;
}
