// STAND-IN: see the header.
#include "audio/SceneAudio.h"

#include <cstring>

SceneAudioCalls gSceneAudioCalls;

void SetSceneAudioReady()
{
    gSceneAudioCalls.ReadyCalls++;
}

void StopSceneAudio(int mode)
{
    if (mode == 0 || mode == 1)
        gSceneAudioCalls.StopCalls[mode]++;
}

void SkipSceneAudio()
{
    gSceneAudioCalls.Skips++;
}

void SceneStreamLoad(int, uint32_t sceneHash, int32_t parameter, SceneStreamCallback, int32_t)
{
    gSceneAudioCalls.StreamLoads++;
    gSceneAudioCalls.LastStreamScene = sceneHash;
    gSceneAudioCalls.LastStreamParameter = parameter;
}

void SceneStreamPause()
{
    gSceneAudioCalls.Pauses++;
}

void SceneStreamResume()
{
    gSceneAudioCalls.Resumes++;
}

void ResetSceneAudioCalls()
{
    std::memset(&gSceneAudioCalls, 0, sizeof(gSceneAudioCalls));
}
