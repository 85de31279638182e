#pragma once
// The decal overlay ("UI_DecalsOverlayInvis.fng" or "UI_DecalsOverlay.fng") over the decal tree
// for one decal place: a vertical list of the decals that fit there, led by "no decal". Each move
// shows the decal on the garage car; accepting asks to put it into the cart (refused when it is
// already there or, in career free roam, when the cash does not reach it), or on "no decal" to
// take the place's decal off.
#include "customization/paint/DecalPartList.h"
#include "feng/screens/MenuScreen.h"
#include "feng/widgets/FEScrollBar.h"

#include <cstdint>

struct CarPart;

enum : uint32_t
{
    DECAL_LABEL_ALREADY_INSTALLED = 0xDA15D7E5u,
    DECAL_LABEL_NOT_ENOUGH_CASH = 0xD1AC60BEu,
    DECAL_LABEL_NOTHING_TO_REMOVE = 0x091BB4EAu,
    DECAL_LABEL_NO_DECAL = 0x2B5ABCF4u,
    DECAL_MESSAGE_ADD = 0xD05FC3A3u,
    DECAL_MESSAGE_TAKE_OFF = 0xE75749D4u,
    DECAL_MESSAGE_UNDIM = 0x251BF83Eu,
    DECAL_MESSAGE_DIM = 0x96DDA9E6u,
    DECAL_MESSAGE_OVERLAY_DONE = 0x9FBBD1D4u,
};

class ChooseDecalScreen : public MenuScreen
{
  public:
    explicit ChooseDecalScreen(const FEScreenCreateData *data);
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;
    // Only up and down make a sound.
    int GetSoundEvent(uint32_t message, FEObject *object, uint32_t parameter, FEPackage *package,
                      int suggested) override;

    // The list of the slot's decals; the cursor on the slot's current decal.
    void BuildList();
    void UpdateTexts();
    // The decal under the cursor; null on the first entry ("no decal").
    const CarPart *GetCurrentDecal() const;
    int EntryCount() const { return Decals.Count() + 1; }

    int32_t Slot;
    FEScrollBar ScrollBar;
    DecalPartList Decals;
    int32_t Cursor = 0; // 0: no decal, n: the n-th decal
    uint8_t Closing = 0;
    uint8_t Ready = 0;
    uint8_t ByName = 0;
    const CarPart *Shown = nullptr;
    int32_t Counter = 0;

  private:
    void Move(int direction);
    void Accept();
    void AskDialog(int buttons, uint32_t text, uint32_t yes);
};

MenuScreen *CreateChooseDecalScreen(const FEScreenCreateData *data);
