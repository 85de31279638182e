// A mid-sized car's tuning record for tests: 1.4 t with a box inertia of
// 4.5 x 1.8 x 1.3 m and a yaw inertia scale of 1.2, centre of mass 0.45 m up,
// wheels of 0.32 m radius 1.3 m ahead and behind at 0.8 m either side mounted
// 0.3 m up, tyres whose maximum slip angle is stored in degrees, springs of
// 40 kN/m, rear-wheel drive with five gears, an engine from 1000 to 7500 rpm
// with a 7000 rpm redline, drag and downforce, brakes for about 1 g, a
// 150 mph top speed and two 3-second nitrous charges.
#pragma once

#include "performance/TuningRecord.h"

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
    for (int a = 0; a < 2; a++)
    {
        TyreTuning &tyre = t.Tyres[a];
        tyre.MaxSlipAngle = 8.0f;
        tyre.NominalLoad = 2.0f;
        tyre.LateralScale = 1.0f;
        tyre.GripA = 1.0f;
        tyre.GripB = 0.9f;
        SuspensionTuning &s = t.Suspension[a];
        s.Progression = 1.0f;
        s.SpringRate = 40.0f;
        s.BumpDamping = 3.0f;
        s.ReboundDamping = 3.5f;
        s.AntiRoll = 10.0f;
        s.MaxCompression = 0.12f;
        s.MaxExtension = -0.1f;
        s.VisualCompression = 0.1f;
    }
    t.Body.Mass = 1.4f;
    t.Body.Dimensions[0] = 4.5f;
    t.Body.Dimensions[1] = 1.8f;
    t.Body.Dimensions[2] = 1.3f;
    t.Body.YawInertiaScale = 1.2f;
    t.ComputeInertia();

    DrivetrainTuning &d = t.Drivetrain;
    d.UpshiftFraction = 0.85f;
    d.GearboxValue = 1.0f;
    d.FinalDrive[0] = d.FinalDrive[1] = 3.7f;
    d.RearDriveShare = 1.0f;
    d.ClutchStiffness = 0.012f;
    d.GearCount = 5;
    d.ClutchRate = 2.0f;
    const float ratios[8] = {-3.2f, 0.0f, 3.2f, 2.1f, 1.5f, 1.15f, 0.92f, 0.0f};
    memcpy(d.Ratios, ratios, sizeof(ratios));

    EngineTuning &e = t.Engine;
    e.IdleRpm = 1000.0f;
    e.RedlineRpm = 7000.0f;
    e.MaxRpm = 7500.0f;
    e.CrankInertia = 0.0002f;
    const float torque[9] = {0.2f, 0.24f, 0.27f, 0.29f, 0.3f, 0.3f, 0.29f, 0.27f, 0.24f};
    memcpy(e.Torque, torque, sizeof(torque));
    e.Braking[0] = 0.02f;
    e.Braking[1] = 0.03f;
    e.Braking[2] = 0.05f;

    t.Aero.DragCoefficient = 0.0004f;
    t.Aero.Downforce[0] = 0.002f;
    t.Aero.Downforce[1] = 0.003f;
    t.Aero.DownforceLoadFactor = 1.0f;
    t.Brakes.Base = 1.0f;
    t.Brakes.Torque = 0.27f;
    t.Brakes.HandbrakeTorque = 0.2f;
    t.Brakes.Balance = 0.4f;
    t.Brakes.HandbrakeGrip[0] = 0.6f;
    t.Brakes.HandbrakeGrip[1] = 0.4f;
    t.Brakes.YawTorqueLimit[0] = 6.0f;
    t.TopSpeedLimit = 150.0f;
    t.Nitrous.Duration = 6.0f;
    t.Nitrous.Charges = 2;
    t.Nitrous.Torque = 0.1f;
    made = true;
    return &t;
}
