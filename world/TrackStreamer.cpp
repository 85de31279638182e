#include "world/TrackStreamer.h"

TrackStreamer TheTrackStreamer;

// STAND-IN: nothing is streamed; the track streamer replaces it.
void TrackStreamer::Service() {}
