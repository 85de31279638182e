/*
 * Turns a stream of byte samples into one angle in degrees at a given time. EvaluateByteAngle
 * wraps the time if the channel loops, finds the samples on either side and blends them;
 * EvaluateRange stores the result in the pose's first float. Check must have accepted the data
 * first, since evaluation reads samples without bounds tests beyond the frame count.
 */
#include "gfxlib/animation/ByteAngleChannel.h"

#include "gfxlib/animation/AnimChannelClasses.h"
#include "gfxlib/animation/AnimDataCheck.h"

namespace ZJGL
{

float ByteAngleDegrees(uint8_t sample)
{
    return sample * 1.4117647f - 180.0f;
}

// The smallest step wins when several bits are set, and no step bit at all means 1.
uint32_t ByteAngleStep(uint8_t flags)
{
    if (flags & BYTE_ANGLE_STEP_1)
        return 1;
    if (flags & BYTE_ANGLE_STEP_2)
        return 2;
    if (flags & BYTE_ANGLE_STEP_4)
        return 4;
    if (flags & BYTE_ANGLE_STEP_8)
        return 8;
    return 1;
}

static const uint8_t *Samples(const ByteAngleData *data)
{
    return (const uint8_t *)data + 10 + (data->Skip > 2 ? data->Skip : 2);
}

// The last sample: the one of the last whole step within the frames.
static uint32_t LastSample(const ByteAngleData *data)
{
    // With 10 frames and a step of 4 this is 9 / 4 = 2, the sample at frame 8. FrameCount must not
    // be 0, or the unsigned subtraction wraps.
    return (data->FrameCount - 1u) / ByteAngleStep(data->Flags);
}

float EvaluateByteAngle(const ByteAngleData *data, float x)
{
    if (data->FrameCount == 0)
        return 0.0f;
    const uint8_t *samples = Samples(data);
    const float last = (float)(data->FrameCount - 1);
    if (data->Flags & BYTE_ANGLE_LOOP)
    {
        if (last <= 0.0f)
            x = 0.0f; // one frame: nothing to wrap over
        else if (x > last)
        {
            // With last = 9, x = 20 gives r = 11 and x = 11 - 9 = 2. A time exactly at last is not
            // wrapped.
            const float r = x - last;
            x = r - AnimFrameOf(r / last) * last;
        }
        else if (x < 0.0f)
        {
            // Wraps back from the end: with last = 9, x = -2 becomes 7.
            const float r = -x;
            x = last - (r - AnimFrameOf(r / last) * last);
        }
    }
    const int32_t step = (int32_t)ByteAngleStep(data->Flags);
    const int32_t d = AnimFrameOf(x) / step;
    if (!(x >= 0.0f))
        return ByteAngleDegrees(samples[0]);
    // Returning here keeps samples[d + 1] below within the stream.
    if (d >= (int32_t)LastSample(data))
        return ByteAngleDegrees(samples[LastSample(data)]);
    // With a step of 4, x = 6 gives d = 1 and c = (6 - 4) / 4 = 0.5.
    const float c = (x - (float)(step * d)) / (float)step;
    return c * ByteAngleDegrees(samples[d + 1]) + (1.0f - c) * ByteAngleDegrees(samples[d]);
}

static bool Check(AnimDataCheck *check, uint32_t ref)
{
    const ByteAngleData *data = (const ByteAngleData *)check->Read(ref, sizeof(ByteAngleData), 4);
    if (data == nullptr)
        return check->Fail("byte angle channel at 0x%x lies outside its image", ref);
    // An empty channel needs no samples, and LastSample must not be called for it.
    const uint64_t samples = data->FrameCount > 0 ? LastSample(data) + 1 : 0;
    return check->Read(ref, (uint64_t)(Samples(data) - (const uint8_t *)data) + samples, 4) != nullptr ||
           check->Fail("byte angle channel at 0x%x: its samples lie outside its image", ref);
}

static void AttachData(AnimChannel *channel, const void *data)
{
    // Step only mirrors the flags; EvaluateByteAngle works the step out from the data again.
    AnimStoreData(channel, data);
    ((ByteAngleChannel *)channel)->Step =
        data != nullptr ? (uint8_t)ByteAngleStep(((const ByteAngleData *)data)->Flags) : 1;
}

static bool GetLength(AnimChannel *channel, float *length)
{
    const ByteAngleData *data = (const ByteAngleData *)channel->Data();
    if (data == nullptr)
        return false;
    *length = data->FrameCount;
    return true;
}

static void EvaluateRange(AnimChannel *channel, float, float t1, AnimPose *out)
{
    // Only the end of the range counts. Without data, frames or room in the pose, the float keeps
    // its value.
    const ByteAngleData *data = (const ByteAngleData *)channel->Data();
    if (data != nullptr && data->FrameCount > 0 && out->Holds(0, 1))
        out->Floats[0] = EvaluateByteAngle(data, t1);
}

static const void *GetHeadingData(AnimChannel *channel)
{
    return channel->Data();
}

const AnimChannelClass gByteAngleChannelClass = {
    .Name = "ByteAngleChannel",
    .ObjectSize = sizeof(ByteAngleChannel),
    .EvaluateRange = EvaluateRange,
    .GetLength = GetLength,
    .GetHeadingData = GetHeadingData,
    .AttachData = AttachData,
    .Check = Check,
};

} // namespace ZJGL
