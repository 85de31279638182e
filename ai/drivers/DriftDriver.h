#pragma once
// STAND-IN: an AI driver under its own block name; the drift driver issue holds the car in its drift.
// The AI's driver of drift events.
#include "ai/drivers/PsychoDriver.h"

class DriftDriver : public PsychoDriver
{
  public:
    explicit DriftDriver(Car *car) : PsychoDriver(car) {}

    // Block "DriftDriver" around the block "CarDriver".
    void DoSnapshot(SnapshotStream *stream) override;
};
