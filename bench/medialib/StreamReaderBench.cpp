// The stream reader's throughput from a memory source: 4 MB of 4 KB blocks
// on two interleaved channels, through a 64 KB ring, every block taken and
// released as a consumer does. Bytes per second of source data.
#include "medialib/StreamReader.h"
#include "tools/StreamChunkWriter.h"

#include <benchmark/benchmark.h>

#include <new>
#include <vector>

namespace
{

const uint32_t kEnd = 0x21444E45;

void BM_StreamReaderMemoryThroughput(benchmark::State &state)
{
    const int blockBytes = (int)state.range(0);
    StreamChunkWriter w;
    const int blocks = (4 << 20) / blockBytes;
    for (int i = 0; i < blocks; i++)
        w.Block(i % 2 == 0 ? 'A' : 'B', std::vector<uint8_t>((size_t)blockBytes - 8, (uint8_t)i));
    w.Block(kEnd, {});
    const std::vector<uint8_t> &data = w.Bytes();
    const int size = StreamReaderSize(4, 2, 2) + 64 + 65536;
    uint8_t *memory = new (std::align_val_t(64)) uint8_t[size];
    StreamReaderChannel *h = StreamReaderCreate(4, 2, 2, memory, size);
    StreamReaderSetFilter(h, 1, 0xFF, 'B', 2);
    StreamReaderChannel *channels[2] = {h, StreamReaderChannelOf(h, 2)};
    int64_t taken = 0;
    for (auto _ : state)
    {
        StreamReaderQueueMemory(h, data.data(), (int32_t)data.size(), kEnd);
        while (StreamReaderState(h) != STREAM_READER_IDLE || StreamReaderBufferedBytes(h) > 0)
            for (StreamReaderChannel *c : channels)
                while (uint8_t *b = StreamReaderNextBlock(c))
                {
                    StreamReaderReleaseBlock(c, b);
                    taken++;
                }
    }
    // Every block of the source reaches its channel.
    state.counters["blocks"] = (double)taken / (double)state.iterations();
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)data.size());
    StreamReaderDestroy(h);
    operator delete[](memory, std::align_val_t(64));
}
BENCHMARK(BM_StreamReaderMemoryThroughput)->Arg(512)->Arg(4096)->Unit(benchmark::kMillisecond);

} // namespace

