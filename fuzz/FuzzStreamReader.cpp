// Fuzz target: stream data (blocks of a tag and a size) through the stream
// reader from memory. The first byte picks the ring size and the filters;
// every block handed out must lie whole inside the ring with a size of at
// least a header, every source must end, and once everything is taken and
// given back nothing stays buffered.
#include "medialib/StreamReader.h"

#include <cstdlib>
#include <cstring>
#include <new>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || size > 200000) return 0;
    static uint8_t *memory = new (std::align_val_t(64)) uint8_t[StreamReaderSize(4, 3, 2) + 64 + 40000];
    const uint8_t config = data[0];
    const int ring = 6144 + (config & 3) * 10000;
    const int memorySize = StreamReaderSize(4, 3, 2) + 64 + ring;
    StreamReaderChannel *h = StreamReaderCreate(4, 3, 2, memory, memorySize);
    if (h == nullptr) std::abort();
    StreamReaderSetFilter(h, 1, 0xFF, 'B', 2);
    StreamReaderSetFilter(h, 2, 0xFF, config & 0x10 ? 'C' : 'D', -1);
    const uint32_t endTag = 0x6C454353;  // "SCEl"
    const uint8_t *source = data + 1;
    const int32_t bytes = (int32_t)(size - 1);
    if (bytes > 0)
    {
        StreamReaderQueueMemory(h, source, bytes, endTag);
        const int32_t second = StreamReaderQueueMemory(h, source, bytes / 2 > 0 ? bytes / 2 : bytes, endTag);
        if (config & 0x20) StreamReaderCancel(h, second);
    }
    StreamReader *r = StreamReaderOf(h);
    StreamReaderChannel *channels[2] = {h, StreamReaderChannelOf(h, 2)};
    int rounds = 0;
    while (StreamReaderState(h) != STREAM_READER_IDLE || StreamReaderBufferedBytes(h) > 0)
    {
        bool any = false;
        for (StreamReaderChannel *c : channels)
            while (uint8_t *b = StreamReaderNextBlock(c))
            {
                uint32_t blockSize;
                std::memcpy(&blockSize, b + 4, 4);
                if (blockSize < 8 || b < r->Ring || b + blockSize > r->Ring + r->RingEnd) std::abort();
                StreamReaderReleaseBlock(c, b);
                if (config & 0x40) StreamReaderReleaseBlock(c, b);
                any = true;
            }
        // A reader that holds data nobody can take, or stops short, is stuck.
        if (!any && ++rounds > 2) std::abort();
    }
    StreamReaderDestroy(h);
    return 0;
}
