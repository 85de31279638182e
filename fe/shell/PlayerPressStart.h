#pragma once
// The two-player press start "2P_PressStart.fng": the quick-race car select pushes it over itself
// before a player of a two-player race chooses; it waits for that player's start press, binds the
// pressing controller to the player and pops itself. Back cancels. Answers go to the car select as
// PRESS_START_ANSWER.
#include "feng/screens/MenuScreen.h"

#include <cstdint>

#define PRESS_START_PACKAGE "2P_PressStart.fng"
#define QR_CAR_SELECT_2P_PACKAGE "UI_QRCarSelect.fng"

enum : uint32_t
{
    PRESS_START_ANSWER = 0x93B596EDu,
    PRESS_START_HEADER_PLAYER_1 = 0xFC6731A6u,
    PRESS_START_HEADER_PLAYER_2 = 0x5BC4BC1Eu,
    PRESS_START_NAME_PLAYER_1 = 0xD87133BCu,
    PRESS_START_NAME_PLAYER_2 = 0xD87133BDu,
};

// What the quick-race car select (fe/shell/UIQRCarSelect.h) shares with the press start: the
// process-wide choosing player (0 or 1), the control mask each player pressed start with (-1 none)
// and the car select's byte that tells it not to push the press start again.
struct TwoPlayerSelectState
{
    int32_t ChoosingPlayer = 0;
    int32_t PlayerMasks[2] = {-1, -1};
    uint8_t PressStartShown = 0;
};
extern TwoPlayerSelectState gTwoPlayerSelect;

// The one controller of a press's control mask: 1, 2, 4 and 8 as they are, else the lowest of
// those bits that is set; 0 when none is.
uint32_t PressStartSingleController(uint32_t mask);

class PlayerPressStart : public MenuScreen
{
public:
    explicit PlayerPressStart(const FEScreenCreateData *data);
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;
    int GetSoundEvent(uint32_t message, FEObject *object, uint32_t parameter, FEPackage *package,
                      int suggested) override;

    uint8_t Ready = 0; // set by the first tick: a press in the screen's first frame is not taken
    uint8_t Done = 0;  // set once the screen has answered

private:
    void PressStart(uint32_t mask);
    void PressBack();
};

MenuScreen *CreatePlayerPressStart(const FEScreenCreateData *data);
