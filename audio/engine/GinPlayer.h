#pragma once
// The grain player of one engine layer: it feeds a recording of an engine
// sweep to a sample-queue voice in 11 ms chunks, playing forward and, once a
// grain, jumping by whole engine cycles so that the read position follows
// the position of the requested engine speed; old and new material are
// joined by a 0.5 ms linear crossfade. The fills run on the mixing thread
// through the queue's consumed callback.

#include "audio/engine/GinData.h"

#include <cstdint>

enum
{
    GIN_QUEUE_ENTRIES = 8,
    // The memory the engine objects hand a player beside the queue's.
    GIN_PLAYER_BUFFER_BYTES = 2212,
};

// The memory a player needs for buffers of the engine objects' size.
int GinPlayerMemorySize();

struct GinPlayer
{
    int16_t *Buffers[2] = {nullptr, nullptr};
    int32_t Capacity = 0;        // samples a buffer
    int32_t GrainLength = 0;
    int32_t ChunkLength = 0;
    int32_t CrossfadeLength = 0;
    int32_t Queue = -1;
    int32_t Voice = -1;
    int32_t Rate = 0;            // 0 when unbound
    GinData *Data = nullptr;
    int32_t ReadPosition = 0;
    int32_t CurrentPosition = 0;
    int32_t TargetPosition = 0;
    int32_t StepsLeft = 1;
    int32_t GrainLeft = 0;
    float CycleIndex = 0.0f;

    GinPlayer(void *memory, int size);
    ~GinPlayer();
    GinPlayer(const GinPlayer &) = delete;
    GinPlayer &operator=(const GinPlayer &) = delete;

    bool Bind(GinData *data);
    // The voice handle, or -1.
    int Start(float speed);
    void SetTarget(float speed, int milliseconds);
    // Produces one chunk into buffer and queues it (mixing thread).
    void Fill(int16_t *buffer);
    // The engine speed the current position plays, 0 when unbound.
    float EngineSpeed() const;

private:
    void Output(int16_t *out, int32_t count);
    void Push(int16_t *buffer, bool first);
};
