#pragma once
// The career's car dealership "UI_CareerCarLot.fng": the stock cars the career has unlocked, one
// shown at a time in the garage. Confirming a car makes it the player's car and returns the player
// to the career's free roam; the player cannot leave without a car in the first career slot.
#include "fe/garage/CarSelectList.h"
#include "feng/screens/MenuScreen.h"

#include <cstdint>

#define CAREER_CAR_LOT_PACKAGE "UI_CareerCarLot.fng"

enum : uint32_t
{
    CAR_LOT_MSG_YES = 0xD05FC3A3u,
    CAR_LOT_MSG_NO = 0x34DC1BCFu,
    CAR_LOT_MSG_OK = 0x34DC1BECu,
    CAR_LOT_MSG_LEAVE = 0x9A3B571Du,
    CAR_LOT_MSG_TEST_TRACK = 0x51123592u,
    CAR_LOT_MSG_STAY = 0x1FAB5998u,
    CAR_LOT_MSG_MEMCARD_DONE = 0x461A18EEu,
    CAR_LOT_MSG_MEMCARD_FAILED = 0x8867412Du,
    CAR_LOT_LABEL_CONFIRM = 0x12EBB406u,
    CAR_LOT_LABEL_LEAVE = 0xD76E0B5Au,
    CAR_LOT_LABEL_NO_CAR = 0x272EBEBAu,
};

enum
{
    CAR_LOT_MODE_CONFIRM = 3,
    CAR_LOT_MODE_DONE = 6,
    CAR_LOT_LIST_MASK = 8,
    CAR_LOT_FREE_ROAM_TRACK = 4000,
};

class UICareerCarLot : public MenuScreen
{
  public:
    explicit UICareerCarLot(const FEScreenCreateData *data);
    ~UICareerCarLot() override;
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;

    void SetMode(int mode);
    static int NextMode(int mode);
    void BuildList(uint32_t mask);
    void Refresh();
    void Step(uint32_t padMessage);

    int32_t lotMode = 0;
    CarSelectList List;
    int32_t chosenCarKey = 0;
    int32_t careerCarKey = 0;
    int32_t player = 0;
    uint8_t ready = 0;
    uint8_t backAllowed = 1;

  private:
    void Undim();
    void LaunchFreeRoam();
};

// Whether a car type may be sold by the career's dealer: it exists, the front end offers it
// (flag 2) and the career has unlocked it.
bool IsCareerCarLotType(int carTypeIndex);

MenuScreen *CreateCareerCarLot(const FEScreenCreateData *data);
