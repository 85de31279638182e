#pragma once
// The track streamer: loads and unloads track sections around the camera.

#include <cstdint>

struct bChunk;

// The streaming chunks of the track bundle: the section table, a chunk that is
// only stored, the look-ahead barrier lines and the section groups.
const uint32_t BCHUNK_STREAMING_SECTIONS = 0x34110;
const uint32_t BCHUNK_STREAMING_UNREAD = 0x34111;
const uint32_t BCHUNK_STREAMING_BARRIERS = 0x34112;
const uint32_t BCHUNK_SECTION_GROUPS = 0x34113;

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

// The handlers of chunks 0x34110..0x34113; 0 for any other id.
int LoadStreamingSectionChunk(bChunk *chunk);
int UnloadStreamingSectionChunk(bChunk *chunk);
