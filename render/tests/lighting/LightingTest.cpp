// The lighting data and the light gatherer: rigs and materials with their
// defaults, light packs (version 4 only) and their box-tree leaves, the
// weights of gathered lights, dynamic lights, and the track's sun.
#include "render/lighting/Lighting.h"

#include "base/MemoryPool.h"
#include "base/StringHash.h"
#include "base/bAngle.h"
#include "base/files/bChunk.h"
#include "render/lighting/eLightContext.h"
#include "tools/ChunkWriter.h"
#include "tools/LightDataWriter.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

// Chunk bytes copied into pool memory (16-byte aligned, as bundles load).
struct LoadedChunk
{
    uint8_t *Data = nullptr;
    // The copy lives in its own pool block, which the destructor frees without unloading anything.
    // Each test therefore calls the matching unload itself while its LoadedChunk is still in
    // scope.
    explicit LoadedChunk(const ChunkWriter &w)
    {
        Data = (uint8_t *)bMalloc((int)w.Bytes().Size() + 16, 0);
        std::memcpy(Data, w.Bytes().Data(), w.Bytes().Size());
    }
    ~LoadedChunk() { bFree(Data); }
    bChunk *Chunk() const { return (bChunk *)Data; }
};

// Fields that are not set here stay zero. The result is an enabled point light that a test can
// then spoil in one field, as GatheredWeights does with Enabled and Type.
LightDesc Point(const bVector3 &p, float inner, float outer, uint32_t colour = 0x00FFFFFF)
{
    LightDesc d = {};
    d.Type = LIGHT_TYPE_POINT;
    d.Enabled = 1;
    d.Colour = colour;
    d.Position = p;
    d.InnerRadius = inner;
    d.OuterRadius = outer;
    return d;
}

// The leaf is a cube of half-size half that names count consecutive light indexes from first on.
// Leaf({100, 0, 0}, 30, 14, 1) spans x from 70 to 130 and names light 14 alone.
LightPackLeaf Leaf(const bVector3 &centre, float half, int first, int count)
{
    LightPackLeaf l;
    l.Centre = centre;
    l.Half = bVector3(half, half, half);
    for (int i = 0; i < count; i++) l.Lights.push_back((uint16_t)(first + i));
    return l;
}

} // namespace

TEST(LightingTest, RigsFallBackToTheDefaultRig)
{
    // Key 0x1234 is looked up before its chunk is loaded, while it is loaded and after the unload,
    // so the same key shows both the fallback and the real rig.
    const eLightRig *def = eFindLightRig(0x1234);
    EXPECT_EQ(def, eGetDefaultLightRig());
    EXPECT_EQ(def->Lights[0].Heading, 149.0f);
    EXPECT_EQ(def->Lights[2].Pitch, 22.0f);
    EXPECT_EQ(def->Lights[1].Intensity, 0.2f);

    ChunkWriter w;
    LightRigDesc rig = {0x1234, {{0, 10, 20, 1, 0, 0, 1}, {0, 30, 40, 0, 1, 0, 1}, {1, 50, 60, 0, 0, 1, 1}}};
    WriteLightRigChunk(w, {LightRigDesc{7, {}}, rig});
    LoadedChunk c(w);
    ASSERT_EQ(LoadLightRigChunk(c.Chunk()), 1);
    EXPECT_EQ(eFindLightRig(0x1234)->Lights[1].Pitch, 40.0f);
    EXPECT_EQ(eFindLightRig(7)->Key, 7u);
    // Key 8 lies between the two loaded keys, 7 and 0x1234. A near miss must give the default rig,
    // not a neighbour.
    EXPECT_EQ(eFindLightRig(8), eGetDefaultLightRig());
    EXPECT_EQ(UnloadLightRigChunk(c.Chunk()), 1);
    EXPECT_EQ(eFindLightRig(0x1234), eGetDefaultLightRig());
}

TEST(LightingTest, MaterialsFallBackToDefault)
{
    const eLightMaterial *builtIn = eGetDefaultLightMaterial();
    // The built-in default has name hash 0, which tells it apart from a loaded material named
    // DEFAULT further down.
    EXPECT_EQ(builtIn->NameHash, 0u);
    eLightMaterial fields = {};
    fields.Shininess = 3.0f;
    ChunkWriter a, b, c;
    WriteLightMaterialChunk(a, "DEFAULT", fields);
    // The one fields struct is changed between writes, and each chunk keeps the values of its own
    // moment: shininess 3 for DEFAULT, 7 for CHROME and OTHERKIND.
    fields.Shininess = 7.0f;
    WriteLightMaterialChunk(b, "CHROME", fields);
    fields.Kind = 2;
    WriteLightMaterialChunk(c, "OTHERKIND", fields);
    LoadedChunk da(a), db(b), dc(c);
    ASSERT_EQ(LoadLightMaterialChunk(da.Chunk()), 1);
    ASSERT_EQ(LoadLightMaterialChunk(db.Chunk()), 1);
    // The loader answers 1 for this chunk too although it registers nothing from it. The result
    // says that the chunk was handled, so the count below has to show what was registered.
    ASSERT_EQ(LoadLightMaterialChunk(dc.Chunk()), 1);
    EXPECT_EQ(eCountLightMaterials(), 2) << "only kind 3 is registered";
    EXPECT_EQ(eGetDefaultLightMaterial()->NameHash, 0x2C420D64u);
    EXPECT_EQ(eFindLightMaterial(bStringHash("CHROME"))->Shininess, 7.0f);
    EXPECT_EQ(eFindLightMaterial(bStringHash("OTHERKIND")), eGetDefaultLightMaterial());
    // With DEFAULT loaded, an unknown hash gets that material (shininess 3) and no longer the
    // built-in one.
    EXPECT_EQ(eFindLightMaterial(0xDEAD)->Shininess, 3.0f);
    UnloadLightMaterialChunk(dc.Chunk());
    // DEFAULT goes while CHROME is still registered, so the return to the built-in default does
    // not depend on the list being empty.
    UnloadLightMaterialChunk(da.Chunk());
    EXPECT_EQ(eGetDefaultLightMaterial(), builtIn) << "the built-in default comes back";
    UnloadLightMaterialChunk(db.Chunk());
    EXPECT_EQ(eCountLightMaterials(), 0);
    EXPECT_EQ(LoadTrackLightingChunk(da.Chunk()), 0) << "another id's handler refuses";
}

// Weight 1 inside the inner radius, falling linearly in squared distance to 0
// at the outer radius, where the light no longer counts.
TEST(LightingTest, GatheredWeights)
{
    // Of the four lights only the first can count near the origin. The second is at least 90 m
    // from the points tested in the loop, the third is disabled and the fourth has another type.
    std::vector<LightDesc> lights = {Point({0, 0, 0}, 2, 10), Point({100, 0, 0}, 2, 10)};
    lights.push_back(Point({0, 0, 0}, 2, 10));
    lights.back().Enabled = 0;
    lights.push_back(Point({0, 0, 0}, 2, 10));
    lights.back().Type = 1;
    ChunkWriter w;
    // The leaf names all four lights, so the gatherer itself has to drop the three that do not
    // count.
    WriteLightPackChunk(w, 2101, LIGHT_PACK_VERSION, lights, {Leaf({0, 0, 0}, 50, 0, 4)});
    LoadedChunk c(w);
    ASSERT_EQ(LoadLightPackChunk(c.Chunk()), 1);
    ASSERT_EQ(eCountLightPacks(), 1);
    // With radii 2 and 10 the squared range is 100 - 4 = 96. At 6 m the weight is 1 - 32/96, about
    // 0.667; at 9.99 m it is about 0.002 and the light is still gathered; at exactly 10 m it is
    // left out. The inner edge, 2 m, still has full weight.
    const struct
    {
        float X;
        int Count;
        float Weight;
    } kPoints[] = {
        {1.0f, 1, 1.0f}, {2.0f, 1, 1.0f}, {6.0f, 1, 1.0f - (36.0f - 4.0f) / (100.0f - 4.0f)}, {10.0f, 0, 0.0f},
        {9.99f, 1, 1.0f - (9.99f * 9.99f - 4.0f) / 96.0f},
    };
    for (const auto &k : kPoints)
    {
        eLightList list;
        EXPECT_EQ(eGatherLights(&list, bVector3(k.X, 0, 0)), k.Count) << k.X;
        // The first weight is compared only when a light was gathered, since at 10 m the list has
        // no entry to look at.
        if (k.Count == 1) EXPECT_NEAR(list.Weights[0], k.Weight, 1e-5f) << k.X;
    }
    eLightList list;
    EXPECT_EQ(eGatherLights(&list, bVector3(60, 0, 0)), 0) << "outside the tree";
    UnloadLightPackChunk(c.Chunk());
    EXPECT_EQ(eCountLightPacks(), 0);
}

// A pack gives at most ten lights, from the leaf that holds the point only.
TEST(LightingTest, PackLightsComeFromTheLeafAndStopAtTen)
{
    std::vector<LightDesc> lights;
    // All fourteen lights reach the point tested first, which is 1 m away and inside the inner
    // radius of 5. The count of 10 therefore comes from the limit and not from distance.
    for (int i = 0; i < 14; i++) lights.push_back(Point({0, 0, 0}, 5, 20));
    lights.push_back(Point({100, 0, 0}, 5, 20));
    ChunkWriter w;
    WriteLightPackChunk(w, 2102, LIGHT_PACK_VERSION, lights, {Leaf({0, 0, 0}, 30, 0, 14), Leaf({100, 0, 0}, 30, 14, 1)});
    LoadedChunk c(w);
    ASSERT_EQ(LoadLightPackChunk(c.Chunk()), 1);
    eLightList list;
    EXPECT_EQ(eGatherLights(&list, bVector3(1, 0, 0)), 10);
    // The list is used again without being cleared by the test. A gather starts it afresh, so the
    // count is 1 and not 11, and entry 0 is the light from the second leaf.
    EXPECT_EQ(eGatherLights(&list, bVector3(100, 1, 0)), 1);
    EXPECT_EQ(list.Lights[0]->Position[0], 100.0f);
    UnloadLightPackChunk(c.Chunk());
}

TEST(LightingTest, AVersionThreePackIsIgnored)
{
    ChunkWriter w3, w4;
    // Both packs carry the number 2103 and the same contents, so the version is the only
    // difference between them.
    WriteLightPackChunk(w3, 2103, 3, {Point({0, 0, 0}, 5, 20)}, {Leaf({0, 0, 0}, 30, 0, 1)});
    WriteLightPackChunk(w4, 2103, 4, {Point({0, 0, 0}, 5, 20)}, {Leaf({0, 0, 0}, 30, 0, 1)});
    LoadedChunk c3(w3), c4(w4);
    // An ignored pack still returns 1, as a chunk that was handled. Only the pack count and the
    // empty gather show that it was not taken.
    EXPECT_EQ(LoadLightPackChunk(c3.Chunk()), 1);
    EXPECT_EQ(eCountLightPacks(), 0);
    eLightList list;
    EXPECT_EQ(eGatherLights(&list, bVector3(0, 0, 1)), 0);
    ASSERT_EQ(LoadLightPackChunk(c4.Chunk()), 1);
    EXPECT_EQ(eCountLightPacks(), 1);
    // The version-3 chunk is unloaded while the version-4 pack of the same number is loaded. An
    // unload that went by number alone would remove the wrong pack.
    EXPECT_EQ(UnloadLightPackChunk(c3.Chunk()), 1);
    EXPECT_EQ(eCountLightPacks(), 1) << "the version-3 unload touches nothing";
    UnloadLightPackChunk(c4.Chunk());
    EXPECT_EQ(eCountLightPacks(), 0);
}

// A pack whose leaf names lights it does not have, or whose chunks are cut
// short, gathers only what is there.
TEST(LightingTest, BadLeafIndexesAreSkipped)
{
    ChunkWriter w;
    LightPackLeaf leaf = Leaf({0, 0, 0}, 30, 0, 1);
    // The pack holds one light, so 0 is its only valid index and 400 points far past the end. The
    // bad index must be passed over without losing the good one.
    leaf.Lights.push_back(400);
    WriteLightPackChunk(w, 2104, 4, {Point({0, 0, 0}, 5, 20)}, {leaf});
    LoadedChunk c(w);
    ASSERT_EQ(LoadLightPackChunk(c.Chunk()), 1);
    eLightList list;
    EXPECT_EQ(eGatherLights(&list, bVector3(0, 0, 1)), 1);
    UnloadLightPackChunk(c.Chunk());
}

TEST(LightingTest, DynamicLightsAddUpToTwentyFour)
{
    eDynamicLight lights[30];
    eDynamicLightNode node;
    node.Enabled = 1;
    node.Lights.InitList();
    for (eDynamicLight &l : lights)
    {
        // Only the Light part is cleared, not the whole eDynamicLight, which is also the element
        // that AddTail links into the node's list. The zeroed position puts each light at the
        // origin.
        std::memset(&l.Light, 0, sizeof(l.Light));
        l.Light.Type = LIGHT_TYPE_POINT;
        l.Light.Enabled = 1;
        l.Light.OuterRadius = 10;
        node.Lights.AddTail(&l);
    }
    EXPECT_EQ(eAddDynamicLight(nullptr), 0);
    EXPECT_EQ(eAddDynamicLight(&node), 1);
    eLightList list;
    // Thirty lights reach the point, 1 m away with an outer radius of 10, so the result is the
    // list's limit.
    EXPECT_EQ(eGatherLights(&list, bVector3(0, 0, 1)), MAX_GATHERED_LIGHTS);
    // The flag is read at each gather: a node that is switched off adds nothing although it is
    // still registered.
    node.Enabled = 0;
    EXPECT_EQ(eGatherLights(&list, bVector3(0, 0, 1)), 0);
    // The node and its lights are locals of this test, so the node must be unregistered before
    // they go out of scope.
    EXPECT_EQ(eRemoveDynamicLight(&node), 1);
    EXPECT_EQ(eRemoveDynamicLight(nullptr), 0);
}

TEST(LightingTest, TrackLightingSelectsTheLastMatchingSun)
{
    ChunkWriter w;
    // Key 5 appears twice in records of kind 2, and the later one, (0, 0, 1), must win. The record
    // for key 7 has kind 1 and must not be taken for a sun.
    WriteTrackLightingChunk(w, {{2, 5, {1, 0, 0}}, {2, 9, {0, 1, 0}}, {2, 5, {0, 0, 1}}, {1, 7, {1, 1, 1}}});
    LoadedChunk c(w);
    ASSERT_EQ(LoadTrackLightingChunk(c.Chunk()), 1);
    eSelectTrackLighting(5);
    EXPECT_EQ(eGetSunDirection(), bVector3(0, 0, 1));
    eSelectTrackLighting(9);
    EXPECT_EQ(eGetSunDirection(), bVector3(0, 1, 0));
    eSelectTrackLighting(7);
    EXPECT_EQ(eGetSunDirection(), bVector3(0, 0, 0)) << "not a sun record";
    // Key 9 is selected first so that the sun is not zero. Only then does the zero after selecting
    // 0 show that the old direction was cleared; the same is done before eClearTrackLighting.
    eSelectTrackLighting(9);
    eSelectTrackLighting(0);
    EXPECT_EQ(eGetSunDirection(), bVector3(0, 0, 0));
    eSelectTrackLighting(9);
    eClearTrackLighting();
    EXPECT_EQ(eGetSunDirection(), bVector3(0, 0, 0));
    UnloadTrackLightingChunk(c.Chunk());
    // After the unload key 9 matches nothing, so the selection gives a zero direction and no
    // longer the unloaded record's.
    eSelectTrackLighting(9);
    EXPECT_EQ(eGetSunDirection(), bVector3(0, 0, 0));
}
