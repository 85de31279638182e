// TGA reading and writing for the render tests and the image comparer.

#include "tools/ImageFile.h"

#include <cstdio>
#include <cstring>

// The header is 18 bytes, read and written byte by byte so that neither struct padding nor the
// machine's byte order matters. kTgaTopLeft is the bit of the descriptor byte that says the first
// stored row is the top one.
enum
{
    kTgaHeaderSize = 18,
    kTgaTypeTrueColour = 2,
    kTgaTopLeft = 0x20,
};

// Turns the file's bytes into RGBA rows, top row first. The output is reset before any check, so a
// refused file leaves an empty image and a message in error.
bool ReadTga(const uint8_t *data, size_t size, ImageData *out, std::string *error)
{
    *out = ImageData();
    if (!data || size < kTgaHeaderSize)
    {
        *error = "TGA: shorter than its header";
        return false;
    }
    uint8_t idLength = data[0];
    uint8_t colourMapType = data[1];
    uint8_t type = data[2];
    uint32_t width = (uint32_t)data[12] | (uint32_t)data[13] << 8;
    uint32_t height = (uint32_t)data[14] | (uint32_t)data[15] << 8;
    uint8_t depth = data[16];
    uint8_t descriptor = data[17];
    if (colourMapType != 0 || type != kTgaTypeTrueColour)
    {
        *error = "TGA: only uncompressed true-colour images (type 2) are read";
        return false;
    }
    if (depth != 24 && depth != 32)
    {
        *error = "TGA: only 24- and 32-bit pixels are read";
        return false;
    }
    if (width == 0 || height == 0 || width > IMAGE_MAX_SIDE || height > IMAGE_MAX_SIDE)
    {
        *error = "TGA: bad size";
        return false;
    }
    size_t bytes = depth / 8;
    // The optional ID text, up to 255 bytes, lies between the header and the pixels.
    size_t start = kTgaHeaderSize + (size_t)idLength;
    size_t need = (size_t)width * height * bytes;
    // The start is compared first because size - start is unsigned and would wrap to a huge number
    // if start lay beyond the end.
    if (start > size || size - start < need)
    {
        *error = "TGA: pixel data cut short";
        return false;
    }
    out->Width = width;
    out->Height = height;
    out->Rgba.resize((size_t)width * height * 4);
    bool topFirst = (descriptor & kTgaTopLeft) != 0;
    for (uint32_t row = 0; row < height; row++)
    {
        const uint8_t *src = data + start + (size_t)row * width * bytes;
        // Without the top-left bit the rows are stored bottom up: of 4 rows, stored row 0 goes to
        // y 3.
        uint32_t y = topFirst ? row : height - 1 - row;
        uint8_t *dst = out->Rgba.data() + (size_t)y * width * 4;
        for (uint32_t x = 0; x < width; x++, src += bytes, dst += 4)
        {
            // The file holds blue, green, red. A 24-bit pixel has no fourth byte and becomes
            // opaque.
            dst[0] = src[2];
            dst[1] = src[1];
            dst[2] = src[0];
            dst[3] = bytes == 4 ? src[3] : 255;
        }
    }
    return true;
}

bool WriteTgaFile(const char *path, const ImageData &image, std::string *error)
{
    FILE *file = std::fopen(path, "wb");
    if (!file)
    {
        *error = std::string("cannot write ") + path;
        return false;
    }
    uint8_t header[kTgaHeaderSize] = {};
    header[2] = kTgaTypeTrueColour;
    header[12] = (uint8_t)image.Width;
    header[13] = (uint8_t)(image.Width >> 8);
    header[14] = (uint8_t)image.Height;
    header[15] = (uint8_t)(image.Height >> 8);
    header[16] = 32;
    // Top row first (0x20) with 8 alpha bits (0x08), so ReadTga keeps the row order written here.
    header[17] = 0x28;
    std::fwrite(header, 1, sizeof(header), file);
    std::vector<uint8_t> row((size_t)image.Width * 4);
    for (uint32_t y = 0; y < image.Height; y++)
    {
        const uint8_t *src = image.Rgba.data() + (size_t)y * image.Width * 4;
        for (uint32_t x = 0; x < image.Width; x++)
        {
            row[x * 4 + 0] = src[x * 4 + 2];
            row[x * 4 + 1] = src[x * 4 + 1];
            row[x * 4 + 2] = src[x * 4 + 0];
            row[x * 4 + 3] = src[x * 4 + 3];
        }
        std::fwrite(row.data(), 1, row.size(), file);
    }
    bool ok = std::fclose(file) == 0;
    if (!ok) *error = std::string("cannot finish ") + path;
    return ok;
}
