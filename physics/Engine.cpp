/*
 * Sets up an engine at rest in a pool slot, works out the throttle left after the rev limiter, and
 * passes the running values through a snapshot stream in a fixed order.
 */
#include "physics/Engine.h"

#include "base/SnapshotStream.h"
#include "physics/BehaviourSlotPools.h"
#include "physics/performance/TuningRecord.h"

void *Engine::operator new(size_t size) noexcept
{
    return MallocBehaviourSlot(POOL_ENGINE, size);
}

void Engine::operator delete(void *slot)
{
    FreeBehaviourSlot(POOL_ENGINE, slot);
}

Engine::Engine(const EngineTuning *t, CarState *state)
    : Behaviour("Engine"), angularSpeed(0.0f), tuning(t), carState(state), driveTrain(nullptr), torqueBonus(0),
      throttle(0.0f), loadTorque(0.0f), throttleScale(1.0f), nitrousLevel(0), revLimiterActive(0),
      overRevMeter(-1.0f), torqueScale(1.0f), turboPeak(t != nullptr ? t->GetPeakValue() : 0.0f), boost(0.0f),
      turboState(0)
{
}

float Engine::GetEffectiveThrottle() const
{
    // The limiter flag wins over both factors: throttle 0.8 at scale 0.5 gives 0.4, but 0 while
    // the flag is set.
    return revLimiterActive ? 0.0f : throttleScale * throttle;
}

void Engine::DoSnapshot(SnapshotStream *stream)
{
    stream->BeginBlock("Engine");
    // torqueScale is not in the block; writing and reading both zero it, so the two sides go on
    // with the same value.
    if (stream->IsWriting() || stream->IsReading()) torqueScale = 0.0f;
    stream->Value32(&angularSpeed);
    stream->Value32(&throttle);
    stream->Value32(&loadTorque);
    stream->Value32(&throttleScale);
    stream->Bytes(&nitrousLevel, 4);
    stream->Value8(&revLimiterActive);
    stream->Value32(&overRevMeter);
    stream->EndBlock();
}
