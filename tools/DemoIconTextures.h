#pragma once
// The front end's menu icons: a pictogram in light strokes on a rounded tile.
#include "tools/TexturePackWriter.h"

#include <cstddef>
#include <cstdint>
#include <vector>

enum DemoIconShape
{
    DEMO_ICON_ROAD,           // free roam: a road winding to the horizon
    DEMO_ICON_CHECKERED_FLAG, // quick race
    DEMO_ICON_TROPHY,         // career
    DEMO_ICON_GLOBE,          // online
    DEMO_ICON_WRENCH,         // options
    DEMO_ICON_SPEAKER,        // audio
    DEMO_ICON_MONITOR,        // display
    DEMO_ICON_STEERING_WHEEL, // gameplay
    DEMO_ICON_PLAYER,         // player
    DEMO_ICON_GAMEPAD,        // controller
    DEMO_ICON_MUSIC_NOTE,     // music player
    DEMO_ICON_CIRCUIT,        // a lap of a circuit
    DEMO_ICON_DRIFT,          // a car sliding past its skid marks
    DEMO_ICON_PLAY,           // resume: a play triangle
    DEMO_ICON_RESTART,        // restart: an arrow turning back to its start
    DEMO_ICON_EXIT,           // quit: an arrow leaving through a door
    DEMO_ICON_STATS,          // statistics: bars of a chart
    DEMO_ICON_REPLAY,         // replay: a film strip with a rewind mark
    DEMO_ICON_ALERT,          // a pop-up's badge: an exclamation mark in a ring
    DEMO_ICON_DRAG,           // a drag race: the start lights' tree over a straight
    DEMO_ICON_SPRINT,         // a sprint: a road from a start dot to a flag
    DEMO_ICON_KNOCKOUT,       // a knockout: three cars in a row, the last one struck out
    DEMO_ICON_CAR,            // a car dealership: a car from the side
    DEMO_ICON_SPRAY_CAN,      // a paint shop: a spray can and its mist
    DEMO_ICON_ENVELOPE,       // a message: a closed envelope
    DEMO_ICON_CAMERA,         // a photo: a camera's body, lens and flash
};

enum DemoIconStyle
{
    DEMO_ICON_DARK_TILE,   // a dark tile with an accent rim and accents
    DEMO_ICON_ONE_HUE,     // all in shades of the accent (lighter strokes on a darker tile), so that
                           // its colour tells it apart wherever it is seen
    DEMO_ICON_ACCENT_TILE, // a tile of the accent, a shade darker, with a light rim
};

// A 64 x 64 icon known by the given hash (0 for its name's).
TextureDesc DemoIconTexture(const char *name, uint32_t hash, uint32_t accent, DemoIconShape shape, DemoIconStyle style);

// A row of an icon table: the texture's name and hash, its accent and its pictogram.
struct DemoIconRow
{
    const char *Name;
    uint32_t Hash;
    uint32_t Colour;
    DemoIconShape Shape;
};

// Appends an icon of each row in the style.
void AppendDemoIconTextures(std::vector<TextureDesc> &textures, const DemoIconRow *rows, size_t count,
                            DemoIconStyle style);

template <size_t N>
void AppendDemoIconTextures(std::vector<TextureDesc> &textures, const DemoIconRow (&rows)[N], DemoIconStyle style)
{
    AppendDemoIconTextures(textures, rows, N, style);
}

// The replay controls' glyphs: a white pictogram (tinted by its image's colour) with a dark outline,
// on clear, so that it reads over any picture.
enum DemoGlyph
{
    DEMO_GLYPH_PLAY,         // a triangle pointing on
    DEMO_GLYPH_PAUSE,        // two bars
    DEMO_GLYPH_SLOW,         // a small triangle trailing dots
    DEMO_GLYPH_SKIP_BACK,    // a bar and two triangles pointing back
    DEMO_GLYPH_SKIP_FORWARD, // two triangles pointing on and a bar
    DEMO_GLYPH_CAMERA,       // a camera's body and lens
    DEMO_GLYPH_EXIT,         // a cross
    DEMO_GLYPH_HIDE,         // a chevron pointing down onto a bar
    DEMO_GLYPH_LEFT,         // a triangle pointing left (an option row's arrow; the right one
                             // mirrors it)
};

// A 64 x 64 glyph known by its name's hash, in the fill colour (white: its image's colour shows).
TextureDesc DemoGlyphTexture(const char *name, DemoGlyph glyph, uint32_t fill = 0xFFFFFFFFu);

// The option rows' arrows, known by the hashes the option lists give them: white for the rows'
// colour scripts, the greyed pair grey. Each points left; a right arrow's image mirrors it.
void AppendDemoOptionArrowTextures(std::vector<TextureDesc> &textures);
