#pragma once
// The demo data's resident texture packs and the solids that use them: the
// global bundle's pack "GLOBAL" (the default texture "DEFAULTALPHA", a 32-bit
// and a palettised texture, an alias, the dyno roller's texture and a
// four-frame animated group) and the demo circuit's pack "DEMO" with the
// solid pack of its scenery models, whose texture tables name its textures.
#include <cstdint>
#include <vector>

class ChunkWriter;

// Appends the global pack and its animated group to a chunk tree.
void AppendDemoGlobalTextureChunks(std::vector<uint8_t> *tree);
// Writes the demo circuit's texture pack and scenery solids.
void WriteDemoTrackTextureChunks(ChunkWriter &w);

// Names the tests look for.
extern const char *const DemoGlobalTextureNames[];
extern const int DemoGlobalTextureCount;
extern const char *const DemoAnimatedFrameNames[4];
extern const char *const DemoTrackTextureNames[];
extern const int DemoTrackTextureCount;
extern const char *const DemoSceneryModelNames[];
extern const int DemoSceneryModelCount;

// The world models' solids in the demo circuit's pack: boxes standing on z = 0, centred on the
// origin, their sides and top in the vertex colour; the bounds (-half x, -half y, 0) to
// (half x, half y, height).
struct DemoWorldModelSolid
{
    const char *Name;
    float HalfX, HalfY, Height;
    uint32_t Colour;
};
const std::vector<DemoWorldModelSolid> &GetDemoWorldModelSolids();
// The intro scene's character (its box) and static model.
const char *const DEMO_SCENE_CHARACTER_MODEL = "DEMO_SCENE_GIRL";
const char *const DEMO_SCENE_STATIC_MODEL = "DEMO_SCENE_PODIUM";
