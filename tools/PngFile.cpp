// PNG reading and writing through libpng's simplified interface.

#include "tools/ImageFile.h"

#include <png.h>

#include <cstring>

bool ReadPngFile(const char *path, ImageData *out, std::string *error)
{
    *out = ImageData();
    png_image image;
    std::memset(&image, 0, sizeof(image));
    // libpng requires the version to be set and the rest of the structure zeroed before the first
    // call.
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path))
    {
        *error = std::string("PNG: ") + image.message;
        return false;
    }
    // Only the header has been read so far, so an oversized image is refused before its pixels are
    // allocated. Leaving here skips the finishing call, so the reader state has to be freed by
    // hand.
    if (image.width == 0 || image.height == 0 || image.width > IMAGE_MAX_SIDE || image.height > IMAGE_MAX_SIDE)
    {
        png_image_free(&image);
        *error = "PNG: bad size";
        return false;
    }
    image.format = PNG_FORMAT_RGBA;
    out->Width = image.width;
    out->Height = image.height;
    // The size follows from the format set above: RGBA takes 4 bytes a pixel, so 2 x 3 pixels need
    // 24.
    out->Rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, out->Rgba.data(), 0, nullptr))
    {
        *error = std::string("PNG: ") + image.message;
        *out = ImageData();
        return false;
    }
    return true;
}

bool WritePngFile(const char *path, const ImageData &data, std::string *error)
{
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    image.width = data.Width;
    image.height = data.Height;
    image.format = PNG_FORMAT_RGBA;
    if (!png_image_write_to_file(&image, path, 0, data.Rgba.data(), 0, nullptr))
    {
        *error = std::string("PNG: ") + image.message;
        return false;
    }
    return true;
}
