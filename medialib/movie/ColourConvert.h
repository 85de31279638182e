// Conversion of planar YUV 4:2:0 pictures (texel type 108) into a caller's
// pixel buffer: packed YUV, 32-bit RGB, or 16-bit RGB at normal, double width
// or double width and height.
#pragma once

#include <cstdint>

namespace AV
{

// Fills the three colour tables and sets the table order to 0. Once before the first conversion.
void InitYUVTables();

// Result codes of ConvertYUV.
enum : int32_t
{
    CONVERT_DONE = 0,
    CONVERT_BAD_TYPE = 1,
    CONVERT_ODD_LUMA_PITCH = 2,
    CONVERT_BAD_DEST_PITCH = 3,
    CONVERT_BAD_DEST_ADDRESS = 4,
    CONVERT_TOO_WIDE = 5,
};

// Converts width x height pixels of the Y, U and V planes (U and V rows
// lumaPitch / 2 bytes apart, one chroma row per two luma rows) into dest, rows
// destPitch bytes apart, in the pixel type 0..7:
// 0 packed YUV 4:2:2 (Y0 U Y1 V); 1 32-bit (blue, green, red, 255);
// 2 / 3 16-bit 5-5-5 / 5-6-5; 4 / 5 the same at double width; 6 / 7 the same
// at double width and height with interpolation (at most 1024 pixels wide).
// The 16-bit types add an ordered rounding bias that alternates by row.
// Any argument problem returns its code and writes nothing.
int32_t ConvertYUV(const uint8_t *y, const uint8_t *u, const uint8_t *v, int32_t lumaPitch, int32_t width,
                   int32_t height, void *dest, int32_t destPitch, int32_t type);

} // namespace AV
