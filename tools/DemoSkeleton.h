#pragma once
// The demo's skeleton: one relocatable image (chunk 0xE34009) holding the "Skeleton" record "ROOT"
// of a three-bone figure, its bones laid out as the graphics library reads them and its x-factor
// table reached through a relocated pointer.
#include <cstdint>
#include <vector>

// Its bones: root, body (child of root), head (child of body).
const int DEMO_SKELETON_BONES = 3;

struct SkeletonBoneDesc;

// A bone of a figure at rest: its parent (-1 for the root), its offset from the parent, its mirror
// partner and x factor.
struct FigureBoneDesc
{
    int32_t Parent;
    float Offset[3];
    int32_t Mirror;
    float XFactor;
};
// The skeleton bones of a figure standing in its rest pose (no rotation, unit scale), parents
// first; each inverse bind matrix moves back from the bone's place in the figure.
std::vector<SkeletonBoneDesc> BuildFigureSkeletonBones(const std::vector<FigureBoneDesc> &figure);

// The skeleton image.
std::vector<uint8_t> BuildDemoSkeletonImage();

// Appends the skeleton chunk to a chunk tree (its payload on a 16-byte boundary of the tree).
void AppendDemoSkeletonChunks(std::vector<uint8_t> *tree);
