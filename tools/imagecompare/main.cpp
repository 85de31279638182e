// vexorun-imagecompare ACTUAL REFERENCE [-t THRESHOLD] [-p PERCENT] [-d DIFFERENCE.png]
// Compares a rendered image with its reference (TGA or PNG), prints how many
// pixels differ, the largest difference and the PSNR, optionally writes the
// difference image, and exits 0 when the images match, 1 when they do not
// and 2 on bad arguments or unreadable files.

#include "tools/ImageCompare.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char **argv)
{
    const char *paths[2] = {nullptr, nullptr};
    int count = 0;
    uint32_t threshold = 0;
    double percent = 0.0;
    const char *differencePath = nullptr;
    for (int i = 1; i < argc; i++)
    {
        if (std::strcmp(argv[i], "-t") == 0 && i + 1 < argc)
            threshold = (uint32_t)std::strtoul(argv[++i], nullptr, 10);
        else if (std::strcmp(argv[i], "-p") == 0 && i + 1 < argc)
            percent = std::strtod(argv[++i], nullptr);
        else if (std::strcmp(argv[i], "-d") == 0 && i + 1 < argc)
            differencePath = argv[++i];
        else if (count < 2)
            paths[count++] = argv[i];
        else
            count = 3;
    }
    if (count != 2)
    {
        std::fprintf(stderr, "usage: %s ACTUAL REFERENCE [-t THRESHOLD] [-p PERCENT] [-d DIFFERENCE.png]\n", argv[0]);
        return 2;
    }
    ImageData images[2];
    for (int i = 0; i < 2; i++)
    {
        std::string error;
        if (!ReadImageFile(paths[i], &images[i], &error))
        {
            std::fprintf(stderr, "%s: %s\n", paths[i], error.c_str());
            return 2;
        }
    }
    ImageComparison comparison;
    CompareImages(images[0], images[1], threshold, percent, &comparison);
    std::printf("%s\n", DescribeComparison(comparison).c_str());
    if (differencePath && comparison.SameSize)
    {
        std::string error;
        if (!WritePngFile(differencePath, comparison.Difference, &error))
        {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 2;
        }
    }
    return comparison.Matches ? 0 : 1;
}
