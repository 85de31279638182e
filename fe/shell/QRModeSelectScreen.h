#pragma once
// The quick race's mode select of "UI_QRModeSelect.fng": an icon menu of the race types over the
// showroom (circuit, drift). Accept chooses the type and runs the package's exit; when it is over
// the set-up flow goes forward, or back after back.
#include "fe/shell/QRScreenHeader.h"
#include "feng/widgets/IconScrollerMenu.h"

enum : uint32_t
{
    // The items' icons and title labels.
    QR_MODE_ICON_CIRCUIT = 0xE9638D3Eu,
    QR_MODE_LABEL_CIRCUIT = 0x93FDEE74u,
    QR_MODE_ICON_DRIFT = 0x00119144u,
    QR_MODE_LABEL_DRIFT = 0xD7162CFAu,
    // The mode select's titles: quick race, two-player, online (game mode 8) and lobby (512).
    QR_MODE_TITLE = 0x05416105u,
    QR_MODE_TITLE_TWO_PLAYER = 0xEF9F780Du,
    QR_MODE_TITLE_ONLINE = 0xB6068C57u,
    QR_MODE_TITLE_LOBBY = 0x47B276EFu,
    QR_MODE_SOUND_SCHEME_ONLINE = 0x36BEC45Fu,
    // The race types the items choose.
    QR_RACE_TYPE_CIRCUIT = 0,
    QR_RACE_TYPE_DRIFT = 3,
    // The showroom's display mode for the player's car.
    QR_GARAGE_DISPLAY_MODE = 2,
};

class UIQRModeSelect : public IconScrollerMenu
{
  public:
    explicit UIQRModeSelect(const FEScreenCreateData *data);
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;
    // The base's sounds without the left and right ones.
    int GetSoundEvent(uint32_t message, FEObject *object, uint32_t parameter, FEPackage *package,
                      int suggested) override;
    void Setup() override;
};

MenuScreen *CreateUIQRModeSelect(const FEScreenCreateData *data);

