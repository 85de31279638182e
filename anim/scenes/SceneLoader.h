#pragma once
// Scene loading: a scene's bundle files, named by the scene file table, are read one at a time,
// group A before group B, into one block of scene memory (from the memory pools, or from the
// track streamer's user memory above 20,000 bytes); each file's chunks reach their loaders as it
// completes, so the scene's descriptor arrives with its files. One scene load runs at a time, and
// its files stay until they are released.
#include "anim/scenes/SceneData.h"

#include <cstdint>

const int SCENE_MEMORY_LIMIT = 1600000;     // bytes a scene's files may take together
const int SCENE_MEMORY_POOL_LIMIT = 20000;  // above this the block comes from the track streamer
const int SCENE_FILE_CATEGORY = 5;

// Starts loading a scene's files; false while a load runs, when the scene is loaded, is not in the
// table, a file is missing, the files exceed the limit or no memory is found.
bool RequestSceneLoad(uint32_t sceneHash, int32_t audioParameter);
// No load runs and the scene's header is present.
bool IsSceneLoadFinished(uint32_t sceneHash);
bool IsSceneLoading();
// Releases the loaded scene files and the scene memory; false while a load runs.
bool ReleaseSceneFiles();

// What the loading state holds (diagnostics and tests).
struct SceneLoadInfo
{
    uint8_t *Block;
    int32_t BlockSize;
    bool FromStreamer;
    int32_t FilesLoaded;
};
SceneLoadInfo GetSceneLoadInfo();
// The path of the n-th loaded scene file (from 0), null past the last.
const char *GetLoadedSceneFileName(int n);
