/*
 * Keeps a race's time state: Init puts it at rest, GetTimeStep scales the frame's step by
 * TimeScale, and slow motion and timed halts count down in unscaled frame time.
 */
#include "race/World.h"

#include "base/WorldTime.h"
#include "shell/input/CameraShake.h"
#include "shell/input/Rumble.h"
#include "shell/services/FrameClock.h"

World *TheWorld = nullptr;

void World::Init()
{
    TimeScale = 1.0f;
    SlowMotionTimer = 0.0f;
    HaltTimer = 0.0f;
    HaltFlag = false;
    UpdateCount = 0;
    gWorldTime.Reset();
    ResetRumbleMotors();
    ResetCameraShakes();
}

float World::GetTimeStep() const { return TheFrameClock.TimeStep * TimeScale; }

bool World::IsHalted() const { return HaltFlag || HaltTimer > 0.0f; }

void World::ClearHalt()
{
    // A HaltTimer longer than one step outlasts this call, so IsHalted stays true until repeated
    // calls use it up.
    HaltFlag = false;
    HaltTimer -= TheFrameClock.TimeStep;
    if (HaltTimer < 0.0f) HaltTimer = 0.0f;
}

void World::Update(float) { UpdateCount++; }

void World::UpdateSlowMotionTimer()
{
    if (SlowMotionTimer <= 0.0f) return;
    SlowMotionTimer -= TheFrameClock.TimeStep;
    if (SlowMotionTimer <= 0.0f)
    {
        SlowMotionTimer = 0.0f;
        TimeScale = 1.0f;
    }
}

uint16_t World::Checksum() const { return 0; }
