// vexorun-demodata: writes the demo's car data (car chunks and car asset packs) into a folder.
#include "tools/DemoData.h"

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 2)
    {
        fprintf(stderr, "usage: vexorun-demodata <output folder>\n");
        return 2;
    }
    if (!WriteDemoCarData(argv[1]))
    {
        fprintf(stderr, "vexorun-demodata: could not write the car data under %s\n", argv[1]);
        return 1;
    }
    printf("vexorun-demodata: car data written under %s\n", argv[1]);
    return 0;
}
