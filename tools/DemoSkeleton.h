#pragma once
// The demo's skeleton: one relocatable image (chunk 0xE34009) holding the "Skeleton" record "ROOT"
// of a three-bone figure, its bones laid out as the graphics library reads them and its x-factor
// table reached through a relocated pointer.
#include <cstdint>
#include <vector>

// Its bones: root, body (child of root), head (child of body).
const int DEMO_SKELETON_BONES = 3;

// The skeleton image.
std::vector<uint8_t> BuildDemoSkeletonImage();

// Appends the skeleton chunk to a chunk tree (its payload on a 16-byte boundary of the tree).
void AppendDemoSkeletonChunks(std::vector<uint8_t> *tree);
