#pragma once
// The scene audio of scripted scenes: the audio manager's scene-audio object (ready to play, stop)
// and the scene stream player (load a scene's stream, pause, resume).
// STAND-IN: the game audio's scene-audio object and stream player replace these; every call is
// only recorded in gSceneAudioCalls.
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

void SetSceneAudioReady();
void StopSceneAudio(int mode);
// The scene was skipped to its countdown.
void SkipSceneAudio();
void SceneStreamLoad(int kind, uint32_t sceneHash, int32_t parameter, SceneStreamCallback callback, int32_t argument);
void SceneStreamPause();
void SceneStreamResume();
// Forgets the recorded calls (tests).
void ResetSceneAudioCalls();
