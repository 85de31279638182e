// The fixed table of chunk loader/unloader pairs, tried in slot order for any
// chunk id that has no registered ChunkLoader. Slot k of the loaders belongs
// with slot k of the unloaders; each function checks the id itself and returns
// 0 for chunks it does not own.
#pragma once

#include "base/files/ChunkLoader.h"

const int CHUNK_LOADER_TABLE_SIZE = 36;

extern const ChunkLoaderFunction ChunkLoaderTableLoaders[CHUNK_LOADER_TABLE_SIZE];
extern const ChunkLoaderFunction ChunkLoaderTableUnloaders[CHUNK_LOADER_TABLE_SIZE];
