#include "world/TrackStreamer.h"

#include "base/files/bChunk.h"

TrackStreamer TheTrackStreamer;

// STAND-IN: nothing is streamed; the track streamer replaces it.
void TrackStreamer::Service() {}

// STAND-IN: see the header.
void *TrackStreamer::AllocateUserMemory(int, const char *, int)
{
    return nullptr;
}

void TrackStreamer::FreeUserMemory(void *) {}

static bool IsStreamingChunk(const bChunk *chunk)
{
    const uint32_t id = chunk->GetID();
    return id >= BCHUNK_STREAMING_SECTIONS && id <= BCHUNK_SECTION_GROUPS;
}

// STAND-IN: the streamer's section table handlers (store and resolve the sections) replace these.
int LoadStreamingSectionChunk(bChunk *chunk)
{
    return IsStreamingChunk(chunk) ? 1 : 0;
}

int UnloadStreamingSectionChunk(bChunk *chunk)
{
    return IsStreamingChunk(chunk) ? 1 : 0;
}
