/*
 * Turns a small table of bones into a skeleton image and appends it as a chunk to the caller's
 * tree. Each bone's offset from its parent serves as its local translation and, summed down the
 * chain, gives its inverse bind matrix.
 */
#include "tools/DemoSkeleton.h"

#include "anim/banks/AnimBanks.h"
#include "tools/AnimImageWriter.h"
#include "tools/ChunkWriter.h"

#include <array>

// The bones, parents first: name (for the reader of this table), parent (-1 for the root), offset
// from the parent, mirror partner, x factor.
struct DemoBone
{
    const char *Name;
    // An index into the same table, lower than the bone's own.
    int32_t Parent;
    float Offset[3];
    // A bone without a partner names itself, as all three do here.
    int32_t Mirror;
    float XFactor;
};

static const DemoBone sDemoBones[] = {
    {"root", -1, {0.0f, 0.0f, 0.0f}, 0, 1.0f},
    {"body", 0, {0.0f, 0.9f, 0.0f}, 1, 1.0f},
    {"head", 1, {0.0f, 0.7f, 0.1f}, 2, 1.0f},
};
static const int DEMO_BONE_COUNT = sizeof(sDemoBones) / sizeof(sDemoBones[0]);
static_assert(DEMO_BONE_COUNT == DEMO_SKELETON_BONES, "the demo clips animate these bones");

std::vector<SkeletonBoneDesc> BuildFigureSkeletonBones(const std::vector<FigureBoneDesc> &figure)
{
    std::vector<SkeletonBoneDesc> bones;
    std::vector<std::array<float, 3>> world(figure.size());
    for (size_t i = 0; i < figure.size(); i++)
    {
        const FigureBoneDesc &bone = figure[i];
        SkeletonBoneDesc b = {};
        for (int k = 0; k < 3; k++)
        {
            // The parent's place is already summed: the head gets 0 + 0.9 + 0.7 = 1.6 in y and 0.1
            // in z. A parent listed later would still read as zero.
            world[i][k] = bone.Offset[k] + (bone.Parent >= 0 ? world[bone.Parent][k] : 0.0f);
            b.Scale[k] = 1.0f;
            b.Translation[k] = bone.Offset[k];
        }
        b.Parent = bone.Parent;
        b.Rotation[3] = 1.0f;
        b.Mirror = bone.Mirror;
        b.XFactor = bone.XFactor;
        // Inverse bind matrix: the identity moved back from the bone's place in the figure.
        for (int row = 0; row < 4; row++)
        {
            // The bind pose has no rotation or scale, so negating the place in the last row is
            // enough: 0, -1.6, -0.1 for the head.
            for (int column = 0; column < 4; column++)
                b.InverseBind[row * 4 + column] = row == 3 && column < 3 ? -world[i][column] : row == column ? 1.0f : 0.0f;
        }
        bones.push_back(b);
    }
    return bones;
}

std::vector<uint8_t> BuildDemoSkeletonImage()
{
    std::vector<FigureBoneDesc> figure;
    for (const DemoBone &bone : sDemoBones)
        figure.push_back({bone.Parent, {bone.Offset[0], bone.Offset[1], bone.Offset[2]}, bone.Mirror, bone.XFactor});
    AnimImageWriter w;
    w.AddSkeleton("ROOT", BuildFigureSkeletonBones(figure), true);
    return w.Build();
}

void AppendDemoSkeletonChunks(std::vector<uint8_t> *tree)
{
    ChunkWriter w;
    // The writer's bytes replace the whole tree at the end, so the chunks already there are copied
    // in first or they would be lost.
    w.Bytes().WriteBytes(tree->data(), tree->size());
    AddResourceObjectChunk(&w, BCHUNK_SKELETON, BuildDemoSkeletonImage());
    *tree = w.Bytes().Bytes();
}
