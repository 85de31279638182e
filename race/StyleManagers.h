#pragma once
// The per-racer style helpers beside the style points: the miscellaneous
// style moments and the drift scoring.
// STAND-IN: the miscellaneous style manager and the drift manager replace these records, which only count their steps.
#include <cstdint>

struct RacingCar;
struct SnapshotStream;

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
