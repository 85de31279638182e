// Reading an image file of either kind.

#include "tools/ImageFile.h"

#include <cstdio>
#include <cstring>

bool ReadImageFile(const char *path, ImageData *out, std::string *error)
{
    FILE *file = std::fopen(path, "rb");
    if (!file)
    {
        *error = std::string("cannot open ") + path;
        return false;
    }
    std::vector<uint8_t> bytes;
    uint8_t buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof(buffer), file)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(file);
    static const uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The length test keeps the comparison inside short files. A PNG is read again from its path,
    // while anything else is parsed as TGA from the bytes already held.
    if (bytes.size() >= 8 && std::memcmp(bytes.data(), kPngSignature, 8) == 0) return ReadPngFile(path, out, error);
    return ReadTga(bytes.data(), bytes.size(), out, error);
}
