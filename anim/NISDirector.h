#pragma once
// The director of in-game cinematics (NIS): three scene slots, the race intro (0), the race ending
// (1) and the event scene of a shop or a start line (2), each chosen from the scene choice tables,
// loaded, started, skipped and stopped here; the traffic around scenes and where the track streams
// for them. Other code asks it whether a scene is about to start or running.
#include "anim/scenes/SceneChoice.h"
#include "base/bVector.h"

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
    uint32_t ShopDoorTarget;            // the world-animation door a shop scene opens
    float WorldAnimWakeTime;            // seconds the world animations wait after an event scene is prepared

    // Slot 0, stopped (its files released, the traffic given back).
    void StopIntroScene() { StopSlot(0); }

    // Slot 1, the race ending: chosen from the ending table when the race ends and its files asked
    // for; started once they are in; stopped when it has run its length or the race leaves its
    // results.
    bool RequestSceneSlot1();
    bool StartSceneSlot1WhenLoaded() { return StartSlotSceneWhenLoaded(1); }
    void SkipSceneSlot1ToCountdown();
    void StopSceneSlot1() { StopSlot(1); }
    // Stops slot 1's scene once it has run past its length: the race goes on to its results.
    void EndSceneSlot1WhenDone();
    // No ending is loading: none was chosen, or its files are in.
    bool IsSceneSlot1Ready() const;

    // Slot 2, the event scene of a shop or a start line.
    bool IsEventScenePending() const { return Slots[2].Pending != 0; }
    bool IsEventScenePlaying() const { return Slots[2].SceneId != 0; }
    // Chooses the shop or start-line scene of the dyno or start-line request and streams around
    // its marker; true when a scene was chosen.
    bool PrepareEventScene();
    // Asks for the chosen event scene's files: true while they load.
    bool CheckEventSceneLoaded();
    // Starts the event scene once its files are in and ends it when it has run its length; the
    // result says whether the HUD shows during the scene.
    bool UpdateEventScene();
    void SkipEventScene();
    void StopEventScene() { StopSlot(2); }

    // Where the track streamer starts: the first car, or the start line of a race entered from the
    // front end.
    bool GetStreamingStartPosition(bVector2 *out) const;
    // Streams around the start line when no event scene is asked for and the intro may play.
    void StreamAroundStartLine();
    // The race is over: part damage off, the race cameras reset, streaming around the finish.
    void PrepareEnding();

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

// What the end of an event scene asks of the screens above: a shop scene returns to the shop's
// screens (behind the loading screen when skipped), a start-line scene of the career's day event
// moves the career on. The career installs them; by default nothing happens.
struct NISDirectorLinks
{
    void (*FinishShopEngageScene)();
    void (*CompleteDayEventStep)();
    void (*PushLoadingScreen)();
};
extern NISDirectorLinks gNISDirectorLinks;
