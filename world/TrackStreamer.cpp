#include "world/TrackStreamer.h"

TrackStreamer TheTrackStreamer;

// No track is streamed until track loading is in.
void TrackStreamer::Service() {}
