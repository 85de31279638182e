#pragma once
// View effects: nine timed parameter slots owned by each player view (screen
// effects: one grows with the car's nitrous, one follows the time of day).
// Short static lists switch groups of slots on; once a frame the slots advance
// and run their callbacks. The renderer reads the parameter blocks.

#include <cstdint>

const int VIEW_EFFECT_SLOTS = 9;
const int VIEW_EFFECT_PARAMETERS = 22;
const int VIEW_EFFECT_STRENGTH = 4;   // the fifth parameter
const int VIEW_EFFECT_LISTS = 3;
const int VIEW_EFFECT_LIST_CAPACITY = 4;
const int VIEW_EFFECT_SKY_VALUES = 7;

enum
{
    VIEW_EFFECT_LIST_NITROUS = 0,
    VIEW_EFFECT_LIST_TIME_OF_DAY = 2,
};

struct ViewEffects;
typedef void (*ViewEffectCallback)(ViewEffects *effects, int slot);

// What the view's car and sky give the effects each frame.
struct ViewEffectInputs
{
    float NitrousFraction;  // the car state's nitrous fraction
    int32_t NitrousLevel;   // 0: none; 1..3 levels
    float Boost;            // the car's nitrous amount
    bool Stopped;           // the car reports the override that clears the nitrous effect
    float SkyFirst[VIEW_EFFECT_SKY_VALUES];   // the view's two sky lighting records
    float SkySecond[VIEW_EFFECT_SKY_VALUES];
    float TimeOfDay;        // the blend factor between them
};

struct ViewEffectSlot
{
    int32_t Kind;           // 0..3
    int32_t Steps;
    bool Active;
};

struct ViewEffectList
{
    int32_t Count;
    int32_t Slots[VIEW_EFFECT_LIST_CAPACITY];
    float Parameters[VIEW_EFFECT_LIST_CAPACITY][VIEW_EFFECT_PARAMETERS];
    ViewEffectCallback Callbacks[VIEW_EFFECT_LIST_CAPACITY];
    int32_t Kinds[VIEW_EFFECT_LIST_CAPACITY];
};

struct ViewEffects
{
    ViewEffectSlot Slots[VIEW_EFFECT_SLOTS];
    float Parameters[VIEW_EFFECT_SLOTS][VIEW_EFFECT_PARAMETERS];
    ViewEffectCallback Callbacks[VIEW_EFFECT_SLOTS];
    int32_t BlendCounters[VIEW_EFFECT_SLOTS];
    float Elapsed;
    const ViewEffectInputs *Inputs;   // this frame's, for the callbacks

    // Zeroes every slot, block and counter (and fills the static lists once).
    ViewEffects();

    void Advance(float dt);
    // Replace copies the block and restarts the blend; otherwise the first five
    // parameters become the running mean. The slot becomes active.
    void SetSlot(int slot, const float *parameters, ViewEffectCallback callback, bool replace, int kind);
    void ApplyList(int list);
    void ClearList(int list);
};

// The static lists (filled on first use).
void InitViewEffectLists();
const ViewEffectList *GetViewEffectList(int list);

// Once a frame for an active player view: advance, the time of day, and the
// nitrous effect from the car.
void UpdateViewEffects(ViewEffects *effects, const ViewEffectInputs &inputs);

void NitrousEffectCallback(ViewEffects *effects, int slot);
void TimeOfDayCallback(ViewEffects *effects, int slot);
