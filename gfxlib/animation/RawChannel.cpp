/*
 * Evaluates two channel formats that store every frame in full, and blends neighbouring frames
 * when the time falls between them. Raw channels describe a frame by two signature lists, one for
 * plain reads and one for blends: the check bounds them, preparation turns their codes into tagged
 * routine numbers in place, attaching tests that this was done, and evaluation walks one list to
 * fill the bone entries. Sampled channels need no preparation, as each float goes straight to a
 * listed pose index. Both choose their frames through ChooseSample.
 */
#include "gfxlib/animation/RawChannel.h"

#include "gfxlib/ZJGLPrint.h"
#include "gfxlib/animation/AnimChannelClasses.h"
#include "gfxlib/animation/AnimDataCheck.h"
#include "gfxlib/animation/PoseBlend.h"

#include <cstring>

namespace ZJGL
{

static const float DEGREES_TO_RADIANS = 0.017453293f;

// A time before 0 (frame 0 by truncation from -1 to 0) takes frame 0 as it is:
// the blend toward frame 1 would extrapolate away from the data.
SampleChoice ChooseSample(float t, int32_t frameCount, bool interpolate)
{
    const int32_t f = AnimFrameOf(t);
    if (f < 0 || t < 0.0f)
        return SampleChoice{0, 0.0f, false};
    // The last frame is held from its own time onward, as it has no successor to blend with. With
    // 10 frames, 9.4 gives frame 9 unblended, while 3.25 gives frame 3 with fraction 0.25. A count
    // of 0 would give frame -1, so callers rule that out first.
    if (f >= frameCount - 1)
        return SampleChoice{frameCount - 1, 0.0f, false};
    const float u = t - (float)f;
    return SampleChoice{f, u, u != 0.0f && interpolate};
}

uint32_t RawStepBytes(uint32_t code)
{
    switch (code)
    {
    case RAW_STEP_QUATERNION:
        return 16;
    case RAW_STEP_EULER_DEGREES:
    case RAW_STEP_TRANSLATION:
        return 12;
    default:
        return 0;
    }
}

// The code of a signature word of a list, raw or already prepared; -1 when unknown.
static int32_t CodeOf(uint32_t word, bool lerpList)
{
    if (word <= RAW_STEP_TRANSLATION)
        return (int32_t)word;
    const uint32_t tag = RAW_ROUTINE_TAG | (lerpList ? RAW_LERP_ROUTINE : 0);
    // The tag must belong to the list being read: a word tagged for the other list counts as
    // unknown.
    if ((word & ~0xFFu) == tag && (word & 0xFF) <= RAW_STEP_TRANSLATION)
        return (int32_t)(word & 0xFF);
    return -1;
}

static const uint32_t *SignatureList(const RawChannelData *data, bool lerpList)
{
    // The two lists lie back to back after the head and have the same length, so 6 words each put
    // the blend list 24 bytes and the frames 48 bytes past the head.
    return (const uint32_t *)(data + 1) + (lerpList ? data->SignatureLength : 0);
}

static const uint8_t *Frames(const RawChannelData *data)
{
    return (const uint8_t *)(SignatureList(data, true) + data->SignatureLength);
}

// One list's bone entries must end inside the list and, when every code is
// known, read no more than a frame.
static bool CheckList(AnimDataCheck *check, const RawChannelData *data, bool lerpList)
{
    const uint32_t *words = SignatureList(data, lerpList);
    const uint32_t length = data->SignatureLength;
    uint64_t bytes = 0;
    bool known = true;
    for (uint32_t i = 0; i < length;)
    {
        const uint32_t n = words[i++];
        // Compared by subtraction because i + n could wrap for a huge n; i is at most length here.
        // A count of 0 is valid and stands for a bone without steps.
        if (n > length - i)
            return check->Fail("raw channel: a bone's %u steps run past its signature list", n);
        for (uint32_t k = 0; k < n; k++)
        {
            const int32_t code = CodeOf(words[i + k], lerpList);
            // An unknown code does not fail the check, but its size is not known, so the frame
            // bound below is dropped. PrepareList leaves such a word as it is, and RawAttachData
            // then marks the channel unusable.
            known = known && code >= 0;
            bytes += code >= 0 ? RawStepBytes((uint32_t)code) : 0;
        }
        i += n;
    }
    // FrameStride counts floats. A bone with a quaternion and a translation reads 16 + 12 = 28
    // bytes and so needs a stride of at least 7.
    if (known && bytes > (uint64_t)data->FrameStride * 4)
        return check->Fail("raw channel: its steps read %llu bytes of a %u-byte frame", (unsigned long long)bytes,
                           data->FrameStride * 4);
    return true;
}

static bool RawCheck(AnimDataCheck *check, uint32_t ref)
{
    const RawChannelData *head = (const RawChannelData *)check->Read(ref, sizeof(RawChannelData), 4);
    if (head == nullptr)
        return check->Fail("raw channel at 0x%x lies outside its image", ref);
    // RawEvaluate passes the count on as a signed 32-bit number, which a larger value would turn
    // negative.
    if (head->FrameCount > 0x7FFFFFFFu)
        return check->Fail("raw channel at 0x%x has %u frames", ref, head->FrameCount);
    // The 8 bytes per signature word cover its 4 bytes in each of the two lists.
    const uint64_t bytes = sizeof(RawChannelData) + (uint64_t)head->SignatureLength * 8 +
                           (uint64_t)head->FrameCount * head->FrameStride * 4;
    if (check->Read(ref, bytes, 4) == nullptr)
        return check->Fail("raw channel at 0x%x: %llu bytes of data lie outside its image", ref,
                           (unsigned long long)bytes);
    // RawPrepare rewrites words in both lists, so their whole span is entered as written; the head
    // and the frames stay as they are.
    if (head->SignatureLength > 0 && !check->Write(ref + sizeof(RawChannelData), head->SignatureLength * 8, false))
        return false;
    // CheckList reads the lists directly, so it has to come after the read above has covered all
    // the data.
    return CheckList(check, head, false) && CheckList(check, head, true);
}

// Replaces the codes of one list by their routine numbers.
static void PrepareList(RawChannelData *data, bool lerpList)
{
    uint32_t *words = (uint32_t *)SignatureList(data, lerpList);
    const uint32_t tag = RAW_ROUTINE_TAG | (lerpList ? RAW_LERP_ROUTINE : 0);
    for (uint32_t i = 0; i < data->SignatureLength;)
    {
        const uint32_t n = words[i++];
        for (uint32_t k = 0; k < n && i < data->SignatureLength; k++, i++)
        {
            // CodeOf also accepts words that are already tagged, and these get the same value
            // again, so preparing the same data twice changes nothing.
            const int32_t code = CodeOf(words[i], lerpList);
            if (code < 0)
                Printf(0, "Bad signature channel type\n");
            else
                words[i] = tag | (uint32_t)code;
        }
    }
}

static void RawPrepare(uint8_t *bytes)
{
    RawChannelData *data = (RawChannelData *)bytes;
    PrepareList(data, false);
    PrepareList(data, true);
}

static void RawConstruct(AnimChannel *channel)
{
    ((RawChannel *)channel)->Interpolate = 1;
}

// Stricter than CodeOf: a raw code fails here, since RawEvaluate needs every step word tagged for
// its own list. An empty list passes.
static bool ListPrepared(const RawChannelData *data, bool lerpList)
{
    const uint32_t *words = SignatureList(data, lerpList);
    const uint32_t tag = RAW_ROUTINE_TAG | (lerpList ? RAW_LERP_ROUTINE : 0);
    for (uint32_t i = 0; i < data->SignatureLength;)
    {
        const uint32_t n = words[i++];
        for (uint32_t k = 0; k < n && i < data->SignatureLength; k++, i++)
        {
            if ((words[i] & ~0xFFu) != tag || (words[i] & 0xFF) > RAW_STEP_TRANSLATION)
                return false;
        }
    }
    return true;
}

static void RawAttachData(AnimChannel *channel, const void *bytes)
{
    RawChannel *raw = (RawChannel *)channel;
    AnimStoreData(raw, bytes);
    const RawChannelData *data = (const RawChannelData *)bytes;
    // Worked out once here so that RawEvaluate can index the routine tables without testing each
    // word. Data must therefore be prepared before it is attached; preparing it later does not
    // update this flag.
    raw->Usable = data != nullptr && ListPrepared(data, false) && ListPrepared(data, true);
}

// The length is the number of frames, not the time of the last one: 30 frames give 30, though the
// last sample sits at 29.
static bool RawGetLength(AnimChannel *channel, float *length)
{
    const RawChannelData *data = (const RawChannelData *)channel->Data();
    if (data == nullptr)
        return false;
    *length = (float)data->FrameCount;
    return true;
}

// The routines the prepared signatures name, in code order.
static void ReadQuaternion(const float *from, float *entry)
{
    std::memcpy(entry + POSE_ROTATION, from, 16);
}

static void ReadEulerDegrees(const float *from, float *entry)
{
    EulerToQuaternion(from[0] * DEGREES_TO_RADIANS, from[1] * DEGREES_TO_RADIANS, from[2] * DEGREES_TO_RADIANS,
                      entry + POSE_ROTATION);
}

static void ReadTranslation(const float *from, float *entry)
{
    std::memcpy(entry + POSE_TRANSLATION, from, 12);
}

static void LerpQuaternion(const float *a, const float *b, float u, float *entry)
{
    QuatNlerp(u, a, b, entry + POSE_ROTATION);
}

// Both ends become quaternions before the blend, because mixing angles could turn the long way
// round: halfway between 350 and 10 degrees about x the angles average 180, while the quaternions
// give no rotation.
static void LerpEulerDegrees(const float *a, const float *b, float u, float *entry)
{
    float qa[4], qb[4];
    EulerToQuaternion(a[0] * DEGREES_TO_RADIANS, a[1] * DEGREES_TO_RADIANS, a[2] * DEGREES_TO_RADIANS, qa);
    EulerToQuaternion(b[0] * DEGREES_TO_RADIANS, b[1] * DEGREES_TO_RADIANS, b[2] * DEGREES_TO_RADIANS, qb);
    QuatNlerp(u, qa, qb, entry + POSE_ROTATION);
}

static void LerpTranslation(const float *a, const float *b, float u, float *entry)
{
    for (int k = 0; k < 3; k++)
        entry[POSE_TRANSLATION + k] = a[k] + u * (b[k] - a[k]);
}

typedef void (*RawReadRoutine)(const float *from, float *entry);
typedef void (*RawLerpRoutine)(const float *a, const float *b, float u, float *entry);
// Both tables are indexed by the low byte of a prepared word. A new step code needs an entry at
// its number in each, a size in RawStepBytes, and a place within the RAW_STEP_TRANSLATION bound of
// CodeOf and ListPrepared.
static const RawReadRoutine sReadRoutines[] = {ReadQuaternion, ReadEulerDegrees, ReadTranslation};
static const RawLerpRoutine sLerpRoutines[] = {LerpQuaternion, LerpEulerDegrees, LerpTranslation};

// The pose entry of a bone when the bone is selected and lies in the pose, else null.
static float *EntryOf(AnimPose *pose, uint32_t bone, const BoneMask *mask)
{
    if (!BoneSelected(mask, bone) || !pose->Holds(bone * POSE_FLOATS_PER_BONE, POSE_FLOATS_PER_BONE))
        return nullptr;
    return pose->Floats + bone * POSE_FLOATS_PER_BONE;
}

static bool RawEvaluate(AnimChannel *channel, float t, AnimPose *pose, const BoneMask *mask)
{
    const RawChannel *raw = (const RawChannel *)channel;
    const RawChannelData *data = (const RawChannelData *)raw->Data();
    if (data == nullptr || !raw->Usable || data->FrameCount == 0)
        return false;
    const SampleChoice choice = ChooseSample(t, (int32_t)data->FrameCount, raw->Interpolate != 0);
    const uint32_t frameBytes = data->FrameStride * 4;
    const uint8_t *first = Frames(data) + (size_t)choice.Frame * frameBytes;
    // Without a blend this may point past the last frame; it is then advanced but not read.
    const uint8_t *second = first + frameBytes;
    const uint32_t *words = SignatureList(data, choice.Blend);
    uint32_t bone = 0;
    for (uint32_t i = 0; i < data->SignatureLength; bone++)
    {
        // Bones are numbered by their place in the list, so one without steps still takes a
        // number. The step loop relies on the counts CheckList accepted.
        const uint32_t n = words[i++];
        float *entry = EntryOf(pose, bone, mask);
        for (uint32_t k = 0; k < n; k++, i++)
        {
            const uint32_t code = words[i] & 0xFF;
            if (entry != nullptr && choice.Blend)
                sLerpRoutines[code]((const float *)first, (const float *)second, choice.Fraction, entry);
            else if (entry != nullptr)
                sReadRoutines[code]((const float *)first, entry);
            // Both pointers move even when the bone is masked out or outside the pose, otherwise
            // the next bone would read this one's values.
            first += RawStepBytes(code);
            second += RawStepBytes(code);
        }
    }
    return true;
}

const AnimChannelClass gRawChannelClass = {
    .Name = "RawChannel",
    .ObjectSize = sizeof(RawChannel),
    .Construct = RawConstruct,
    .EvaluateRange = AnimEvaluateLater,
    .GetLength = RawGetLength,
    .Evaluate = RawEvaluate,
    .AttachData = RawAttachData,
    .Check = RawCheck,
    .Prepare = RawPrepare,
};

static uint32_t SampledFramesOffset(uint32_t outputs)
{
    // The indices take 2 bytes each, so their end is rounded up to a multiple of 4 to align the
    // floats: 22 becomes 24, and 24 stays.
    return (sizeof(SampledChannelData) + outputs * 2 + 3) & ~3u;
}

static bool SampledCheck(AnimDataCheck *check, uint32_t ref)
{
    const SampledChannelData *head = (const SampledChannelData *)check->Read(ref, sizeof(SampledChannelData), 4);
    if (head == nullptr)
        return check->Fail("sampled channel at 0x%x lies outside its image", ref);
    const uint64_t bytes =
        SampledFramesOffset(head->OutputCount) + (uint64_t)head->OutputCount * head->FrameCount * 4;
    return check->Read(ref, bytes, 4) != nullptr ||
           check->Fail("sampled channel at 0x%x: %llu bytes of data lie outside its image", ref,
                       (unsigned long long)bytes);
}

static void SampledConstruct(AnimChannel *channel)
{
    ((SampledChannel *)channel)->Interpolate = 1;
}

static bool SampledGetLength(AnimChannel *channel, float *length)
{
    const SampledChannelData *data = (const SampledChannelData *)channel->Data();
    if (data == nullptr)
        return false;
    *length = (float)data->FrameCount;
    return true;
}

// Only the end of the range matters: the pose receives the value at t1, and the start time is
// ignored. Without data or frames the pose is left untouched.
static void SampledEvaluateRange(AnimChannel *channel, float, float t1, AnimPose *pose)
{
    const SampledChannel *sampled = (const SampledChannel *)channel;
    const SampledChannelData *data = (const SampledChannelData *)sampled->Data();
    if (data == nullptr || data->FrameCount == 0)
        return;
    const uint32_t n = data->OutputCount;
    const uint16_t *indices = (const uint16_t *)(data + 1);
    const float *frames = (const float *)((const uint8_t *)data + SampledFramesOffset(n));
    const SampleChoice choice = ChooseSample(t1, data->FrameCount, sampled->Interpolate != 0);
    const float *a = frames + (size_t)choice.Frame * n;
    for (uint32_t i = 0; i < n; i++)
    {
        // An index outside the pose is skipped, but its column still counts, as i numbers the
        // floats of a frame.
        if (!pose->Holds(indices[i], 1))
            continue;
        // The same output in the next frame lies n floats on: with 3 outputs, output 1 blends a[1]
        // and a[4]. Values 2 and 6 at fraction 0.25 give 3. Each float is blended alone, so
        // nothing is normalised here.
        pose->Floats[indices[i]] = choice.Blend ? a[i] + choice.Fraction * (a[n + i] - a[i]) : a[i];
    }
}

const AnimChannelClass gSampledChannelClass = {
    .Name = "SampledChannel",
    .ObjectSize = sizeof(SampledChannel),
    .Construct = SampledConstruct,
    .EvaluateRange = SampledEvaluateRange,
    .GetLength = SampledGetLength,
    .Check = SampledCheck,
};

} // namespace ZJGL
