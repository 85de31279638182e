// What the camera tests share: a race world with the views set up, the
// movers' links installed, a player car facing +x at the origin, and a car
// type whose camera table the test fills.
#pragma once
#include "anim/cameras/CameraMovers.h"
#include "anim/cameras/CameraUpdate.h"
#include "base/WorldTime.h"
#include "cars/parts/CarTypeInfo.h"
#include "control/CarController.h"
#include "race/RaceLinks.h"
#include "race/tests/RaceTestSupport.h"
#include "race/world/Car.h"
#include "render/passes/RenderFrame.h"
#include "render/views/eView.h"
#include "runstate/FrameClock.h"

#include <cstring>
#include <gtest/gtest.h>

namespace cameratest
{
const float kStep = 1.0f / 60.0f;

class CameraRaceTest : public racetest::RaceTest
{
  protected:
    Car *Own = nullptr;
    CarTypeInfo Type;

    void SetUp() override
    {
        RaceTest::SetUp();
        ResetRaceLinks();
        InstallAnimCameraLinks();
        eSetupViews();
        gWorldTime.TimeStep = kStep;
        TheFrameClock.TimeStep = kStep;
        std::memset((void *)&Type, 0, sizeof(Type));
        Own = AddCar(1, DRIVER_KIND_HUMAN, 0.0f, 0.0f, CONTROLLER_KIND_REAL);
        ASSERT_NE(Own, nullptr);
        Own->CarType = &Type;
        GetWorld()->RebuildCarArray();
    }

    void TearDown() override
    {
        for (int v = 0; v < NUM_VIEWS; v++)
            while (CameraMover *m = eGetView(v)->GetFirstMover()) delete m;
        ResetRaceLinks();
        TheRaceParameters.SetDefaults();
        RaceTest::TearDown();
    }

    // Sets the normal camera set of the test car type.
    void SetCameras(std::initializer_list<CarCameraEntry> entries)
    {
        Type.Cameras.NumNormal = 0;
        for (const CarCameraEntry &e : entries) Type.Cameras.Normal[Type.Cameras.NumNormal++] = e;
    }

    // A car moving at a velocity (its speed and forward speed to match).
    static void SetMotion(Car *car, const bVector3 &velocity)
    {
        car->Body.velocity = velocity;
        car->Body.speed = bLength(velocity);
        car->Body.forwardSpeed = bDot(velocity, car->GetForwardVector());
    }

    static bVector3 Eye(const Camera *c) { return c->position.Vec3(); }
};
} // namespace cameratest
