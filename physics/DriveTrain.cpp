/*
 * Creates a drivetrain in its starting state and carries its changing fields through a snapshot
 * stream. Storage comes from the drivetrain's behaviour pool, and the constructor keeps the
 * pointers it is handed, so what they point to must stay valid while the object uses it.
 * DoSnapshot makes one sequence of calls whichever way the stream runs, which makes that sequence
 * the layout of the block.
 */
#include "physics/DriveTrain.h"

#include "base/SnapshotStream.h"
#include "physics/BehaviourSlotPools.h"
#include "physics/performance/TuningRecord.h"

// As this is noexcept, a null from the pool makes the new expression skip the constructor and
// yield null, so callers must test the result.
void *DriveTrain::operator new(size_t size) noexcept
{
    return MallocBehaviourSlot(POOL_DRIVETRAIN, size);
}

void DriveTrain::operator delete(void *slot)
{
    FreeBehaviourSlot(POOL_DRIVETRAIN, slot);
}

DriveTrain::DriveTrain(const DrivetrainTuning *gears, const float *type, Engine *e, Wheel **w, CarState *state)
    : Behaviour("Drvtrn"), clutch(0.0f), gearTuning(gears), driveType(type), engine(e), carState(state),
      targetGear(1), currentGear(1), requestStartGear(1), clutchPhase(2), shiftInProgress(0), wheelSideSpeed(0.0f),
      requestTimer(0.0f), wantedGear(1), lastSlipRpm(0.0f), grindTime(0.0f), clutchMode(0), bonusStartTime(0.0f),
      shiftQuality(0.0f), shiftStartRpm(0.0f), transmittedTorque(0.0f), handbrakeDeclutch(0), upshiftOffset(0.0f),
      downshiftOffset(0.0f), secondGearOffset(0.0f), upshiftOffsetMin(-100.0f), upshiftOffsetMax(0.0f),
      downshiftOffsetMin(-100.0f), downshiftOffsetMax(0.0f), secondGearOffsetMin(-100.0f),
      secondGearOffsetMax(0.0f), shiftWindowScale(1.0f), clutchRateScale(1.0f),
      rearShare(gears != nullptr ? gears->RearDriveShare : 0.0f), performanceClass(3)
{
    // A null array gives four null wheels; otherwise w must hold four entries.
    for (int i = 0; i < 4; i++)
        wheels[i] = w != nullptr ? w[i] : nullptr;
    for (int i = 0; i < DRIVETRAIN_SHIFT_GEARS; i++)
        upshiftRpm[i] = downshiftRpm[i] = 0.0f;
}

void DriveTrain::ApplySlideAssist(RigidBody *) {}

// A gear index or phase travels in one byte, sign-extended on reading.
static void SnapshotByteInt(SnapshotStream *stream, int32_t *value)
{
    // One byte holds -128..127: -1 travels as 0xFF and is read back as -1.
    stream->Bytes(value, 1, 4, true);
}

void DriveTrain::DoSnapshot(SnapshotStream *stream)
{
    stream->BeginBlock("DriveTrain");
    stream->Value32(&clutch);
    SnapshotByteInt(stream, &targetGear);
    SnapshotByteInt(stream, &wantedGear);
    SnapshotByteInt(stream, &requestStartGear);
    SnapshotByteInt(stream, &currentGear);
    SnapshotByteInt(stream, &clutchPhase);
    stream->Bytes(&shiftInProgress, 4);
    stream->Value32(&wheelSideSpeed);
    stream->Value32(&requestTimer);
    stream->Value32(&lastSlipRpm);
    stream->Value32(&grindTime);
    SnapshotByteInt(stream, &clutchMode);
    stream->Value32(&bonusStartTime);
    stream->Value32(&shiftQuality);
    stream->Value32(&shiftStartRpm);
    stream->Value32(&transmittedTorque);
    stream->Value8(&handbrakeDeclutch);
    stream->Value32(&upshiftOffset);
    stream->Value32(&downshiftOffset);
    stream->Value32(&secondGearOffset);
    // The share is not in the block, so reading takes it afresh from the tuning; without tuning
    // the present value stays.
    if (stream->IsReading() && gearTuning != nullptr) rearShare = gearTuning->RearDriveShare;
    stream->EndBlock();
}
