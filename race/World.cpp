#include "race/World.h"

#include "shell/FrameClock.h"

World *TheWorld = nullptr;

float World::GetTimeStep() const { return TheFrameClock.TimeStep * TimeScale; }

bool World::IsHalted() const { return HaltFlag || HaltTimer > 0.0f; }

void World::ClearHalt()
{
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
