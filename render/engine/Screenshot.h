#pragma once
// Screenshots: the back buffer written as an uncompressed 32-bit TGA file
// (rows from the top, alpha 255, the TGA 2.0 footer), named "qrvh2NNN.tga"
// in the working directory with the first number from 000 whose file does
// not exist yet. The series stops at 999 with a message.
#include <cstdint>

class RenderSurface;

// Writes width x height pixels read from rows pitch bytes apart (bytes blue,
// green, red, alpha) as a TGA file; a null name takes the next of the series.
// False when no name is left or the file cannot be written.
bool eWriteScreenshotTga(const uint8_t *pixels, int pitch, int width, int height, const char *fileName);
// The next free name of the series ("qrvh2005.tga" when 000 to 004 exist); false after 999.
bool eNextScreenshotName(char *out, int size);
// Copies the back buffer and writes it; false when there is no device or the copy fails.
bool eTakeScreenshot(const char *fileName);
// The last file a screenshot or capture wrote (for messages and tests).
const char *eLastScreenshotName();
