#pragma once
// The track streamer: loads and unloads track sections around the camera.

struct TrackStreamer
{
    // Once a frame: starts and finishes section loads.
    void Service();

    // Lends a block of the streamer's arena (null when it has no arena or no room); streaming
    // pauses while a lent block is outstanding. FreeUserMemory gives a block back.
    // STAND-IN: the track streamer's arena replaces these two; until it is built there is no
    // arena, so nothing is lent and giving back does nothing.
    void *AllocateUserMemory(int bytes, const char *name, int frontBytes);
    void FreeUserMemory(void *block);
};

extern TrackStreamer TheTrackStreamer;
