// The main of every benchmark that has none of its own.

#include "bench/main/BenchmarkMain.h"

int main(int argc, char **argv)
{
    return VxRunBenchmarks(&argc, argv);
}
