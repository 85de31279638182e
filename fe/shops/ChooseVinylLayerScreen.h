#pragma once
// The vinyl layer screen of "UI_ChooseVinylLayer.fng": the car's four vinyl layers as icons.
// Choosing a layer leads to the parts browser for its vinyl (asking first whether to replace or
// remove one already there), the recolour button leads to the paint screen for a vinyl whose
// colours can be remapped, and the shoulder buttons move a layer's vinyl to the neighbouring
// layer. A whole-car vinyl takes every layer: then every item says so and moves and recolouring
// are refused.
#include "feng/widgets/IconScrollerMenu.h"

#include <cstdint>

struct CarPart;

enum : uint32_t
{
    VINYL_LAYER_MESSAGE_REPLACE = 0x51123592u,
    VINYL_LAYER_MESSAGE_REMOVE = 0xE75749D4u,
    VINYL_LAYER_MESSAGE_CHOSEN = 0x9A3B571Du,
    VINYL_LAYER_MESSAGE_RECOLOUR = 0xC519BFC0u,
    VINYL_LAYER_LABEL_WHOLE_CAR = 0x1B3A8DD3u,
    VINYL_LAYER_LABEL_DEFAULT = 0x27B8F0DDu, // + layer - 64; also the icon
    VINYL_LAYER_HELP_RECOLOUR = 0x800000u,
};

class ChooseVinylLayerScreen : public IconScrollerMenu
{
  public:
    explicit ChooseVinylLayerScreen(const FEScreenCreateData *data);
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;
    void UpdateHeaderTexts() override;
    void Setup() override;

    // A layer item was accepted.
    void ChooseLayer(int layer);
    // The vinyl a layer shows: the cart's, else the owned car's; null for none.
    static const CarPart *GetLayerVinyl(int layer);
    // A whole-car vinyl in the cart, or on the owned car while the preview still shows one.
    static bool IsWholeCarShown();
    // A whole-car vinyl in the cart or on any layer of the owned car.
    static bool IsWholeCarInvolved();
    int GetCurrentLayer() const;

  private:
    void MoveLayer(int direction);
    void Recolour();
    void RemoveLayer();
    void StartForward(uint32_t cause);

    uint32_t ExitCause = 0;
};

MenuScreen *CreateChooseVinylLayerScreen(const FEScreenCreateData *data);
