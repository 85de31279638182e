#pragma once
// The director of scripted scenes, as far as other code asks it whether a scene is about to start
// or running.

// STAND-IN: the scripted-scene director replaces this record; until then no scene is pending or
// playing unless set here, and the preparing and stopping of scenes are only counted.
struct NISDirector
{
    static bool IsEventScenePending();
    static bool IsEventScenePlaying();
    static void SetEventSceneState(bool pending, bool playing);
    // Prepares the loading and scene systems for an event scene (counted).
    static void PrepareEventScene();
    // Stops the scene of the first slot (waiting for its queued loads), counted.
    static void StopSceneSlot1();
    static int GetPrepareCount();
    static int GetStopSlot1Count();
};
