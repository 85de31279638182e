#pragma once
// What coasting estimates read of a car: its two drag coefficients (front and
// rear halves of the body), its two rolling coefficients (front and rear
// tyres) and its mass in tonnes. Forces divided by the mass come out in m/s².
struct TuningRecord;

struct CarCoastingSpecification
{
    float Drag[2];
    float Rolling[2];
    float Mass;
};

// STAND-IN: both drag coefficients are the tuning record's air drag and both
// rolling coefficients a plain tyre's 0.015, until the car data carries its own
// drag and rolling coefficients. A car without tuning reads all zeros.
CarCoastingSpecification GetCoastingSpecification(const TuningRecord *tuning);
