// STAND-IN: see the header.
#include "physics/vehicle/CarSpecification.h"

#include "performance/TuningRecord.h"

static const float kTyreRolling = 0.015f;

// A null tuning gives a specification of zeros. Otherwise both entries of Drag and of Rolling get
// the same value.
CarCoastingSpecification GetCoastingSpecification(const TuningRecord *tuning)
{
    CarCoastingSpecification s = {{0.0f, 0.0f}, {0.0f, 0.0f}, 0.0f};
    if (tuning == nullptr) return s;
    s.Drag[0] = s.Drag[1] = tuning->Aero.DragCoefficient;
    s.Rolling[0] = s.Rolling[1] = kTyreRolling;
    s.Mass = tuning->Body.Mass;
    return s;
}
