#pragma once
// The director of in-game cinematics (NIS): the event scenes at the finish or
// start line, the race's intro scene and the loader that streams a scene in;
// other code asks it whether a scene is about to start or running.

// The scene slots, their choice, loading, start and stop, and the traffic around scenes are the
// director's own. STAND-IN: the track loader's requests below (the intro's preparation, the
// loader service, the event-scene state) still answer as before: the slots replace them once
// the track loading asks the slots.
#include "anim/scenes/SceneChoice.h"

#include <cstdint>

// One of the three scene slots: 0 the race intro, 1 the race ending, 2 the event scene.
struct NISSceneSlot
{
    uint8_t Pending;     // chosen, its files loading
    uint32_t SceneHash;
    int32_t Param;
    int32_t SceneId;     // 0: none
    int32_t ChoiceSource;
    int32_t ChoiceIndex;
};

const int NIS_SCENE_SLOTS = 3;

struct NISDirector
{
    NISSceneSlot Slots[NIS_SCENE_SLOTS];
    uint8_t TrafficActive;  // traffic controllers update only while set
    uint8_t TrafficRunning;

    // Slot queries of the HUD, the front end and the audio.
    bool HasIntroScene() const { return Slots[0].SceneId != 0; }
    bool HasSceneSlot1() const { return Slots[1].SceneId != 0; }
    // True when slot 1 has no scene, its scene ran past its length or the scene is gone.
    bool IsSceneSlot1Finished() const;
    // Chooses (when no scene is held yet) and asks for the slot's files: pending when accepted.
    bool RequestSlotScene(int slot, const SceneChoiceTables &tables, const SceneChoiceSituation &s, int kind,
                          int directionCode);
    // Starts a pending slot's scene once its files are in: true when it started.
    bool StartSlotSceneWhenLoaded(int slot);
    // Stops and destroys a slot's scene and releases its files; the slot is empty afterwards.
    void StopSlot(int slot);
    // The intro holds the race until its countdown event (then the traffic runs again).
    bool IsIntroHoldingRace();
    // Slot 0, the race intro: chosen for the race (a start-line scene when one is requested, an
    // online start online, else an intro) and its files asked for at the end of track loading;
    // started once they are in; skipped to its countdown; ended when done or when player 1 drives off.
    bool RequestIntroScene();
    bool StartIntroSceneWhenLoaded() { return StartSlotSceneWhenLoaded(0); }
    void SkipIntroToCountdown();
    void EndIntroWhenDone();
    // Whether the intro is on and playing.
    bool IsIntroPlaying() const;
    void PauseTraffic();
    void ResumeTraffic();
    // Parks and hides every traffic car (the running flag stays as it is).
    void HideTraffic();
    // Whether the traffic cars' controllers run: clear while the director holds the traffic.
    bool IsTrafficActive() const { return TrafficActive != 0; }
    // As StartIntroSceneWhenLoaded for a race that is already at its countdown: the intro is
    // brought to its "StartCountdown" moment (unless past it) and the traffic runs again.
    bool StartIntroAtCountdown();

    // Asks for a start-line scene at the track marker with the name hash (a race launched from a
    // shop): the track loading prepares it as the event scene and the intro picks a shop scene.
    void RequestStartLineScene(uint32_t markerHash)
    {
        StartLineSceneRequested = true;
        StartLineRequestParameter = markerHash;
    }
    // Asks for the dyno scene at the track marker of the shop the player engages from free roam.
    void RequestDynoScene(uint32_t markerHash)
    {
        DynoSceneRequested = true;
        DynoRequestParameter = markerHash;
    }
    bool IsDynoSceneRequested() const { return DynoSceneRequested; }
    void ClearDynoSceneRequest() { DynoSceneRequested = false; }
    bool IsStartLineSceneRequested() const { return StartLineSceneRequested; }
    void ClearStartLineSceneRequest() { StartLineSceneRequested = false; }
    // The loaders' third request: tested and cleared, set by no one yet.
    bool IsFinishSceneRequested() const { return FinishSceneRequested; }
    void ClearFinishSceneRequest() { FinishSceneRequested = false; }

    bool FinishSceneRequested;
    bool StartLineSceneRequested;
    bool DynoSceneRequested;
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
