#include "tools/DemoSkeleton.h"

#include "anim/AnimChunkLoaders.h"
#include "tools/ChunkWriter.h"
#include "tools/ElfImageWriter.h"

// The bones, parents first: name (for the reader of this table), parent (-1 for the root), offset
// from the parent, mirror partner, x factor.
struct DemoBone
{
    const char *Name;
    int32_t Parent;
    float Offset[3];
    int32_t Mirror;
    float XFactor;
};

static const DemoBone sDemoBones[] = {
    {"root", -1, {0.0f, 0.0f, 0.0f}, 0, 1.0f},
    {"body", 0, {0.0f, 0.9f, 0.0f}, 1, 1.0f},
    {"head", 1, {0.0f, 0.7f, 0.1f}, 2, 1.0f},
};
static const int DEMO_BONE_COUNT = sizeof(sDemoBones) / sizeof(sDemoBones[0]);

// Skeleton record: 8 unread bytes, bone count at 8, x-factor table pointer at 12, bones of 112
// bytes from 16: scale, parent, rotation (x y z w), translation, mirror partner, inverse bind matrix.
static const uint32_t SKELETON_BONES = 16;
static const uint32_t BONE_BYTES = 112;

std::vector<uint8_t> BuildDemoSkeletonImage()
{
    ElfImageWriter w;
    const int data = w.AddDataSection(".data");
    ByteWriter &b = w.Bytes(data);
    b.WriteFill(0, 8);
    b.WriteI32(DEMO_BONE_COUNT);
    b.WriteU32(0); // x-factor table, relocated below
    float world[DEMO_BONE_COUNT][3];
    for (int i = 0; i < DEMO_BONE_COUNT; i++)
    {
        const DemoBone &bone = sDemoBones[i];
        for (int k = 0; k < 3; k++)
            world[i][k] = bone.Offset[k] + (bone.Parent >= 0 ? world[bone.Parent][k] : 0.0f);
        for (int k = 0; k < 3; k++)
            b.WriteF32(1.0f); // scale
        b.WriteI32(bone.Parent);
        for (float q : {0.0f, 0.0f, 0.0f, 1.0f})
            b.WriteF32(q);
        for (int k = 0; k < 3; k++)
            b.WriteF32(bone.Offset[k]);
        b.WriteI32(bone.Mirror);
        // Inverse bind matrix: the identity moved back from the bone's place in the figure.
        for (int row = 0; row < 4; row++)
        {
            for (int column = 0; column < 4; column++)
                b.WriteF32(row == 3 && column < 3 ? -world[i][column] : row == column ? 1.0f : 0.0f);
        }
    }
    const uint32_t xFactors = (uint32_t)b.Size();
    for (const DemoBone &bone : sDemoBones)
        b.WriteF32(bone.XFactor);

    const int skeleton = w.AddTypedSymbol("Skeleton", "ROOT", data, 0);
    w.AddPointer(data, 12, skeleton, xFactors);
    static_assert(SKELETON_BONES + DEMO_BONE_COUNT * BONE_BYTES == 352, "three bones");
    return w.Build();
}

void AppendDemoSkeletonChunks(std::vector<uint8_t> *tree)
{
    ChunkWriter w;
    w.Bytes().WriteBytes(tree->data(), tree->size());
    AddResourceObjectChunk(&w, BCHUNK_SKELETON, BuildDemoSkeletonImage());
    *tree = w.Bytes().Bytes();
}
