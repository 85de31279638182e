// The animation library's named figures: frames evaluated per second, playing
// 1,000 frames forward through a 30-bone clip of each channel format (the
// event, state and heading formats over a clip of as many frames), and bone
// matrices built per second for a 64-bone skeleton.
#include "base/MemoryPool.h"
#include "base/bRef32.h"
#include "gfxlib/animation/AnimMemoryPool.h"
#include "gfxlib/animation/AnimationBank.h"
#include "gfxlib/animation/InPlaceChannels.h"
#include "gfxlib/animation/RawChannel.h"
#include "gfxlib/animation/Skeleton.h"
#include "gfxlib/animation/StateChannel.h"
#include "gfxlib/loader/DynamicLoader.h"
#include "tools/AnimImageWriter.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

using namespace ZJGL;

namespace
{

// Times playback of generated clips in the library's channel formats, and the building of a
// skeleton's matrices. Each builder function writes one channel into an image writer and returns
// its position there; BenchClip turns that into a loaded bank, and PlayClip or PlayOther steps
// through its frames. The builders draw their pose values from the same sine wave, so the formats
// carry comparable motion. Outputs are positions in a pose counted in floats, twelve to a bone,
// with the rotation at 4 and the translation at 8.
const int kBones = 30;
const int kFrames = 1000;

// A smooth value of a bone's component at a frame.
float Wave(int bone, int component, int frame)
{
    // Stays within plus or minus 0.5; the offsets by bone and component keep the tracks from all
    // being alike.
    return 0.5f * std::sin(0.05f * (float)frame + 0.3f * (float)bone + (float)component);
}

// Turns by the wave's angle about the fixed axis (0.6, 0.8, 0). That axis has length 1 (0.36 +
// 0.64), so the quaternion is of unit length without being normalised.
void Quaternion(int bone, int frame, float *q)
{
    const float angle = Wave(bone, 0, frame);
    q[0] = std::sin(angle / 2) * 0.6f;
    q[1] = std::sin(angle / 2) * 0.8f;
    q[2] = 0.0f;
    q[3] = std::cos(angle / 2);
}

int Raw(AnimImageWriter *w)
{
    // Each bone has a quaternion step and then a translation step, so the floats below must come
    // in that order: four and three for each bone, 210 in a frame.
    std::vector<std::vector<uint32_t>> steps(kBones, {RAW_STEP_QUATERNION, RAW_STEP_TRANSLATION});
    std::vector<std::vector<float>> frames;
    for (int f = 0; f < kFrames; f++)
    {
        std::vector<float> frame;
        for (int b = 0; b < kBones; b++)
        {
            float q[4];
            Quaternion(b, f, q);
            frame.insert(frame.end(), q, q + 4);
            for (int k = 0; k < 3; k++)
                frame.push_back(Wave(b, k, f));
        }
        frames.push_back(frame);
    }
    return w->AddRawChannel(steps, frames);
}

int Sampled(AnimImageWriter *w)
{
    std::vector<uint16_t> outputs;
    // One output for each translation component, in the same order as the frame's values below.
    // The second component of bone 2 goes to 2 * 12 + 8 + 1 = 33.
    for (int b = 0; b < kBones; b++)
        for (int k = 0; k < 3; k++)
            outputs.push_back((uint16_t)(b * 12 + 8 + k));
    std::vector<std::vector<float>> frames;
    for (int f = 0; f < kFrames; f++)
    {
        std::vector<float> frame;
        for (int b = 0; b < kBones; b++)
            for (int k = 0; k < 3; k++)
                frame.push_back(Wave(b, k, f));
        frames.push_back(frame);
    }
    return w->AddSampledChannel(outputs, frames);
}

std::array<float, 4> Rotation(int bone, int frame)
{
    std::array<float, 4> q;
    Quaternion(bone, frame, q.data());
    return q;
}

// Every component of every bone's translation, per frame.
std::vector<std::vector<float>> Translations(int every = 1)
{
    std::vector<std::vector<float>> keys;
    // With a step of 4 the keys are frames 0, 4 and so on up to 996, which makes 250 of them.
    for (int f = 0; f < kFrames; f += every)
    {
        std::vector<float> key;
        for (int b = 0; b < kBones; b++)
            for (int k = 0; k < 3; k++)
                key.push_back(Wave(b, k, f));
        keys.push_back(key);
    }
    return keys;
}

// A width of 1 gives three outputs for each bone, 90 in all; a width of 3 gives one for each bone,
// at the start of its vector. The keys hold 90 floats in both cases.
std::vector<uint16_t> TranslationOutputs(int width)
{
    std::vector<uint16_t> outputs;
    for (int b = 0; b < kBones; b++)
        for (int k = 0; k < 3; k += width)
            outputs.push_back((uint16_t)(b * 12 + 8 + k));
    return outputs;
}

// Starts at the first step and not at 0, so the list is one shorter than the keys: a step of 4
// gives 249 frames for 250 keys, and the key at frame 0 has no entry.
std::vector<uint16_t> EveryFrom(int every)
{
    std::vector<uint16_t> frames;
    for (int f = every; f < kFrames; f += every)
        frames.push_back((uint16_t)f);
    return frames;
}

int BlockDelta(AnimImageWriter *w)
{
    BlockDeltaDesc d;
    d.Outputs = TranslationOutputs(1);
    d.Keys = Translations();
    d.Shift = 3;
    return w->AddBlockDeltaChannel(d, false);
}

// Carries the same keys as BlockDelta but addresses whole vectors, so the outputs have width 3 and
// the flag is true.
int BlockDeltaVec3(AnimImageWriter *w)
{
    BlockDeltaDesc d;
    d.Outputs = TranslationOutputs(3);
    d.Keys = Translations();
    d.Shift = 3;
    return w->AddBlockDeltaChannel(d, true);
}

// Builds all three rotation formats from one description. The axis entries are filled in whichever
// type is asked for.
int RotationBlocks(AnimImageWriter *w, uint16_t type)
{
    RotationBlockDesc d;
    d.Type = type;
    d.Shift = 3;
    for (int b = 0; b < kBones; b++)
    {
        d.Bones.push_back((uint8_t)b);
        d.AxisBones.push_back({(uint16_t)(b % 3), 0.1f, -0.1f});
    }
    for (int f = 0; f < kFrames; f++)
    {
        std::vector<std::array<float, 4>> key;
        // An axis-angle key has only an angle, in the first element, and the other three are zero;
        // the other two formats take the full quaternion.
        for (int b = 0; b < kBones; b++)
            key.push_back(type == ANIM_AXIS_ANGLE ? std::array<float, 4>{Wave(b, 0, f)} : Rotation(b, f));
        d.Keys.push_back(key);
    }
    return w->AddRotationBlockChannel(d);
}

int Quat3(AnimImageWriter *w)
{
    return RotationBlocks(w, ANIM_QUAT3);
}

int Quat4(AnimImageWriter *w)
{
    return RotationBlocks(w, ANIM_QUAT4);
}

int AxisAngle(AnimImageWriter *w)
{
    return RotationBlocks(w, ANIM_AXIS_ANGLE);
}

// Serves four formats through two independent choices: quaternions or single translation
// components, and a key on every frame or on every fourth with a list of key frames.
int Stream(AnimImageWriter *w, uint16_t type)
{
    DeltaStreamDesc d;
    d.Type = type;
    const bool quaternions = type == ANIM_DELTA_QUAT || type == ANIM_KEYED_DELTA_QUAT;
    const bool keyed = type == ANIM_KEYED_DELTA_CURVE || type == ANIM_KEYED_DELTA_QUAT;
    const int every = keyed ? 4 : 1;
    if (quaternions)
    {
        // A quaternion is one output of four floats, so there are 30 outputs here against 90 for
        // the translation curves.
        for (int b = 0; b < kBones; b++)
            d.Outputs.push_back((uint16_t)(b * 12 + 4));
        for (int f = 0; f < kFrames; f += every)
        {
            std::vector<float> key;
            for (int b = 0; b < kBones; b++)
            {
                const std::array<float, 4> q = Rotation(b, f);
                key.insert(key.end(), q.begin(), q.end());
            }
            d.Keys.push_back(key);
        }
        d.Width = 16;
    }
    else
    {
        d.Outputs = TranslationOutputs(1);
        d.Keys = Translations(every);
    }
    // The formats without key frames leave this list empty.
    if (keyed)
        d.KeyFrames = EveryFrom(every);
    return w->AddDeltaStreamChannel(d);
}

int DeltaCurve(AnimImageWriter *w)
{
    return Stream(w, ANIM_DELTA_CURVE);
}

int DeltaQuat(AnimImageWriter *w)
{
    return Stream(w, ANIM_DELTA_QUAT);
}

int KeyedDeltaCurve(AnimImageWriter *w)
{
    return Stream(w, ANIM_KEYED_DELTA_CURVE);
}

int KeyedDeltaQuat(AnimImageWriter *w)
{
    return Stream(w, ANIM_KEYED_DELTA_QUAT);
}

int InPlaceShort(AnimImageWriter *w)
{
    InPlaceShortDesc d;
    d.Outputs = TranslationOutputs(3);
    // At this scale the wave's largest value, 0.5, is 5,000 steps, which fits a signed 16-bit
    // number.
    d.Scales.assign(kBones, {0.0001f, 0.0001f, 0.0001f});
    for (const std::vector<float> &t : Translations())
    {
        std::vector<std::array<float, 3>> key;
        // Regroups the flat key into one vector for each bone: bone 2 takes floats 6, 7 and 8.
        for (int b = 0; b < kBones; b++)
            key.push_back({t[(size_t)b * 3], t[(size_t)b * 3 + 1], t[(size_t)b * 3 + 2]});
        d.Keys.push_back(key);
    }
    return w->AddInPlaceShortChannel(d);
}

int InPlaceVector(AnimImageWriter *w)
{
    InPlaceVectorDesc d;
    for (int b = 0; b < kBones; b++)
        d.Bones.push_back((uint8_t)b);
    for (int f = 0; f < kFrames; f++)
    {
        std::vector<std::array<float, 4>> key;
        for (int b = 0; b < kBones; b++)
            key.push_back(Rotation(b, f));
        d.Keys.push_back(key);
    }
    // The rotations are in this channel and the translations in a nested one, which has to be
    // written first because its position is stored here.
    d.Nested = InPlaceShort(w);
    return w->AddInPlaceVectorChannel(d);
}

// A loaded one-clip bank and its clip's channel.
class BenchClip
{
public:
    explicit BenchClip(int (*build)(AnimImageWriter *))
    {
        // The first clip creates the pool and later clips reuse it; the destructor leaves it in
        // place.
        if (GetCurrentAnimMemoryPool() == nullptr)
            CreateAnimMemoryPool(102400);
        AnimImageWriter w;
        const int channel = build(&w);
        // A channel starts with its 16-bit type, so the type is read back from the written data
        // and the builders need return only a position.
        const uint16_t type = *(const uint16_t *)(w.Data().Data() + channel);
        const bool inPlace = type == ANIM_INPLACE_VECTOR || type == ANIM_INPLACE_SHORT || type == ANIM_KEYED_POSE;
        // In-place and keyed-pose channels go into the bank directly; the others are wrapped in a
        // group of one channel that is given the frame count.
        w.AddBank("Bench", {{"clip", inPlace ? channel : w.AddGroup({channel}, kFrames)}});
        if (type == ANIM_KEYED_POSE)
            AddPoses(&w);
        const std::vector<uint8_t> bytes = w.Build();
        // The image is copied into memory aligned to 16 bytes, which the vector's own storage does
        // not promise.
        mImage = (uint8_t *)bMalloc((int)bytes.size(), ALLOC_ALIGN(16));
        std::memcpy(mImage, bytes.data(), bytes.size());
        mLoader = new DynamicLoader(mImage, (uint32_t)bytes.size(), nullptr);
        int32_t iterator = 0;
        uint32_t bank = 0;
        mLoader->FindNextSymbolAddress("AnimationBank", &iterator, &bank);
        Channel = AnimationBank::GetClipChannel((const AnimationBank *)bRef32Decode(bank), 0);
        // The search position is reset so that the look-up of the pose table starts from the
        // beginning again and not from where the bank was found.
        iterator = 0;
        uint32_t table = 0;
        if (mLoader->FindNextSymbolAddress(POSE_TABLE_SYMBOL_TYPE, &iterator, &table))
            Poses = (const PoseTable *)bRef32Decode(table);
    }
    ~BenchClip()
    {
        // The order matters: the channel comes from the loaded bank and the loader works on the
        // image, so the image's memory is freed last.
        DestroyAnimChannel(Channel);
        mLoader->Unload();
        delete mLoader;
        bFree(mImage);
    }
    AnimChannel *Channel;
    // Stays null unless the image has a pose table; PlayOther uses this to choose its evaluation
    // call.
    const PoseTable *Poses = nullptr;

private:
    // Two poses of every bone's rotation.
    static void AddPoses(AnimImageWriter *w)
    {
        PoseSetDesc set;
        for (int b = 0; b < kBones; b++)
            set.RotationOutputs.push_back((uint16_t)(b * 12 + 4));
        // Pose 0 is the rotation at frame 0 and pose 1 that at frame 30; KeyedPoses refers to them
        // by these numbers.
        for (int pose = 0; pose < 2; pose++)
        {
            std::vector<float> floats;
            for (int b = 0; b < kBones; b++)
            {
                const std::array<float, 4> q = Rotation(b, pose * 30);
                floats.insert(floats.end(), q.begin(), q.end());
            }
            set.Poses.push_back(floats);
        }
        w->AddPoseTable("BenchPoses", {set});
    }

    // Owned by this object and in use by the loader until the destructor.
    uint8_t *mImage;
    DynamicLoader *mLoader;
};

// Plays the clip forward over its 1,000 frames at half-frame steps past whole frames (so
// that every frame blends two keys), evaluated with EvaluateRange, which every pose format has.
void PlayClip(benchmark::State &state, int (*build)(AnimImageWriter *))
{
    BenchClip clip(build);
    if (clip.Channel == nullptr)
    {
        state.SkipWithError("the clip was refused");
        return;
    }
    std::vector<PoseEntry> entries(kBones);
    AnimPose pose = MakePose(entries.data(), kBones);
    for (auto _ : state)
    {
        // The ranges join end to end, from -0.5 to 0.5, then 0.5 to 1.5, and so on. The first
        // begins before frame 0 and the last ends at 999.5, past the last whole frame.
        for (int f = 0; f < kFrames; f++)
            clip.Channel->EvaluateRange((float)f - 0.5f, (float)f + 0.5f, &pose);
        benchmark::DoNotOptimize(entries.data());
    }
    // A rate counter is divided by the elapsed time, so the total of frames over all iterations
    // becomes frames per second.
    state.counters["frames/s"] = benchmark::Counter((double)kFrames * (double)state.iterations(),
                                                    benchmark::Counter::kIsRate);
}

BENCHMARK_CAPTURE(PlayClip, raw_0, Raw)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(PlayClip, sampled_2, Sampled)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(PlayClip, delta_curve_10, DeltaCurve)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(PlayClip, delta_quat_11, DeltaQuat)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(PlayClip, keyed_delta_curve_12, KeyedDeltaCurve)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(PlayClip, keyed_delta_quat_13, KeyedDeltaQuat)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(PlayClip, quat3_17, Quat3)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(PlayClip, quat4_18, Quat4)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(PlayClip, axis_angle_19, AxisAngle)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(PlayClip, block_delta_vec3_20, BlockDeltaVec3)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(PlayClip, block_delta_21, BlockDelta)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(PlayClip, in_place_vector_22, InPlaceVector)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(PlayClip, in_place_short_23, InPlaceShort)->Unit(benchmark::kMicrosecond);

class CountingHandler : public AnimEventHandler
{
public:
    void Handle(float, const void *, const void *) override { Count++; }
    int Count = 0;
};

int Events(AnimImageWriter *w)
{
    std::vector<EventDesc> events;
    // Two hundred events, each a quarter past a whole frame, so none lies on a boundary between
    // the ranges played. The event at 5.25 falls inside 4.5 to 5.5 only.
    for (int f = 0; f < kFrames; f += 5)
        events.push_back({0, (float)f + 0.25f, {(uint32_t)f, 0}});
    return w->AddEventChannel(events);
}

int PackedEvents(AnimImageWriter *w)
{
    std::vector<PackedEventDesc> events;
    // The values stay below 8, below 1,000 and at 1, so they fit in 3, 10 and 1 bits, the numbers
    // given in the layout below.
    for (int f = 0; f < kFrames; f += 5)
        events.push_back({0, (float)f + 0.25f, {f % 8, f % 1000, 1}});
    return w->AddPackedEventChannel({{0, 1, {3, 10, 1}, {0, 0, 0}}}, events);
}

int State(AnimImageWriter *w)
{
    std::vector<StateKeyDesc> keys;
    // A key every ten frames, with its values cut to the size each field reads: a bit, a byte and
    // 16 bits. The key at frame 430 holds 1, 174 and 430.
    for (int f = 0; f < kFrames; f += 10)
        keys.push_back({(float)f, {(uint32_t)(f / 10) & 1, (uint32_t)f & 0xFF, (uint32_t)f}});
    return w->AddStateChannel(kFrames, {StateField(STATE_READ_BIT, STATE_STORE_BYTE, 0),
                                        StateField(STATE_READ_BYTE, STATE_STORE_BYTE, 1),
                                        StateField(STATE_READ_16, STATE_STORE_32, 4)},
                              keys);
}

int Heading(AnimImageWriter *w)
{
    ByteAngleDesc d;
    d.FrameCount = kFrames;
    d.Step = 2;
    // One angle for every second frame, matching the step, so 500 in all. They stay within 170
    // degrees either way and never cross the half turn, where the sign would flip.
    for (int f = 0; f < kFrames; f += 2)
        d.Degrees.push_back(170.0f * std::sin(0.01f * (float)f));
    return w->AddByteAngleChannel(d);
}

int KeyedPoses(AnimImageWriter *w)
{
    KeyedPoseDesc d;
    // A key every ten frames, alternating between the two poses that BenchClip adds: frame 430 is
    // key 43 and takes pose 1.
    for (int f = 0; f < kFrames; f += 10)
    {
        d.KeyFrames.push_back((uint16_t)f);
        d.Poses.push_back((uint8_t)((f / 10) % 2));
    }
    return w->AddKeyedPoseChannel(d);
}

// Plays the clip forward one frame at a time through the operation its format answers.
void PlayOther(benchmark::State &state, int (*build)(AnimImageWriter *))
{
    BenchClip clip(build);
    if (clip.Channel == nullptr)
    {
        state.SkipWithError("the clip was refused");
        return;
    }
    CountingHandler counter;
    AnimEventHandler *table[1] = {&counter};
    const AnimEventHandlers handlers = {table, 1};
    std::vector<PoseEntry> entries(kBones);
    uint8_t record[ANIM_STATE_RECORD_SIZE];
    // One output for every format: a heading lands in its first float.
    AnimPose pose = MakePose(entries.data(), kBones);
    // The handlers and the state record are attached for every format, so one loop can play them
    // all; both are locals that outlive it.
    pose.Handlers = &handlers;
    pose.StateRecord = record;
    for (auto _ : state)
    {
        for (int f = 0; f < kFrames; f++)
        {
            // A keyed pose stores only pose numbers and needs the table to look them up, so it has
            // its own call, which takes a single time and not a range.
            if (clip.Poses != nullptr)
                clip.Channel->EvaluateKeyedPose((float)f + 0.5f, clip.Poses, &pose);
            else
                clip.Channel->EvaluateRange((float)f - 0.5f, (float)f + 0.5f, &pose);
        }
        benchmark::DoNotOptimize(record);
        benchmark::DoNotOptimize(entries.data());
    }
    state.counters["frames/s"] = benchmark::Counter((double)kFrames * (double)state.iterations(),
                                                    benchmark::Counter::kIsRate);
}

BENCHMARK_CAPTURE(PlayOther, events_1, Events)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(PlayOther, byte_angle_14, Heading)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(PlayOther, state_16, State)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(PlayOther, packed_events_24, PackedEvents)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(PlayOther, keyed_pose_25, KeyedPoses)->Unit(benchmark::kMicrosecond);

void BM_BuildMatrices64(benchmark::State &state)
{
    const int bones = 64;
    // One block holds the skeleton's header followed directly by its bones, and the vector starts
    // it zeroed, so fields not set below are 0.
    std::vector<uint8_t> record(sizeof(Skeleton) + bones * sizeof(SkeletonBone));
    Skeleton *skeleton = (Skeleton *)record.data();
    skeleton->BoneCount = bones;
    SkeletonBone *bone = (SkeletonBone *)(skeleton + 1);
    std::vector<PoseEntry> entries(bones);
    for (int b = 0; b < bones; b++)
    {
        // Forms a binary tree with bone 0 as the root: bones 1 and 2 hang from 0, and bone 63 from
        // 31. A parent always has a lower index than its children.
        bone[b].Parent = b == 0 ? -1 : (b - 1) / 2;
        PoseEntry &e = entries[(size_t)b];
        e.Scale[0] = e.Scale[1] = e.Scale[2] = 1.0f;
        e.XFactor = 1.0f;
        Quaternion(b, 7, e.Rotation);
        e.Translation[0] = 0.1f;
        e.Translation[1] = 0.2f * (float)(b % 3);
        e.Translation[2] = 0.0f;
    }
    AnimPose pose = MakePose(entries.data(), bones);
    std::vector<bMatrix4> matrices(bones);
    for (auto _ : state)
    {
        Skeleton::BuildMatrices(skeleton, &pose, matrices.data(), nullptr);
        benchmark::DoNotOptimize(matrices.data());
    }
    // One iteration is one skeleton; multiply by 64 for matrices per second.
    state.counters["skeletons/s"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BuildMatrices64);

} // namespace
