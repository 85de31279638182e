#pragma once
// The demo's animation bank: one relocatable image (chunk 0xE34010) holding the "AnimationBank"
// record "DemoMoves", whose clips animate the demo skeleton (DemoSkeleton.h): "Nod" (a raw
// channel), "Sampler" (a group holding a channel of every format the data may hold) and "Wave" (an
// in-place channel with its nested part), and the pose table "DemoPoses" of Sampler's keyed poses.
// The clips are built from the key tables of DemoAnimBank.cpp.
#include <cstdint>
#include <vector>

// The bank image.
std::vector<uint8_t> BuildDemoAnimBankImage();

// Appends the bank chunk to a chunk tree (its payload on a 16-byte boundary of the tree).
void AppendDemoAnimBankChunks(std::vector<uint8_t> *tree);
