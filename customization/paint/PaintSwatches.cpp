/*
 * Covers the swatch grid from choosing paints to showing them. Paints are thinned out to fixed
 * places in their group, each pick can be turned into a packed colour, and the colours are given
 * to the package's swatch objects. Cursor moves are pure arithmetic on a place number. Find has to
 * run before Show, because Show writes to the object pointers that Find stores.
 */
#include "customization/paint/PaintSwatches.h"

#include "base/StringHash.h"
#include "cars/parts/CarPart.h"
#include "feng/FEObject.h"
#include "feng/screens/FEngFunctions.h"

#include <cstdio>

// The places within a group whose paints become swatches.
static const int sGlossPlaces[PAINT_SWATCH_PICKS_MAX] = {3, 8, 33, 35, 41};
// Both place tables must be in rising order, since the picking loop goes through the paints once
// and waits for one wanted place at a time.
static const int sOtherPlaces[3] = {5, 13, 25};

int PickPaintSwatches(const CarPart *const *paints, int count, uint32_t group, bool (*available)(const CarPart *paint),
                      const CarPart **out)
{
    if (paints == nullptr || out == nullptr)
        return 0;
    const bool gloss = group == bStringHash("GLOSS");
    const int *places = gloss ? sGlossPlaces : sOtherPlaces;
    const int placeCount = gloss ? PAINT_SWATCH_PICKS_MAX : 3;
    int picked = 0;
    int place = 0; // the place within the group of the next paint of the group
    int next = 0;  // the next wanted place
    for (int i = 0; i < count && next < placeCount; i++)
    {
        const CarPart *paint = paints[i];
        // Paints of other groups do not advance the place, so places are counted from 0 within the
        // group, however the groups are mixed in the list.
        if (paint == nullptr || paint->GetBaseNameKey() != group)
            continue;
        if (place == places[next])
        {
            // Moving on before the availability test is what makes a locked paint use up its
            // place. A GLOSS group of 36 paints reaches places 3, 8, 33 and 35 and so gives at
            // most four picks.
            next++;
            if (available == nullptr || available(paint))
                out[picked++] = paint;
        }
        place++;
    }
    return picked;
}

uint32_t SwitchPaintGroup(uint32_t group)
{
    static const uint32_t gloss = bStringHash("GLOSS");
    static const uint32_t metal = bStringHash("METAL");
    if (group == gloss)
        return metal;
    if (group == metal)
        return gloss;
    return group;
}

bool IsBodyPaintGroup(uint32_t group)
{
    return group == bStringHash("GLOSS") || group == bStringHash("METAL") || group == bStringHash("PEARL");
}

// A colour channel: the display value when the paint has one, else the paint's own.
static uint32_t Channel(const CarPart *paint, const char *display, const char *own)
{
    // The choice is made for each channel separately, so a paint may mix display and own values.
    const uint32_t value = paint->HasAttribute(bStringHash(display)) ? paint->GetAttribute(bStringHash(display), 0)
                                                                    : paint->GetAttribute(bStringHash(own), 0);
    // Without the limit, a value above 255 would run into the next channel when shifted.
    return value > 255 ? 255 : value;
}

uint32_t GetPaintSwatchColour(const CarPart *paint)
{
    if (paint == nullptr)
        return 0xFF000000u;
    const uint32_t r = Channel(paint, "DISPRED", "RED");
    const uint32_t g = Channel(paint, "DISPGREEN", "GREEN");
    const uint32_t b = Channel(paint, "DISPBLUE", "BLUE");
    return 0xFF000000u | r << 16 | g << 8 | b;
}

int MovePaintSwatch(int place, int count, int columns, PaintSwatchMove move)
{
    if (count <= 0 || columns <= 0 || place < 0 || place >= count)
        return place;
    const int row = place / columns;
    const int column = place % columns;
    // Rounds up so that a partial row counts: 45 swatches in 20 columns make 3 rows.
    const int rows = (count + columns - 1) / columns;
    const int rowStart = row * columns;
    // The last row ends at the last swatch: with 45 swatches, place 42 has the row 40 to 44, so
    // right from 44 goes to 40.
    const int rowEnd = rowStart + columns - 1 < count - 1 ? rowStart + columns - 1 : count - 1;
    switch (move)
    {
    case PAINT_SWATCH_LEFT:
        return place > rowStart ? place - 1 : rowEnd;
    case PAINT_SWATCH_RIGHT:
        return place < rowEnd ? place + 1 : rowStart;
    case PAINT_SWATCH_UP: {
        if (rows < 2)
            return place;
        if (row > 0)
            return place - columns;
        // With 45 swatches in 20 columns, up from 3 reaches 43, while up from 7 would reach 47 and
        // falls back to 27. One step back is enough, as only the bottom row can be partial.
        const int bottom = (rows - 1) * columns + column;
        return bottom < count ? bottom : bottom - columns;
    }
    case PAINT_SWATCH_DOWN: {
        if (rows < 2)
            return place;
        // For 45 swatches this is row 1, so down from 25 goes to 5. Stepping down only from
        // earlier rows keeps the result below count.
        const int lastFullRow = count / columns - 1;
        return row >= lastFullRow ? column : place + columns;
    }
    }
    return place;
}

void PaintSwatchObjects::Find(const char *package)
{
    for (int i = 0; i < PAINT_SWATCH_OBJECTS; i++)
    {
        char name[24];
        std::snprintf(name, sizeof(name), "PAINT_SWATCH_%d", i + 1);
        Objects[i] = FEngFindObject(package, FEHashUpper(name));
    }
    // Get returns null for every place until Show has given out colours.
    Shown = 0;
}

int PaintSwatchObjects::Show(const uint32_t *colours, int count)
{
    if (colours == nullptr || count < 0)
        count = 0;
    if (count > PAINT_SWATCH_OBJECTS)
        count = PAINT_SWATCH_OBJECTS;
    // All objects are visited, not just the first count, so swatches left from a longer earlier
    // list disappear.
    for (int i = 0; i < PAINT_SWATCH_OBJECTS; i++)
    {
        if (i < count)
        {
            FEngSetObjectColor(Objects[i], colours[i]);
            FEngShowObject(Objects[i]);
        }
        else
            FEngHideObject(Objects[i]);
    }
    Shown = count;
    return count;
}

FEObject *PaintSwatchObjects::Get(int place) const
{
    return place >= 0 && place < Shown ? Objects[place] : nullptr;
}
