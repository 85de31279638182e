// vexorun-demodata: writes the demo data set (everything start-up and the front end load) into a
// folder; the game runs with that folder as its working directory.
#include "tools/DemoData.h"

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 2)
    {
        fprintf(stderr, "usage: vexorun-demodata <output folder>\n");
        return 2;
    }
    int written = WriteDemoData(argv[1]);
    if (written < 0)
    {
        fprintf(stderr, "vexorun-demodata: the demo data under %s is not complete (see above)\n", argv[1]);
        return 1;
    }
    printf("vexorun-demodata: %d files written under %s\n", written, argv[1]);
    return 0;
}
