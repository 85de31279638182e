// Fuzz target: the TGA reader of the image comparer. An accepted image holds
// exactly its pixels.
#include "tools/ImageFile.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ImageData image;
    std::string error;
    if (!ReadTga(data, size, &image, &error)) return 0;
    if (image.Width == 0 || image.Height == 0 || image.Rgba.size() != (size_t)image.Width * image.Height * 4)
        std::abort();
    return 0;
}
