#pragma once
// STAND-IN: the camera movers replace this record; a mover keeps the type number the camera
// type stores, what it was made with and what it is told. It attaches to its view while it lives;
// a player's mover chases its car and the mirror's mover (type -1) looks back from it.
#include <cstdint>

class Car;
struct CameraMoverArgs;
struct Player;

struct CameraMover
{
    int32_t Type;        // the stored type: 4 for types 4..14 and above 21, 7 for 15 and 16
    int32_t RequestedType;
    int32_t View;
    Car *TargetCar;
    Car *OtherCar;
    Player *Owner;
    int32_t ChaseView;
    int32_t Pauses;
    int32_t Refreshes;
    uint8_t LookBack;
    uint8_t Done;
    float Side;

    explicit CameraMover(const CameraMoverArgs &args);
    ~CameraMover();
};

// Places the cameras of the views the live movers are attached to (once a frame).
void UpdateCameraMovers(float seconds);
// The mirror query: the base answers true (no mirror); a chase mover answers false
// for chase views other than 0, 1 and 5.
bool IsCameraMoverHidingMirror(const CameraMover *mover);
// Installs the movers' entries of the frame render's links (mirror query, deletion).
void InstallAnimPassLinks();

// The type number a mover made for a camera type stores.
int GetCameraMoverStoredType(int type);
// Movers alive and movers made since start.
extern int gLiveCameraMovers;
extern int gCameraMoversMade;
