#pragma once
// The director of scripted scenes, as far as other code asks it whether a scene is about to start
// or running.

// STAND-IN: the scripted-scene director replaces this record; until then no scene is pending or
// playing unless set here.
struct NISDirector
{
    static bool IsEventScenePending();
    static bool IsEventScenePlaying();
    static void SetEventSceneState(bool pending, bool playing);
};
