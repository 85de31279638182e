#pragma once
// The demo quick-race car select of "MU_QuickRaceCarSelect.fng": the garage shows the car, and the
// package's start message launches the race from the boot record's settings.
#include "feng/screens/MenuScreen.h"

#define QR_CAR_SELECT_PACKAGE "MU_QuickRaceCarSelect.fng"

enum : uint32_t
{
    QR_CAR_SELECT_START_RACE = 0xED5A2448u,  // the package's "start the race"
    QR_CAR_SELECT_AUTOMATIC = 0x1A2826E1u,   // automatic transmission, leaving the garage
    QR_CAR_SELECT_MANUAL = 0x5F5E3886u,      // manual transmission
};

class QRCarSelectScreen : public MenuScreen
{
  public:
    explicit QRCarSelectScreen(const FEScreenCreateData *data);
    ~QRCarSelectScreen() override;
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;

    bool Started = false; // the race was asked for; later starts are ignored
};

MenuScreen *CreateQRCarSelectScreen(const FEScreenCreateData *data);
// The race-launch screens in the screen factory.
void RegisterRaceLaunchScreens();
