#pragma once
// A racer's style points: one moment per kind that exists in this race, the
// per-frame bank and report of finished moments, and the running total.
// Every local human racer and every computer racer owns one; online peers
// report their totals instead.
#include "base/bList.h"
#include "race/style/StyleMoment.h"

#include <cstdint>

class Car;
struct RaceParameters;
struct SnapshotStream;

// The one race-kind bit the moment masks are tested with for a race set-up.
int GetStyleRaceKindBit(const RaceParameters &parameters);

class StylePointAccumulator
{
  public:
    // Takes a moment from the race's pool for each kind of the current race.
    explicit StylePointAccumulator(int carId);
    // Returns the moments to the pool.
    ~StylePointAccumulator();
    StylePointAccumulator(const StylePointAccumulator &) = delete;
    StylePointAccumulator &operator=(const StylePointAccumulator &) = delete;

    // Triggers the moment of a slot; nothing when it does not exist in this race.
    void TriggerSlot(int index, float value, int value2);
    // Once a frame: reports and banks finished moments, then runs every moment.
    void Update(Car *car, float dt);
    float GetTotal(bool recompute);
    // At the end of the race: running moments complete, pending ones are cancelled (with hold).
    void FinishAll();
    void Release();
    StyleMoment *GetMoment(int index) const
    {
        return index >= 0 && index < STYLE_MOMENT_COUNT ? Moments[index] : nullptr;
    }
    // Sets a moment's multiplier back to 1.
    void ResetMultiplier(int index);
    // Block "StylePointsAccum".
    void DoSnapshot(SnapshotStream *stream);

    StyleMoment *Moments[STYLE_MOMENT_COUNT];
    float Total;
    int32_t CarId;
    bTList<StyleMoment> Report;

    // The accumulator of a car, or null.
    static StylePointAccumulator *FindForCar(int carId);

  private:
    StylePointAccumulator *NextLive;
};
