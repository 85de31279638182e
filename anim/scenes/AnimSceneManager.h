#pragma once
// The scene manager and its scripted scenes. A CAnimScene is one playing instance of a loaded
// scene description: a root node placed in the world, up to eight race cars driven along animated
// paths ("ZPM_Car1" .. "ZPM_Car8"), a clock, named event times and flags. The one manager owns
// every scene by id; it creates, plays, pauses, seeks, stops and destroys them and updates them
// inside the world step with the world's time step.
#include "anim/scenes/AnimEventTrack.h"
#include "base/bList.h"
#include "base/bMatrix.h"

#include <cstdint>

class SceneHeader;
class CAnimSceneActor;
struct eView;
struct AnimCtrl;
struct SpaceNode;

const int SCENE_CAR_SLOTS = 8;
const int SCENE_MAX_EVENT_TIMES = 8;
const int SCENE_MAX_FLAGS = 8;
const int SCENE_MAX_ID = 65535;

enum ScenePlayState
{
    SCENE_STOPPED = 0,
    SCENE_PAUSED = 1,
    SCENE_PLAYING = 2,
};

enum SceneFlagKey
{
    SCENE_FLAG_COUNTDOWN_FOLLOWS = 0, // the race countdown follows the scene
    SCENE_FLAG_DRIVES_CARS = 1,       // the scene drives the race cars
    SCENE_FLAG_HAND_BACK_AT_COUNTDOWN = 2,
};

struct SceneEventTime
{
    uint32_t Key;
    float Time;
};

struct SceneFlag
{
    int32_t Key;
    uint8_t Value;
};

class CAnimScene : public bTNode<CAnimScene>
{
  public:


    uint32_t GetNameHash() const;
    bool IsPlaying() const { return PlayState == SCENE_PLAYING; }
    int GetType() const;

    void Play();
    void Pause();
    // Moves the scene to a time: the driven cars are placed where their clips are then.
    void Seek(float time);
    void Update(float dt);
    // Every actor's shadow into the view, from the last actor to the first.
    void RenderActors(eView *view, bool skip);

    // The flag's value (0 when absent); SetFlag is true when the flag existed.
    uint8_t GetFlag(int key) const;
    bool SetFlag(int key, uint8_t value);
    // The time of the event, false when the scene has none of that key.
    bool GetEventTime(uint32_t key, float *time) const;

    int32_t Id;
    SceneHeader *Header;
    int32_t PlayState;
    float Time;            // seconds since the start
    float CountdownStart;  // seconds
    float Length;          // seconds
    SceneEventTime EventTimes[SCENE_MAX_EVENT_TIMES];
    int32_t EventTimeCount;
    SceneFlag Flags[SCENE_MAX_FLAGS];
    int32_t FlagCount;
    uint8_t Started;
    int32_t Param;
    uint8_t CarsHeld;      // traffic stopped and the player cameras held
    bMatrix4 Rotation, Translation, Placement;
    SpaceNode *Root;
    bTList<CAnimSceneActor> Actors; // the description's actors, below the root
    int32_t ChoiceSource, ChoiceIndex;
    CAnimEventTrack EventTrack; // "NIS\Scene_<name>_EvtTrk.txt", played beside the clock

    // Scene-internal steps (the manager's use).
    void Init();
    void Start();
    void End();
    void UpdateCars(float dt);
    void HandCarsBack();
    void ReleaseHeldCars();
    void CreateActors();
    void DestroyActors();
};

// One of the eight car slots ("ZPM_Car1" .. "ZPM_Car8").
struct SceneCarSlot
{
    AnimCtrl *Ctrl;
    float LastX, LastY;
    int32_t Placements;
    int32_t CarIndex; // the driven car's index in the world's car array; -1 none
};

extern SceneCarSlot gSceneCarSlots[SCENE_CAR_SLOTS];
// The race car a car slot drives, or null.
class Car;
Car *GetSceneSlotCar(int slot);
// Set while a race intro (type 0) scene is initialised; the actors read it.
extern bool gSceneRaceIntro;
// The last scene's parameter, read by the camera code.
extern int32_t gSceneParameter;

struct AnimSceneManager
{
    bTList<CAnimScene> Scenes;
    uint32_t StartCountdownKey;   // bStringHash("StartCountdown")
    int32_t PlayerSceneId;        // the scene the first player's camera follows (0: none)
    int32_t CameraRestores;       // the players' race cameras restored by scenes
};

extern AnimSceneManager TheAnimSceneManager;

int CreateScene(SceneHeader *header, int param, int choiceSource, int choiceIndex);
// The scene of a loaded description, created and played; 0 when the description is not loaded.
int CreateAndPlayScene(uint32_t sceneHash, int param, int choiceSource, int choiceIndex);
CAnimScene *FindScene(int id);
int FirstSceneId();
bool PlayScene(int id);
bool PauseAllScenes();
bool PlayAllScenes();
bool StopScene(int id, bool destroy);
bool StopAllScenes(bool destroy);
void DestroyScene(int id);
bool IsSceneFinished(int id);
bool HasSceneReachedEvent(int id, uint32_t key);
bool SetSceneFlag(int id, int key, uint8_t value);
bool IsAnySceneHoldingCars();
// Every scene's update in list order (then the world animations, when they exist).
void UpdateScenes(float dt);
// The end of the run: every scene still listed is deleted.
void DestroyAllScenes();
// The id the next scene gets after this one (tests).
void SetLastSceneId(int id);

