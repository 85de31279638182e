#pragma once
// The stream layer the interactive music library plays through: every part is
// a stream slot of the program's music streams, which load the parts' banks,
// queue segments and report positions. The program installs the calls at
// start-up; uninstalled, the calls give neutral answers (no slot opens, nothing
// is queued, the clock stands at 0).

#include <cstdint>

typedef void (*MpxServiceFunction)();

struct MpxLinks
{
    int32_t (*Open)(MpxServiceFunction normal, MpxServiceFunction fast);
    void (*Close)();
    // A slot 0..23, or negative (-13 all slots used).
    int32_t (*OpenStream)(const char *name, int32_t bankParameter, int32_t segmentRecords, int32_t streamParameter,
                          void *memory, int32_t size);
    int32_t (*CloseStream)(int32_t slot);
    int32_t (*LoadBank)(int32_t slot, const char *partName, int32_t bank, int32_t parameter);
    int32_t (*UnloadBank)(int32_t slot, int32_t bank);
    int32_t (*UnloadOldestBank)(int32_t slot);
    int32_t (*BankMemorySize)(int32_t segmentRecords, int32_t parameter);
    // A segment id (0 or more) or negative.
    int32_t (*QueueSegment)(int32_t slot, int32_t hold, const char *partName, uint32_t bankPosition, int32_t lengthMs,
                            int32_t volume, int32_t repeat, int32_t reserved);
    void (*SetPosition)(int32_t slot, int32_t value);
    int32_t (*Poll)(int32_t slot, int32_t *elapsedMs, int32_t *remainingMs);
    int32_t (*Status)(int32_t slot, int32_t *startMs, int32_t *positionMs);
    int32_t (*GetValue)(int32_t slot, int32_t index);
    int32_t (*GetCount)(int32_t slot);
    int32_t (*GetVolume)(int32_t slot);
    int32_t (*SetVolume)(int32_t slot, int32_t volume);
    int32_t (*Play)(int32_t slot, int32_t level, int32_t timeMs, int32_t flag);
    int32_t (*SetPan)(int32_t slot, int32_t speaker, int32_t value);
    int32_t (*SetPitch)(int32_t slot, int32_t value);
    int32_t (*GetPan)(int32_t slot);
    int32_t (*GetPitch)(int32_t slot);
    int32_t (*Pause)(int32_t slot, int32_t on);
    int32_t (*Stop)(int32_t slot);
    int32_t (*SetFade)(int32_t slot, int32_t first, int32_t second);
    void (*MarkDirty)(int32_t slot);
    void (*PollAll)(int32_t flag);
    uint32_t (*TimeMs)();
};

extern MpxLinks gMpxLinks;
void ResetMpxLinks();
