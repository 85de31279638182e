/*
 * Two icon menus start memory-card operations on the profile through items that act on a button
 * press. Both screens show the name held in Profiles[0] of TheFEDatabase. Each message goes to the
 * name entry first, then to the base menu, and last to the screen's own reaction: the end of a dim
 * shows the name again and back switches the package. Back leads from the delete screen to the
 * manager, and from the manager to the main menu.
 */
#include "fe/shell/ProfileScreens.h"

#include "base/MemoryPool.h"
#include "base/StringHash.h"
#include "feng/FEDatabase.h"
#include "feng/FEMessages.h"
#include "feng/FEngine.h"
#include "feng/screens/FEScreenLinks.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/screens/MemcardOperation.h"
#include "feng/widgets/NameEntry.h"

static const uint32_t kPlayerNameObject = FEHashUpper("Player_Name");

ProfileMenuItem::ProfileMenuItem(uint32_t icon, uint32_t label, uint32_t operation, uint32_t value, uint32_t value2)
    : IconOption(icon, label, 0), Operation(operation), DoneValue(value), FailedValue(value2)
{
    // The screen stays where it is: the item acts on the accept itself, not after an exit.
    ActAtOnce = 1;
}

// Messages other than the button press have no effect here. The operation is only started, and its
// outcome comes back later as messages.
void ProfileMenuItem::Act(const char *package, uint32_t message, FEObject *, uint32_t, uint32_t)
{
    if (message == FE_MESSAGE_BUTTON_PRESSED)
        StartMemcardOperation(package, package, Operation, nullptr, nullptr, DoneValue, FailedValue);
}

ProfileMenuItem *NewPMCreateNew()
{
    return new ("PMCreateNew") ProfileMenuItem(0x56026748u, 0x55423473u, PROFILE_OP_CREATE_NEW);
}

ProfileMenuItem *NewPMLoad()
{
    // Load is the one item that gives its own done and failed values; the other three leave both
    // at 0.
    return new ("PMLoad") ProfileMenuItem(0x2287E063u, 0x0018ECFFu, PROFILE_OP_LOAD, PROFILE_MESSAGE_LOAD_DONE,
                                          PROFILE_MESSAGE_LOAD_FAILED);
}

ProfileMenuItem *NewPMSave()
{
    return new ("PMSave") ProfileMenuItem(0x228B7E32u, 0x001C8ACEu, PROFILE_OP_SAVE);
}

ProfileMenuItem *NewPMDelete()
{
    return new ("PMDelete") ProfileMenuItem(0xB9929709u, 0x56B00632u, PROFILE_OP_DELETE);
}

// An item the pools refused is left out (AddOption takes null as nothing to add).
static ProfileMenuItem *Added(IconScrollerMenu *menu, ProfileMenuItem *item)
{
    // The null test has to come first so that AddOption is called with real items only. An item
    // the menu does not take also comes back as null, so a kept pointer is for an item that is in
    // the menu.
    return item != nullptr && menu->AddOption(item) ? item : nullptr;
}

static void ShowProfileName(const char *package)
{
    FEngPrintf(package, kPlayerNameObject, "%s", TheFEDatabase.Profiles[0].Name);
}

UIProfileManager::UIProfileManager(const FEScreenCreateData *data) : IconScrollerMenu(data)
{
    // Setup has to run before Refresh, which locks or unlocks the SaveItem that Setup stores.
    Setup();
    Refresh();
    FEngSetStringLabel(PackageName, PROFILE_OBJECT_TITLE, PROFILE_TEXT_MANAGER_TITLE);
}

void UIProfileManager::Setup()
{
    Added(this, NewPMCreateNew());
    Added(this, NewPMLoad());
    SaveItem = Added(this, NewPMSave());
    Added(this, NewPMDelete());
}

void UIProfileManager::Refresh()
{
    // SaveItem is null when the item could not be made or added; the rest of the screen is still
    // refreshed then.
    if (SaveItem != nullptr)
        SaveItem->Locked = TheFEDatabase.Profiles[0].IsNamed() ? 0 : 1;
    ShowProfileName(PackageName);
    Scroller.Update(0.0f);
    UpdateHeaderTexts();
    gFEScreenLinks.ShowNavigationButtons(PackageName, Data.HelpBarMask);
}

void UIProfileManager::NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package)
{
    NameEntryNotify(this, message, FEngFindString(PackageName, kPlayerNameObject), nullptr);
    IconScrollerMenu::NotificationMessage(message, object, one, package);
    // An operation may have changed the profile's name, and Save's lock depends on it, so the
    // whole screen is refreshed and not just the name.
    if (message == FE_MESSAGE_ICON_STOP_DIM)
        Refresh();
    else if (message == FE_MESSAGE_PAD_BACK)
        FEngSwitchPackage(PackageName, "UI_Main.fng", nullptr);
}

UIDeleteProfile::UIDeleteProfile(const FEScreenCreateData *data) : IconScrollerMenu(data)
{
    Setup();
    UpdateHeaderTexts();
    FEngSetStringLabel(PackageName, PROFILE_OBJECT_TITLE, PROFILE_TEXT_DELETE_TITLE);
}

// There is no Save item here, hence no lock to keep up to date: after a dim this screen only has
// to show the name again.
void UIDeleteProfile::Setup()
{
    Added(this, NewPMCreateNew());
    Added(this, NewPMDelete());
}

void UIDeleteProfile::NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package)
{
    NameEntryNotify(this, message, FEngFindString(PackageName, kPlayerNameObject), nullptr);
    IconScrollerMenu::NotificationMessage(message, object, one, package);
    if (message == FE_MESSAGE_ICON_STOP_DIM)
        ShowProfileName(PackageName);
    else if (message == FE_MESSAGE_PAD_BACK)
        FEngSwitchPackage(PackageName, PROFILE_MANAGER_PACKAGE, nullptr);
}

MenuScreen *CreateUIProfileManager(const FEScreenCreateData *data)
{
    return new ("CreateUIProfileManager") UIProfileManager(data);
}

MenuScreen *CreateUIDeleteProfile(const FEScreenCreateData *data)
{
    return new ("CreateUIDeleteProfile") UIDeleteProfile(data);
}
