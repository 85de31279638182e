// The program's fixed chunk-loader table: one {id, load, unload} row for every
// chunk id that a subsystem loads from bundles without registering a run-time
// ChunkLoader. The rows keep the order of the 36 historical loader slots, so
// the slot of a row is in its comment; slot 36 and on are the system's own
// chunks (the tracks' traffic settings). The table knows every subsystem, which
// is why it lives in the program and is handed down to the chunk walks at
// start-up (base/files/ChunkLoader.h).
#pragma once

#include "base/files/ChunkLoader.h"

extern const ChunkLoaderRow ChunkLoaderTableRows[];
extern const int CHUNK_LOADER_TABLE_ROWS;

// Installs the table for the chunk walks (start-up does this before the first
// bundle loads).
void InstallChunkLoaderTable();
