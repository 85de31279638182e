/*
 * Passes the streamed sources' requests for buffers and their played-sample counts to two
 * functions set at run time; while none is set, requests find no buffer and reports are dropped.
 */
#include "medialib/sound/sources/StreamFeed.h"

// STAND-IN: the stream service's channels replace these two functions.
static SndStreamFeedFunction sFeed = nullptr;
static SndStreamReportFunction sReport = nullptr;

void SndSetStreamFeed(SndStreamFeedFunction feed, SndStreamReportFunction report)
{
    sFeed = feed;
    sReport = report;
}

bool SndStreamNextBuffer(int32_t handle, int32_t index, SndStreamBuffer *out)
{
    return sFeed != nullptr && sFeed(handle, index, out);
}

void SndStreamReport(int32_t handle, int32_t index, int32_t count)
{
    if (sReport != nullptr) sReport(handle, index, count);
}
