#pragma once
// What the chunk walks ask of the renderer above them: after chunks come or go,
// the renderer refreshes its texture lookups (installed by the renderer's
// engine start-up; until then nothing is refreshed).

struct ChunkLoaderLinks
{
    // Runs after a load or unload walk (RefreshAfterChunkLoad), unless the
    // refresh is deferred.
    void (*RefreshAfterLoad)();
};

extern ChunkLoaderLinks gChunkLoaderLinks;

// Puts every entry back to its neutral answer.
void ResetChunkLoaderLinks();
