#pragma once
// The two option sub-pages: the PC customise list ("UI_PC_Customize_Options.fng", every render
// option the device offers and vertical sync), reached from the display page of the options or
// of the pause options and going back to the one it came from; and the force-feedback list of
// the options player ("UI_Wheel_Options.fng"), reached from the player page.
#include "feng/widgets/UIWidgetMenu.h"

#include <cstdint>

class UIPCCustomizeOptionsScreen : public UIWidgetMenu
{
  public:
    explicit UIPCCustomizeOptionsScreen(const FEScreenCreateData *data);
    void BuildPCCustomizePage();
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;
    int GetSoundEvent(uint32_t message, FEObject *object, uint32_t parameter, FEPackage *package,
                      int suggested) override;

    uint32_t ExitCause = 0;
};

class UIWheelOptionsMenu : public UIWidgetMenu
{
  public:
    explicit UIWheelOptionsMenu(const FEScreenCreateData *data);
    void BuildWheelPage();
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;
    int GetSoundEvent(uint32_t message, FEObject *object, uint32_t parameter, FEPackage *package,
                      int suggested) override;

    uint32_t ExitCause = 0;
};

MenuScreen *CreateUIPCCustomizeOptionsScreen(const FEScreenCreateData *data);
MenuScreen *CreateUIWheelOptionsMenu(const FEScreenCreateData *data);
