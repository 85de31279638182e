#pragma once
// The accessory and in-car audio parts overlay ("UI_IcePartsOverlay.fng"): the neon overlay over
// the accessory menu, listing every part of its slot the car can take, with the purge preview
// (the purge sound and the car's purge state while it runs) and the hood and door previews.
#include "fe/shops/NeonPartsBrowser.h"

enum : uint32_t
{
    ICE_MESSAGE_PREVIEW_ACTION = 0xC519BFC0u,
    ICE_MESSAGE_PREVIEW_STOP = 0xD871B0A4u,
    ICE_MESSAGE_LAYOUT_BOUGHT = 0x495DC3F0u,   // to the menu: a trunk-audio layout was fitted
    ICE_MESSAGE_COMPONENT_BOUGHT = 0x7FD238FEu, // to the menu: a component was fitted
};

class IcePartsBrowser : public NeonPartsBrowser
{
  public:
    // `build`: the list is built at once (the HUD browser builds its own).
    IcePartsBrowser(const FEScreenCreateData *data, bool build);
    ~IcePartsBrowser() override;
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;
    void BuildPartList() override;
    void Step(int direction) override;

    // Tells the menu what was fitted in the trunk-audio and component modes.
    void NotifyMenu();
    // Opens or closes body part 0..3 of the garage car (part 2 takes part 3 with it).
    void AnimatePart(int part, bool open);
    void SetPurging(bool on);

    uint8_t purging = 0;
    uint8_t PreviewOpen = 0; // the hood or doors are open for the preview
    uint32_t StepStamp = 0;
};

MenuScreen *CreateIcePartsBrowser(const FEScreenCreateData *data);
