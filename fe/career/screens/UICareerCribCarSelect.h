#pragma once
// The crib's car select "UI_CareerCarSelect.fng": the player's career car slots one at a time in
// the garage (a car, an empty disc, or a locked disc with the lock model), the car's reputation
// meter and ratings, and the choice of another career car as the current one. Leaving runs the
// package's exit and returns to the crib.
#include "cars/ride/RideInfo.h"
#include "fe/garage/CarSelectList.h"
#include "feng/screens/MenuScreen.h"

#include <cstdint>

#define CAREER_CRIB_CAR_SELECT_PACKAGE "UI_CareerCarSelect.fng"

enum : uint32_t
{
    CRIB_CAR_MSG_YES = 0xD05FC3A3u,
    CRIB_CAR_LABEL_LOCKED = 0x2415BE66u,
    CRIB_CAR_LABEL_EMPTY = 0xCF3B2D70u,
    CRIB_CAR_LABEL_CURRENT = 0x7EE84E4Eu,
    CRIB_CAR_LABEL_CHANGE = 0x1231C38Fu,
};

enum
{
    CRIB_CAR_SLOTS = 5,
};

// One career slot of the player's garage.
struct cribSelectableCar
{
    uint8_t slotLocked;
    uint8_t slotEmpty;
    uint32_t Key;
    int32_t CarType; // -1 without a car
    RideInfo Ride;   // filled for a slot with a car
};

class UICareerCribCarSelect : public MenuScreen
{
  public:
    explicit UICareerCribCarSelect(const FEScreenCreateData *data);
    ~UICareerCribCarSelect() override;
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;

    void BuildList();
    void Refresh();
    void Step(uint32_t padMessage);
    cribSelectableCar *Current() { return Count > 0 ? &Slots[Position - 1] : nullptr; }

    cribSelectableCar Slots[CRIB_CAR_SLOTS];
    int32_t Count = 0;
    int32_t Position = 1;
    CarSelectList Widgets; // the scroll bar and the rating sliders
    int32_t StepTicks = 0;
    uint8_t StepPending = 0;
    int32_t player = 0;
    uint8_t ready = 0;
    uint32_t BackMessage = 0;
    uint32_t lastStepMessage;

  private:
    void HandOver();
    void Accept();
};

MenuScreen *CreateCareerCribCarSelect(const FEScreenCreateData *data);
