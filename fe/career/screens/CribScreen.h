#pragma once
// The career's home screen ("UI_CareerCrib.fng"): an icon menu over the garage showroom, which
// stands the career car on the crib platform. Its items lead to the city, the world map of
// events, the car select, the shops, a test drive, the rewards, a save and back to the main
// menu. The crib snapshots the profile whenever it goes idle and, when the player leaves for the
// city, saves first only when the profile differs from that snapshot.
#include "feng/widgets/IconScrollerMenu.h"

#include <cstdint>

#define CRIB_PACKAGE "UI_CareerCrib.fng"
#define CRIB_WORLD_MAP_PACKAGE "UI_CareerWorldMap.fng"
#define CRIB_CAR_SELECT_PACKAGE "UI_CareerCarSelect.fng"
#define CRIB_REWARDS_PACKAGE "UI_CribRewardOptionsMain.fng"
#define CRIB_MAIN_MENU_PACKAGE "UI_Main.fng"
#define CRIB_PLATFORM_FILE "FRONTEND\\PLATFORMS\\CRIB01.BIN"
#define CRIB_SHOWROOM_FILE "FRONTEND\\PLATFORMS\\SHOWROOM.BIN"

enum : uint32_t
{
    // Items: icon and label hashes.
    CRIB_ICON_ENTER_CITY = 0xA230CD88u,
    CRIB_LABEL_ENTER_CITY = 0x194EFA7Au,
    CRIB_ICON_WORLD_MAP = 0x22F2CEABu,
    CRIB_LABEL_WORLD_MAP = 0x9C07CA52u,
    CRIB_ICON_CAR_SELECT = 0xA964095Bu,
    CRIB_LABEL_CAR_SELECT = 0x451879E2u,
    CRIB_ICON_CHANGE_PARTS = 0x511F9D75u,
    CRIB_LABEL_CHANGE_PARTS = 0xABB24BBCu,
    CRIB_ICON_TEST_TRACK = 0x7A9B397Au,
    CRIB_LABEL_TEST_TRACK = 0x8513F2C0u,
    CRIB_ICON_REWARDS = 0x49D2E3DEu,
    CRIB_LABEL_REWARDS = 0xCE62C0BFu,
    CRIB_ICON_SAVE = 0x8ADA6FD4u,
    CRIB_LABEL_SAVE = 0x03EC7395u,
    CRIB_ICON_BACK_TO_MAIN = 0xFC39853Fu,
    CRIB_LABEL_BACK_TO_MAIN = 0x046E7D84u,

    // Dialog labels.
    CRIB_LABEL_YES = 0x88579775u,
    CRIB_LABEL_NO = 0xBE503981u,
    CRIB_LABEL_ASK_ENTER_CITY = 0x60B42AFBu,
    CRIB_LABEL_ASK_TEST_DRIVE = 0xB10AE56Fu,
    CRIB_LABEL_ASK_BACK_TO_MAIN = 0xCB5E3178u,
    CRIB_LABEL_TEST_DRIVE_YES = 0xF770u,
    CRIB_LABEL_TEST_DRIVE_NO = 0x61Cu,

    // Messages.
    CRIB_MSG_ENTER_CITY = 0x451E768Eu,
    CRIB_MSG_DECLINED = 0x43DA9FD0u,
    CRIB_MSG_TEST_DRIVE = 0x34DC1BECu,
    CRIB_MSG_TEST_DRIVE_DECLINED = 0x1FAB5998u,
    CRIB_MSG_BACK_TO_MAIN = 0x30ED2368u,
    CRIB_MSG_SAVE_DONE = 0x28C2C1B8u,
    CRIB_MSG_SAVE_FAILED = 0x7D1E4C8Cu,
    CRIB_MSG_MEMCARD_DONE = 0x461A18EEu,
    CRIB_MSG_MEMCARD_FAILED = 0x8867412Du,
    CRIB_MSG_GO_TO_CITY = 0x9A3B571Du,

    CRIB_OBJ_ARROW_LEFT = 0x444969FDu,
    CRIB_OBJ_ARROW_RIGHT = 0x444969FEu,

    // Memory-card operations: the save item's and the save on the way to the city.
    CRIB_MEMCARD_SAVE = 0xC41u,
    CRIB_MEMCARD_CITY_SAVE = 0x151u,

    // The career notification posted when the crib is up.
    CRIB_NOTIFY_KIND = 17,
};

enum
{
    CRIB_ITEMS = 8,
    // The world map is offered from this career stage on.
    CRIB_WORLD_MAP_FIRST_STAGE = 2,
};

// How the crib was reached: set when the career is resumed from the main menu, cleared whenever
// the crib hands control to free roam or the main menu. Front-end state, not saved.
extern uint8_t gCribFromMenu;

class uiCareerCrib : public IconScrollerMenu
{
  public:
    explicit uiCareerCrib(const FEScreenCreateData *data);
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;
    void Setup() override;

  private:
    void Undim();
    void GoToCity();
};

MenuScreen *CreateCareerCrib(const FEScreenCreateData *data);

// While the showroom is up without the crib's platform loaded, the showroom changes its platform
// scene from the main menu's to the crib's.
void SwitchToCribPlatform();

// The notice of a failed save: its label, and the messages its button sends (the crib goes on,
// to the city when the save was the one on the way there).
uint32_t CribSaveFailedLabel();
uint32_t CribSaveFailedSeenMessage(bool toCity);

