// Fuzz target: the "RAWW" block decoder.
#include "base/files/CompressedBlock.h"
#include "fuzz/FuzzDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzDecoder(DecompressRAWW, data, size);
    return 0;
}
