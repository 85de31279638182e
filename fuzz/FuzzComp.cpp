// Fuzz target: the "COMP" block decoder.
#include "base/files/CompDecoder.h"
#include "fuzz/FuzzDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzDecoder(DecompressCOMP, data, size);
    return 0;
}
