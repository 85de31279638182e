#include "tools/DemoDynoData.h"

#include "tools/ChunkWriter.h"
#include "tools/SolidPackWriter.h"

#include <cmath>

// The roller: a drum on an axis along its model's y, centred on the origin.
static const struct
{
    const char *Model;
    float DrumRadius;  // m
    float HalfWidth;   // m, along the axis
} kDemoRoller = {"XO_DYNOROLLERA_1A_01", 0.30f, 0.25f};

// The sphere round the drum: about 0.39 m, so that a wheel resting straight
// above the axis (0.175 m below the ground) sits 0.175 m up, as on the ground.
float GetDemoDynoRollerRadius()
{
    return std::sqrt(kDemoRoller.DrumRadius * kDemoRoller.DrumRadius + kDemoRoller.HalfWidth * kDemoRoller.HalfWidth);
}

void AppendDemoDynoModelChunks(std::vector<uint8_t> *tree)
{
    const float r = kDemoRoller.DrumRadius;
    const float h = kDemoRoller.HalfWidth;
    static const char *const kTextures[] = {"DYNO_ROLLER"};
    SolidDesc roller = {kDemoRoller.Model, bVector3(-r, -h, -r), bVector3(r, h, r), bVector3(0.0f, 0.0f, 0.0f),
                        GetDemoDynoRollerRadius()};
    roller.Textures = kTextures;
    roller.TextureCount = 1;
    // Written as if from the tree's end, so that the record's alignment holds there.
    ChunkWriter w;
    w.Bytes().WriteFill(0, tree->size());
    WriteSolidPackChunk(w, "DYNO", &roller, 1);
    tree->insert(tree->end(), w.Bytes().Data() + tree->size(), w.Bytes().Data() + w.Bytes().Size());
}
