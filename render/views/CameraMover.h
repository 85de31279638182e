#pragma once
// The base of the camera movers: the object that places a view's camera once
// a frame. A mover belongs to one view (or none, view index -1) and sits in
// that view's mover list while attached; the view drives only the mover
// attached last. The movers themselves live with the animation system; the
// renderer only asks the first mover of a view whether it shows the car from
// outside and which car it follows.
#include "render/views/Camera.h"

#include <cstdint>

class Car;
struct eView;
struct Player;

// Mover kinds (other code tests them to recognise a mover).
enum CameraMoverKind
{
    CAMERA_MOVER_CHASE = 1,
    CAMERA_MOVER_DEBUG_WORLD = 2,
    CAMERA_MOVER_TRACK_ROUTE_EDITOR = 3,
    CAMERA_MOVER_ORBIT_CAR = 4,
    CAMERA_MOVER_REAR_VIEW_MIRROR = 6,
    CAMERA_MOVER_TRACK_CAR = 7,
    CAMERA_MOVER_SELECT_CAR = 11,
    CAMERA_MOVER_AUTO_PILOT = 17,
    CAMERA_MOVER_ICE = 18,
    CAMERA_MOVER_COP_VIEW = 19,
    CAMERA_MOVER_SHOWCASE = 20,
    CAMERA_MOVER_DYNO_CAR = 21,
};

class CameraMover
{
  public:
    int32_t kind;
    int32_t viewIndex;      // 0..21, -1 no view
    int32_t attached;
    eView *view;
    Camera *camera;
    Player *player;
    Car *savedHiddenCar;
    int32_t savedHideAll;

    CameraMover(int viewIndex, int kind);
    virtual ~CameraMover();
    virtual void Update() {}
    virtual void Hook2(int) {}
    virtual void EnableInput() {}
    virtual void DisableInput() {}
    virtual void SetLookBack(bool) {}
    virtual void Hook6(int) {}
    virtual void SetSwayDisabled(bool) {}
    virtual void SetCameraType(int) {}
    virtual bool IsOutsideView() const { return true; }
    virtual bool Hook10() const { return false; }
    virtual int GetCameraType() const { return 0; }
    virtual float GetCollisionRadius() const { return 0.7f; }
    virtual int GetYawOffset() const { return 0; }
    virtual void Reset() {}
    virtual void Attach();
    virtual void Detach();
    virtual Car *GetTargetCar() const;
    virtual bVector3 GetTargetPoint() const;

    CameraMover(const CameraMover &) = delete;
    CameraMover &operator=(const CameraMover &) = delete;
};

// Live debug world movers (kind 2).
extern int gDebugWorldCameraMovers;

// What the mover base asks above the renderer: the car of a player.
struct CameraMoverLinks
{
    Car *(*GetPlayerCar)(const Player *player);
};
extern CameraMoverLinks gCameraMoverLinks;
// Every link back to its neutral answer (no car).
void ResetCameraMoverLinks();
