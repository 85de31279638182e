#pragma once
// The accessory and in-car audio menu ("UI_ICEMAIN.fng"). By the shop's accessory mode it lists
// the accessories (tint, bulbs, purge, hydraulics, trunk audio, spinners, hood, doors and the
// neon menu), the trunk-audio layout, the audio components or the component slots the owned
// layout provides. Highlighting an accessory previews it on the garage car (hood or doors open,
// headlights, hydraulics, the purge); an entry with an overlay opens the parts overlay.
#include "feng/widgets/IconScrollerMenu.h"

#include <cstdint>

class PackageCategoryItem;

#define ICE_MENU_PACKAGE "UI_ICEMAIN.fng"
#define ICE_OVERLAY_PACKAGE "UI_IcePartsOverlay.fng"

enum
{
    ACCESSORY_MODE_ACCESSORIES = 0,
    ACCESSORY_MODE_TRUNK_AUDIO = 2,
    ACCESSORY_MODE_COMPONENTS = 3,
    ACCESSORY_MODE_SLOTS = 4,
    ACCESSORY_MODE_SLOTS_AFTER_LAYOUT = 5,
    ACCESSORY_MODE_NEON = 7,
    ACCESSORY_SLOT_DOOR_STYLE = 160,
    ACCESSORY_SLOT_NEON_MENU = 158,
};

enum : uint32_t
{
    ICE_MESSAGE_LEAVE = 0xD05FC3A3u,
    ICE_MESSAGE_STOP_PURGE = 0xC519BFC3u,
    ICE_MESSAGE_PREVIEW_REQUEST = 0xC539A4B0u,
};

// The process flags of the accessory menu: the overlay does not pass back on while the menu has
// closed it. The previews are the garage's own switches: the headlight preview is the showroom
// lights (ShowroomLightsOn), lit while the headlight-bulb entry is highlighted or its overlay is
// open; the hydraulics preview (gGarageHydraulicsPreview, which the garage's car pose reads)
// bounces the car while the hydraulics entry is highlighted or its overlay is open.
struct AccessoryFlags
{
    uint8_t OverlayClosed;
    uint8_t ExitPending;
    uint8_t LeaveBackwards;
};
extern AccessoryFlags gAccessoryFlags;

class IceSelectionScreen : public IconScrollerMenu
{
  public:
    explicit IceSelectionScreen(const FEScreenCreateData *data);
    ~IceSelectionScreen() override;
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;
    void UpdateHeaderTexts() override;
    void Setup() override;

    void BuildMenu();
    void OpenOverlay();
    void CloseOverlay();
    void PreviewAccessory(const PackageCategoryItem *entry, bool on);
    void ShowHoodObjects(bool show);
    PackageCategoryItem *Current() const;

    uint32_t SavedHelp = 0;
    uint8_t FirstEntryFlag = 0;
    const char *OverlayPackage = nullptr;
    uint8_t partOpen = 0;
    uint8_t overlayOpen = 0;
    uint8_t purging = 0;

  private:
    void SetPurging(bool on);
    void SaveHelp(uint32_t label);
    void AddEntry(PackageCategoryItem *entry);
};

MenuScreen *CreateIceSelectionScreen(const FEScreenCreateData *data);
