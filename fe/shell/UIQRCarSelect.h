#pragma once
// The car select of the quick race and of the online and LAN races ("UI_QRCarSelect.fng",
// "UI_OLCarSelect.fng"): the choosing player's garage cars, one shown at a time in the garage.
// Accept asks for the transmission when the player wants to be asked, stores the choice and then
// starts the race, hands over to the second player of a two-player quick race, or goes on to the
// online menu. Customise opens the shop for the car; in the my-cars mode it deletes a tuned car.
#include "fe/garage/CarSelectList.h"
#include "feng/screens/MenuScreen.h"

#include <cstdint>

#define QR_CAR_SELECT_SCREEN_PACKAGE "UI_QRCarSelect.fng"
#define OL_CAR_SELECT_PACKAGE "UI_OLCarSelect.fng"
#define OL_CAR_LOT_PACKAGE "UI_OLCarLot.fng"

enum : uint32_t
{
    QR_CAR_SELECT_MSG_MANUAL = 0x5F5E3886u,
    QR_CAR_SELECT_MSG_AUTOMATIC = 0x1A2826E1u,
    QR_CAR_SELECT_MSG_CHOSEN = 0xBA5B5FCEu,
    QR_CAR_SELECT_MSG_DELETE = 0x51123592u,
    QR_CAR_SELECT_MSG_CUSTOMIZE = 0xC519BFC0u,
    QR_CAR_SELECT_MSG_PRESS_START_BACK = 0x93B596EDu,
    QR_CAR_SELECT_MSG_MEMCARD_DONE = 0x461A18EEu,
    QR_CAR_SELECT_MSG_MEMCARD_FAILED = 0x8867412Du,
    QR_CAR_SELECT_MSG_CONFIRM_ONLINE = 0x43A743AAu,
    QR_CAR_SELECT_MSG_CONFIRM_LOBBY = 0x43A743ABu,
    QR_CAR_SELECT_TRANSMISSION_LABEL = 0x30003D27u,
    QR_CAR_SELECT_DELETE_LABEL = 0x367161F5u,
    QR_CAR_SELECT_GARAGE_FULL_LABEL = 0x91921A8Du,
    QR_CAR_SELECT_HEADER = 0x42ADB44Cu,
};

enum
{
    QR_CAR_SELECT_LIST_MASK = 8,     // the garage flag of the listed cars
    QR_CAR_FILTER_ALL = 1,
    QR_CAR_FILTER_MEMCARD = 2,
    QR_CAR_FILTER_STOCK = 3,
    QR_CAR_FILTER_CAR_LOT = 16,
    GAME_MODE_MY_CARS = 32,
    GAME_MODE_ONLINE_CAR_LOT = 256,
};

class UIQRCarSelect : public MenuScreen
{
  public:
    explicit UIQRCarSelect(const FEScreenCreateData *data);
    ~UIQRCarSelect() override;
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;
    int GetSoundEvent(uint32_t message, FEObject *object, uint32_t parameter, FEPackage *package,
                      int suggested) override;

    void SetPlayer(int player);
    void BuildList(uint32_t mask);
    void Rebuild();
    void Refresh();
    void Step(uint32_t padMessage);
    void DeleteCurrentCar();
    void AskTransmission();
    void ShowRaceModeText(const GarageCar *car);

    uint8_t PressStartShown = 0;
    uint8_t PushPressStart = 1;
    uint8_t SkipFrame = 1;
    CarSelectList List;
    int32_t Player = 0;
    int32_t DialogResult = 0;
    FEObject *TriggerIcons[2] = {};
    uint8_t ArrowLeftShown = 1, ArrowRightShown = 1;
    uint8_t Ready = 0;
    uint32_t RememberedCarKey = 0;
    uint8_t MemcardPending = 0;

  private:
    bool IsOwnPort() const;
    void Accept();
    void Customize();
    void Back();
    void StartRace();
    void ChooseCar();
    uint32_t CurrentKey() const { return List.Current != nullptr ? (uint32_t)List.Current->CarKey : 0; }
};

// The choosing player's car filter (1, 2, 3 or 16), kept per player.
void SetPlayerCarFilter(int value);
int GetPlayerCarFilter(int player);
// 504 in the online game modes (8 and 256), else 1.
uint32_t GetCarListModeMask();
// The active car select, or null.
UIQRCarSelect *FindQRCarSelect();

MenuScreen *CreateUIQRCarSelect(const FEScreenCreateData *data);
