#pragma once
// The tuning record: the one description of a car's physical make-up that every physics
// behaviour reads (geometry, mass and inertia, wheels, tyres, suspension, gearbox, engine,
// aerodynamics, brakes, limits and nitrous). 688 bytes, stored inside each car type's physics
// data as its base record, so the layout is fixed byte for byte.
//
// Units: metres, m/s, radians, tonnes, kN·m, rpm; forces divided by mass come out in m/s².
#include <cstddef>
#include <cstdint>

enum
{
    TUNING_RECORD_SIZE = 688,
    TUNING_NUM_WHEELS = 4,
    TUNING_NUM_GEAR_RATIOS = 8, // reverse, neutral, gears 1..6
    TUNING_MAX_FORWARD_GEARS = 6,
    TUNING_NUM_CURVE_POINTS = 9,
    TUNING_NUM_BRAKING_POINTS = 3,
    TUNING_FRONT = 0,
    TUNING_REAR = 1,
};

// One wheel (wheels 0 and 1 front, 2 and 3 rear).
struct WheelTuning
{
    float Position[3];    // mount position in the body frame; [2] is the mount height
    uint32_t Reserved12;
    float Radius;         // rolling radius
    float Width;          // tyre width
    int32_t Index;        // 0..3
    float HubOffset;      // the car draw's hub place across the car (signed like y); part of the checksum
    float WideHubOffset;  // the same with a wide body kit; no physics behaviour reads either
    uint32_t Reserved36[3];
};
static_assert(sizeof(WheelTuning) == 48, "stored layout");
static_assert(offsetof(WheelTuning, Radius) == 16, "stored layout");
static_assert(offsetof(WheelTuning, Index) == 24, "stored layout");

// The tyres of one axle.
struct TyreTuning
{
    float MaxSlipAngle;  // one number that both tyre rules read, on different scales
    float NominalLoad;
    float LateralScale;
    float GripA;         // friction-circle grip
    float GripB;         // sliding grip
    uint32_t Reserved20[3];
};
static_assert(sizeof(TyreTuning) == 32, "stored layout");
static_assert(offsetof(TyreTuning, GripB) == 16, "stored layout");

// The suspension of one axle.
struct SuspensionTuning
{
    float Progression;    // progressive spring factor
    float SpringRate;
    float BumpDamping;
    float ReboundDamping;
    float AntiRoll;
    float MaxCompression;
    float MaxExtension;   // negative
    float VisualCompression;
};
static_assert(sizeof(SuspensionTuning) == 32, "stored layout");

// Mass, body dimensions and inertia.
struct BodyTuning
{
    float Mass;            // tonnes
    float Dimensions[3];   // x, y, z in metres; the inertia is derived from them
    float Inertia[4][4];   // body frame
    float YawInertiaScale; // multiplies the yaw inertia on the ground
    uint32_t Reserved[3];
};
static_assert(sizeof(BodyTuning) == 96, "stored layout");

// Gearbox and clutch.
struct DrivetrainTuning
{
    float UpshiftFraction;  // first-gear upshift point: fraction of the way from idle to redline
    float GearboxValue;     // copied from the drivetrain option
    float FinalDrive[2];    // front, rear
    float RearDriveShare;   // 0 front-wheel drive .. 1 rear-wheel drive
    float ClutchStiffness;
    int32_t GearCount;      // forward gears, at most 6
    float ClutchRate;
    float Ratios[TUNING_NUM_GEAR_RATIOS]; // 0 reverse, 1 neutral, 2.. first gear onward
};
static_assert(sizeof(DrivetrainTuning) == 64, "stored layout");

// Engine speeds and curves; the torque and turbo curves run over nine evenly spaced points
// from idle to maximum rpm.
struct EngineTuning
{
    float IdleRpm;
    float RedlineRpm;
    float MaxRpm;
    float CrankInertia;
    float Torque[TUNING_NUM_CURVE_POINTS]; // kN·m, turbo included
    float Turbo[TUNING_NUM_CURVE_POINTS];  // its peak is the turbo ceiling
    float Braking[TUNING_NUM_BRAKING_POINTS];
    uint32_t Reserved[3];

    // The largest turbo-curve point, never below 0 (the engine, turbo gauge and sound read it).
    float GetPeakValue() const;
    // The largest torque-curve point, never below 0 (the engine sound reads it).
    float GetPeakTorquePoint() const;
};
static_assert(sizeof(EngineTuning) == 112, "stored layout");

struct AeroTuning
{
    float DragCoefficient; // drag force = v² × this
    float Downforce[2];    // front, rear
    float DownforceLoadFactor;
};
static_assert(sizeof(AeroTuning) == 16, "stored layout");

// Brakes, handbrake and the yaw limits of the driving aids.
struct BrakeTuning
{
    float Base;             // brake block base: tuning setting 8 moves it; the wheels read the next two
    float Torque;
    float HandbrakeTorque;
    float Balance;          // rear share 0..1
    float HandbrakeGrip[2];
    float YawTorqueLimit[2]; // grip mode, drift mode
};
static_assert(sizeof(BrakeTuning) == 32, "stored layout");

struct NitrousTuning
{
    float Duration;  // seconds
    int32_t Charges;
    float Value;     // from the base record; read by no behaviour, part of the checksum
    float Torque;
};
static_assert(sizeof(NitrousTuning) == 16, "stored layout");

struct TuningRecord
{
    float CentreOfMass[3]; // offset from the car reference point; [2] is its height
    uint32_t Reserved12;
    WheelTuning Wheels[TUNING_NUM_WHEELS];
    TyreTuning Tyres[2];
    BodyTuning Body;
    SuspensionTuning Suspension[2];
    DrivetrainTuning Drivetrain;
    EngineTuning Engine;
    AeroTuning Aero;
    BrakeTuning Brakes;
    float TopSpeedLimit;   // mph; 0 = none
    uint32_t Reserved660[3];
    NitrousTuning Nitrous;

    // Identity tensor with the box inertia of the mass and body dimensions on the diagonal.
    void ComputeInertia();
};
static_assert(sizeof(TuningRecord) == TUNING_RECORD_SIZE, "stored layout");
static_assert(offsetof(TuningRecord, Wheels) == 16, "stored layout");
static_assert(offsetof(TuningRecord, Tyres) == 208, "stored layout");
static_assert(offsetof(TuningRecord, Body) == 272, "stored layout");
static_assert(offsetof(TuningRecord, Body.Inertia) == 288, "stored layout");
static_assert(offsetof(TuningRecord, Body.YawInertiaScale) == 352, "stored layout");
static_assert(offsetof(TuningRecord, Suspension) == 368, "stored layout");
static_assert(offsetof(TuningRecord, Drivetrain) == 432, "stored layout");
static_assert(offsetof(TuningRecord, Drivetrain.GearCount) == 456, "stored layout");
static_assert(offsetof(TuningRecord, Drivetrain.Ratios) == 464, "stored layout");
static_assert(offsetof(TuningRecord, Engine) == 496, "stored layout");
static_assert(offsetof(TuningRecord, Engine.Torque) == 512, "stored layout");
static_assert(offsetof(TuningRecord, Engine.Turbo) == 548, "stored layout");
static_assert(offsetof(TuningRecord, Engine.Braking) == 584, "stored layout");
static_assert(offsetof(TuningRecord, Aero) == 608, "stored layout");
static_assert(offsetof(TuningRecord, Brakes) == 624, "stored layout");
static_assert(offsetof(TuningRecord, Brakes.YawTorqueLimit) == 648, "stored layout");
static_assert(offsetof(TuningRecord, TopSpeedLimit) == 656, "stored layout");
static_assert(offsetof(TuningRecord, Nitrous) == 672, "stored layout");
static_assert(offsetof(TuningRecord, Nitrous.Torque) == 684, "stored layout");

// The peak of a nine-point engine curve taken over [idle, maximum rpm]: walks rpm = idle,
// idle + 50, ... below the maximum and keeps the first largest value of the curve (kN·m), or of
// the power torque × 1000 × rpm × 0.00010471204 (kW) when asked. The rpm of the peak goes to
// rpmOut (0 when nothing is above 0). The walk takes at most ENGINE_CURVE_MAX_STEPS steps: a range
// wider than any engine runs (damaged car data) is scanned only that far, so that the shops, which
// ask for peaks many times over when they enter a car, take no longer over damaged data.
enum
{
    ENGINE_CURVE_MAX_STEPS = 4000, // 200,000 rpm
};
float FindEngineCurvePeak(const float *points, float idleRpm, float maxRpm, bool power, float *rpmOut);

// The record's checksum, compared between online peers: the fields that take part as 16.16
// fixed-point words in a fixed image of 688 bytes, then the CRC-32 of the image.
uint32_t TuningChecksum(const TuningRecord &record);

// The checksum image itself (172 little-endian words); TuningChecksum is its CRC.
void BuildTuningChecksumImage(const TuningRecord &record, uint8_t image[TUNING_RECORD_SIZE]);
