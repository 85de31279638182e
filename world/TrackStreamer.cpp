#include "world/TrackStreamer.h"

TrackStreamer TheTrackStreamer;

// No track is streamed yet; the frame is counted.
void TrackStreamer::Service() { ServiceCount++; }
