#pragma once
// The paint options of the paint screen, by the customisation context's paint mode: the base
// paint, the colours of the vinyl being recoloured, or the first hood decal texture.
#include "feng/widgets/IconOption.h"

#include <cstdint>

struct IconScroller;

enum : uint32_t
{
    PAINT_BASE_LABEL = 0xA3B76154u,
    PAINT_BASE_DESCRIPTION = 0xEF5B4A75u,
    PAINT_VINYL_COLOUR_LABEL = 0xC034CE3Du,
    PAINT_DECAL_ICON = 1137576531u,
    PAINT_DECAL_LABEL = 562467812u,
};

// A paint option (allocation name "CPPaintOption"): the slot it paints, locked when every paint
// of the slot is locked, selectable; no reaction of its own.
class CPPaintOption : public IconOption
{
  public:
    CPPaintOption(int slot, uint32_t icon, uint32_t label, uint32_t description, bool locked);
    // No action of its own.
    void Act(const char *, uint32_t, FEObject *, uint32_t, uint32_t) override {}
};

struct PaintScreen
{
    IconScroller *Scroller;
    uint32_t PaintKind; // the paint kind of the current option's slot
};

// Fills the paint screen's scroller: mode 0 the base paint, mode 1 one option per remap colour
// of the context's vinyl on the current layer (at most the layer's four colour slots; none
// without a vinyl), mode 2 the first hood decal texture. The first option becomes current and
// the screen's paint kind follows its slot ("GLOSS" when there is none). Returns the count.
int BuildPaintOptions(PaintScreen *screen);
