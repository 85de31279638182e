#pragma once
// Writes the front-end scene chunks of the magazine covers (0x30230) and showcase photos
// (0x30231): the fixed tables padded to their full size, the last table as long as given.
#include "fe/career/MagazineSceneChunk.h"
#include "fe/career/ShowcaseSceneChunk.h"

#include <cstdint>
#include <vector>

struct MagazineSceneDesc
{
    std::vector<MagazineCarPose> Poses;               // at most 64
    std::vector<MagazineEnvironmentMap> EnvironmentMaps; // at most 32
    std::vector<MagazineBackdrop> Backdrops;
    // Counts written instead of the table sizes (for tests of damaged data).
    bool HasStoredCounts = false;
    uint32_t StoredCounts[3] = {};
};

struct ShowcaseSceneDesc
{
    std::vector<ShowcaseCamera> Cameras; // at most 64
    std::vector<ShowcasePose> Poses;     // at most 32
    std::vector<ShowcaseSet> Sets;
};

// The whole chunk (header and payload).
std::vector<uint8_t> WriteMagazineSceneChunk(const MagazineSceneDesc &desc);
std::vector<uint8_t> WriteShowcaseSceneChunk(const ShowcaseSceneDesc &desc);
