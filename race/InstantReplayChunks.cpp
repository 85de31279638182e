#include "race/InstantReplayChunks.h"

#include "base/files/bChunk.h"

// STAND-IN: the instant replay's camera and interest data replace these handlers; until then its
// chunks are taken as they are and counted.
static int sLoaded;

static bool IsReplayChunk(const bChunk *chunk)
{
    return chunk->GetID() >= BCHUNK_INSTANT_REPLAY_FIRST && chunk->GetID() <= BCHUNK_INSTANT_REPLAY_LAST;
}

static int LoadInstantReplayChunk(bChunk *chunk)
{
    if (!IsReplayChunk(chunk))
        return 0;
    sLoaded++;
    return 1;
}

static int UnloadInstantReplayChunk(bChunk *chunk)
{
    if (!IsReplayChunk(chunk))
        return 0;
    sLoaded--;
    return 1;
}

const ChunkLoaderRow InstantReplayChunkLoaderRows[] = {
    {0x39100u, LoadInstantReplayChunk, UnloadInstantReplayChunk},
    {0x39101u, LoadInstantReplayChunk, UnloadInstantReplayChunk},
    {0x39102u, LoadInstantReplayChunk, UnloadInstantReplayChunk},
};

const int INSTANT_REPLAY_CHUNK_LOADER_ROWS =
    (int)(sizeof(InstantReplayChunkLoaderRows) / sizeof(InstantReplayChunkLoaderRows[0]));

int CountLoadedInstantReplayChunks()
{
    return sLoaded;
}
