#pragma once
// The world: the running simulation of one race, stepped once a frame by the
// main loop. One world at a time; a global pointer names it while it exists.

#include <cstdint>

struct World
{
    float TimeScale;          // world seconds per real second (1 normally)
    float SlowMotionTimer;    // seconds of slow motion left (0: none)
    float HaltTimer;          // seconds the world stays held (0: not held)
    bool HaltFlag;            // held until cleared
    int32_t UpdateCount;      // world updates run

    // The world set-up of a new race: normal time, nothing held, the world
    // clock counting from frame 0, and the rumble motors and camera shakes at
    // rest.
    void Init();

    // The frame's time step times the world time scale.
    float GetTimeStep() const;
    bool IsHalted() const;
    void ClearHalt();
    void Update(float seconds);
    // Counts the slow-motion timer down by the frame's step.
    void UpdateSlowMotionTimer();
    // 16-bit checksum of the cars' positions, seeded with the world time.
    uint16_t Checksum() const;
};

// Null while no race runs.
extern World *TheWorld;
