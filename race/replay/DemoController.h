#pragma once
// The demo controller keeps a race as a demo: a pair of snapshots
// ("DEMO_MODE_SNAPSHOT" and "REPLAY_MANAGER_STATE") and the recorded input,
// written together to the replay file, and lends a loaded replay file to the
// next race's replay manager, which then plays it back. Nothing in the game
// switches it on or issues its requests: they are its fields.
//
// Replay file: chunks of (id, payload size, payload), little-endian: padding
// (id 0, empty), header (0x39100, 80 bytes), one snapshot chunk (0x39101) per
// stream image, the input block (0x39102).

#include "base/bList.h"
#include "base/files/ChunkLoader.h"

#include <cstdint>

struct SnapshotStream;
struct bRepeat;
struct bChunk;

const uint32_t BCHUNK_REPLAY_HEADER = 0x00039100u;
const uint32_t BCHUNK_REPLAY_SNAPSHOT = 0x00039101u;
const uint32_t BCHUNK_REPLAY_INPUT = 0x00039102u;

enum
{
    REPLAY_FILE_VERSION = 8,
    REPLAY_HEADER_BYTES = 80,
    REPLAY_DESCRIPTION_BYTES = 64,
    DEMO_REFRESH_TICKS = 12000,
    DEMO_MAX_LOADED_SNAPSHOTS = 16,
};

struct ReplayFileHeader
{
    int32_t Version;
    int32_t Event;
    int32_t Count;
    int32_t Reserved;
    char Description[REPLAY_DESCRIPTION_BYTES];
};
static_assert(sizeof(ReplayFileHeader) == REPLAY_HEADER_BYTES, "the replay header is 80 bytes");

struct DemoController
{
    uint8_t Active;       // the next race plays the loaded replay back
    uint8_t KeepDemo;     // keep a demo snapshot pair at the next snapshot frame
    uint8_t RefreshDemo;
    SnapshotStream *DemoSnapshot;
    SnapshotStream *RefreshSnapshot;
    int32_t FileIndex;    // only 0 is valid
    int32_t SaveRequest;
    int32_t ResetRequest;
    bool HasLoadedHeader;
    ReplayFileHeader LoadedHeader;
    bRepeat *LoadedInput;  // a native copy of the loaded input block
    bTList<SnapshotStream> LoadedSnapshots;

    DemoController();
    ~DemoController();

    // Every racing frame, from the replay manager's update.
    void Update(bool atSnapshotFrame);
    // Writes the demo pair, the checksum snapshots and the input to the file.
    void SaveReplayFile();
    // Releases the demo snapshots and the manager's own state.
    void Reset();
    // Frees what was loaded and is not lent.
    void ReleaseLoaded();

    // Handlers of the three chunk ids. Every image is checked against its
    // chunk's bytes and decoded into native records; the load returns 1 when it
    // took the chunk, 0 for another id or a bad chunk, which is refused with
    // its reason on the alert channel and loads nothing.
    static int LoadChunk(bChunk *chunk);
    static int UnloadChunk(bChunk *chunk);
};

extern DemoController TheDemoController;

// "REPLAY\\%s" of the replay file name of an index (outside the table: 0)
// into out; an empty name gives an empty path.
void GetReplayFilePath(int index, char *out, int size);

extern const ChunkLoaderRow ReplayFileChunkLoaderRows[];
extern const int REPLAY_FILE_CHUNK_LOADER_ROWS;
