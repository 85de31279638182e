// Fuzz target: "SCHl" header, "SCDl" data and "SCEl" end chunks through a
// stream channel on the headless device, from the caller's reader. The
// stream plays for a while and is stopped; every chunk must then be back
// with the reader.
#include "FuzzSound.h"
#include "medialib/StreamReader.h"
#include "medialib/sound/streams/SampleQueue.h"
#include "medialib/sound/streams/StreamChannels.h"

#include <cstdlib>
#include <new>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool ready = StartFuzzSound();
    (void)ready;
    if (size < 9 || size > 100000) return 0;
    static const int readerSize = StreamReaderSize(6, 1, 1) + 64 + 32768;
    static uint8_t *readerMemory = new (std::align_val_t(64)) uint8_t[readerSize];
    static const int channelSize = SndStreamMemorySizeNoReader(4, 16);
    static uint8_t *channelMemory = new (std::align_val_t(64)) uint8_t[channelSize];
    StreamReaderChannel *reader = StreamReaderCreate(6, 1, 1, readerMemory, readerSize);
    SndStreamPlayParams params{};
    params.Volume = 127;
    params.Level = 127;
    params.PitchMultiplier = (uint16_t)(2048 + data[0] * 32);
    const int channel = SndOpenStreamWithReader(reader, &params, 4, 16, channelMemory, channelSize);
    if (channel < 0) std::abort();
    const int32_t entry = StreamReaderQueueMemory(reader, data + 1, (int32_t)(size - 1), 0x6C454353);
    const int id = SndStreamQueueReady(channel, (data[0] & 1) ? 300 : 0, entry);
    for (int turn = 0; turn < 40; turn++)
    {
        SndService();
        RenderFuzzFrames(441);
        SndLock();
        SndDeliverQueueEvents();
        SndUnlock();
        SndStreamBufferState st;
        SndStreamBufferStatus(id, &st);
        if (st.State == 3) break;
    }
    SndStreamStop(channel);
    StreamReaderCancelAll(reader);
    if (StreamReaderBufferedBytes(reader) != 0) std::abort();
    SndCloseStream(channel);
    StreamReaderDestroy(reader);
    return 0;
}
