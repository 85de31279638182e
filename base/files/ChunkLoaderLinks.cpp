/*
 * Starts the refresh link at a do-nothing function, so calling it needs no null check.
 */
#include "base/files/ChunkLoaderLinks.h"

static void NoRefresh() {}

static const ChunkLoaderLinks kNeutralChunkLoaderLinks = {
    .RefreshAfterLoad = NoRefresh,
};

ChunkLoaderLinks gChunkLoaderLinks = kNeutralChunkLoaderLinks;

void ResetChunkLoaderLinks()
{
    gChunkLoaderLinks = kNeutralChunkLoaderLinks;
}
