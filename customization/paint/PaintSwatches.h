#pragma once
// The swatch grid of the paint screen: which paints of a slot become swatches (a few fixed places
// within the paint group, so that a group of many shades offers a short, spread choice), the
// swatch colour of a paint, the GLOSS / METAL switch of the shoulder buttons, the cursor's moves
// in a grid of rows, and the swatch objects "PAINT_SWATCH_1" .. "PAINT_SWATCH_60" of a package.
#include <cstdint>

struct CarPart;
struct FEObject;

enum
{
    PAINT_SWATCH_OBJECTS = 60,  // the package's swatch objects
    PAINT_SWATCH_COLUMNS = 20,  // the grid's width
    PAINT_SWATCH_PICKS_MAX = 5, // GLOSS takes five places, every other group three
};

enum PaintSwatchMove
{
    PAINT_SWATCH_LEFT,
    PAINT_SWATCH_RIGHT,
    PAINT_SWATCH_UP,
    PAINT_SWATCH_DOWN,
};

// The paints of `group` among the slot's paints (in list order) that become swatches: those at
// the group's places 3, 8, 33, 35 and 41 for "GLOSS", 5, 13 and 25 for any other group. A place
// is used up even when its paint is not available (null `available` takes every paint), so a
// locked paint leaves a gap. Returns how many were written into `out` (at most five).
int PickPaintSwatches(const CarPart *const *paints, int count, uint32_t group, bool (*available)(const CarPart *paint),
                      const CarPart **out);

// The shoulder buttons' group change: "GLOSS" gives "METAL" and "METAL" "GLOSS"; any other group
// (so "PEARL") stays.
uint32_t SwitchPaintGroup(uint32_t group);
// The groups the shoulder buttons work in: "GLOSS", "METAL" and "PEARL".
bool IsBodyPaintGroup(uint32_t group);

// A paint's swatch colour 0xAARRGGBB: its "RED", "GREEN" and "BLUE", each replaced by "DISPRED",
// "DISPGREEN" or "DISPBLUE" when the paint has it; alpha 255. Black for no paint.
uint32_t GetPaintSwatchColour(const CarPart *paint);

// The cursor's place after a move in a grid of `count` swatches `columns` wide (places from 0 in
// list order). Left and right wrap within the row (the last, partial row wraps at its last
// swatch); up and down move only when there is more than one row: up from the top row goes to the
// same column of the bottom row (or of the row above it when the bottom row is too short), down
// from the last full row onwards goes to the same column of the top row. A place outside the grid
// or an empty grid stays where it is.
int MovePaintSwatch(int place, int count, int columns, PaintSwatchMove move);

// The swatch objects of a package, found once by name.
struct PaintSwatchObjects
{
    FEObject *Objects[PAINT_SWATCH_OBJECTS];
    int32_t Shown; // how many carry a colour

    // Looks up "PAINT_SWATCH_1" .. "PAINT_SWATCH_60"; a missing one stays null.
    void Find(const char *package);
    // Gives the first `count` objects (at most 60) the colours and shows them; the others are
    // hidden (a group object with its children). Returns how many were shown.
    int Show(const uint32_t *colours, int count);
    // The object of a place (0-based); null outside the shown ones.
    FEObject *Get(int place) const;
};
