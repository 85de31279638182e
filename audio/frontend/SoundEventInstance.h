#pragma once
// A sound-event instance: an object of a named class of the sound modules,
// created with a small block of parameter words and fed changed words later.
// The record (the registry instance and the words) lives in the registry's
// allocator (the "AUD:Csis SlotPools" slots).

#include "medialib/sound/Csis.h"

#include <cstdint>

enum
{
    SOUND_EVENT_MAX_WORDS = 7,
};

struct SoundEventInstance
{
    CsisInstance *Instance;
    int32_t Words[SOUND_EVENT_MAX_WORDS];

    // Creates an instance of the named class (CsisNames.h) with count words;
    // a stale class handle is looked up again once. Null when the allocator
    // gives no record; a record whose class did not resolve keeps a null
    // instance and plays nothing.
    static SoundEventInstance *Create(int nameId, const int32_t *words, int count);
    // Releases the registry instance; with free, gives the record back.
    static void Release(SoundEventInstance *event, bool free);
    // Hands the (changed) words to the instance.
    void Commit();
    // The instance's reference count: 1 or less when the sound has ended and
    // only the game holds it; 0 without an instance.
    int32_t State() const;
};

// Objects of the registry's allocator, taken and given back under its lock.
void *CsisAllocObject(int size);
void CsisFreeObject(void *object);

// The allocation tag of the next instances (a diagnostic name only).
void SetCsisAllocationTag(const char *tag);
const char *GetCsisAllocationTag();

// Clamps to low..high.
inline int32_t ClampWord(int32_t value, int32_t low, int32_t high)
{
    return value < low ? low : (value > high ? high : value);
}
