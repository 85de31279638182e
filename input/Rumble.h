#pragma once
// Controller rumble: twelve vibration effects, each an envelope curve with a
// strength mapping and a priority, mixed per port into the three slots of a
// motor, limited by a fatigue timer, giving a motor level 0..255 each frame.
// The level output itself does nothing on this platform; the mixing, limits
// and timers still decide what would play and when.

#include "base/Graph.h"

#include <cstdint>

enum
{
    RUMBLE_EFFECT_COUNT = 12,
    RUMBLE_PORT_COUNT = 2,
    RUMBLE_MOTOR_COUNT = 4,    // two per port
    RUMBLE_MOTOR_SLOTS = 3,
};

struct RumbleEffect
{
    int32_t Number;
    uint8_t Priority;
    uint8_t Enabled;
    uint8_t Spare[2];
    const Graph *Envelope;
    // Strength low x0, strength high x1, scale low y0, scale high y1,
    // first-point low z0, first-point high z1.
    const float *Mapping;
};

extern const RumbleEffect RumbleEffects[RUMBLE_EFFECT_COUNT];

struct RumbleSlot
{
    const Graph *Envelope;     // null = free
    float Time;
    float Scale;
    int8_t Priority;           // a freed slot holds 255, which compares as -1
};

struct RumbleMotor
{
    RumbleSlot Slots[RUMBLE_MOTOR_SLOTS];
    int32_t Level;
    int32_t PreviousLevel;

    // Places an envelope in a free slot or in place of a weaker one; false
    // when no slot was taken.
    bool Add(const Graph *envelope, float scale, int priority);
    // Advances the slots by dt; returns whether the level changed.
    bool Update(float dt);
    void Reset();
};

extern RumbleMotor gRumbleMotors[RUMBLE_MOTOR_COUNT];
extern uint8_t gRumbleEnabled;

// Fatigue timer and trigger stamp of an (effect, port) pair.
float GetRumbleFatigue(int effect, int port);

void PlayRumbleEffect(int effect, int port, float strength);
void TriggerRumble(const RumbleEffect *row, int port, float strength);
// Once a frame after the game update, with the frame time in seconds.
void UpdateRumble(float dt);
void UpdateRumbleFatigue(float dt);
// Clears every motor's slots and all fatigue timers and stamps.
void ResetRumbleMotors();
