// Fuzz target: a sample tag list and the same bytes as a "GSTR" header. Every
// element's data lies inside the bytes, the walk moves forward and ends, and
// the header's data blocks point inside it.
#include "medialib/sound/sources/SampleTags.h"

#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 65536) return 0;
    std::vector<uint8_t> copy(data, data + size);
    const uint8_t *begin = copy.data(), *end = copy.data() + copy.size();
    SndTagCursor c;
    StartSampleTags(&c, begin, (int)copy.size());
    const uint8_t *last = begin;
    while (ReadSampleTag(&c))
    {
        if (c.At <= last || c.At > end) std::abort();
        if (c.Payload != nullptr && (c.Payload < begin || c.Payload + c.Length > end)) std::abort();
        if (c.HasValue != (c.Length >= 1 && c.Length <= 4)) std::abort();
        last = c.At;
    }
    std::vector<uint8_t> header = {'G', 'S', 'T', 'R', 0, 0, 0, 0};
    header.insert(header.end(), copy.begin(), copy.end());
    SndSampleFormat format;
    SndSampleParams params;
    SndSampleData sample;
    if (!ReadGstrHeader(header.data(), (int)header.size(), &format, &params, &sample)) std::abort();
    if (params.BlockCount > SND_MAX_DATA_BLOCKS) std::abort();
    for (int i = 0; i < params.BlockCount; i++)
        if (params.Blocks[i].Data < header.data() ||
            params.Blocks[i].Data + params.Blocks[i].Length > header.data() + header.size())
            std::abort();
    return 0;
}
