#pragma once
// The director of in-game cinematics (NIS): the event scenes at the finish or
// start line, the race's intro scene and the loader that streams a scene in;
// other code asks it whether a scene is about to start or running.

// STAND-IN: the scripted-scene director of the animation subsystem replaces this record; no
// scene is ever requested or loaded, so every load is done at once, no scene is pending or
// playing unless set here, and the preparing and stopping of scenes are only counted.
#include <cstdint>

struct NISDirector
{
    bool FinishSceneRequested;
    bool StartLineSceneRequested;
    bool IntroPrepared;
    uint32_t DynoRequestParameter;      // name hash of the track marker of a dyno scene
    uint32_t StartLineRequestParameter; // name hash of the start-line marker of a start-line scene
    bool TrafficStopped;                // the director stopped the traffic around its scene

    static bool IsEventScenePending();
    static bool IsEventScenePlaying();
    static void SetEventSceneState(bool pending, bool playing);
    // Prepares the loading and scene systems for an event scene (counted).
    static void PrepareEventScene();
    // Stops the scene of the first slot (waiting for its queued loads), counted.
    static void StopSceneSlot1();
    static int GetPrepareCount();
    static int GetStopSlot1Count();

    // True when the requested event scene has loaded.
    bool CheckEventSceneLoaded();
    // The intro scene of a race: chosen, then loaded.
    void PrepareIntroScene();
    void StartIntroSceneLoad();
    // The scene loader: active while it streams; a load may wait to be started.
    bool IsLoaderActive() const;
    void ServiceLoader();
    bool HasLoadToStart() const;
    void StartLoad();
    // A track switch: the first flag keeps no scene of the old region, the second
    // keeps the career's event scenes.
    void OnTrackSwitch(bool regionChange, bool keepEventScenes);
};

extern NISDirector TheNISDirector;
