#pragma once
// The demo fonts' glyph texture: printable ASCII in 16 x 16 cells, 16 to a row from the space,
// each letter 5 x 7 dots of 2 x 2 texels, white on transparent, drawn blended; the trade-mark
// sign and the double-byte language's sign in the seventh row's first two cells.

#include "tools/TexturePackWriter.h"

#include <cstdint>

TextureDesc DemoGlyphFontTexture(const char *name);
// Whether the letter's dot (column 0-4 from the left, row 0-6 from the top) is inked.
bool DemoGlyphDot(uint32_t c, int col, int row);
