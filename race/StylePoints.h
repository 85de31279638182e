#pragma once
// The style objects a racer owns: the style-point accumulator, the stunt and
// race moments and the drift scoring, and the style ranking of the race.
// STAND-IN: the style points, moments and drift scoring replace these records, which keep what they are told.
#include <cstdint>

class Car;
struct RacingCar;
struct SnapshotStream;

class StylePointAccumulator
{
  public:
    explicit StylePointAccumulator(RacingCar *racer) : Racer(racer) {}
    float GetTotal() const { return Total; }
    void Close() { Closed = 1; }
    void Update(float) { Updates++; }
    // The longest occurrence (seconds), the best points of one occurrence and
    // the banked points of a moment slot.
    float GetMomentLongest(int) const { return 0.0f; }
    float GetMomentBest(int) const { return 0.0f; }
    float GetMomentBanked(int) const { return 0.0f; }
    // Block "StylePointsAccum".
    void DoSnapshot(SnapshotStream *stream);

    RacingCar *Racer;
    float Total = 0.0f;
    int32_t Closed = 0;
    int32_t Updates = 0;
};

class MiscStyleManager
{
  public:
    explicit MiscStyleManager(RacingCar *racer) : Racer(racer) {}
    void Update(float) { Updates++; }
    // Block "MiscStyleManager".
    void DoSnapshot(SnapshotStream *stream);

    RacingCar *Racer;
    int32_t Updates = 0;
};

class DriftManager
{
  public:
    explicit DriftManager(RacingCar *racer) : Racer(racer) {}
    void Update(float) { Updates++; }

    RacingCar *Racer;
    int32_t Updates = 0;
};

// The style ranking of the race and its phantom opponents.
struct StylePoints
{
    // The car's rank in the style ranking; 0 when it has none.
    static int GetCarRank(const Car *car);
    static void ResetOpponents();
    // The drift scoring step of the race update.
    static void UpdateDriftScoring();

    static int32_t OpponentResets;
    static int32_t DriftSteps;
};
