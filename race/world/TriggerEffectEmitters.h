#pragma once
// In free roam, the places where the player can start events, find tips or
// reach a bank show particle effects: around the first player's car the
// nearest place of each of twelve kinds within 200 m gets the emitters of its
// kind's group. Made with the world, updated at the end of each world step.
#include "base/bList.h"
#include "base/bVector.h"

#include <cstdint>

enum
{
    TRIGGER_EMITTER_SLOTS = 12,
};

struct EmitterSlot
{
    uint8_t Active;
    bVector3 Position;     // where the emitters were placed
    uint32_t GroupKey;     // the emitter group: the hash of the kind's name
    bPList Emitters;       // the emitters cloned for this slot

    // Inactive, at the origin, with no group and no emitters.
    EmitterSlot();
    // Frees the slot's emitters and makes it inactive.
    void Clear();
    // Keeps a slot active within 0.001 of the position; otherwise places the
    // group's emitters there (on the ground under a position whose z is 0).
    // False when the ground is needed and not found.
    bool PlaceAt(const bVector3 &position);
};

struct TriggerEffectEmitters
{
    static void Create();
    static void Destroy();
    // Clears every slot and the enabled flag.
    static void ClearAll();
    // Sets the enabled flag; the next Update places the emitters again.
    static void Enable();
    static void Update();

    static bool IsEnabled();
    // A slot of the block; null when the block does not exist.
    static EmitterSlot *GetSlot(int slot);
    // The emitter group name of a slot's kind.
    static const char *GetGroupName(int slot);
};
