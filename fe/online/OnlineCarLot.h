#pragma once
// The online car lot and the game room's two viewers. The car lot ("UI_OLCarLot.fng") is a step
// of the customisation flow: the player browses the stock cars and, once a car is confirmed, the
// car being customised online is rebuilt as that car type when the screen goes. The car viewer
// ("UI_OL_ViewCar.fng") shows another player's car with its logos and three ratings; the track
// viewer ("UI_OL_ViewTrack.fng") shows the room's track and its map. Both viewers dim the game
// room and switch its input off while they are open, close with their closing animation, and
// then tell the room (messages 9 and 10).
#include "fe/garage/CarSelectList.h"
#include "fe/shell/UIQRCarSelect.h"
#include "fe/shell/UIQRTrackSelect.h"

#include <cstdint>

class GarageCar;
class RideInfo;

#define OL_VIEW_CAR_PACKAGE "UI_OL_ViewCar.fng"
#define OL_VIEW_TRACK_PACKAGE "UI_OL_ViewTrack.fng"
#define OL_GAME_ROOM_PC_PACKAGE "PC_OL_GameRoom.fng"

enum : uint32_t
{
    OL_CAR_LOT_MSG_YES = 0x43A743AAu,
    OL_CAR_LOT_MSG_YES_TOO = 0x43A743ABu,
    OL_CAR_LOT_MSG_NO = 0x1190B316u,
    OL_CAR_LOT_CONFIRM_LABEL = 0x85215BC6u,     // "%s" the current car type, "%s" the highlighted car
    OL_CAR_LOT_CUSTOMIZE_LABEL = 0xE0F68E78u,
    OL_CAR_LOT_HEADER_LABEL = 0x087FEA07u,
    OL_VIEWER_ARGUMENT = 0xFB226531u,
    OL_VIEW_CAR_TITLE = 0x42ADB44Cu,
    OL_VIEWER_DIM_OBJECT = 0x47FF4E7Cu,
    OL_MSG_EXIT_COMPLETE = 0xE1FDE1D1u,
    OL_GAME_ROOM_MSG_CAR_VIEWER_CLOSED = 9,
    OL_GAME_ROOM_MSG_TRACK_VIEWER_CLOSED = 10,
};

// The car the car viewer shows: the game room's selected player's car (the room sets it before it
// pushes the viewer); null shows none.
extern const RideInfo *gOnlineViewedCar;

// The car being customised online (the customisation session's car while it runs), or null.
GarageCar *GetOnlineCarRecord();

class uiOnlineCarLot : public UIQRCarSelect
{
  public:
    explicit uiOnlineCarLot(const FEScreenCreateData *data);
    // With a chosen car: rebuilt as the current car type when that changed (keeping its key and
    // race mode, marked as an extra car), shown in the garage, made player 1's selected car, and
    // the customisation session started on it again.
    ~uiOnlineCarLot() override;
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;
    // Left and right make no sound of their own: a browse that moves plays its own.
    int GetSoundEvent(uint32_t message, FEObject *object, uint32_t parameter, FEPackage *package,
                      int suggested) override;

    // One car towards the first (PAD_LEFT) or the last (PAD_RIGHT); nothing at that end.
    void Browse(uint32_t padMessage);
    // Back to the customisation flow's previous screen through its manager (once).
    void Leave();

    GarageCar *ChosenCar = nullptr;
    int32_t CurrentCarType = -1;
    uint8_t Leaving = 0;

  private:
    void Confirm();
    void ShowBrowseState();
};

class uiOnlineViewCar : public MenuScreen
{
  public:
    explicit uiOnlineViewCar(const FEScreenCreateData *data);
    ~uiOnlineViewCar() override;
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;
    int GetSoundEvent(uint32_t message, FEObject *object, uint32_t parameter, FEPackage *package,
                      int suggested) override;

    FEObject *Logo = nullptr;
    FEObject *Badge = nullptr;
    FESlider Ratings[CAR_SELECT_RATING_SLIDERS];
    uint8_t Done = 0;
};

class uiOnlineViewTrack : public UIQRTrackSelect
{
  public:
    explicit uiOnlineViewTrack(const FEScreenCreateData *data);
    ~uiOnlineViewTrack() override;
    // Only the viewer's own messages: the room's track is shown, never changed.
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;

    const QRTrackEntry *RememberedItem = nullptr;
    int32_t RememberedTrack = 0;
    uint8_t Done = 0;

  private:
    void HideListEnds();
};

MenuScreen *CreateUIOnlineCarLot(const FEScreenCreateData *data);
MenuScreen *CreateUIOnlineViewCar(const FEScreenCreateData *data);
MenuScreen *CreateUIOnlineViewTrack(const FEScreenCreateData *data);

// The three screens in the screen factory (car lot 0x405, viewers 0x400 on the help bar).
void RegisterOnlineCarLotScreens();
// The customisation categories offer the car lot while a car is customised online and the lot's
// package and screen are there.
void InstallOnlineCarLotLinks();
