#pragma once
// The track world's chunk handlers that have no slot in the program's fixed
// loader table, as {id, load, unload} rows. They are registered with the
// chunk-loader registry by static initialisation, before main, from the file
// whose handler the fixed table names (VisibleSectionManager.cpp), so every
// program that links the table has them.

#include "base/files/ChunkLoader.h"

extern const ChunkLoaderRow WorldChunkLoaderRows[];
extern const int WORLD_CHUNK_LOADER_ROWS;

// Registers every row once; later calls do nothing.
void RegisterWorldChunkLoaders();
