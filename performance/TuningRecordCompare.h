#pragma once
// Field-by-field comparisons of computed tuning records: whether two rides tune the same.
#include "performance/TuningRecord.h"

// Every float of the record equal (8 floats: a suspension; 9: an engine curve).
bool SuspensionTuningEqual(const SuspensionTuning &a, const SuspensionTuning &b);
bool CurveEqual(const float *a, const float *b);
// The drivetrain's eight ratios and its other fields.
bool DrivetrainTuningEqual(const DrivetrainTuning &a, const DrivetrainTuning &b);
// The engine's speeds and inertia (4), torque and turbo curves (9 + 9) and braking points (3).
bool EngineTuningEqual(const EngineTuning &a, const EngineTuning &b);
// 1 when the two records match: the four wheel positions within 0.001 per component and the
// wheels' float fields, both tyres and suspensions, the body, drivetrain, engine, aero, brakes,
// top speed and nitrous exactly; else 0.
int RideRecordsEqual(const TuningRecord &a, const TuningRecord &b);
