#pragma once
// The track streamer: loads and unloads track sections around the camera.

struct TrackStreamer
{
    // Once a frame: starts and finishes section loads.
    void Service();
};

extern TrackStreamer TheTrackStreamer;
