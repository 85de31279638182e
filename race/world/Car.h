#pragma once
// One car in the world: a human player's car, a computer racer or a traffic
// car. It ties the car's configuration (the RideInfo inside its DriverInfo),
// its body state, the controller, driver and mover that decide and carry out
// its motion, its collision body, its world collider and road position and its
// avoidable record. The car itself places itself, keeps its collider and road
// position current, handles reset requests and the spawn fade, and takes part
// in the world's snapshot.
#include "base/bList.h"
#include "base/bVector.h"
#include "physics/CarState.h"
#include "world/paths/TrackPathCoordinate.h"
#include "world/paths/TrackPathManager.h"
#include "world/surfaces/SkidMarks.h"
#include "world/surfaces/WorldCollider.h"

#include <cstdint>

class Avoidable;
class CarController;
class CarDriver;
class CarMover;
class CarPartDamage;
struct CarDamageSectorRecord;
class CarCollisionBody;
class DriverInfo;
class RideInfo;
struct TuningRecord;
struct CarTypeInfo;
struct OnlineCarState;
struct Player;
struct RacingCar;
struct Road;
struct RoadSegment;
struct SnapshotStream;

enum DriverKind
{
    DRIVER_KIND_HUMAN = 1,
    DRIVER_KIND_RACER = 2,
    DRIVER_KIND_TRAFFIC = 3,
};

enum
{
    CAR_SETTLE_NONE = 0,
    CAR_SETTLE_SETTLING = 1,
    CAR_SETTLE_CONTACT = 2,
};

// The parking place of a car that leaves play without being destroyed.
static const float CAR_PARKED_Z = -123456.0f;
// Seconds of the spawn fade unless said otherwise.
static const float CAR_SPAWN_FADE_SECONDS = 2.0f;

// A start-grid record: where a new car stands.
struct CarStartPosition
{
    bVector3 Position;
    uint16_t Heading;
};

class Car : public bTNode<Car>
{
  public:
    // position null: the origin; roadParameter < 0 snaps the road position
    // to the nearest road, >= 0 gives it directly.
    Car(DriverInfo *driverInfo, const bVector3 *position, int heading, float roadParameter);
    ~Car();
    Car(const Car &) = delete;
    Car &operator=(const Car &) = delete;

    // Configuration.
    void SetupFromRideInfo(const RideInfo &ride);
    void RefreshFromRideInfo(bool computerRacer);
    void UpdateBodyOffset();
    // Stores the ride's variant byte and refreshes the skins of the car's render data (its
    // models stay).
    void SetRideVariant(int value);
    // The render data takes the ride's skins again (after the ride's skin words changed).
    void RefreshSkins();

    // Placement.
    void Place(const bVector3 &position, float speed, int heading);
    void Teleport(const bVector3 &position, float speed, int heading, bool stampSpawn);
    void PlaceOnRoad(Road *road, RoadSegment *segment, float speed, bool stampSpawn, int direction, bool settle,
                     float alongOffset, float lateralOffset);
    void Activate();
    void Park();
    bool IsInPlay() const;

    // Per-frame work.
    void UpdateWorldSection();
    void PrePhysics(float dt);
    // One physics step, from the car's collision body; returns the mover's result.
    float Update(float dt);
    void UpdateSimulatedEngine();
    void UpdateWheelSpin(float dt);

    // Resets, settling and the spawn fade.
    void RequestReset() { ResetRequest = 1; }
    void SetSettleState(int state);
    bool IsSpawnFadeRunning() const;
    // Spawn stamp = now; duration 2.0 s when 0 is given.
    void StartSpawnFade(float duration);
    bool IsFadingInView(const void *) const { return IsSpawnFadeRunning(); }
    void ExtendSplashWindow(int start, int end);
    float GetTimeSincePlacement() const;

    // Controllers and movers.
    bool SetController(int kind);
    void SetMover(int kind);
    int ChooseMoverKind() const;
    bool IsAtRest() const;
    void SyncMoverFromBody();
    void RequestPhysicsMover(Car *otherCar);
    // A scripted scene gives the car back: the controller it had before the
    // scene (SceneReturnControllerKind, when one was kept), the mover that
    // controller chooses, and its collisions resumed.
    void ReturnFromScene();
    // The car's own step inside the physics mover's force computation.
    void ApplyHeadingAssist();

    // Surroundings and effects.
    float GetSlipstreamFrom(const Car *other) const;
    float GetSlipstreamFactor() const;
    void UpdateWorldTriggers();
    void SelectBarriers();
    void UpdateEffects(float distanceToPlayer);
    // The force-feedback effects of a player's car on the player's port.
    void UpdateRumble();

    // Queries.
    bool IsHuman() const { return GetDriverKind() == DRIVER_KIND_HUMAN; }
    bool IsRemote() const;
    bool IsLocalHuman() const { return IsHuman() && !IsRemote(); }
    int GetDriverKind() const;
    bool LeavesSkidMarks() const;
    // What the car's skid marks read of it: its position now; no view flags,
    // seen in every view.
    const SkidCar *GetSkidCar();
    bool NoDrivenWheelOnGround() const;
    bool HasDriverInput() const;
    bool HasAnyInput() const;
    // The car's driver asks for the race camera's fixed placement.
    bool AsksForFixedCamera() const;
    // A wheel touches the ground, or the collision body has a floor contact.
    bool AnyWheelOnGround() const;
    bool HasFloorContact() const;
    const bVector3 *GetPosition() const { return &Body.position; }
    const bVector3 *GetVelocity() const { return &Body.velocity; }
    bVector3 GetForwardVector() const { return Body.matrix.v0.Vec3(); }
    float GetForwardAcceleration() const;
    // The net forward drive per unit mass (m/s²) at a speed.
    float GetNetDriveForce(float speed);
    void GetLocalBounds(bVector3 *min, bVector3 *max) const;
    float GetHalfWidth() const;
    bVector3 CrossDirectionTo(const bVector3 &point, const bVector3 &vector) const;
    RoadSegment *GetRoadSegment() const;
    Road *GetRoad() const;
    int GetLane() const;
    void SetInWorldFlag(bool on) { InWorld = on ? 1 : 0; }
    // Stores the grip factor, and the physics mover's copy when the car has one.
    void SetGripFactor(float f);
    void SetOverrideRecord(const void *record, bool on);
    const bMatrix4 *GetDrawMatrix() const { return &Body.previousMatrix; }
    const bVector3 *GetDrawOrigin() const { return &Body.referencePoint; }
    uint8_t GetSpawnFadeFlag() const { return SpawnFade; }
    CarState *GetBody() { return &Body; }

    void DoSnapshot(SnapshotStream *stream);

    // The race step after the physics, and its parts.
    void RaceStep(float dt);
    float PredictJump(float seconds, float *avgClearance, float *airTime, bool stopAtLanding);
    void CheckRoadPosition();
    void UpdateBrakeLight();
    bool CanStartNitrous();
    // The computer car's horn pattern: on, off and rest seconds and three
    // flags (first beat, second beat, the horn state kept after the pattern).
    void SetHonkPattern(float on, float off, float cycle, int f1, int f2, int f3);
    void UpdateHonkPattern();
    // The gear the car shows now: a change may fire the shift effect.
    void OnGearValue(int gear);
    // Four wheel matrices in the car's frame; a wheel whose bit is set in
    // the mask is drawn unturned and unsprung.
    void BuildWheelMatrices(bMatrix4 *out, unsigned hiddenMask) const;
    // The clutch engagement (0..1) of the full-physics mover's drivetrain; 0 on any other mover.
    float GetClutch() const;
    // The car's heading frame (its motion's direction in the ground plane).
    void GetHeadingMatrix(bMatrix4 *out);

    // What the gauges, the car's sound and its renderer read of it.
    // The driver's steering angle (16-bit); 0 without a driver.
    uint16_t GetDriverWord() const;
    // A quarter for each wheel on the ground.
    float GetFlagFraction() const;
    // The body flag: not every wheel on the ground (the car is off the road, as over a crest, and
    // its engine runs free as in a shift).
    bool IsBodyFlagSet() const { return GetFlagFraction() < 1.0f; }
    // The rigid body's centre-of-mass offset (body frame), the tuning record's
    // without a rigid body.
    bVector3 GetBodyVector() const;
    // The upshift rpm of gear index i: the physics mover's drivetrain's, the
    // light-physics mover's own; 0 on other movers or outside the table.
    float GetEngineValue(int i) const;
    // Physics mover only: the gearbox's shift under way, the over-rev meter
    // (0..1), the clutch engaged (the engine carries the drivetrain's load).
    bool HasEngineFlag() const;
    float GetEngineFloat() const;
    bool HasEngineLoad() const;
    // Physics mover only: the engine has blown.
    bool IsEngineBlown() const;
    // Physics mover only: the turbo's boost (0 otherwise) and whether the engine has a turbo.
    float GetTurboBoost(bool *hasTurbo) const;
    // Physics movers (full and light): a wheel's hydraulics state, 0 idle, 1
    // held up, 2 rising, 3 falling; 0 on other movers.
    int GetHydraulicState(int wheel) const;
    // Physics mover only: the drivetrain's shift bonus runs, and its shift quality.
    bool IsShiftBonusRunning() const;
    float GetShiftQuality() const;
    // The recent-impact response over the seconds since the collision body's
    // last hard contact, for its first 4 s; 0 afterwards or without one.
    float GetShakeValue() const;
    // Moving forward above 1 m/s: the front wheels' mean lateral slip over
    // the speed while the steering points against it (else 0), and the rear
    // wheels' mean lateral slip over the speed.
    float GetCounterSteerRatio() const;
    float GetRearSlideRatio() const;
    // The car's position along its current road segment (0 without one).
    float GetSegmentPosition() const;
    // Controller kinds 2 to 4: the lateral offset of the controller's lane on its segment; 0 otherwise.
    float GetLaneOffset() const;
    // Controller kinds 2 to 4: the posted speed (m/s) of the controller's lane on its segment; 0 otherwise.
    float GetLaneSpeed() const;
    // The damage record's state block, null without a damage record.
    const CarDamageSectorRecord *GetDamageState() const;
    // The precipitation at the car's x, y; 0 when none is active.
    float GetPrecipitationAt() const;
    // Copies of the body's four wheel matrices with and without the spin.
    void GetWheelMatrices(bMatrix4 *outSpin, bMatrix4 *outNoSpin) const;

    // What the car renderer reads of the car in one view: the alternate placement in views whose
    // bit is in AltTransformViewMask, the blink, the wheels without ground, the forward speed.
    const bVector3 *GetRenderPosition(int view) const;
    const bMatrix4 *GetRenderMatrix(int view) const;
    bool ShouldBlinkInView(int view) const;
    int GetFlaggedWheelCount() const;
    float GetForwardSpeed() const;
    // Wheel placement matrices (rest rotations, sprung positions) and their unspun copies; at the
    // alternate placement both are the rest positions.
    void GetWheelAndBrakeMatrices(bMatrix4 *first, bMatrix4 *second, int view) const;
    // The spun and steered wheel matrices (the rest positions at the alternate placement).
    void GetWheelMatrices(bMatrix4 *out, int view) const;
    // Starts a blink of a number of seconds.
    void StartBlink(float seconds);

    uint8_t Drawable = 1;
    uint8_t HeadlightsOn = 0;
    uint32_t VisibleViewMask = 0xFFFFFFFFu;
    uint32_t AltTransformViewMask = 0;
    bVector3 AltPosition;
    bMatrix4 AltMatrix;
    int32_t BlinkStart = 0;          // world ticks (1/4000 s)
    float BlinkDuration = 0.0f;
    uint32_t BlinkViewMask = 0;
    uint32_t NeverBlinkViewMask = 0;

    int16_t Slot;
    int16_t CarId;
    const CarTypeInfo *CarType;
    RideInfo *Ride;
    DriverInfo *Info;
    Player *PlayerOwner;
    // The player's car option (a setting of the player's), handed over when the
    // player takes the car and shared out to every car at the race's begin.
    uint8_t CarOption = 0;
    RacingCar *Racing;
    const TuningRecord *Tuning;
    int32_t ControllerKind;
    int32_t MoverKind;
    CarController *Controller;
    CarDriver *Driver;
    CarMover *Mover;
    int32_t SettleState;
    CarCollisionBody *CarBody;
    WorldCollider Collider;  // before the body, which keeps a pointer to it
    CarState Body;
    float GripFactor;
    float SteeringLockFactor = 1.0f;  // the player's steering lock is scaled by it
    float SlipstreamFactor;
    float FloatBeforePerformanceScale;
    float PerformanceScale;
    float CatchUpScale;
    float WheelSpin[CAR_WHEELS];
    float WheelSpinRate[CAR_WHEELS];
    bVector3 PreviousPosition;
    bVector3 PreviousVelocity;
    bVector3 PreviousAngular;
    float SmoothedSpeed;
    uint8_t InWorld;
    uint8_t InSection;
    TrackPathCoordinate RoadPosition;
    Avoidable *AvoidableRecord;
    OnlineCarState *OnlineState;

    // Race-side car state (honk pattern, brake light; their meaning is the
    // race step's), kept and saved here.
    int32_t Airborne;          // 1 while no wheel touches the ground (the race step)
    int32_t RaceByteIntB;
    uint8_t ExhaustPopArmed;
    uint8_t HonkPattern[5];     // the three pattern flags, the horn held, the driver told
    uint8_t HonkRequest;        // the AI asks for its honk pattern
    int32_t HonkStartTime;
    float HonkTimes[3];
    int32_t IntAfterBrakeTime;
    uint8_t BrakeLight;
    int32_t BrakeTime;
    int32_t GearEffectValue;    // the gear last shown; -1 none yet
    int32_t GearEffectTime;     // world ticks of the last change
    uint8_t GearShiftFlag;      // the drivetrain's shift flag at the last change
    int32_t SplashWindowStart;  // 60 Hz ticks
    int32_t SplashWindowEnd;
    int32_t IntAfterSplash;
    CarPartDamage *Damage;
    uint8_t DamagedWheelMask;
    uint8_t DamagedWheelCount;
    int32_t AirTime;           // world ticks of the last take-off; the jump views read it
    uint8_t Crashed;
    void *SoundObject;
    void *RenderData;
    int32_t ResetRequest;
    int32_t SettleFrames;
    int32_t SpawnTime;         // world ticks; 0 or 0x7FFFFFFF unset
    float SpawnFadeDuration;
    uint8_t OverrideRecordPresent;
    uint8_t OverrideRecord[16];
    float LastGroundedXY[2];
    uint8_t SpawnFade;
    uint8_t ByteAfterSpawnFade;
    float WheelSkidTimers[CAR_WHEELS];
    SkidCar Skid;
    float LastEffectsTime;
    int32_t LastPlacementTime;  // world ticks; 0 never placed
    uint8_t DeepWaterFlag;
    uint8_t RumbleStripWheels;  // the wheels that were on a rumble strip at the last rumble update
    uint8_t RumbleNitrousOn;    // a boost ran at the last rumble update
    int32_t ByteIntAfterSmoothedSpeed;
    int32_t IntAfterSmoothedSpeed;
    uint8_t ByteAfterInWorld;
    float ValueBeforeCrashTime;
    int32_t CrashTime;
    float SettleClock;
    int32_t IntBeforePlacementTime;
    // The colour an AI action shows its state in (red, green, blue, alpha,
    // 0..255), while it is on.
    float DebugColour[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    uint8_t DebugColourOn = 0;
    // The controller kind a scene took the car from; -1 while no scene holds it.
    int32_t SceneReturnControllerKind = -1;

    // Stores the colour and switches it on; a null colour or off switches it off.
    void SetDebugColour(const float *colour, bool on);

  private:
    void UpdateSettle(float dt);
    void CheckBelowGround();
    void ResetFromRequest();
    void StampSpawn(bool stamp);
    void OrientOnGround();
    void RebuildCollisionBody(int number);
};

// Installs what the car physics reads of cars and of the race.
void InstallPhysicsCarLinks();
// Installs what the collision system reads of cars, of the world and of the
// props' models.
void InstallCollisionCarLinks();

// A computer racer with car id 100..105 waits at the start a little longer
// the higher its id; never in drag races or on track 1099.
bool IsRacerHeldAtStart(const Car *car);
// Seconds to the start signal: counting down, negative after the start, 1 otherwise.
float GetTimeToStart();

// Every car's road position found anew from where it stands, and the
// computer racers' start on the road (a scene hands the cars back).
void ReattachCarsToRoad();

// Set by the code that changes a ride; the world refreshes every car's ride
// from it at its next step (not while a replay plays).
extern bool gRideInfoChanged;
void RefreshCarsFromRideInfo();

// The ordering of the world's car list: a first when its x is smaller; on
// equal x the car with the larger or equal id first.
bool CompareCarsByX(const Car *a, const Car *b);
