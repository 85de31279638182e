#pragma once
// The scene audio of scripted scenes as the scene player reaches it: the
// scene's stream asked for when the scene loads, its ready mark, its stop,
// pause and resume. Each call goes to the stream manager's scene channel and
// the event-stream player (audio/streams); the counts of the calls are kept
// for the scene player's diagnostics.
#include <cstdint>

typedef void (*SceneStreamCallback)(int32_t argument);

struct SceneAudioCalls
{
    int32_t ReadyCalls;
    int32_t StopCalls[2];     // by mode: 0 a scene stopped, 1 the scene files were released
    int32_t StreamLoads;
    uint32_t LastStreamScene;
    int32_t LastStreamParameter;
    int32_t Pauses;
    int32_t Resumes;
    int32_t Skips;
};

extern SceneAudioCalls gSceneAudioCalls;

// The scene is ready to play: its prepared stream may start.
void SetSceneAudioReady();
// The scene stopped (mode 0) or its files were released (mode 1): an
// over backup stream is cleaned up and a pending scene request purged.
void StopSceneAudio(int mode);
// The scene was skipped to its countdown.
void SkipSceneAudio();
// Asks the event-stream player for the scene's stream (kind, scene key, camera track).
void SceneStreamLoad(int kind, uint32_t sceneHash, int32_t parameter, SceneStreamCallback callback, int32_t argument);
void SceneStreamPause();
void SceneStreamResume();
// Forgets the counted calls.
void ResetSceneAudioCalls();
