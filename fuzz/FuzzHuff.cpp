// Fuzz target: the "HUFF" block decoder.
#include "base/files/HuffDecoder.h"
#include "fuzz/FuzzDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzDecoder(DecompressHUFF, data, size);
    return 0;
}
