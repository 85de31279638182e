#pragma once
// The scene director as the race sees it: the pre-race scene, the event scenes,
// the post-race scene in scene slot 1, and the camera director.
// The race intro (slot 0), the race ending (slot 1) and the event scene (slot 2) go through the
// scripted-scene director. STAND-IN: the counts below record what the race asks; a test may also
// leave a request, set a scene "playing" or have the event scene report the race over here.
#include <cstdint>

struct SceneDirector
{
    int32_t PreRaceStarts;
    uint8_t ScenePlaying;           // the scene manager's answer
    int32_t SceneStops;
    uint8_t EventRequests[3];       // dyno, finish, start line
    int32_t EventPrepares;
    uint8_t RequestedEventScene;    // at Begin: a requested event scene opens the race
    uint8_t EventScenePlaying;
    uint8_t EventSceneRaceOver;     // the event scene reports the race over
    int32_t Slot1Stops;
    int32_t PostRaceLoads;
    int32_t PostRaceStarts;
    int32_t Steps;
    int32_t DirectorResets;
    int32_t OnlinePreRaces;         // the scene manager's online pre-race hook
    int32_t OnlineStarts;           // and its online race start
    float CameraPullBack;           // the camera director's pull-back distance (0: never set)
    uint8_t CameraEditor;           // the camera-track editor runs

    void Reset();
};

extern SceneDirector TheSceneDirector;

// Installs the scene director's and the camera movers' entries of the race links.
void InstallAnimRaceLinks();
// The scene cars' side of the event tracks (cars, scripted movers, car effects, world messages).
void InstallEventTrackActions();
