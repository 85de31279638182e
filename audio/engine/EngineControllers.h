#pragma once
// The engine controllers of a car sound state. They turn the car's drivetrain
// into the numbers the engine sound objects play:
// - SFXCTL_Physics (the player's car) maps the car's engine speed to a sound
//   speed of 1000..10000 and smooths the throttle; in scripted scenes it plays
//   fixed speed sequences; SFXCTL_AIPhysics simulates both for a computer car
//   from its road speed with a virtual gearbox and a driving-state machine;
// - SFXCTL_Shifting (and SFXCTL_AIShifting) runs the gear-change sequence,
//   SFXCTL_AccelTrans the launch and throttle blips;
// - SFXCTL_Engine refines the sound speed (wobble, idle clamp, blips, rev
//   limiter), the volume, load and distance cutoff; SFXCTL_HybridMotor blends
//   the recorded layers of the player's engine by load.
// Every controller here is made under its class record (CreateEngineSoundClass).

#include "audio/states/SndBase.h"
#include "audio/states/SndRamp.h"

#include <cstdint>

struct ZJXCar;
struct ShiftProfile;
struct LaunchRecord;
struct SFXCTL_3DObjPos;
class Car;

// Class indexes of the engine controllers (kind 1 numbering).
enum
{
    SFXCTL_INDEX_PHYSICS = 0,
    SFXCTL_INDEX_SHIFTING = 3,
    SFXCTL_INDEX_ACCEL_TRANS = 4,
    SFXCTL_INDEX_ENGINE = 5,
    SFXCTL_INDEX_HYBRID = 6,
    SFXCTL_INDEX_TUNNEL = 7,
    SFXCTL_INDEX_CAR_POS = 8,
    SOUND_SPEED_MIN = 1000,
    SOUND_SPEED_MAX = 10000,
    SCRIPTED_SEQUENCE_DEFAULT_KEYS = 72,
};

// A running mean of the last N samples.
template <int N> struct SndAverage
{
    float Samples[N] = {};
    int32_t Next = 0;
    int32_t Count = 0;
    void Record(float x)
    {
        Samples[Next] = x;
        Next = (Next + 1) % N;
        if (Count < N) Count++;
    }
    void Fill(float x)
    {
        for (float &s : Samples)
            s = x;
        Count = N;
    }
    float Mean() const
    {
        if (Count == 0) return 0.0f;
        float sum = 0.0f;
        for (int i = 0; i < Count; i++)
            sum += Samples[i];
        return sum / (float)Count;
    }
};

// A key of a scripted speed sequence.
struct ScriptedKey
{
    uint16_t Speed;
    uint8_t Throttle;
    uint8_t Spare;
};
// The keys of sequence m (2..15; any other m the default) and their number.
const ScriptedKey *ScriptedSequence(int m, int *count);

// While positive, every physics controller plays its scripted sequences.
extern int32_t gSndScriptedAudioCount;
// Sound speed: the engine speed between idle and top mapped to 1000..10000
// (1000 for an empty range), clamped.
float SoundSpeedOfEngineSpeed(float engineSpeed, float idle, float top);

struct SFXCTL_Engine;
struct SFXCTL_Shifting;
struct SFXCTL_AccelTrans;

struct SFXCTL_Physics : SFXCTL
{
    const SndClassRecord *GetClassRecord() const override { return Record; }
    void SetOwner(CSTATE_Base *state) override;
    void Init() override;
    void Update(float dt) override;
    void PostUpdate() override;
    float GetThrottle() const { return SmoothedThrottle; }
    // Scene, intro scene, scene slot 1 or the scripted-audio counter.
    static bool ScriptedMode();
    ZJXCar *CarSound() const;
    Car *TheCar() const;

    const SndClassRecord *Record = nullptr;
    float SoundSpeed = 1000.0f;
    float Idle = 1000.0f;
    float Top = 10000.0f;
    float ShiftUp = 10000.0f;
    float MappedShiftUp = 10000.0f;
    float SmoothedThrottle = 0.0f;
    float RawThrottle = 0.0f;
    float PreviousRawThrottle = 0.0f;
    int32_t OnThrottle = 0;
    int32_t Gear = 1;
    int32_t PreviousGear = 1;
    uint8_t BlownReported = 0;
    uint8_t Scripted = 0;
    // The scripted sequence player: mode 1 none, 2 timed target, 3 sequence.
    int32_t SequenceMode = 1;
    const ScriptedKey *Sequence = nullptr;
    int32_t KeysLeft = 0;
    int32_t Step = 0;
    int32_t Countdown = 0;
    float Rate = 0.0f;
    float SequenceSpeed = 1000.0f;
    float SequenceThrottle = 0.0f;
    int32_t BlownRequests = 0;

  protected:
    void RunSequence();
    void WriteCarState();
};

// One hysteresis channel of the computer car's driving state.
struct SndHysteresis
{
    float A, B, OnHold, OffHold, Scale;
    int32_t Samples;
    float History[15];
    int32_t Next, Count;
    int32_t On;
    float AboveTime, BelowTime;
    void Update(float input, float dt);
    float Average() const;
};

struct SndDrivingState
{
    SndDrivingState();
    // Feeds the five channels and steps the state machine.
    void Update(float bodyAngleDegrees, float wheelspin, float throttle, bool coordinatorIdle, float mph, float dt);

    SndHysteresis AngleRight, AngleLeft, Wheelspin, LockUp, Throttle;
    int32_t State = 0;
    float TimeInState = 0.0f;
};

struct SFXCTL_AIPhysics : SFXCTL_Physics
{
    int GetRequiredController(int i) const override;
    void Update(float dt) override;

    SndDrivingState Driving;
    int32_t VirtualGear = 2;
    float ShiftBonus = 0.0f;
    float GearRate = 0.0f;
    float SlipFactor = 1.0f;
    uint8_t Sliding = 0;
};

struct SFXCTL_Shifting : SFXCTL
{
    const SndClassRecord *GetClassRecord() const override { return Record; }
    int GetRequiredController(int i) const override { return i == 0 ? SFXCTL_INDEX_ENGINE : -1; }
    void SetOwner(CSTATE_Base *state) override;
    void Update(float dt) override;
    void PostUpdate() override;
    bool Shifting() const { return Mode != 0; }
    SFXCTL_Engine *Engine() const { return (SFXCTL_Engine *)Attached[SFXCTL_INDEX_ENGINE]; }
    SFXCTL_Physics *Physics() const;

    void StartUpShift();
    void StartDownShift();
    void Step(float dt);
    void Reset();

    const SndClassRecord *Record = nullptr;
    uint8_t ShiftSoundFlag = 0;
    uint8_t DisengageFlag = 0;
    uint8_t EngageFlag = 0;
    const ShiftProfile *Profile = nullptr;
    int32_t Mode = 0;
    int32_t EnteredMode = 0;
    // Amplitude and period of wobble C, B and A.
    float Wobble[6] = {};
    uint8_t SoundArmed = 0;
    uint8_t UpShift = 0;
    float SoundDue = 0.0f;
    float ShiftStart = 0.0f;
    float ShiftSpeed = 0.0f;
    SndRamp Load, Speed, Swell, Fall, WobbleA, WobbleC;
    uint8_t WobbleActive = 0;
    uint8_t OptionOutputs = 1;
};

struct SFXCTL_AccelTrans : SFXCTL
{
    const SndClassRecord *GetClassRecord() const override { return Record; }
    int GetRequiredController(int i) const override;
    void SetOwner(CSTATE_Base *state) override;
    void Update(float dt) override;
    bool Active() const { return Mode != 0; }
    SFXCTL_Engine *Engine() const { return (SFXCTL_Engine *)Attached[SFXCTL_INDEX_ENGINE]; }
    SFXCTL_Shifting *Shifter() const { return (SFXCTL_Shifting *)Attached[SFXCTL_INDEX_SHIFTING]; }

    const SndClassRecord *Record = nullptr;
    // 0 none, 1 blip, 2 launch, 3 settle, 4 release.
    int32_t Mode = 0;
    SndRamp Speed, Swell, Load;
    int32_t OnThrottle = 0;
    int32_t WasOnThrottle = 0;
    uint8_t ReleasePulse = 0;
    float LastStart = -100.0f;
    const LaunchRecord *Launch = nullptr;
};

struct SFXCTL_Engine : SFXCTL
{
    const SndClassRecord *GetClassRecord() const override { return Record; }
    int GetRequiredController(int i) const override;
    void SetOwner(CSTATE_Base *state) override;
    void Init() override;
    void Update(float dt) override;

    void ComputeSpeed();
    void AverageSpeed();
    void ComputeVolume();
    void RevLimiter();
    float GetSpeed() const { return SoundSpeed; }
    float GetLoad() const { return LoadAverage.Mean() + Wobbles[1]; }
    void Wobble(float dt);
    void ComputeCutoff();

    SFXCTL_Shifting *Shifter() const { return (SFXCTL_Shifting *)Attached[SFXCTL_INDEX_SHIFTING]; }
    SFXCTL_AccelTrans *Transition() const { return (SFXCTL_AccelTrans *)Attached[SFXCTL_INDEX_ACCEL_TRANS]; }
    SFXCTL_Physics *Physics() const { return (SFXCTL_Physics *)Attached[SFXCTL_INDEX_PHYSICS]; }
    SFXCTL_3DObjPos *Position() const { return (SFXCTL_3DObjPos *)Attached[SFXCTL_INDEX_CAR_POS]; }
    bool InShift() const;
    bool InTransition() const;

    const SndClassRecord *Record = nullptr;
    float SoundPosition[3] = {};
    SndAverage<3> LoadAverage;
    SndAverage<2> SpeedAverage;
    float Volume = 32767.0f;
    float SoundSpeed = 1000.0f;
    float PreviousSoundSpeed = 1000.0f;
    float EngineLevel = 150.0f;
    float Cutoff = 24000.0f;
    uint8_t Idle = 0;
    // Wobble C, B and A and their phases.
    float Wobbles[3] = {};
    uint16_t Phases[3] = {16535, 16535, 16535};
    uint8_t LimiterEngaged = 0;
    int32_t BounceUp = 1;
    float BounceOffset = 0.0f;
    SndRamp LayerLevel, ReferenceLevel;
    SndEnvelope Blip;
    uint8_t BlipRequest = 0;
};

struct SFXCTL_HybridMotor : SFXCTL
{
    const SndClassRecord *GetClassRecord() const override { return Record; }
    int GetRequiredController(int i) const override;
    void SetOwner(CSTATE_Base *state) override;
    void Init() override;
    void Update(float dt) override;
    void PostUpdate() override;
    SFXCTL_Engine *Engine() const { return (SFXCTL_Engine *)Attached[SFXCTL_INDEX_ENGINE]; }
    SFXCTL_Shifting *Shifter() const { return (SFXCTL_Shifting *)Attached[SFXCTL_INDEX_SHIFTING]; }
    SFXCTL_AccelTrans *Transition() const { return (SFXCTL_AccelTrans *)Attached[SFXCTL_INDEX_ACCEL_TRANS]; }
    // The graph from speed to load mix (points in the extra record's order).
    float GraphValue(float speed) const;
    bool TwoLayers() const;

    const SndClassRecord *Record = nullptr;
    float GraphX[5] = {};
    float GraphY[5] = {};
    SndAverage<4> Delta;
    float LastCarSpeed = 1000.0f;
    float RecordingSpeed = 1000.0f;
    float Blend = 0.0f;
    float DecelBlend = 0.0f;
    float L0 = 0.0f;
    float L1 = 0.0f;
    int32_t RegistryVolume = 0;
    int32_t Layer0Volume = 0;
    int32_t Layer1Volume = 0;
    int32_t ReferenceVolume = 0;
    float VoiceCutoff = 24000.0f;
    int32_t RollingCountdown = 0;
    float RollingSince = 0.0f;
};

// The recorded layers a player's engine plays: two with the car state's
// alternate-bank flag and an extra record, outside game mode 4; else one.
int EngineLayerCount(const ZJXCar *state);

// The distance cutoff of a camera distance (x = (distance - 6.5) / span).
int SndDistanceCutoff(float distance, float span);

// When not 100, every player's physics controller reads this engine speed.
extern float gSndEngineSpeedOverride;
