// Fuzz target: the "JDLZ" block decoder.
#include "base/files/JdlzDecoder.h"
#include "fuzz/FuzzDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzDecoder(DecompressJDLZ, data, size);
    return 0;
}
