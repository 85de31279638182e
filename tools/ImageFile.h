#pragma once
// Images for the render tests and the reference comparer: TGA (uncompressed
// true colour, 24 or 32 bits, either row order) and PNG (through libpng).
// Pixels are held with rows from the top, four bytes each: red, green, blue,
// alpha (255 where the file has no alpha).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct ImageData
{
    uint32_t Width = 0;
    uint32_t Height = 0;
    std::vector<uint8_t> Rgba;
};

enum
{
    IMAGE_MAX_SIDE = 16384,
};

// Reads a TGA file held in memory; false with the reason in error when it is
// not one this reader takes (only type 2, 24 or 32 bits, no colour map).
bool ReadTga(const uint8_t *data, size_t size, ImageData *out, std::string *error);
// Writes a 32-bit TGA with rows from the top.
bool WriteTgaFile(const char *path, const ImageData &image, std::string *error);
bool ReadPngFile(const char *path, ImageData *out, std::string *error);
bool WritePngFile(const char *path, const ImageData &image, std::string *error);
// Reads a TGA or PNG file (told apart by the PNG signature).
bool ReadImageFile(const char *path, ImageData *out, std::string *error);
