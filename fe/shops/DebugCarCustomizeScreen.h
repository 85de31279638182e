#pragma once
// The debug customiser ("UI_DebugCarCustomize.fng"): left and right on its three rows cycle the
// car type, the slot (the part list follows) and the part (which is tried on); accept fits the
// part, back leaves the shop for the car select.
#include "customization/shops/DebugCarCustomizer.h"
#include "feng/screens/MenuScreen.h"

enum : uint32_t
{
    DEBUG_ROW_CAR_TYPE = 0x036DB742u,
    DEBUG_ROW_SLOT = 0x036DB743u,
    DEBUG_ROW_PART = 0x036DB746u,
};

class DebugCarCustomizeScreen : public MenuScreen
{
  public:
    explicit DebugCarCustomizeScreen(const FEScreenCreateData *data);
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;

    // The debug list's current part tried on or fitted at the chosen slot; nothing without one.
    void PreviewCurrent();
    void InstallCurrent();

    DebugCarScreen Lists;
};

MenuScreen *CreateDebugCarCustomizeScreen(const FEScreenCreateData *data);
