/*
 * Generates an animation bank image from a few hand-written key curves. Sample reads a curve at a
 * frame, and the functions that add clips turn such samples into channel descriptions, pass them
 * to one shared AnimImageWriter and return the index it gave out. BuildDemoAnimBankImage runs them
 * in turn and then names the resulting indices as clips, so a channel has to exist before anything
 * refers to it. AppendDemoAnimBankChunks wraps the image in a chunk behind an existing tree.
 */
#include "tools/DemoAnimBank.h"

#include "anim/banks/AnimBanks.h"
#include "gfxlib/animation/AnimChannel.h"
#include "gfxlib/animation/AnimPose.h"
#include "gfxlib/animation/InPlaceChannels.h"
#include "gfxlib/animation/PoseBlend.h"
#include "gfxlib/animation/RawChannel.h"
#include "gfxlib/animation/StateChannel.h"
#include "tools/AnimImageWriter.h"
#include "tools/ChunkWriter.h"
#include "tools/DemoSkeleton.h"

#include <array>
#include <cmath>

using namespace ZJGL;

// A key of a curve: frame, value; values between keys are linear.
struct DemoKey
{
    // Frames must rise strictly within a table: Sample divides by the gap between neighbouring
    // keys.
    float Frame;
    float Value;
};

// Clip "Nod", 31 frames: the body sways about z, the head nods about x (degrees), the root bobs
// along y (metres).
static const DemoKey sBodySway[] = {{0, 0}, {10, 5}, {20, -5}, {30, 0}};
static const DemoKey sHeadNod[] = {{0, 0}, {15, 20}, {30, 0}};
static const DemoKey sRootBob[] = {{0, 0}, {15, 0.05f}, {30, 0}};
// Frames 0 to 30, so one more than the last key's frame; group lengths are passed on as NOD_FRAMES
// - 1.
static const int NOD_FRAMES = 31;

// Finds the first segment whose end is not before frame and interpolates in it. sBodySway at 15
// lies between (10, 5) and (20, -5): 5 + 5 / 10 * -10 = 0. Past the last key the last value holds.
template <int N> static float Sample(const DemoKey (&keys)[N], float frame)
{
    for (int i = 0; i + 1 < N; i++)
    {
        if (frame <= keys[i + 1].Frame)
            return keys[i].Value +
                   (frame - keys[i].Frame) / (keys[i + 1].Frame - keys[i].Frame) * (keys[i + 1].Value - keys[i].Value);
    }
    return keys[N - 1].Value;
}

// The raw channel of "Nod": the root's bob as a translation, the body's sway as angles in degrees,
// the head's nod as a quaternion.
static int AddNodRaw(AnimImageWriter *w)
{
    std::vector<std::vector<float>> frames;
    for (int f = 0; f < NOD_FRAMES; f++)
    {
        float nod[4];
        EulerToQuaternion(Sample(sHeadNod, (float)f) * 0.017453293f, 0.0f, 0.0f, nod);
        // Ten floats in the order of the steps below: three of translation, three angles, four of
        // quaternion. Change the two together.
        frames.push_back(
            {0.0f, Sample(sRootBob, (float)f), 0.0f, 0.0f, 0.0f, Sample(sBodySway, (float)f), nod[0], nod[1], nod[2], nod[3]});
    }
    return w->AddRawChannel({{RAW_STEP_TRANSLATION}, {RAW_STEP_EULER_DEGREES}, {RAW_STEP_QUATERNION}}, frames);
}

// Clip "Sampler" shows every format the data may hold, each playing a part of "Nod" or a signal
// beside it, at 30 frames a second: timed events, stepped state, headings and keyed poses besides
// the pose channels. Clip "Wave" is one in-place channel: the head waves about z while the nested
// part moves the body.
static const DemoKey sHeadWave[] = {{0, 0}, {5, 15}, {10, -15}, {15, 0}};
static const float sEventTimes[] = {0, 10, 20};     // a footstep at each
static const float sStateTimes[] = {0, 15};         // "looking down" from frame 15 on
// Indices into the poses of AddDemoPoses, paired entry by entry with sKeyedFrames.
static const uint8_t sKeyedPoses[] = {0, 1, 0};     // rest, nod, rest
static const uint16_t sKeyedFrames[] = {0, 15, 30}; // the frames of those poses
static const int WAVE_FRAMES = 16;

// These numbers go into the data as bone indices, so they must follow the bone order of the demo
// skeleton; the static_assert below checks just the bone count.
enum DemoBone
{
    ROOT = 0,
    BODY = 1,
    HEAD = 2,
};

// An output is named by its position in a flat run of floats: the head's rotation starts at 2 *
// POSE_FLOATS_PER_BONE + POSE_ROTATION.
static uint16_t PoseFloat(int bone, uint32_t component)
{
    return (uint16_t)(bone * POSE_FLOATS_PER_BONE + component);
}

static std::array<float, 4> Rotation(float xDegrees, float zDegrees)
{
    std::array<float, 4> q;
    EulerToQuaternion(xDegrees * 0.017453293f, 0.0f, zDegrees * 0.017453293f, q.data());
    return q;
}

static std::array<float, 4> Nod(float frame)
{
    return Rotation(Sample(sHeadNod, frame), 0.0f);
}

// Every channel format, most of them on the bones of the demo figure.
static int AddSampler(AnimImageWriter *w)
{
    std::vector<int> channels;
    // The same curves in the three shapes the channels take: one float, a quaternion, and a vector
    // whose x and z stay 0.
    std::vector<std::vector<float>> bob, rotations, bobVector;
    for (int f = 0; f < NOD_FRAMES; f++)
    {
        const std::array<float, 4> nod = Nod((float)f);
        bob.push_back({Sample(sRootBob, (float)f)});
        rotations.push_back({nod[0], nod[1], nod[2], nod[3]});
        bobVector.push_back({0.0f, Sample(sRootBob, (float)f), 0.0f});
    }
    channels.push_back(AddNodRaw(w));
    // A nested group holds the sampled channel.
    channels.push_back(w->AddGroup({w->AddSampledChannel({PoseFloat(ROOT, POSE_TRANSLATION + 1)}, bob)}, NOD_FRAMES - 1));

    std::vector<EventDesc> events;
    for (float t : sEventTimes)
        events.push_back({0, t, {(uint32_t)t, 0}});
    channels.push_back(w->AddEventChannel(events));
    std::vector<PackedEventDesc> packed;
    for (float t : sEventTimes)
        packed.push_back({0, t, {(int32_t)t, 1}});
    channels.push_back(w->AddPackedEventChannel({{0, 1, {5, 1}, {0, 0}}}, packed));

    DeltaStreamDesc curve;
    curve.Type = ANIM_DELTA_CURVE;
    curve.Outputs = {PoseFloat(ROOT, POSE_TRANSLATION + 1)};
    curve.Keys = bob;
    channels.push_back(w->AddDeltaStreamChannel(curve));
    // Copied from the curve and then changed. Whatever is not overwritten carries over, as Width
    // does from quat to keyedQuat further down.
    DeltaStreamDesc quat = curve;
    quat.Type = ANIM_DELTA_QUAT;
    quat.Outputs = {PoseFloat(HEAD, POSE_ROTATION)};
    quat.Keys = rotations;
    quat.Width = 16;
    channels.push_back(w->AddDeltaStreamChannel(quat));
    DeltaStreamDesc keyedCurve = curve;
    keyedCurve.Type = ANIM_KEYED_DELTA_CURVE;
    // Three keys but two key frames: the first key belongs to frame 0 and is not listed. Frames 0,
    // 15 and 30 are where the bob curve has its own keys, so linear interpolation between them
    // loses nothing.
    keyedCurve.Keys = {bob[0], bob[15], bob[30]};
    keyedCurve.KeyFrames = {15, 30};
    channels.push_back(w->AddDeltaStreamChannel(keyedCurve));
    DeltaStreamDesc keyedQuat = quat;
    keyedQuat.Type = ANIM_KEYED_DELTA_QUAT;
    keyedQuat.Keys = {rotations[0], rotations[15], rotations[30]};
    keyedQuat.KeyFrames = {15, 30};
    channels.push_back(w->AddDeltaStreamChannel(keyedQuat));

    ByteAngleDesc heading;
    heading.FrameCount = NOD_FRAMES;
    heading.Step = 2;
    heading.Loop = true;
    // The stride must equal Step. It gives 16 angles for frames 0 to 30, and the factor 4 widens
    // the sway from 5 degrees to 20.
    for (int f = 0; f < NOD_FRAMES; f += 2)
        heading.Degrees.push_back(Sample(sBodySway, (float)f) * 4.0f);
    channels.push_back(w->AddByteAngleChannel(heading));

    // Values have to fit the fields they are read from, a bit and a byte: frame 0 holds {0, 0} and
    // frame 15 holds {1, 15}.
    std::vector<StateKeyDesc> state;
    for (float t : sStateTimes)
        state.push_back({t, {t > 0 ? 1u : 0u, (uint32_t)t}});
    channels.push_back(w->AddStateChannel(NOD_FRAMES - 1,
                                          {StateField(STATE_READ_BIT, STATE_STORE_BYTE, 0),
                                           StateField(STATE_READ_BYTE, STATE_STORE_16, 2)},
                                          state));

    RotationBlockDesc blocks[3];
    for (RotationBlockDesc &b : blocks)
        b.Bones = {HEAD};
    blocks[0].Type = ANIM_QUAT3;
    blocks[1].Type = ANIM_QUAT4;
    blocks[1].ConstantBones = {ROOT};
    blocks[1].ConstantRotations = {std::array<float, 4>{0, 0, 0, 1}};
    blocks[2].Type = ANIM_AXIS_ANGLE;
    blocks[2].Bones = {BODY};
    blocks[2].AxisBones = {{2, 0.0f, 0.0f}};
    // The axis-angle key uses the first float for the angle in radians; the other three are zeroed
    // by the initialiser.
    for (int f = 0; f < NOD_FRAMES; f++)
    {
        blocks[0].Keys.push_back({Nod((float)f)});
        blocks[1].Keys.push_back({Nod((float)f)});
        blocks[2].Keys.push_back({std::array<float, 4>{Sample(sBodySway, (float)f) * 0.017453293f}});
    }
    for (const RotationBlockDesc &b : blocks)
        channels.push_back(w->AddRotationBlockChannel(b));

    BlockDeltaDesc vector3;
    vector3.Outputs = {PoseFloat(ROOT, POSE_TRANSLATION)};
    vector3.Keys = bobVector;
    vector3.Shift = 3;
    channels.push_back(w->AddBlockDeltaChannel(vector3, true));
    BlockDeltaDesc scalar;
    scalar.Outputs = {PoseFloat(ROOT, POSE_TRANSLATION + 1)};
    scalar.Keys = bob;
    scalar.ConstantOutputs = {PoseFloat(HEAD, 0)};
    scalar.ConstantValues = {1.0f};
    channels.push_back(w->AddBlockDeltaChannel(scalar, false));

    InPlaceShortDesc body;
    body.Outputs = {PoseFloat(ROOT, POSE_TRANSLATION)};
    body.Scales = {{0.0001f, 0.0001f, 0.0001f}};
    for (int f = 0; f < NOD_FRAMES; f += 15)
        body.Keys.push_back({{{0.0f, Sample(sRootBob, (float)f), 0.0f}}});
    body.KeyFrames = {15, 30};
    InPlaceVectorDesc head;
    head.Bones = {HEAD};
    for (int f = 0; f < NOD_FRAMES; f += 15)
        head.Keys.push_back({Nod((float)f)});
    head.KeyFrames = {15, 30};
    // The nested channel must be added first, since the head stores its index. It is also listed
    // as a channel in its own right.
    head.Nested = w->AddInPlaceShortChannel(body);
    channels.push_back(head.Nested);
    channels.push_back(w->AddInPlaceVectorChannel(head));

    KeyedPoseDesc keyed;
    keyed.KeyFrames.assign(sKeyedFrames, sKeyedFrames + 3);
    keyed.Poses.assign(sKeyedPoses, sKeyedPoses + 3);
    channels.push_back(w->AddKeyedPoseChannel(keyed));
    return w->AddGroup(channels, NOD_FRAMES - 1, 30);
}

// The poses of "Sampler"'s keyed-pose channel: the head at rest and nodding.
static void AddDemoPoses(AnimImageWriter *w)
{
    PoseSetDesc head;
    head.RotationOutputs = {PoseFloat(HEAD, POSE_ROTATION)};
    const std::array<float, 4> rest = Nod(0.0f), nod = Nod(15.0f);
    // Order matters: 0 is rest and 1 is the nod, as sKeyedPoses expects.
    head.Poses = {{rest.begin(), rest.end()}, {nod.begin(), nod.end()}};
    w->AddPoseTable("DemoPoses", {head});
}

static int AddWave(AnimImageWriter *w)
{
    InPlaceShortDesc body;
    body.Outputs = {PoseFloat(BODY, POSE_TRANSLATION)};
    body.Scales = {{0.001f, 0.001f, 0.001f}};
    InPlaceVectorDesc head;
    head.Bones = {HEAD};
    head.Rate = 30;
    for (int f = 0; f < WAVE_FRAMES; f++)
    {
        // The 15 degree wave becomes a shift of 0.15 along z, which is 150 steps of the 0.001
        // scale.
        body.Keys.push_back({{{0.0f, 0.9f, 0.01f * Sample(sHeadWave, (float)f)}}});
        head.Keys.push_back({Rotation(0.0f, Sample(sHeadWave, (float)f))});
    }
    head.Nested = w->AddInPlaceShortChannel(body);
    return w->AddInPlaceVectorChannel(head);
}

std::vector<uint8_t> BuildDemoAnimBankImage()
{
    static_assert(DEMO_SKELETON_BONES == 3, "the clips animate root, body and head");
    AnimImageWriter w;
    const int nod = w.AddGroup({AddNodRaw(&w)}, NOD_FRAMES - 1, 30);
    const int sampler = AddSampler(&w);
    const int wave = AddWave(&w);
    AddDemoPoses(&w);
    w.AddBank("DemoMoves", {{"Nod", nod}, {"Sampler", sampler}, {"Wave", wave}});
    return w.Build();
}

void AppendDemoAnimBankChunks(std::vector<uint8_t> *tree)
{
    ChunkWriter w;
    // The tree is copied in first so that the new chunk's alignment counts from the tree's start.
    w.Bytes().WriteBytes(tree->data(), tree->size());
    AddResourceObjectChunk(&w, BCHUNK_ANIMATION_BANK, BuildDemoAnimBankImage());
    *tree = w.Bytes().Bytes();
}
