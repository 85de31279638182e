#pragma once
// The main menu of "UI_Main.fng": an icon-scroller menu of five choices (free roam, quick race,
// career, online and options) over the showroom, which shows the player's car. An accept or back
// runs the package's exit animation; the accepted choice acts when it is over.
#include "feng/widgets/IconScrollerMenu.h"

#define MAIN_MENU_PACKAGE "UI_Main.fng"
#define MAIN_MENU_GARAGE_PACKAGE "GarageMain.fng"
#define MAIN_MENU_GARAGE_2P_PACKAGE "GarageMain_2P.fng"
#define MAIN_MENU_OPTIONS_PACKAGE "UI_OptionsMain.fng"
#define MAIN_MENU_CAREER_PACKAGE "UI_StartCareer.fng"

enum : uint32_t
{
    // Icons and title labels of the choices.
    MAIN_MENU_ICON_FREE_ROAM = 0x713D99C1u,
    MAIN_MENU_LABEL_FREE_ROAM = 0x303BB325u,
    MAIN_MENU_ICON_QUICK_RACE = 0x4E6FBB02u,
    MAIN_MENU_LABEL_QUICK_RACE = 0x24909FD7u,
    MAIN_MENU_ICON_CAREER = 0x6F855DD2u,  // FEHashUpper("MM_ICON_CAREER")
    MAIN_MENU_LABEL_CAREER = 0x471D002Au, // FEHashUpper("MM_CAREER")
    MAIN_MENU_ICON_ONLINE = 0x771849A5u,
    MAIN_MENU_LABEL_ONLINE = 0x7B63FF85u,
    MAIN_MENU_ICON_OPTIONS = 0x3058FE37u,
    MAIN_MENU_LABEL_OPTIONS = 0xED1F0B2Cu,
    // The online choice asks its own package to start the login flow.
    MAIN_MENU_START_ONLINE = 0xD05FC3A3u,
    // A dialog over the menu closed: the menu takes input again and comes back.
    MAIN_MENU_COME_BACK = 0x34DC1BCFu,
    // The main menu's free roam: the garage cars it may start with, and the test track.
    MAIN_MENU_FREE_ROAM_CAR_MASK = 8,
    MAIN_MENU_FREE_ROAM_TRACK = 4000,
    // The showroom's display mode for the player's car.
    MAIN_MENU_GARAGE_MODE = 2,
};

enum
{
    MAIN_MENU_CHOICES = 5,
    // Game modes the menu sets.
    MAIN_MENU_GAME_MODE = 2,
    MAIN_MENU_GAME_MODE_OPTIONS = 16,
};

class UIMain : public IconScrollerMenu
{
  public:
    explicit UIMain(const FEScreenCreateData *data);
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;
    void Setup() override;

  private:
    void StartExit(FEPackage *package);
};

MenuScreen *CreateUIMain(const FEScreenCreateData *data);
