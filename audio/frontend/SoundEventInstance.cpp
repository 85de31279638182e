/*
 * Keeps a registry instance and its parameter words together in one record from the registry's
 * allocator. Create makes both, callers then edit Words and call Commit, and Release ends the
 * game's hold.
 */
#include "audio/frontend/SoundEventInstance.h"

#include "audio/frontend/CsisNames.h"
#include "base/core/Allocator.h"

#include <cstring>

static const char *sTag = "";

// Only the pointer is kept, so the string must outlive its use as the tag.
void SetCsisAllocationTag(const char *tag) { sTag = tag != nullptr ? tag : ""; }
const char *GetCsisAllocationTag() { return sTag; }

void *CsisAllocObject(int size)
{
    Allocator *allocator = nullptr;
    if (CsisGetAllocator(&allocator) < 0 || allocator == nullptr) return nullptr;
    CsisLock();
    void *object = allocator->Alloc(size, nullptr);
    CsisUnlock();
    return object;
}

void CsisFreeObject(void *object)
{
    Allocator *allocator = nullptr;
    if (object == nullptr || CsisGetAllocator(&allocator) < 0 || allocator == nullptr) return;
    CsisLock();
    allocator->Free(object, 0);
    CsisUnlock();
}

SoundEventInstance *SoundEventInstance::Create(int nameId, const int32_t *words, int count)
{
    CsisNamedHandle *name = GetCsisName(nameId);
    if (name == nullptr || count < 0 || count > SOUND_EVENT_MAX_WORDS) return nullptr;
    SoundEventInstance *event = (SoundEventInstance *)CsisAllocObject((int)sizeof(SoundEventInstance));
    if (event == nullptr) return nullptr;
    // The record is raw memory with no constructor run, so zeroing it gives the words beyond count
    // a defined value.
    std::memset(event, 0, sizeof(*event));
    if (count > 0) std::memcpy(event->Words, words, sizeof(int32_t) * (size_t)count);
    event->Instance = CsisCreateNamed(name, event->Words);
    return event;
}

void SoundEventInstance::Release(SoundEventInstance *event, bool free)
{
    if (event == nullptr) return;
    // Without free, the record survives with a null instance: Commit then does nothing and State
    // reads 0.
    if (event->Instance != nullptr) CsisReleaseLocked(event->Instance);
    event->Instance = nullptr;
    if (free) CsisFreeObject(event);
}

void SoundEventInstance::Commit()
{
    if (Instance != nullptr) CsisPostLocked(Instance, Words);
}

int32_t SoundEventInstance::State() const
{
    if (Instance == nullptr) return 0;
    int32_t count = 0;
    CsisLock();
    CsisGetRefCount(Instance, &count);
    CsisUnlock();
    return count;
}
