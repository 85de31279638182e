#include "world/TrackStreamer.h"

TrackStreamer TheTrackStreamer;

// STAND-IN: nothing is streamed; the track streamer replaces it.
void TrackStreamer::Service() {}

// STAND-IN: see the header.
void *TrackStreamer::AllocateUserMemory(int, const char *, int)
{
    return nullptr;
}

void TrackStreamer::FreeUserMemory(void *) {}
