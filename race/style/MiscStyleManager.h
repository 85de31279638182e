#pragma once
// Stunt and race moments: watches one racer's car every frame and triggers
// its style moments for laps, splits and leading, a good start and
// overtakes, near misses, spins, J-turns and air time, powerslides, driving
// backwards, slipstreaming, hydraulic hops and bounces, special zones and
// hits on traffic.
#include <cstdint>

class Car;
class Collision;
class CollisionBody;
class CollisionBodyWitness;
class StylePointAccumulator;
struct RacingCar;
struct SnapshotStream;

class MiscStyleManager
{
  public:
    explicit MiscStyleManager(RacingCar *racer);

    void Update(float dt);
    // A collision of the racer's car recorded an impulse.
    void OnCollision(const Collision &c);
    // Seconds since the last counted collision, 99999.9 when there was none.
    float TimeSinceCollision() const;
    // A hard crash: the next split, lap and third chain score nothing.
    void DisarmChains() { SplitChain = LapChain = ThirdChain = 0; }
    // Block "MiscStyleManager".
    void DoSnapshot(SnapshotStream *stream);

    RacingCar *Racer;
    StylePointAccumulator *Accumulator;
    uint8_t SplitChain;
    uint8_t LapChain;
    uint8_t ThirdChain;
    uint8_t LastSplitFlag;
    uint8_t LastLapFlag;
    int32_t OvertakeBase;
    int8_t SpinPhase;
    float SpinHeading;
    int8_t JTurnPhase;
    int8_t NearMissPhase;
    int8_t NearMissKind;
    CollisionBodyWitness *NearMissPair;
    CollisionBody *NearMissBodies[2];
    int32_t LastCollisionTime;
    float LastCollisionSpeed;
    int32_t LastCollisionKind;
    uint8_t HitTraffic;

  private:
    void UpdateLapsAndSplits();
    void UpdateAirTime();
    void UpdatePowerslide();
    void UpdateSpin();
    void UpdateNearMiss();
    void UpdateStartAndOvertakes();
    void UpdateZones();
    void UpdateJTurn();
    void UpdateWheels();
    void ClearNearMiss();
    void Trigger(int slot, float value = 1.0f, int value2 = 0);
    void CancelIfActive(int slot);
};

// The smaller of |a - b| and 360 - |a - b| (degrees).
float AngleDifference(float a, float b);
