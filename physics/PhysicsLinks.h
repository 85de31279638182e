#pragma once
// What the car physics reads of the floors above it: the car that owns a
// mover and the race it drives in (installed by the race), the AI's tuning
// table (installed by the AI) and the front end's mode (installed by the
// program). Until an owner installs its entries they answer neutrally: no
// car state, no performance model, no race, no AI data, not free roam.
#include <cstdint>

class Car;
class CarMover;
class CarPerformance;
struct CarState;
struct SkidCar;
struct bVector3;

// The race set-up as the physics reads it.
struct PhysicsRaceSetup
{
    bool DragRace;
    bool DriftRace;
    bool SpecialRace;     // the third race-kind flag byte
    bool ShortTrackRace;  // the fourth race-kind flag byte
    bool Racing;          // the race is in its racing state
    int32_t TrackNumber;
    int32_t AiSkill;      // 0..2
    int32_t GameMode;     // 8: the dyno
};

struct PhysicsLinks
{
    // The car.
    CarState *(*GetCarState)(Car *car);
    CarPerformance *(*GetPerformance)(Car *car);
    int (*GetDriverKind)(Car *car);             // 1 human, 2 computer racer, 3 traffic; 0 unknown
    int (*GetControllerKind)(Car *car);
    int (*GetControllerDifficulty)(Car *car);   // -1 when the controller has none
    int (*GetRacingDriverKind)(Car *car);       // the driver kind of the car's racing entry; 0 without one
    int (*GetSettleState)(Car *car);            // 0 none, 1 settling after a drop, 2 in contact
    float (*GetPerformanceScale)(Car *car);     // 0: the body's own base scale
    float (*GetSlipstreamFactor)(Car *car);
    bool (*LeavesSkidMarks)(Car *car);
    // What the car's skid marks read of it (position, view flags and mask); null for none.
    const SkidCar *(*GetSkidCar)(Car *car);
    // The car's own step inside the force computation (the heading assist).
    void (*ApplyCarStepHook)(Car *car);
    // Marks the car's collision body awake or asleep.
    void (*SetCollisionBodyAwake)(Car *car, bool awake);
    // The car's collision body: its live collisions, its live collisions with
    // walls, the world time (ticks) of its last solid contact (0 unset), and
    // its extents below and above the reference point (false without a body).
    int (*GetCollisionCount)(Car *car);
    int (*GetWallContacts)(Car *car);
    int32_t (*GetLastSolidContactTime)(Car *car);
    bool (*GetCollisionExtents)(Car *car, float *below, float *above);
    // A hydraulic kick input of the car's driver is pressed.
    bool (*HasDriverInput)(Car *car);
    // The car's collision body has a contact with a floor (a car on its roof
    // or its side rests on it).
    bool (*HasFloorContact)(Car *car);
    bool (*IsSpawnFadeRunning)(Car *car);
    // The car's racing entry is active in the race.
    bool (*IsRacingEntryActive)(Car *car);
    // The car asks to be put back on the road.
    void (*RequestReset)(Car *car);

    // The race.
    void (*GetRaceSetup)(PhysicsRaceSetup *out);

    // The world's own random generator: a float in [0, range); and whether a
    // replay's snapshot is being read into the world (nothing is drawn then:
    // the snapshot holds what was drawn; frames played back draw as recorded).
    float (*RandomFloat)(float range);
    bool (*IsReplaySnapshotRead)();

    // The AI: count floats of the skill record of a difficulty 0..9 from the
    // given field on; false (out untouched) without a loaded tuning table.
    bool (*GetAISkillFloats)(int difficulty, int first, int count, float *out);

    // The front end: career free roam.
    bool (*IsFreeRoamMode)();

    // What the light, scripted-scene and belt movers ask of their car.
    bool (*IsRemote)(Car *car);                 // an online car driven by another machine
    bool (*HasAnyInput)(Car *car);              // a hydraulic height is up or its input pressed
    int (*GetMoverKind)(Car *car);
    CarMover *(*GetMover)(Car *car);
    // Places the car standing at a heading without a spawn stamp; the car's
    // mover is made anew.
    void (*Teleport)(Car *car, const bVector3 &position, int heading);
    // The height of the dyno rollers above the ground at a point (0 where none).
    float (*GetRollerHeight)(Car *car, const bVector3 &point);
    // The car's net forward drive per unit mass at a speed (m/s²).
    float (*GetNetDriveForce)(Car *car, float speed);
    // Sets the controller's airborne timer (world ticks).
    void (*SetAirborneTimer)(Car *car, int32_t ticks);
    // The car stands on the ground under its wheels at its heading.
    void (*UpdateBodyOffset)(Car *car);
    // Gear and revs from the speed, for a car without a drivetrain.
    void (*UpdateSimulatedEngine)(Car *car);
    // The distance to the nearest player's car.
    float (*GetNearestPlayerDistance)(Car *car);
};

extern PhysicsLinks gPhysicsLinks;

// Puts every link back to its neutral answer.
void ResetPhysicsLinks();
