#include "tools/DemoAnimBank.h"

#include "anim/AnimChunkLoaders.h"
#include "gfxlib/animation/AnimPose.h"
#include "gfxlib/animation/PoseBlend.h"
#include "gfxlib/animation/RawChannel.h"
#include "tools/AnimImageWriter.h"
#include "tools/ChunkWriter.h"
#include "tools/DemoSkeleton.h"

#include <cmath>

using namespace ZJGL;

// A key of a curve: frame, value; values between keys are linear.
struct DemoKey
{
    float Frame;
    float Value;
};

// Clip "Nod", 31 frames: the body sways about z, the head nods about x (degrees), the root bobs
// along y (metres).
static const DemoKey sBodySway[] = {{0, 0}, {10, 5}, {20, -5}, {30, 0}};
static const DemoKey sHeadNod[] = {{0, 0}, {15, 20}, {30, 0}};
static const DemoKey sRootBob[] = {{0, 0}, {15, 0.05f}, {30, 0}};
static const int NOD_FRAMES = 31;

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
        frames.push_back(
            {0.0f, Sample(sRootBob, (float)f), 0.0f, 0.0f, 0.0f, Sample(sBodySway, (float)f), nod[0], nod[1], nod[2], nod[3]});
    }
    return w->AddRawChannel({{RAW_STEP_TRANSLATION}, {RAW_STEP_EULER_DEGREES}, {RAW_STEP_QUATERNION}}, frames);
}

std::vector<uint8_t> BuildDemoAnimBankImage()
{
    static_assert(DEMO_SKELETON_BONES == 3, "the clips animate root, body and head");
    AnimImageWriter w;
    const int nod = w.AddGroup({AddNodRaw(&w)}, NOD_FRAMES - 1, 30);
    w.AddBank("DemoMoves", {{"Nod", nod}});
    return w.Build();
}

void AppendDemoAnimBankChunks(std::vector<uint8_t> *tree)
{
    ChunkWriter w;
    w.Bytes().WriteBytes(tree->data(), tree->size());
    AddResourceObjectChunk(&w, BCHUNK_ANIMATION_BANK, BuildDemoAnimBankImage());
    *tree = w.Bytes().Bytes();
}
