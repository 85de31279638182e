#pragma once
// What a streamed source asks of the sample queue it plays: the next block
// of its channel as a buffer, and the report of the samples it played. The
// handle is the queue's index, the index the channel within the queue.

#include <cstdint>

struct SndStreamBuffer
{
    const uint8_t *Data;
    int32_t Bytes;
    int32_t Samples;   // sample frames the buffer holds
    uint8_t First;     // 1 for a stream's first buffer (the decoder starts afresh)
};

// The next buffer of the stream (handle, index); false when it has none.
bool SndStreamNextBuffer(int32_t handle, int32_t index, SndStreamBuffer *out);
// The samples of the stream delivered since the last report.
void SndStreamReport(int32_t handle, int32_t index, int32_t count);
