/*
 * Builds two widget-menu pages, one of render rows and one of force-feedback rows, and takes them
 * back to the list they belong to. Both constructors add their rows before the scroll bar is
 * updated and the first row is selected. Leaving takes two messages: back starts the exit script
 * through StartOptionsExit and records itself in ExitCause, and the exit-complete message then
 * switches the package. The factory functions at the end return a new screen, typed as the base
 * MenuScreen.
 */
#include "fe/shell/OptionSubPages.h"

#include "fe/shell/OptionsMainScreen.h"
#include "fe/shell/OptionsScreen.h"
#include "feng/FEDatabase.h"
#include "feng/FEMessages.h"
#include "feng/FEngine.h"
#include "feng/screens/FEScreenLinks.h"
#include "feng/screens/FESounds.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/widgets/OptionRows.h"
#include "feng/widgets/OptionsMenuItems.h"
#include "race/coordinator/RaceCoordinator.h"

namespace
{
const uint32_t kCustomizeHeader = 0x381FE1E9u;
} // namespace

UIPCCustomizeOptionsScreen::UIPCCustomizeOptionsScreen(const FEScreenCreateData *data) : UIWidgetMenu(data)
{
    VisibleRows = OPTIONS_VISIBLE_ROWS;
    BuildPCCustomizePage();
    FEngSetStringLabel(PackageName, OPTIONS_HEADER_TEXT, kCustomizeHeader);
    ScrollBar.Update(OPTIONS_VISIBLE_ROWS, 22, 1);
    SelectInitialOption(0);
    ShowOptionsLobbyButtons(*this);
}

void UIPCCustomizeOptionsScreen::BuildPCCustomizePage()
{
    AddPCCustomizeRows(this);
    FEngHideByName(OPTIONS_PC_CUSTOMIZE_PACKAGE, "PLAYER");
}

void UIPCCustomizeOptionsScreen::NotificationMessage(uint32_t message, FEObject *object, uint32_t one,
                                                     FEPackage *package)
{
    UIWidgetMenu::NotificationMessage(message, object, one, package);
    if (message == FE_MESSAGE_PAD_BACK)
    {
        // A second back during the exit animation finds the script running, gets false and leaves
        // ExitCause as the first press set it.
        if (StartOptionsExit(PackageName))
            ExitCause = message;
    }
    else if (message == FE_MESSAGE_EXIT_COMPLETE && ExitCause == FE_MESSAGE_PAD_BACK)
    {
        // Cleared before the switch, so a further exit-complete message without a new back press
        // does nothing.
        ExitCause = 0;
        // From the pause options while the race is paused, else from the options.
        const bool paused = TheRaceCoordinator != nullptr && TheRaceCoordinator->State == RCSTATE_PAUSE;
        // A null coordinator counts as not paused and leads to the ordinary options list.
        FEngSwitchPackage(PackageName, paused ? PAUSE_OPTIONS_LIST_PACKAGE : OPTIONS_LIST_PACKAGE, nullptr);
    }
}

int UIPCCustomizeOptionsScreen::GetSoundEvent(uint32_t, FEObject *, uint32_t, FEPackage *, int suggested)
{
    return FESoundEventNoLeftRight(suggested);
}

UIWheelOptionsMenu::UIWheelOptionsMenu(const FEScreenCreateData *data) : UIWidgetMenu(data)
{
    VisibleRows = OPTIONS_VISIBLE_ROWS;
    // gOptionsPlayer must already hold the player to edit, since both this label and the rows made
    // below depend on it.
    FEngSetStringLabelByName(PackageName, "PLAYER", OptionsPlayerLabel(gOptionsPlayer));
    BuildWheelPage();
    ScrollBar.Update(OPTIONS_VISIBLE_ROWS, 4, 1);
    SelectInitialOption(0);
    ShowOptionsLobbyButtons(*this);
}

void UIWheelOptionsMenu::BuildWheelPage()
{
    // Each row edits the options player's settings (taken when the row is made).
    AddSliderWidget(new WCOWheelRange(), true);
    AddSliderWidget(new WCOStrengthOfForce(), true);
    AddSliderWidget(new WCOOverallForceStrength(), true);
}

void UIWheelOptionsMenu::NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package)
{
    UIWidgetMenu::NotificationMessage(message, object, one, package);
    if (message == FE_MESSAGE_PAD_BACK)
    {
        if (StartOptionsExit(PackageName))
            ExitCause = message;
    }
    else if (message == FE_MESSAGE_EXIT_COMPLETE && ExitCause == FE_MESSAGE_PAD_BACK)
    {
        ExitCause = 0;
        // Unlike the customise page this one has a single way back, so the race state is not
        // consulted.
        FEngSwitchPackage(PackageName, OPTIONS_LIST_PACKAGE, nullptr);
    }
}

int UIWheelOptionsMenu::GetSoundEvent(uint32_t, FEObject *, uint32_t, FEPackage *, int suggested)
{
    return FESoundEventNoLeftRight(suggested);
}

MenuScreen *CreateUIPCCustomizeOptionsScreen(const FEScreenCreateData *data)
{
    return new UIPCCustomizeOptionsScreen(data);
}

MenuScreen *CreateUIWheelOptionsMenu(const FEScreenCreateData *data)
{
    return new UIWheelOptionsMenu(data);
}
