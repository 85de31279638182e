#pragma once
// Scripted-scene data of the bundles: scene descriptions (container chunk 0x80037020) and scene
// tables (container chunk 0x80037050). Each handler returns 0 for a chunk of another id and 1
// when it took the chunk.
#include <cstdint>

struct bChunk;

const uint32_t BCHUNK_SCENE_DESCRIPTIONS = 0x80037020;
const uint32_t BCHUNK_SCENE_TABLES = 0x80037050;

int LoadSceneDescChunk(bChunk *chunk);
int UnloadSceneDescChunk(bChunk *chunk);
int LoadSceneTableChunk(bChunk *chunk);
int UnloadSceneTableChunk(bChunk *chunk);
