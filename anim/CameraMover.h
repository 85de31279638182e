#pragma once
// STAND-IN: the camera movers replace this record; a mover keeps the type number the camera
// type stores, what it was made with and what it is told, and does not move any camera.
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

// The type number a mover made for a camera type stores.
int GetCameraMoverStoredType(int type);
// Movers alive and movers made since start.
extern int gLiveCameraMovers;
extern int gCameraMoversMade;
