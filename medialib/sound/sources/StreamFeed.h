#pragma once
// What a streamed source asks of the stream service: the next buffer of a
// stream and the report of the samples it played.

#include <cstdint>

struct SndStreamBuffer
{
    const uint8_t *Data;
    int32_t Bytes;
    int32_t Samples;   // sample frames the buffer holds
    uint8_t First;     // 1 for the stream's first buffer
};

// The next buffer of the stream (handle, index); false when it has none.
bool SndStreamNextBuffer(int32_t handle, int32_t index, SndStreamBuffer *out);
// The samples of the stream delivered since the last report.
void SndStreamReport(int32_t handle, int32_t index, int32_t count);

// STAND-IN: the stream service's channels replace this feed; until they
// exist, a caller (a test) hands the buffers through one function.
typedef bool (*SndStreamFeedFunction)(int32_t handle, int32_t index, SndStreamBuffer *out);
typedef void (*SndStreamReportFunction)(int32_t handle, int32_t index, int32_t count);
void SndSetStreamFeed(SndStreamFeedFunction feed, SndStreamReportFunction report);
