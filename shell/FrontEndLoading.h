#pragma once
// Global and front-end loading: what the whole run keeps (loaded during
// start-up) and the game-flow steps that load and unload the front end.

#include <cstdint>

// Start-up: the global bundles and the loading screen.
void LoadGlobalA();
void LoadGlobalB();
// Frees the global memory file when it is still held (end of start-up).
void ReleaseGlobalMemoryFile();

// Game-flow steps of the front end, in chain order.
void LoadingFrontEnd(int32_t argument);
void GameFlowLoadingFrontEndPart2(int32_t argument);
void GameFlowLoadFrontEndAudio(int32_t argument);
void BeginWaitForFrontEnd(int32_t argument);
void WaitForFrontEnd(int32_t argument);
void EndGameFlowLoadingFrontEnd(int32_t argument);
void UnloadingFrontEnd(int32_t argument);
