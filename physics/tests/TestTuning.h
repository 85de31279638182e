// A mid-sized car's tuning record for tests: 1.4 t with a box inertia of
// 4.5 x 1.8 x 1.3 m and a yaw inertia scale of 1.2, centre of mass 0.45 m up,
// wheels 1.3 m ahead and behind at 0.8 m either side mounted 0.3 m up,
// rear-wheel drive with five gears, an engine from 1000 to 7500 rpm, drag and
// downforce, a 150 mph top speed and two 3-second nitrous charges.
#pragma once

#include "physics/performance/TuningRecord.h"

#include <cstring>

inline const TuningRecord *GetTestTuning()
{
    static TuningRecord t;
    static bool made = false;
    if (made) return &t;
    memset(&t, 0, sizeof(t));
    t.CentreOfMass[2] = 0.45f;
    const float x[4] = {1.3f, 1.3f, -1.3f, -1.3f};
    const float y[4] = {0.8f, -0.8f, -0.8f, 0.8f};
    for (int i = 0; i < 4; i++)
    {
        t.Wheels[i].Position[0] = x[i];
        t.Wheels[i].Position[1] = y[i];
        t.Wheels[i].Position[2] = 0.3f;
        t.Wheels[i].Radius = 0.32f;
        t.Wheels[i].Width = 0.22f;
        t.Wheels[i].Index = i;
    }
    t.Body.Mass = 1.4f;
    t.Body.Dimensions[0] = 4.5f;
    t.Body.Dimensions[1] = 1.8f;
    t.Body.Dimensions[2] = 1.3f;
    t.Body.YawInertiaScale = 1.2f;
    t.ComputeInertia();
    t.Drivetrain.RearDriveShare = 1.0f;
    t.Drivetrain.GearCount = 5;
    t.Engine.CrankInertia = 0.12f;
    t.Aero.DragCoefficient = 0.0004f;
    t.Aero.Downforce[0] = 0.002f;
    t.Aero.Downforce[1] = 0.003f;
    t.Suspension[0].VisualCompression = t.Suspension[1].VisualCompression = 0.1f;
    t.Brakes.YawTorqueLimit[0] = 6.0f;
    t.TopSpeedLimit = 150.0f;
    t.Engine.IdleRpm = 1000.0f;
    t.Engine.RedlineRpm = 7000.0f;
    t.Engine.MaxRpm = 7500.0f;
    t.Nitrous.Duration = 6.0f;
    t.Nitrous.Charges = 2;
    made = true;
    return &t;
}
