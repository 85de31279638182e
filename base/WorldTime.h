// The world clock that the main loop advances each frame (world time in
// 1/4000 s ticks and seconds, the 60 Hz tick counters, the carry of the
// frame step) and its snapshot block.
#pragma once

#include <cstdint>

struct SnapshotStream;

enum
{
    // The world frame counter of the program's clock before any world exists;
    // a new or reset world starts counting from 0.
    WORLD_FRAME_COUNTER_START = 100000,
    // The largest frame counter a snapshot may restore (over 200 days of
    // frames at 60 Hz): the clock counts on from it without overflow.
    WORLD_MAX_RESTORED_FRAME_COUNTER = 0x40000000,
};

struct WorldTime
{
    int32_t Ticks4000;        // world time in 1/4000 s
    float Seconds;            // world time in seconds
    int32_t FrameCounter;
    int32_t Ticks60Copy;      // copy of Ticks60 after each update
    int32_t Ticks60ThisFrame;
    int32_t Ticks60;          // world ticks of 1/60 s
    float Carry;              // the part of a frame step not yet counted in 60 Hz ticks
    float TimeStep;           // world time step of this frame, seconds

    // The clock of a new or reset world: one second in, one 60 Hz tick counted.
    void Reset();

    // Saves, loads or hashes the seven clock values (block "WorldTime"). A
    // frame counter read outside 0..WORLD_MAX_RESTORED_FRAME_COUNTER fails the
    // stream and leaves the clock as it was.
    bool Serialize(SnapshotStream *stream);
};

// The one world clock of the program: one second in, one 60 Hz tick counted,
// the frame counter at WORLD_FRAME_COUNTER_START.
extern WorldTime gWorldTime;

// Whether a world-clock stamp is set (neither 0 nor 0x7FFFFFFF), and the
// seconds since it by the world clock (-1.0 for a stamp not set).
bool IsWorldStampSet(int32_t stamp);
float GetWorldStampAge(int32_t stamp);
