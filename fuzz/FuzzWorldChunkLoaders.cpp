// The world snapshot target loads no chunks: the chunk-loader registrations of
// the libraries it is built from are kept as records and never dispatched, so
// the program's fixed loader table (which names every subsystem) stays out.
#include "base/files/ChunkLoader.h"

ChunkLoader::ChunkLoader(uint32_t id, ChunkLoaderFunction load, ChunkLoaderFunction unload)
    : Next(nullptr), ID(id), Load(load), Unload(unload)
{
}
