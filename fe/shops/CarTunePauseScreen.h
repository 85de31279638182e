#pragma once
// The dyno main menu ("UI_PerformanceDyno_MAIN.fng"). On the dyno: tune, test drive, another dyno
// run, change the set, save the sets (only while a set differs from the car's) and leave. While
// test-driving it is the drive's pause menu: resume, quit, tune, back to the dyno, options and
// leave. Leaving asks to save changed sets first.
#include "fe/shops/TuningMenuScreen.h"

enum
{
    DYNO_ITEM_RESUME = 1,
    DYNO_ITEM_QUIT,
    DYNO_ITEM_TUNE,
    DYNO_ITEM_BACK_TO_DYNO,
    DYNO_ITEM_OPTIONS,
    DYNO_ITEM_LEAVE,
    DYNO_ITEM_TEST_DRIVE,
    DYNO_ITEM_RUN,
    DYNO_ITEM_CHANGE_SET,
    DYNO_ITEM_SAVE,
};

class CarTunePauseScreen : public TuningMenuScreen
{
  public:
    explicit CarTunePauseScreen(const FEScreenCreateData *data);
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;
    // The base header texts, then the chosen set's name.
    void UpdateHeaderTexts() override;
    void Setup() override;

    void Act(int item, uint32_t one);
    void Leave();
    bool HasItem(int item) const;

    uint32_t ExitMessage = 0;
    uint8_t SaveStarted = 0;
};

MenuScreen *CreateCarTunePauseScreen(const FEScreenCreateData *data);
