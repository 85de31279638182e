/*
 * Turns the session's paint mode into the options of the paint screen. Each option carries the
 * slot it paints as its value, and that value is what later yields the screen's paint kind. The
 * steps depend on their order: options are added first, then one is made current, then the
 * scroller is laid out and the paint kind read from the current option.
 */
#include "customization/paint/PaintOptions.h"

#include "base/FEHashFormat.h"
#include "base/StringHash.h"
#include "cars/parts/CarPart.h"
#include "cars/parts/CarSlots.h"
#include "customization/shops/CustomizationContext.h"
#include "customization/widgets/IconScroller.h"
#include "customization/shops/ShopPartQuestions.h"
#include "customization/shops/ShopSlotMaps.h"

enum
{
    VINYL_COLOURS_PER_LAYER = 4,
};

// The vinyl's attribute of its recolourable colours, hashed before main.
static const uint32_t sRemapColoursKey = bStringHash("NUMREMAPCOLOURS");

CPPaintOption::CPPaintOption(int slot, uint32_t icon, uint32_t label, uint32_t description, bool locked)
    : IconOption(icon, label, description, slot)
{
    Locked = locked ? 1 : 0;
    Selectable = 1;
}

static void AddPaintOption(IconScroller *scroller, int slot, uint32_t icon, uint32_t label, uint32_t description)
{
    // The lock is worked out once, when the option is built, and is not refreshed here afterwards.
    CPPaintOption *option = new ("CPPaintOption") CPPaintOption(slot, icon, label, description, AreAllPaintsLocked(slot));
    if (option != nullptr)
        scroller->AddOption(option, true);
}

int BuildPaintOptions(PaintScreen *screen)
{
    if (screen == nullptr || screen->Scroller == nullptr)
        return 0;
    IconScroller *scroller = screen->Scroller;
    const ShopSession &context = TheShopSession;
    switch (context.paintMode)
    {
    case PAINT_MODE_VINYL_LAYERS:
        if (context.colourVinyl != nullptr)
        {
            // A vinyl asking for 6 colours gets options 1 to 4, and one with 0 gets none. The
            // colour number is 1-based both in the slot lookup and in the icon name.
            int n = (int)context.colourVinyl->GetAttribute(sRemapColoursKey, 0);
            // The data may ask for more colours than a layer has slots for.
            if (n > VINYL_COLOURS_PER_LAYER)
                n = VINYL_COLOURS_PER_LAYER;
            for (int i = 1; i <= n; i++)
                AddPaintOption(scroller, GetVinylColourSlot(context.paintLayer, i), FEHashFormat("PAINT_ICON_%d", i),
                               PAINT_VINYL_COLOUR_LABEL, 0);
        }
        break;
    case PAINT_MODE_PARTS_BROWSER:
        AddPaintOption(scroller, CARSLOT_DECAL_HOOD_TEX0, PAINT_DECAL_ICON, PAINT_DECAL_LABEL, 0);
        break;
    default:
        AddPaintOption(scroller, CARSLOT_BASE_PAINT, 0, PAINT_BASE_LABEL, PAINT_BASE_DESCRIPTION);
        break;
    }
    // A selection the scroller already has is kept; only a scroller without one starts at its
    // first item.
    if (scroller->Current == nullptr)
        scroller->Current = scroller->GetItem(1);
    scroller->Layout();
    const IconOption *current = scroller->GetCurrentOption();
    screen->PaintKind = current != nullptr ? GetPaintKindForSlot(current->Value) : bStringHash("GLOSS");
    // This is the scroller's own count, so options it held before the call are included.
    return scroller->Count();
}
