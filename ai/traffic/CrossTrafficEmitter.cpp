/*
 * Keeps a block of countdowns for the cross traffic emitters and saves or restores one emitter's
 * state. Initialisation sizes the block to the emitter table and refills it; the accessor finds an
 * emitter's part of it, or null, and the snapshot copes with either.
 */
#include "ai/traffic/CrossTrafficEmitter.h"

#include "base/MemoryPool.h"
#include "base/SnapshotStream.h"
#include "race/world/World.h"

#include <cstring>

// The countdowns, EMITTER_TIMERS per emitter, for the emitters of the table
// as it was at the last initialisation.
static float *sCountdowns;
static int sTimedEmitters;

float *GetCrossTrafficEmitterCountdowns(int index)
{
    return index >= 0 && index < sTimedEmitters ? sCountdowns + EMITTER_TIMERS * index : nullptr;
}

void ReleaseCrossTrafficEmitterTimers()
{
    if (sCountdowns != nullptr) bFree(sCountdowns);
    sCountdowns = nullptr;
    sTimedEmitters = 0;
}

void InitCrossTrafficEmitters(World *world)
{
    const int count = GetCrossTrafficEmitterCount();
    // An unchanged count keeps the block; the values are drawn anew either way.
    if (count != sTimedEmitters)
    {
        ReleaseCrossTrafficEmitterTimers();
        if (count > 0)
        {
            const int bytes = (int)sizeof(float) * EMITTER_TIMERS * count;
            sCountdowns = (float *)bMalloc(bytes, 0);
            // The release above left the emitter count at 0, so the accessor returns null from
            // here on.
            if (sCountdowns == nullptr) return;
            std::memset(sCountdowns, 0, bytes);
            sTimedEmitters = count;
        }
    }
    for (int i = 0; i < sTimedEmitters; i++)
    {
        const CrossTrafficEmitter *e = GetCrossTrafficEmitter(i);
        float *countdowns = GetCrossTrafficEmitterCountdowns(i);
        for (int t = 0; t < EMITTER_TIMERS; t++)
        {
            const float jitter = e->IntervalJitters[t];
            // Base 10, jitter 2 and a draw of 3 give 10 + (3 - 2) = 11.
            countdowns[t] = e->BaseIntervals[t] + (world->RandomFloat(2.0f * jitter) - jitter);
        }
    }
}

void SnapshotCrossTrafficEmitter(int index, SnapshotStream *stream)
{
    CrossTrafficEmitter *e = GetCrossTrafficEmitter(index);
    // Stands in for missing countdowns, so the block keeps the same layout.
    float unused[EMITTER_TIMERS] = {};
    float *countdowns = GetCrossTrafficEmitterCountdowns(index);
    uint8_t count = e != nullptr ? e->CarCount : 0;
    stream->BeginBlock("CrossTrafficEmitter");
    stream->Value8(&count);
    for (int t = 0; t < EMITTER_TIMERS; t++)
        stream->Value32(countdowns != nullptr ? &countdowns[t] : &unused[t]);
    stream->EndBlock();
    if (!stream->IsReading() || e == nullptr) return;
    // No more cars are ever bound to one emitter.
    if (count > EMITTER_MAX_CARS)
        stream->Fail();
    else
        e->CarCount = count;
}
