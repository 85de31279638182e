#pragma once
// The paint screen of "UI_Paint.fng": an icon strip of the slots the shop paints (the body, a
// vinyl's colours or the decal colour) and, for the chosen slot, a grid of colour swatches. Every
// move in the grid tries the colour on the garage car; accepting asks and buys it. Body paints
// switch between the GLOSS and METAL groups with the shoulder buttons. In career free roam a
// paint is paid for (and refused when the cash does not reach its price); elsewhere it is free.
// From the world's shops buying or backing out leaves for the city, from the crib and the car
// selects they go back to the previous shop screen.
#include "customization/paint/PaintSwatches.h"
#include "feng/widgets/IconScrollerMenu.h"

#include <cstdint>

struct CarPart;

enum : uint32_t
{
    PAINT_MESSAGE_BUY = 0xD05FC3A3u,
    PAINT_MESSAGE_DECLINE = 0x34DC1BCFu,
    PAINT_MESSAGE_REFUSAL_DONE = 0x34DC1BECu,
    PAINT_MESSAGE_OPENING_DONE = 0x2101DCC5u,
    PAINT_MESSAGE_VINYL_DONE = 0x51123592u,
    PAINT_NONE_OBJECT = 0x23A43844u,     // "no paints here"
    PAINT_SWATCH_PANEL = 0xDB285767u,
    PAINT_ITEM_ARROWS = 0xDF422345u,
    PAINT_GROUP_BLINK = 0x9BA6D658u,
    PAINT_PRICE_PANEL = 0x0013C45Eu,
    PAINT_HELP_MASK_SWATCHES = 641u,
    PAINT_LABEL_NOT_ENOUGH_CASH = 0xD1AC60BEu,
};

// One swatch: the paint, the slot it paints and its object.
struct PaintSwatchNode
{
    const CarPart *Part;
    int32_t Slot;
    FEObject *Object;
};

// A colour chosen for one of a vinyl's colour slots.
struct PaintChosenColour
{
    const CarPart *Part;
    int32_t Slot;
};

class ChoosePaintScreen : public IconScrollerMenu
{
  public:
    explicit ChoosePaintScreen(const FEScreenCreateData *data);
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;
    void UpdateHeaderTexts() override;
    void Setup() override;

    // The slot of the current item; 169 without one.
    int GetCurrentSlot() const;
    // The paint under the cursor; null without swatches.
    const CarPart *GetCurrentPaint() const;
    // Builds the swatches of the current item's slot in `Group`; returns how many.
    int BuildSwatches();
    // Accept on an item: the swatch grid of its slot (false, in the item strip, without swatches).
    bool EnterSwatchMode();
    // Whether the slot may be painted on the owned car; else the label of the reason.
    static bool CanPaintSlot(int slot, uint32_t *reason);

    FEObject *LeftTrigger = nullptr;
    FEObject *RightTrigger = nullptr;
    PaintSwatchNode Swatches[PAINT_SWATCH_OBJECTS] = {};
    PaintChosenColour ChosenColours[4] = {};
    int32_t ChosenColourCount = 0;
    int32_t CurrentSwatch = -1; // the place of the swatch under the cursor
    FEObject *PaintText = nullptr;
    FEObject *Marker = nullptr;
    uint32_t Group;
    int32_t Columns = PAINT_SWATCH_COLUMNS;
    int32_t SwatchCount = 0;
    float MarkerOffset[2] = {152.0f, 165.0f};
    uint8_t SwatchMode = 0;
    uint8_t Initialised = 0;
    uint8_t OpenHoodPending = 0;
    uint8_t GroupFromPart = 0;
    PaintSwatchObjects SwatchObjects;

  private:
    void MoveTo(int place);
    void TryOnCurrent();
    void ShowPrice();
    void MoveMarker();
    void SwitchGroup(uint32_t message);
    void Buy();
    void Leave();
    void StopDimming();
};

MenuScreen *CreateChoosePaintScreen(const FEScreenCreateData *data);
