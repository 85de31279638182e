// The demo data's texture packs and the solids that use them, loaded through
// the program's loader table as the global bundle and the demo circuit's
// region bundle are: textures by name (the default, a palettised one, an
// alias, the animated frames), the roller's and the scenery's texture tables
// bound to them with their platform meshes, the textures the renderer looks
// up by name, and the car packs' compressed members.
#include "base/MemoryPool.h"
#include "base/StringHash.h"
#include "base/files/ChunkLoader.h"
#include "cars/parts/CarPartDatabase.h"
#include "render/packs/PackChunks.h"
#include "render/packs/PlatformSolid.h"
#include "render/packs/Solids.h"
#include "render/packs/StreamingPack.h"
#include "render/packs/TexturePack.h"
#include "render/particles/LightFlares.h"
#include "render/particles/Particles.h"
#include "shell/loaders/ChunkLoaderTable.h"
#include "tools/DemoAccessoryShopParts.h"
#include "tools/DemoData.h"
#include "tools/DemoEffectData.h"
#include "tools/DemoMeshLookup.h"
#include "tools/DemoPerformanceData.h"
#include "tools/DemoSceneMeshes.h"
#include "tools/DemoTextureData.h"
#include "tools/DemoTrack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{

struct LoadedBundle
{
    void *Buffer = nullptr;
    int Size = 0;
    std::string Name;
    bool Load(const char *name)
    {
        for (const DemoFile &f : BuildDemoDataFiles())
        {
            if (f.Name != name)
                continue;
            Name = name;
            Size = (int)f.Data.size();
            Buffer = bMalloc(Size, ALLOC_ALIGN(128));
            std::memcpy(Buffer, f.Data.data(), f.Data.size());
            return LoadChunks((bChunk *)Buffer, Size, name);
        }
        return false;
    }
    ~LoadedBundle()
    {
        if (Buffer == nullptr)
            return;
        UnloadChunks((bChunk *)Buffer, Size, Name.c_str());
        bFree(Buffer);
    }
};

TEST(DemoTextureData, TheBundlesTexturesAndTheSolidsThatUseThem)
{
    bInitMainPool();
    InstallChunkLoaderTable();
    {
        LoadedBundle global, region;
        ASSERT_TRUE(global.Load("GLOBAL\\GLOBALA.BUN"));
        ASSERT_TRUE(region.Load("TRACKS\\DEMO.BUN"));

        for (int i = 0; i < DemoGlobalTextureCount; i++)
            EXPECT_NE(eFindTextureInfo(bStringHash(DemoGlobalTextureNames[i])), nullptr) << DemoGlobalTextureNames[i];
        for (const char *frame : DemoAnimatedFrameNames)
            EXPECT_NE(eFindTextureInfo(bStringHash(frame)), nullptr) << frame;
        TextureInfo *fallback = eFindTextureInfo(0, 1);
        ASSERT_NE(fallback, nullptr);
        EXPECT_EQ(fallback->NameHash, 0x66994F4Au);
        EXPECT_EQ(eFindTextureInfo(bStringHash("GLOBAL_ALIAS"))->ResolvedAlias.Get(), fallback);
        TextureInfo *palette = eFindTextureInfo(bStringHash("GLOBAL_PALETTE"));
        ASSERT_NE(palette, nullptr);
        EXPECT_EQ(palette->Format, TEXTURE_FORMAT_8BIT);
        EXPECT_FALSE(palette->PaletteData.IsNull());
        EXPECT_EQ(palette->MipLevels, 3);

        // The roller's texture table names the global pack's roller texture.
        eSolid *roller = eFindSolid(bStringHash("XO_DYNOROLLERA_1A_01"));
        ASSERT_NE(roller, nullptr);
        ASSERT_EQ(roller->TextureCount, 1);
        EXPECT_EQ(roller->Textures.Get()[0].Texture.Get(), eFindTextureInfo(bStringHash("DYNO_ROLLER")));

        // Every scenery model of the circuit has its solids, each bound to the circuit's textures.
        for (int i = 0; i < DemoSceneryModelCount; i++)
        {
            const std::string name = DemoSceneryModelNames[i];
            for (const std::string &lod : {name + "_LOD0", name, name + "_LOD2"})
            {
                eSolid *solid = eFindSolid(bStringHash(lod.c_str()));
                ASSERT_NE(solid, nullptr) << lod;
                ASSERT_EQ(solid->TextureCount, 2) << lod;
                for (int t = 0; t < 2; t++)
                {
                    TextureInfo *texture = solid->Textures.Get()[t].Texture.Get();
                    ASSERT_NE(texture, nullptr) << lod;
                    EXPECT_NE(texture, fallback) << lod << " is bound to its own texture";
                }
                const ePlatformSolid *platform = eFindSolidPlatformData(solid);
                ASSERT_NE(platform, nullptr) << lod;
                EXPECT_EQ(platform->Effect, 0) << lod;
                // The start and finish line and its gantry carry the meshes their builders make.
                if (name == "DEMO_START_LINE" || name == "DEMO_GANTRY")
                {
                    const SolidPlatformDesc built =
                        name == "DEMO_GANTRY" ? BuildDemoGantryMesh(lod.c_str()) : BuildDemoStartLineMesh(lod.c_str());
                    ASSERT_EQ(platform->NumMeshes, (int)built.Meshes.size()) << lod;
                    EXPECT_EQ(platform->VertexCount, built.Vertices.size() / built.VertexStride) << lod;
                    for (size_t k = 0; k < built.Meshes.size(); k++)
                    {
                        EXPECT_EQ(platform->Meshes[k].IndexCount, built.Meshes[k].IndexCount) << lod;
                        EXPECT_EQ(platform->Meshes[k].TextureIndex, built.Meshes[k].TextureIndex) << lod;
                    }
                    continue;
                }
                // A box: four sides on the first texture, its top on the second, every index in range.
                ASSERT_EQ(platform->NumMeshes, 2) << lod;
                EXPECT_EQ(platform->VertexCount, 20u) << lod;
                EXPECT_EQ(platform->Meshes[0].IndexCount, 24u) << lod;
                EXPECT_EQ(platform->Meshes[1].TextureIndex, 1) << lod;
            }
        }
        // The course itself: road, verges and walls on the course's three textures, five meshes all round.
        eSolid *course = eFindSolid(bStringHash(DemoCourseSolidName));
        ASSERT_NE(course, nullptr);
        ASSERT_EQ(course->TextureCount, 3);
        for (int t = 0; t < 3; t++)
            EXPECT_EQ(course->Textures.Get()[t].Texture.Get(), eFindTextureInfo(bStringHash(DemoCourseTextureNames[t])));
        const ePlatformSolid *coursePlatform = eFindSolidPlatformData(course);
        ASSERT_NE(coursePlatform, nullptr);
        EXPECT_EQ(coursePlatform->NumMeshes, 5);
        // The flare textures under the renderer's fixed hashes, and the circuit's particles: the smoke
        // beside the course emitting, the sparks' template waiting for bursts.
        eFindLightFlareTextures();
        for (int slot = 0; slot < 3; slot++)
            EXPECT_NE(eGetLightFlareTexture(slot), nullptr) << slot;
        AcidEmitterData *smoke = AcidFindEmitterData(bStringHash(DemoSmokeDataName));
        ASSERT_NE(smoke, nullptr);
        EXPECT_NE(smoke->Texture.Get(), nullptr);
        EXPECT_EQ(AcidCountGroupEmitters(bStringHash(DemoSmokeDataName)), 2);
        EXPECT_EQ(AcidCountGroupEmitters(bStringHash(DemoSparkDataName)), 1);
        // The intro's flag-girl flares: the group the scene's flare effect clones, with its texture.
        AcidEmitterData *flare = AcidFindEmitterData(bStringHash("XECH_FLAG_GIRL_FLARE"));
        ASSERT_NE(flare, nullptr);
        EXPECT_NE(flare->Texture.Get(), nullptr);
        EXPECT_EQ(AcidCountGroupEmitters(bStringHash("XECH_FLAG_GIRL_FLARE")), 1);
        // The renderer's named textures; the environment faces at the size the static cube copies.
        for (const char *name : {"HEADLIGHTS", "RVM", "RVM_MASK", "TIREMASK", "WHITE16X16_NOALPHA", "RAINDROPPC", "DEMO_ROAD"})
            EXPECT_NE(eFindTextureInfo(bStringHash(name)), nullptr) << name;
        for (const char *face : {"XPOS", "XNEG", "YPOS", "YNEG", "ZPOS", "ZNEG"})
        {
            const TextureInfo *t = eFindTextureInfo(bStringHash(face));
            ASSERT_NE(t, nullptr) << face;
            EXPECT_EQ(t->Width, 256) << face;
            EXPECT_TRUE(t->Is32Bit()) << face;
        }
    }
    EXPECT_EQ(eCountTexturePacks(), 0);
    EXPECT_EQ(eCountLoadedSolids(), 0);
    EXPECT_EQ(AcidFindEmitterData(bStringHash(DemoSmokeDataName)), nullptr);
    ResetCarPartDatabase();
}

// Every section's flare pack loads with its stream: the lamps' glows and the start light.
TEST(DemoEffectData, TheSectionsCarryTheirFlares)
{
    int flares = 0, trafficLights = 0;
    for (auto &section : BuildDemoSectionTrees())
    {
        std::vector<uint8_t> &tree = section.second;
        uint8_t *copy = (uint8_t *)bMalloc((int)tree.size(), ALLOC_ALIGN(128));
        std::memcpy(copy, tree.data(), tree.size());
        for (bChunk *c = (bChunk *)copy; (uint8_t *)c < copy + tree.size(); c = c->GetNext())
        {
            if (c->GetID() != BCHUNK_FLARE_PACK)
                continue;
            ASSERT_EQ(LoadLightFlarePackChunk(c), 1);
            eLightFlarePackHeader *pack = eFindLightFlarePack((uint32_t)section.first);
            ASSERT_NE(pack, nullptr) << section.first;
            const eLightFlare *f = eGetLightFlarePackFlares(pack);
            for (int i = 0; i < pack->NumFlares; i++)
            {
                EXPECT_GE(f[i].PositionX, pack->BoxMin[0]);
                EXPECT_LE(f[i].PositionX, pack->BoxMax[0]);
                trafficLights += f[i].Type == 13;
            }
            flares += pack->NumFlares;
            UnloadLightFlarePackChunk(c);
        }
        bFree(copy);
    }
    EXPECT_EQ(flares, 5);
    EXPECT_EQ(trafficLights, 1);
}

// A glow fades out at its edge only when it is drawn blended: the flares and sparks add their
// light, the smoke covers by its alpha; an opaque glow would draw as a solid square.
TEST(DemoEffectData, TheGlowsAreDrawnBlendedNotAsSquares)
{
    std::vector<TextureDesc> textures;
    AppendDemoEffectTextures(&textures);
    const struct
    {
        const char *Name;
        int BlendMode;
    } kExpected[] = {{"DEMO_FLARE_GLOW", 2}, {"DEMO_FLARE_RING", 2}, {"DEMO_FLARE_SPOT", 2}, {"DEMO_SMOKE", 1}, {"DEMO_SPARK", 2}};
    for (const auto &e : kExpected)
    {
        const auto t = std::find_if(textures.begin(), textures.end(),
                                    [&](const TextureDesc &d) { return std::strcmp(d.Name, e.Name) == 0; });
        ASSERT_NE(t, textures.end()) << e.Name;
        EXPECT_EQ(t->BlendMode, e.BlendMode) << e.Name;
        EXPECT_EQ(t->Texels.front() >> 24, 0u) << e.Name << ": its corner is clear";
    }
}

TEST(DemoTextureData, TheCarPacksHoldCompressedMembers)
{
    for (const DemoFile &f : BuildDemoDataFiles())
    {
        if (f.Name != "CARS\\TEXTURES.BIN" && f.Name != "CARS\\COUPE\\GEOMETRY.BIN")
            continue;
        // The streaming table follows its chunk header; every entry is marked compressed.
        const uint32_t tableId = f.Name == "CARS\\TEXTURES.BIN" ? TEXTURE_PACK_STREAMING_TABLE_CHUNK
                                                                : SOLID_LIST_STREAMING_TABLE_CHUNK;
        size_t at = 0;
        for (; at + 8 <= f.Data.size(); at += 4)
        {
            uint32_t id;
            std::memcpy(&id, &f.Data[at], 4);
            if (id == tableId)
                break;
        }
        ASSERT_LT(at, f.Data.size()) << f.Name;
        uint32_t size;
        std::memcpy(&size, &f.Data[at + 4], 4);
        ASSERT_GT(size, 0u);
        for (uint32_t e = 0; e < size / 24; e++)
        {
            StreamingEntry entry;
            std::memcpy(&entry, &f.Data[at + 8 + 24 * e], sizeof(entry));
            EXPECT_EQ(entry.Flags & STREAMING_ENTRY_COMPRESSED, STREAMING_ENTRY_COMPRESSED) << f.Name << " " << e;
            EXPECT_LT(entry.StoredSize, entry.UnpackedSize) << f.Name << " " << e;
        }
    }
}

// The payload of a platform mesh chunk's child of an id (its place in found and its length);
// false when it has none.
bool FindMeshChild(const std::vector<uint8_t> &found, uint32_t wanted, size_t *payload, uint32_t *bytes)
{
    const size_t lead = DemoMeshChunkLead(found);
    uint32_t size;
    std::memcpy(&size, &found[lead + 4], 4);
    for (size_t at = lead + 8; at + 8 <= lead + 8 + size;)
    {
        uint32_t id, length;
        std::memcpy(&id, &found[at], 4);
        std::memcpy(&length, &found[at + 4], 4);
        if (id == wanted)
        {
            *payload = at + 8;
            *bytes = length;
            return true;
        }
        at += 8 + length;
    }
    return false;
}

// The triangles of a platform mesh chunk: its index chunk's 16-bit indices, three a triangle.
int CountMeshTriangles(const std::vector<uint8_t> &found)
{
    size_t at;
    uint32_t length;
    return FindMeshChild(found, 0x134B03u, &at, &length) ? (int)(length / 6) : -1;
}

// Every demo car's body has all four levels of detail in its geometry pack, each coarser one of
// fewer triangles, so a far car draws less.
TEST(DemoTextureData, EveryCarBodyHasFourLevelsEachCoarserThanTheLast)
{
    for (const char *car : {"COUPE", "HATCH", "MUSCLE"})
    {
        int previous = 1 << 30;
        for (int level = 0; level < 4; level++)
        {
            std::vector<uint8_t> chunk;
            ASSERT_TRUE(LoadDemoCarBodyMeshChunk(car, &chunk, level)) << car << " level " << level;
            const int triangles = CountMeshTriangles(chunk);
            EXPECT_GT(triangles, 0) << car << " level " << level;
            EXPECT_LT(triangles, previous) << car << " level " << level;
            previous = triangles;
        }
    }
}

// A platform mesh chunk's vertices of the car effect's 36 bytes: position and colour.
struct CarVertex
{
    float X, Y, Z;
    uint32_t Colour;
};

std::vector<CarVertex> ReadCarVertices(const std::vector<uint8_t> &found)
{
    std::vector<CarVertex> out;
    size_t at;
    uint32_t length;
    if (!FindMeshChild(found, 0x134B01u, &at, &length)) return out;
    for (uint32_t v = 0; v + 36 <= length; v += 36)
    {
        CarVertex c;
        std::memcpy(&c.X, &found[at + v], 12);
        std::memcpy(&c.Colour, &found[at + v + 24], 4);
        out.push_back(c);
    }
    return out;
}

// Every demo rim's wheel, at each of its three levels (each of fewer triangles), is a tyre round a
// rim face of the rim's size in inches across; the tyre reaches about as far as the demo cars'
// rolling radii, so that a car stands on its wheels; the wheel's outside lies on the model's
// y = 0 plane, where the car draw puts it.
TEST(DemoTextureData, EveryRimsWheelIsATyreRoundARimOfItsSize)
{
    float lowest = 1e30f, highest = 0.0f;
    for (int car = 0; car < GetDemoPerformanceCarCount(); car++)
    {
        const float r = BuildDemoCarPhysicsData(car).Base.Wheels[0].Radius;
        lowest = std::min(lowest, r);
        highest = std::max(highest, r);
    }
    int rims = 0;
    const std::string prefix = "CARS\\WHEELS\\GEOMETRY_";
    for (const DemoFile &f : BuildDemoCarFiles())
    {
        if (f.Name.rfind(prefix, 0) != 0) continue;
        rims++;
        const std::string rim = f.Name.substr(prefix.size(), f.Name.size() - prefix.size() - 4);
        int inches = std::atoi(rim.substr(rim.rfind('_') + 1).c_str());
        // The shops' rims are named by model: their wheel is built at the name's first size.
        for (int i = 0; i < kDemoShopRimCount && inches == 0; i++)
            if (rim == kDemoShopRims[i].Name)
                inches = kDemoShopRims[i].Size;
        ASSERT_GE(inches, 14) << rim;
        const float rimRadius = (float)inches * 0.0254f * 0.5f;
        int previous = 1 << 30;
        for (int level = 0; level < 3; level++)
        {
            const std::string model = rim + "_MODEL_" + (char)('A' + level);
            std::vector<uint8_t> chunk;
            ASSERT_TRUE(LoadDemoCarFileMeshChunk(f.Name, model, &chunk)) << model;
            const int triangles = CountMeshTriangles(chunk);
            EXPECT_LT(triangles, previous) << model;
            previous = triangles;
            float rimMost = 0.0f, tyreMost = 0.0f, yLeast = 1e30f, yMost = -1e30f;
            for (const CarVertex &v : ReadCarVertices(chunk))
            {
                const float r = std::hypot(v.X, v.Z);
                float &most = v.Colour == DEMO_RIM_COLOUR ? rimMost : tyreMost;
                most = std::max(most, r);
                yLeast = std::min(yLeast, v.Y);
                yMost = std::max(yMost, v.Y);
            }
            EXPECT_NEAR(rimMost, rimRadius, 1e-4f) << model;
            EXPECT_GT(tyreMost, rimRadius + 0.05f) << model;
            EXPECT_GT(tyreMost, lowest - 0.03f) << model;
            EXPECT_LT(tyreMost, highest + 0.03f) << model;
            EXPECT_NEAR(yLeast, 0.0f, 1e-6f) << model;
            EXPECT_GT(yMost, 0.1f) << model;
        }
    }
    EXPECT_GE(rims, 4);
}

// Every demo car's brake callipers (each brake's front one and the stock brake's rear one) sit
// within the smallest demo rim.
TEST(DemoTextureData, EveryBrakeCalliperFitsInsideTheSmallestRim)
{
    const float smallest = 16.0f * 0.0254f * 0.5f;
    for (const char *car : {"COUPE", "HATCH", "MUSCLE"})
        for (const char *brake : {"_BRAKE_A", "_BRAKE_REAR_A", "_BRAKE_SPORT_A", "_BRAKE_RACE_A", "_BRAKE_PRO_A"})
        {
            const std::string model = std::string(car) + brake;
            std::vector<uint8_t> chunk;
            ASSERT_TRUE(LoadDemoCarFileMeshChunk(std::string("CARS\\") + car + "\\GEOMETRY.BIN", model, &chunk)) << model;
            const std::vector<CarVertex> vertices = ReadCarVertices(chunk);
            ASSERT_FALSE(vertices.empty()) << model;
            for (const CarVertex &v : vertices) EXPECT_LT(std::hypot(v.X, v.Z), smallest) << model;
        }
}

} // namespace
