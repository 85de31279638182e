#pragma once
// The two profile screens: the profile manager ("UI_ProfileManager.fng": create, load, save and
// delete the profile through the memory-card operation) and the delete-profile screen
// ("UI_Deleteprofile.fng"). Both are icon menus whose items run the operation with their own
// package as the from- and the target package.
#include "feng/widgets/IconOption.h"
#include "feng/widgets/IconScrollerMenu.h"

#include <cstdint>

#define PROFILE_MANAGER_PACKAGE "UI_ProfileManager.fng"
#define DELETE_PROFILE_PACKAGE "UI_Deleteprofile.fng"

enum : uint32_t
{
    PROFILE_OBJECT_TITLE = 0x42ADB44Cu,
    PROFILE_TEXT_MANAGER_TITLE = 0xBCB18F38u,
    PROFILE_TEXT_DELETE_TITLE = 0x4AF2E79Eu,
    PROFILE_MESSAGE_LOAD_DONE = 0x3A2BE557u,
    PROFILE_MESSAGE_LOAD_FAILED = 0x8867412Du,
    // The operation codes of the items (kind in bits 4-7, finish 1: the screen stays).
    PROFILE_OP_CREATE_NEW = 0x0861u,
    PROFILE_OP_LOAD = 0x0C11u,
    PROFILE_OP_SAVE = 0x4A51u,
    PROFILE_OP_DELETE = 0x0831u,
};

// One item of the profile screens: on an accept it runs its memory-card operation from the
// package it belongs to (the operation's answer messages are queued back to that package).
class ProfileMenuItem : public IconOption
{
  public:
    ProfileMenuItem(uint32_t icon, uint32_t label, uint32_t operation, uint32_t value = 0, uint32_t value2 = 0);
    void Act(const char *package, uint32_t message, FEObject *object, uint32_t param1, uint32_t param2) override;

    uint32_t Operation;
    uint32_t DoneValue;
    uint32_t FailedValue;
};

// The items by allocation name; null when the pools refuse.
ProfileMenuItem *NewPMCreateNew();
ProfileMenuItem *NewPMLoad();
ProfileMenuItem *NewPMSave();
ProfileMenuItem *NewPMDelete();

class UIProfileManager : public IconScrollerMenu
{
  public:
    explicit UIProfileManager(const FEScreenCreateData *data);
    void Setup() override;
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;
    // The Save item is locked while the profile has no name; the name, the items and the
    // headers are shown again and the help bar gets the screen's buttons.
    void Refresh();

    ProfileMenuItem *SaveItem = nullptr;
};

class UIDeleteProfile : public IconScrollerMenu
{
  public:
    explicit UIDeleteProfile(const FEScreenCreateData *data);
    void Setup() override;
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;
};

MenuScreen *CreateUIProfileManager(const FEScreenCreateData *data);
MenuScreen *CreateUIDeleteProfile(const FEScreenCreateData *data);
