// The mesh queue on the recording device: buckets by texture and effect, the
// flush order by group, layer and effect, the effect rules of a model's draw
// (headlights, depth of field, additive textures, other targets), the default
// texture that is never drawn, strips and their pool, screen polygons and their batch.
#include "render/tests/MeshFixture.h"

#include "base/FrameMalloc.h"
#include "render/engine/RenderOptions.h"
#include "render/engine/ePoly.h"
#include "render/packs/ModelPool.h"
#include "render/RenderWorldLinks.h"
#include "render/lighting/Lighting.h"
#include "render/lighting/eLightContext.h"
#include "render/passes/RenderFrame.h"
#include "render/views/Camera.h"
#include "render/views/ePlatformView.h"
#include "render/views/eView.h"

#include "world/WorldLinks.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

class MeshRenderTest : public MeshFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Open());
        StartRenderer();
        eSetupViews();
        eClearRenderStats();
        Context.Device->BeginScene();
        eSetRenderTarget(TARGET_BACK_BUFFER, TARGET_NO_CLEAR);
        View = eGetView(1);
        bIdentity(&Matrix);
    }

    // Queues a solid's meshes with no culling.
    void Queue(ePlatformSolid *solid, const eSolidTextureEntry *table, int count, uint32_t flags = 0)
    {
        eRenderSolid(View, Draw(solid, table, count), &Matrix, nullptr, flags, DRAW_EXTRA_NO_CULL);
    }

    void TearDown() override
    {
        eFlushBuckets();
        if (Context.Device != nullptr) Context.Device->EndScene();
        MeshFixture::TearDown();
    }

    eView *View = nullptr;
    bMatrix4 Matrix;
};

TEST_F(MeshRenderTest, TheDefaultTextureIsNeverDrawn)
{
    TextureInfo *missing = MakeTexture("DEFAULTALPHA");
    ASSERT_EQ(missing->NameHash, DEFAULTALPHA_TEXTURE_HASH);
    TextureInfo *road = MakeTexture("ROAD");
    ePlatformSolid *s = MakeSolid(0, 2);
    ASSERT_NE(s, nullptr);
    Queue(s, Table({missing, road}), 2);
    EXPECT_EQ(eCountQueuedEntries(), 1);
    EXPECT_EQ(eGetFirstBucket(0, 0, EFFECT_WORLD)->Texture, road);
    eFlushBuckets();
    EXPECT_EQ(gRenderStats.MeshesDrawn, 1);
}

TEST_F(MeshRenderTest, OneTextureUnderTwoEffectsOpensTwoBuckets)
{
    TheRenderOptions.RoadReflectionEnable = 1;
    TextureInfo *t = MakeTexture("SHARED");
    ePlatformSolid *plain = MakeSolid(0, 1), *reflective = MakeSolid(SOLID_PLATFORM_FLAG_REFLECTIVE, 1);
    const eSolidTextureEntry *table = Table({t});
    Queue(plain, table, 1);
    Queue(reflective, table, 1);
    EXPECT_EQ(eCountQueuedBuckets(), 2);
    ASSERT_NE(eGetFirstBucket(0, 0, EFFECT_WORLD), nullptr);
    ASSERT_NE(eGetFirstBucket(0, 0, EFFECT_WORLD_REFLECT), nullptr);
    // The texture's open bucket is now the reflective one: a plain draw opens a third bucket.
    Queue(plain, table, 1);
    EXPECT_EQ(eCountQueuedBuckets(), 3);
    EXPECT_EQ(eCountQueuedEntries(), 3);
    EXPECT_EQ(eGetFirstBucket(0, 0, EFFECT_WORLD)->NumEntries, 1);
    EXPECT_EQ(eGetFirstBucket(0, 0, EFFECT_WORLD)->GetNext()->NumEntries, 1);
}

TEST_F(MeshRenderTest, AnEmptyFlushSetsNoState)
{
    ClearLog();
    eFlushBuckets();
    EXPECT_EQ(Log(), "");
}

// Group 0 before group 1, layer by layer, effect by effect; buckets in queue order.
TEST_F(MeshRenderTest, TheFlushRunsByGroupLayerAndEffect)
{
    TextureInfo *late = MakeTexture("LATE", 1, 0);
    TextureInfo *layer3 = MakeTexture("LAYER3", 0, 3);
    TextureInfo *additive = MakeTexture("ADDITIVE", 0, 0, 2);
    TextureInfo *first = MakeTexture("FIRST", 0, 0);
    ePlatformSolid *s = MakeSolid(0, 4);
    Queue(s, Table({late, layer3, additive, first}), 4);
    EXPECT_NE(eGetFirstBucket(1, 0, EFFECT_WORLD), nullptr);
    EXPECT_NE(eGetFirstBucket(0, 3, EFFECT_WORLD), nullptr);
    EXPECT_NE(eGetFirstBucket(0, 0, EFFECT_WORLD_NOFOG), nullptr) << "additive textures of effect 0 draw without fog";
    ClearLog();
    eFlushBuckets();
    const std::string log = Log();
    // The device textures of the four, in the order they are bound.
    std::vector<size_t> at;
    for (TextureInfo *t : {first, additive, layer3, late})
    {
        char name[32];
        std::snprintf(name, sizeof(name), "#%u", eGetDeviceTexture(t)->Serial);
        at.push_back(log.find(name));
        EXPECT_NE(at.back(), std::string::npos) << t->Name << "\n" << log;
    }
    for (size_t i = 1; i < at.size(); i++) EXPECT_LT(at[i - 1], at[i]) << i;
    EXPECT_EQ(eCountQueuedBuckets(), 0);
    EXPECT_EQ(gRenderStats.BucketsDrawn, 4);
}

// The positions in the log of the binds of the textures' device textures (npos when not bound).
static std::vector<size_t> BindPositions(const std::string &log, std::initializer_list<TextureInfo *> textures)
{
    std::vector<size_t> at;
    for (TextureInfo *t : textures)
    {
        char name[32];
        std::snprintf(name, sizeof(name), "#%u", eGetDeviceTexture(t)->Serial);
        at.push_back(log.find(name));
    }
    return at;
}

// The opaque flush draws only the unblended buckets and leaves the blended ones queued; held buckets
// stay out of a flush and come back ahead of what was queued meanwhile, which is drawn first.
TEST_F(MeshRenderTest, AnOpaqueFlushLeavesTheBlendedBucketsAndHeldBucketsComeBackAfterALaterDraw)
{
    TextureInfo *opaque = MakeTexture("OPAQUE", 0, 0);
    TextureInfo *blended = MakeTexture("BLENDED", 0, 0, 1);
    TextureInfo *late = MakeTexture("LATE", 1, 0);
    TextureInfo *behind = MakeTexture("BEHIND", 0, 0);
    ePlatformSolid *s = MakeSolid(0, 3), *t = MakeSolid(0, 1);
    Queue(s, Table({opaque, blended, late}), 3);
    ASSERT_EQ(eCountQueuedBuckets(), 3);
    ClearLog();
    eFlushOpaqueBuckets();
    std::vector<size_t> at = BindPositions(Log(), {opaque, late, blended});
    EXPECT_NE(at[0], std::string::npos);
    EXPECT_LT(at[0], at[1]) << "opaque buckets keep their group order";
    EXPECT_EQ(at[2], std::string::npos) << "the blended bucket is not drawn";
    EXPECT_EQ(eCountQueuedBuckets(), 1);
    EXPECT_EQ(eCountQueuedEntries(), 1);
    EXPECT_EQ(eGetFirstBucket(0, 0, EFFECT_WORLD)->Texture, blended);

    eHoldQueuedBuckets();
    EXPECT_EQ(eCountQueuedBuckets(), 0);
    // Queued after the hold, the same blended texture opens a bucket of its own.
    Queue(t, Table({behind}), 1);
    Queue(s, Table({opaque, blended, late}), 3);
    EXPECT_EQ(eCountQueuedBuckets(), 4);
    ClearLog();
    eFlushBuckets();
    at = BindPositions(Log(), {behind, blended});
    EXPECT_NE(at[0], std::string::npos);
    EXPECT_NE(at[1], std::string::npos);
    EXPECT_EQ(eCountQueuedBuckets(), 0);

    eRestoreHeldBuckets();
    EXPECT_EQ(eCountQueuedBuckets(), 1);
    EXPECT_EQ(eCountQueuedEntries(), 1);
    Queue(t, Table({behind}), 1);
    ClearLog();
    gRenderStats.MeshesDrawn = 0;
    eFlushBuckets();
    at = BindPositions(Log(), {blended, behind});
    EXPECT_NE(at[0], std::string::npos);
    EXPECT_LT(at[0], at[1]) << "the held bucket goes ahead of the one queued after the restore";
    EXPECT_EQ(gRenderStats.MeshesDrawn, 2);
    EXPECT_EQ(eCountQueuedBuckets(), 0);
}

// Headlights: with road reflection 0 goes to 1 and 2 to 3 (without it, 2 to
// 1); without the flag and without reflection, 1 and 2 go back to 0.
TEST_F(MeshRenderTest, HeadlightRemaps)
{
    TextureInfo *t = MakeTexture("ROAD");
    const uint32_t R = SOLID_PLATFORM_FLAG_REFLECTIVE;
    const struct
    {
        uint32_t Solid;
        bool Flag;
        int Headlights, Reflection;
        int Expected;
    } kCases[] = {
        {R, true, 1, 1, EFFECT_WORLD_HEADLIGHT_REFLECT},
        {R, true, 1, 0, EFFECT_WORLD_HEADLIGHT},
        {0, true, 1, 1, EFFECT_WORLD_HEADLIGHT},
        {0, true, 1, 0, EFFECT_WORLD_HEADLIGHT},
        {0, true, 0, 0, EFFECT_WORLD},
        {R, true, 0, 0, EFFECT_WORLD_REFLECT},  // the flag without the option: no remap
        {R, false, 1, 0, EFFECT_WORLD},
        {R, false, 0, 1, EFFECT_WORLD_REFLECT},
        {0, false, 1, 1, EFFECT_WORLD},
    };
    for (const auto &c : kCases)
    {
        TheRenderOptions.CarHeadlightEnable = c.Headlights;
        TheRenderOptions.RoadReflectionEnable = c.Reflection;
        Queue(MakeSolid(c.Solid, 1), Table({t}), 1, c.Flag ? DRAW_FLAG_HEADLIGHTS : 0);
        EXPECT_NE(eGetFirstBucket(0, 0, c.Expected), nullptr) << "solid " << c.Solid << " flag " << c.Flag
                                                              << " headlights " << c.Headlights << " reflection "
                                                              << c.Reflection;
        EXPECT_EQ(eCountQueuedBuckets(), 1);
        eFlushBuckets();
    }
}

// With the focus known on the main target the world effects take their depth
// versions (reflective solids), or their no-depth versions for blended
// textures; other targets draw everything but cars without fog.
TEST_F(MeshRenderTest, DepthAndTargetRemaps)
{
    TheRenderOptions.RoadReflectionEnable = 1;
    TheRenderOptions.DepthOfFieldEnable = 1;
    Camera *camera = eGetView(1)->GetCamera();
    ASSERT_NE(camera, nullptr);
    camera->focusCentre = 30.0f;
    camera->focusRange = 10.0f;
    eUpdateDepthOfField();
    ASSERT_TRUE(eIsDepthFocusKnown());
    TextureInfo *opaque = MakeTexture("OPAQUE"), *blended = MakeTexture("BLENDED", 0, 0, 1);
    TextureInfo *additive = MakeTexture("ADD", 0, 0, 2);
    const struct
    {
        uint32_t Flags;
        TextureInfo *Texture;
        int Expected;
    } kCases[] = {
        {SOLID_PLATFORM_FLAG_REFLECTIVE, opaque, EFFECT_DEPTH_WORLD_REFLECT},
        {SOLID_PLATFORM_FLAG_REFLECTIVE, blended, EFFECT_DEPTH_WORLD_REFLECT},
        {SOLID_PLATFORM_FLAG_REFLECTIVE, additive, EFFECT_DEPTH_WORLD_REFLECT},
        {0, opaque, EFFECT_WORLD},
        {0, blended, EFFECT_WORLD_NODEPTH},
        {0, additive, EFFECT_WORLD_HEADLIGHT_NODEPTH},
    };
    for (const auto &c : kCases)
    {
        Queue(MakeSolid(c.Flags, 1), Table({c.Texture}), 1);
        EXPECT_NE(eGetFirstBucket(0, 0, c.Expected), nullptr) << c.Texture->Name << " flags " << c.Flags;
        eFlushBuckets();
    }
    eSetRenderTarget(TARGET_MIRROR, TARGET_NO_CLEAR);
    Queue(MakeSolid(SOLID_PLATFORM_FLAG_REFLECTIVE, 1), Table({opaque}), 1);
    EXPECT_NE(eGetFirstBucket(0, 0, EFFECT_WORLD_NOFOG), nullptr) << "off the main target";
    Queue(MakeSolid(SOLID_PLATFORM_FLAG_CAR, 1, 1.0f, 36), Table({opaque}), 1);
    EXPECT_NE(eGetFirstBucket(0, 0, EFFECT_CAR), nullptr) << "cars keep theirs";
    eFlushBuckets();
    camera->focusCentre = camera->focusRange = 0.0f;
    eUpdateDepthOfField();
}

// Meshes outside the view are not queued unless always drawn or asked for.
TEST_F(MeshRenderTest, MeshesOutsideTheViewAreCulled)
{
    ePlatformView *pv = View->PlatformView;
    pv->Planes[0] = bVector4(1, 0, 0, -10); // keeps x >= 10
    for (int i = 1; i < 6; i++) pv->Planes[i] = bVector4(0, 0, 0, 1000);
    TextureInfo *t = MakeTexture("T");
    ePlatformSolid *s = MakeSolid(0, 1);
    eRenderSolid(View, Draw(s, Table({t}), 1), &Matrix, nullptr, 0, 0);
    EXPECT_EQ(eCountQueuedEntries(), 0);
    bMatrix4 moved = Matrix;
    moved.v3 = bVector4(20, 0, 0, 1);
    eRenderSolid(View, Draw(s, Table({t}), 1), &moved, nullptr, 0, 0);
    EXPECT_EQ(eCountQueuedEntries(), 1);
    s->Meshes[0].Flags |= MESH_FLAG_ALWAYS_DRAW;
    eRenderSolid(View, Draw(s, Table({t}), 1), &Matrix, nullptr, 0, 0);
    EXPECT_EQ(eCountQueuedEntries(), 2);
    eFlushBuckets();
}

// A strip keeps its first 64 vertices; with the 32 strips taken the next is dropped and counted.
TEST_F(MeshRenderTest, StripsKeepSixtyFourVerticesAndTheirPoolIsBounded)
{
    TextureInfo *t = MakeTexture("STRIP");
    eClearRenderStats();
    eBeginStrip(t, nullptr);
    for (int i = 0; i < 70; i++)
    {
        eStripPosition((float)i, 0, 0);
        eStripColour(0xFF0000FFu); // ABGR red
        eStripTexCoord(0, 0);
    }
    eEndStrip();
    EXPECT_EQ(gRenderStats.DroppedStripVertices, 6);
    TextureBucket *b = eGetFirstBucket(0, 0, EFFECT_WORLD_NODEPTH);
    ASSERT_NE(b, nullptr);
    const eStrip *strip = b->Entries.GetHead()->Strip;
    EXPECT_EQ(strip->VertexCount, MAX_STRIP_VERTICES);
    EXPECT_EQ(strip->Vertices[0].Colour, 0xFFFF0000u) << "stored as ARGB";
    for (int i = 1; i < STRIP_SLOTS; i++)
    {
        eBeginStrip(t, nullptr);
        for (int v = 0; v < 3; v++) eStripPosition(0, 0, 0);
        eEndStrip();
    }
    EXPECT_EQ(gRenderStats.DroppedDraws, 0);
    eBeginStrip(t, nullptr);
    eStripPosition(0, 0, 0);
    eEndStrip();
    EXPECT_EQ(gRenderStats.DroppedDraws, 1);
    EXPECT_EQ(eCountQueuedEntries(), STRIP_SLOTS);
    eFlushBuckets();
    // The pool is whole again.
    eBeginStrip(t, nullptr);
    for (int v = 0; v < 4; v++) eStripPosition(0, 0, 0);
    eEndStrip();
    EXPECT_EQ(eCountQueuedEntries(), 1);
}

TEST_F(MeshRenderTest, AnExhaustedEntryPoolDropsTheDraw)
{
    TextureInfo *t = MakeTexture("MANY");
    ePlatformSolid *s = MakeSolid(0, 1);
    const eSolidTextureEntry *table = Table({t});
    eClearRenderStats();
    for (int i = 0; i < MESH_RENDER_SLOTS + 3; i++) Queue(s, table, 1);
    EXPECT_EQ(eCountQueuedEntries(), MESH_RENDER_SLOTS);
    EXPECT_EQ(gRenderStats.DroppedDraws, 3);
    eFlushBuckets();
    EXPECT_EQ(gRenderStats.MeshesDrawn, MESH_RENDER_SLOTS);
}

// Screen polygons: x / 320 - 1, 1 - y / 240, coordinates half a texel inward.
TEST_F(MeshRenderTest, PolygonsMapToTheVirtualScreen)
{
    TextureInfo *t = MakeTexture("POLY");
    ePoly poly;
    poly.Init();
    const float corners[4][2] = {{0, 0}, {640, 0}, {640, 480}, {320, 240}};
    for (int i = 0; i < 4; i++)
    {
        poly.Corners[i][0] = corners[i][0];
        poly.Corners[i][1] = corners[i][1];
        poly.Corners[i][2] = 0.25f;
    }
    poly.Colours[1][0] = 0x11;
    poly.Colours[1][1] = 0x22;
    poly.Colours[1][2] = 0x33;
    poly.Colours[1][3] = 0x44;
    eStripVertex v[4];
    eBuildPolyVertices(poly, t, 'x', true, v);
    EXPECT_EQ(v[0].X, -1.0f);
    EXPECT_EQ(v[0].Y, 1.0f);
    EXPECT_EQ(v[2].X, 1.0f);
    EXPECT_EQ(v[2].Y, -1.0f);
    EXPECT_EQ(v[3].X, 0.0f);
    EXPECT_EQ(v[3].Y, 0.0f);
    EXPECT_EQ(v[0].Z, 1.0f) << "without flag bit 1 the corners' z is not used";
    EXPECT_EQ(v[1].Colour, 0x44112233u);
    // A 4 x 4 texture: half a texel is 0.125, toward the middle of the coordinates.
    EXPECT_FLOAT_EQ(v[0].U, 0.125f);
    EXPECT_FLOAT_EQ(v[2].U, 0.875f);
    EXPECT_FLOAT_EQ(v[2].V, 0.875f);
    poly.Flags = 2;
    eBuildPolyVertices(poly, t, 'a', true, v);
    EXPECT_EQ(v[0].Z, 0.25f);
    EXPECT_EQ(v[0].U, 0.0f) << "projected coordinates stay";
}

// A world object's model instance (the aid arrows) queues its solid's meshes as a car part does,
// with a frame copy of its matrix; an unbound instance queues nothing.
TEST_F(MeshRenderTest, AModelInstanceQueuesItsSolidLikeAnyModel)
{
    alignas(16) static char arena[1024];
    FrameMallocReset(arena, (int)sizeof(arena));
    for (int i = 0; i < 6; i++) View->PlatformView->Planes[i] = bVector4(0, 0, 0, 1000);
    TextureInfo *t = MakeTexture("ARROW");
    ePlatformSolid *platform = MakeSolid(0, 2);
    ASSERT_NE(platform, nullptr);
    eSolid *solid = (eSolid *)PoolCopy(std::string(sizeof(eSolid), '\0').data(), sizeof(eSolid));
    solid->TextureCount = 1;
    solid->Textures = const_cast<eTextureTableEntry *>((const eTextureTableEntry *)Table({t}));
    platform->Solid = solid;
    ModelInstance instance = {};
    bMatrix4 at = Matrix;
    at.v3 = bVector4(1, 2, 3, 1);
    View->RenderModel(&instance, &at);
    EXPECT_EQ(eCountQueuedEntries(), 0) << "no solid bound";
    instance.Solid = solid;
    View->RenderModel(&instance, &at);
    EXPECT_EQ(eCountQueuedEntries(), 1) << "the mesh on the table's one texture";
    const eModel &model = instance;
    View->RenderModel(&model, &at, nullptr, 0);
    EXPECT_EQ(eCountQueuedEntries(), 2) << "as many as the model form";
    eFlushBuckets();
    platform->Solid = nullptr;
}

// The world's scenery draw asks the renderer whether a model wants local light (its solid's flag
// 0x40) and, for such a model near the camera, asks for it: the model's meshes are then queued with
// a light context of its own, filled for its matrix. Without the request, or without frame memory
// for the context (the arena records the shortfall), the meshes carry none: the view lights them.
TEST_F(MeshRenderTest, ALitSceneryModelAskedForLocalLightIsQueuedWithAContextFilledForItsMatrix)
{
    InstallRenderWorldLinks();
    alignas(16) static char arena[4096];
    FrameMallocReset(arena, (int)sizeof(arena));
    for (int i = 0; i < 6; i++) View->PlatformView->Planes[i] = bVector4(0, 0, 0, 1000);
    TextureInfo *t = MakeTexture("LAMP_POST");
    ePlatformSolid *platform = MakeSolid(0, 1);
    ASSERT_NE(platform, nullptr);
    eSolid *solid = (eSolid *)PoolCopy(std::string(sizeof(eSolid), '\0').data(), sizeof(eSolid));
    solid->TextureCount = 1;
    solid->Textures = const_cast<eTextureTableEntry *>((const eTextureTableEntry *)Table({t}));
    platform->Solid = solid;
    eModel *model = (eModel *)PoolCopy(std::string(sizeof(eModel), '\0').data(), sizeof(eModel));
    model->Solid = solid;
    const uint32_t ref = bRef32Encode(model);
    ASSERT_NE(gWorldRenderLinks.IsModelLit, nullptr);
    EXPECT_FALSE(gWorldRenderLinks.IsModelLit(ref)) << "no flag 0x40";
    solid->Flags |= SOLID_FLAG_QUERIED;
    EXPECT_TRUE(gWorldRenderLinks.IsModelLit(ref));

    bMatrix4 at = Matrix;
    at.v3 = bVector4(4, -3, 1, 1);
    auto queuedContext = []() -> const eLightContext * {
        const TextureBucket *b = eGetFirstBucket(0, 0, EFFECT_WORLD);
        return b != nullptr && !b->Entries.IsEmpty() ? b->Entries.GetHead()->LightContext : nullptr;
    };
    gWorldRenderLinks.RenderModel(1, ref, &at, 0, true);
    ASSERT_EQ(eCountQueuedEntries(), 1);
    const eLightContext *context = queuedContext();
    ASSERT_NE(context, nullptr) << "a local light context";
    ASSERT_NE(View->GetCamera(), nullptr);
    eLightContext expected;
    bMatrix4 viewMatrix;
    eCopyViewMatrix(&viewMatrix, View);
    ASSERT_EQ(eLightContext::Init(&expected, eGetDefaultLightRig(), &at, &viewMatrix, View->GetCamera()->position.Vec3(), View), 1);
    EXPECT_EQ(std::memcmp(context, &expected, sizeof(expected)), 0) << "filled for the model's own matrix";
    eFlushBuckets();

    gWorldRenderLinks.RenderModel(1, ref, &at, 0, false);
    ASSERT_EQ(eCountQueuedEntries(), 1);
    EXPECT_EQ(queuedContext(), nullptr) << "not asked: the view's lighting";
    eFlushBuckets();

    alignas(16) static char tiny[256];
    FrameMallocReset(tiny, (int)sizeof(tiny));
    gWorldRenderLinks.RenderModel(1, ref, &at, 0, true);
    ASSERT_EQ(eCountQueuedEntries(), 1) << "still drawn";
    EXPECT_EQ(queuedContext(), nullptr) << "no memory for a context: the view's lighting";
    EXPECT_TRUE(bFrameArena.Overflow);
    eFlushBuckets();
    platform->Solid = nullptr;
    FrameMallocReset(arena, (int)sizeof(arena));
}

// A world polygon is drawn in the matrix it is given, also when that matrix was changed in place
// since the last draw (a frame's matrices are reused at the same addresses).
TEST_F(MeshRenderTest, AWorldPolygonIsDrawnInTheMatrixItIsGivenAsItIsNow)
{
    eClearCurrentEffect();
    TextureInfo *t = MakeTexture("POLY");
    ePoly poly;
    poly.Init();
    auto world = [this]() {
        RenderMatrix m = {};
        EXPECT_TRUE(RENDER_SUCCEEDED(Context.Device->GetTransform(RENDER_TS_WORLD, &m)));
        bMatrix4 out;
        std::memcpy(&out, &m, sizeof(out));
        return out;
    };
    auto same = [](const bMatrix4 &a, const bMatrix4 &b) { return std::memcmp(&a, &b, sizeof(bMatrix4)) == 0; };
    bMatrix4 wheel;
    bIdentity(&wheel);
    wheel.v3 = bVector4(10.0f, 2.0f, 0.3f, 1.0f);
    eRenderPoly(View, poly, t, &wheel);
    EXPECT_TRUE(same(world(), wheel));
    // The same address, new contents: a turned wheel elsewhere.
    wheel.v0 = bVector4(0.0f, 1.0f, 0.0f, 0.0f);
    wheel.v1 = bVector4(-1.0f, 0.0f, 0.0f, 0.0f);
    wheel.v3 = bVector4(-4.0f, 7.0f, 0.3f, 1.0f);
    eRenderPoly(View, poly, t, &wheel);
    EXPECT_TRUE(same(world(), wheel)) << "the matrix changed in place is set again";
    const int changes = gRenderStats.MatrixChanges;
    eRenderPoly(View, poly, t, &wheel);
    EXPECT_EQ(gRenderStats.MatrixChanges, changes) << "an unchanged matrix is not set twice";
}

// The front end's scene light: while it is set, meshes that would take the default light material
// take it; a mesh bound to a material of its own keeps that one; cleared, the default is back.
TEST_F(MeshRenderTest, TheSceneLightMaterialStandsInForTheDefaultOnly)
{
    TextureInfo *a = MakeTexture("PAINT_A"), *b = MakeTexture("PAINT_B");
    ePlatformSolid *s = MakeSolid(0, 2);
    ASSERT_NE(s, nullptr);
    // Mesh 1 is bound to a material of its own.
    s->Meshes[1].LightMaterialIndex = 0;
    const eLightMaterial none = {};
    const eLightMaterial *own = (const eLightMaterial *)PoolCopy(&none, sizeof(none));
    eLightMaterial scene = {};
    const eSolidLightEntry entry = {0x1234u, {}};
    eSolidLightEntry *lights = (eSolidLightEntry *)PoolCopy(&entry, sizeof(entry));
    lights->Material.Set(own);
    eModelDraw draw = Draw(s, Table({a, b}), 2);
    draw.Lights = lights;
    draw.NumLights = 1;
    auto materialOf = [](TextureInfo *texture) -> const eLightMaterial * {
        for (int group = 0; group < NUM_DRAW_GROUPS; group++)
            for (int layer = 0; layer < NUM_DRAW_LAYERS; layer++)
            {
                TextureBucket *first = eGetFirstBucket(group, layer, EFFECT_WORLD);
                if (first == nullptr) continue;
                const bNode *end = first->Prev;
                for (TextureBucket *bucket = first; bucket != end; bucket = bucket->GetNext())
                    if (bucket->Texture == texture && !bucket->Entries.IsEmpty())
                        return bucket->Entries.GetHead()->LightMaterial;
            }
        return nullptr;
    };
    eSetSceneLightMaterial(&scene);
    eRenderSolid(View, draw, &Matrix, nullptr, 0, DRAW_EXTRA_NO_CULL);
    EXPECT_EQ(materialOf(a), &scene) << "the default's place";
    EXPECT_EQ(materialOf(b), own) << "a bound material stays";
    eFlushBuckets();
    eSetSceneLightMaterial(nullptr);
    eRenderSolid(View, draw, &Matrix, nullptr, 0, DRAW_EXTRA_NO_CULL);
    EXPECT_EQ(materialOf(a), eGetDefaultLightMaterial());
    EXPECT_EQ(materialOf(b), own);
}

// The light polygon batch takes world polygons of additive textures in world positions only; any
// other draw of the queue (here a polygon of another blend, a screen polygon and a flush) draws the
// waiting ones first, so they keep their place against it. Closed, it takes nothing.
TEST_F(MeshRenderTest, TheLightPolygonBatchWaitsOnlyUntilAnotherDraw)
{
    eEffect *effect = eGetEffect(EFFECT_WORLD_NODEPTH);
    ASSERT_NE(effect, nullptr);
    effect->Begin();
    TextureInfo *glow = MakeTexture("GLOW", 0, 0, 2), *ring = MakeTexture("RING", 0, 0, 2);
    TextureInfo *smoke = MakeTexture("SMOKE", 0, 0, 1);
    ePoly poly;
    poly.Init();
    bMatrix4 moved = Matrix;
    moved.v3 = bVector4(1, 2, 3, 1);
    auto bound = [this](TextureInfo *t, size_t from) {
        char name[32];
        std::snprintf(name, sizeof(name), "#%u", eGetDeviceTexture(t)->Serial);
        return Log().find(name, from);
    };
    const struct
    {
        std::function<void()> Draw;
        const char *What;
        bool Draws; // a draw of its own, after the waiting ones
    } others[] = {
        {[&] { eRenderPoly(View, poly, smoke, nullptr); }, "a blended world polygon", true},
        {[&] { eRenderPoly(View, poly, glow, &moved); }, "an additive one in a matrix of its own", true},
        {[&] { eDrawPoly(poly, smoke, 'x'); }, "a screen polygon", true},
        {[&] { eFlushBuckets(); }, "the queue's flush", false},
    };
    for (const auto &other : others)
    {
        SCOPED_TRACE(other.What);
        eResetDrawCaches();
        eBeginLightPolyBatch();
        eRenderPoly(View, poly, glow, nullptr);
        eRenderPoly(View, poly, ring, &Matrix);
        eRenderPoly(View, poly, glow, nullptr);
        EXPECT_EQ(eCountBatchedLightPolys(), 3);
        ClearLog();
        const int draws = gRenderStats.DrawCalls;
        other.Draw();
        EXPECT_EQ(eCountBatchedLightPolys(), 0);
        const std::string log = Log();
        const size_t first = log.find("DrawPrimitiveUP TRIANGLELIST count 4");
        const size_t second = log.find("DrawPrimitiveUP TRIANGLELIST count 2");
        ASSERT_NE(first, std::string::npos) << log;
        ASSERT_NE(second, std::string::npos) << log;
        EXPECT_LT(first, second) << "the glow's two quads first, as its texture came first";
        EXPECT_LT(bound(ring, first), second);
        if (other.Draws) EXPECT_NE(log.find("DrawPrimitiveUP TRIANGLEFAN count 2", second), std::string::npos) << log;
        EXPECT_GE(gRenderStats.DrawCalls, draws + 2);
        eEndLightPolyBatch();
    }
    ClearLog();
    eRenderPoly(View, poly, glow, nullptr);
    EXPECT_EQ(eCountBatchedLightPolys(), 0) << "no batch open";
    EXPECT_NE(Log().find("DrawPrimitiveUP TRIANGLEFAN count 2"), std::string::npos) << Log();
    effect->EndEffect();
}

// Strips one after another in a bucket are drawn without depth writes and send no state between
// them (the device joins such draws); depth writes come back once, after the last of them.
TEST_F(MeshRenderTest, StripsInARowTurnDepthWritesBackOnOnceAfterTheLast)
{
    TextureInfo *t = MakeTexture("SHADOW", 0, 0, 1);
    for (int s = 0; s < 3; s++)
    {
        eBeginStrip(t, &Matrix);
        for (int v = 0; v < 4; v++) eStripPosition((float)v, (float)s, 0);
        eEndStrip();
    }
    ClearLog();
    eFlushBuckets();
    const std::string log = Log();
    std::vector<size_t> draws;
    for (size_t at = log.find("DrawPrimitiveUP"); at != std::string::npos; at = log.find("DrawPrimitiveUP", at + 1))
        draws.push_back(at);
    ASSERT_EQ(draws.size(), 3u) << log;
    // (The log holds every call; the passes send their own states again, unchanged.)
    const std::string between = log.substr(draws[0], draws[2] - draws[0]);
    EXPECT_EQ(between.find("ZWRITEENABLE 1"), std::string::npos) << between;
    // After the last, depth writes come back before the effect puts back the states it found.
    const size_t on = log.find("SetRenderState ZWRITEENABLE 1", draws[2]);
    EXPECT_NE(on, std::string::npos) << log;
    EXPECT_LT(on, log.find("SetRenderState ALPHATESTENABLE", draws[2])) << log;
}

namespace
{
// The draws of a log in order: each "DrawPrimitive..." line's primitive type and count.
std::vector<std::string> DrawLines(const std::string &log)
{
    std::vector<std::string> draws;
    for (size_t at = log.find("DrawPrimitive"); at != std::string::npos; at = log.find("DrawPrimitive", at + 1))
    {
        const size_t end = log.find(" stride", at);
        draws.push_back(log.substr(at, end - at));
    }
    return draws;
}

size_t CountOf(const std::string &text, const char *what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
    return n;
}
} // namespace

// Within the batch, screen quads of one texture that come one after another are one draw of their
// fans' triangles, in one pass of the effect, each run after its texture is bound; quads that
// overlap (here all lie on one another) go in the order they came, and a full batch goes before the
// next quad waits.
TEST_F(MeshRenderTest, ScreenQuadsOfOneTextureInARowAreOneDraw)
{
    eEffect *effect = eGetEffect(EFFECT_FE);
    ASSERT_NE(effect, nullptr);
    effect->Begin();
    TextureInfo *font = MakeTexture("FONT", 0, 0, 1), *box = MakeTexture("BOX", 0, 0, 1);
    auto bound = [this](TextureInfo *t, size_t from) {
        char name[32];
        std::snprintf(name, sizeof(name), "#%u", eGetDeviceTexture(t)->Serial);
        return Log().find(name, from);
    };
    ePoly poly;
    poly.Init();
    eResetDrawCaches();
    eBeginScreenQuadBatch();
    ClearLog();
    const int drawCalls = gRenderStats.DrawCalls;
    for (TextureInfo *t : {font, font, font, box, box, font}) eDrawPoly(poly, t, 'x');
    EXPECT_EQ(eCountBatchedScreenQuads(), 6) << "the quads wait in their runs for the end or anything else";
    eEndScreenQuadBatch();
    EXPECT_EQ(eCountBatchedScreenQuads(), 0);
    const std::string log = Log();
    const std::vector<std::string> expected = {"DrawPrimitiveUP TRIANGLELIST count 6",
                                               "DrawPrimitiveUP TRIANGLELIST count 4",
                                               "DrawPrimitiveUP TRIANGLELIST count 2"};
    EXPECT_EQ(DrawLines(log), expected) << log;
    EXPECT_EQ(gRenderStats.DrawCalls - drawCalls, 3);
    EXPECT_EQ(CountOf(log, "BeginPass"), 3u) << log;
    const size_t first = log.find("DrawPrimitiveUP"), second = log.find("DrawPrimitiveUP", first + 1),
                 third = log.find("DrawPrimitiveUP", second + 1);
    EXPECT_LT(bound(font, 0), first);
    const size_t boxBound = bound(box, first);
    EXPECT_GT(boxBound, first);
    EXPECT_LT(boxBound, second);
    const size_t fontAgain = bound(font, second);
    EXPECT_GT(fontAgain, second);
    EXPECT_LT(fontAgain, third);

    // More quads than the batch holds: a full batch goes, the rest wait.
    eBeginScreenQuadBatch();
    ClearLog();
    for (int i = 0; i < SCREEN_QUAD_BATCH_QUADS + 44; i++) eDrawPoly(poly, box, 'x');
    EXPECT_EQ(eCountBatchedScreenQuads(), 44);
    eEndScreenQuadBatch();
    const std::vector<std::string> split = {
        "DrawPrimitiveUP TRIANGLELIST count " + std::to_string(2 * SCREEN_QUAD_BATCH_QUADS),
        "DrawPrimitiveUP TRIANGLELIST count 88"};
    EXPECT_EQ(DrawLines(Log()), split);
    effect->EndEffect();
}

// A quad joins the latest run of its texture past quads of other textures it shares no pixel with,
// and opens a run of its own after one it overlaps (a box edge touching counts); the runs go in
// the order they were opened, and nine textures are more runs than the batch holds.
TEST_F(MeshRenderTest, AScreenQuadJoinsItsTexturesRunPastQuadsItDoesNotOverlap)
{
    eEffect *effect = eGetEffect(EFFECT_FE);
    ASSERT_NE(effect, nullptr);
    effect->Begin();
    TextureInfo *textures[9];
    for (int t = 0; t < 9; t++)
    {
        char name[16];
        std::snprintf(name, sizeof(name), "RUN%d", t);
        textures[t] = MakeTexture(name, 0, 0, 1);
    }
    struct Quad
    {
        int Texture;
        float X, Y; // the upper left corner of a 40 x 20 quad
    };
    const struct
    {
        const char *What;
        std::vector<Quad> Quads;
        std::vector<int> Draws; // each draw's quads, in order
    } cases[] = {
        {"panels with a label each, apart", {{0, 0, 0}, {1, 5, 5}, {0, 100, 0}, {1, 105, 5}, {0, 200, 0}}, {3, 2}},
        {"a panel over the label before it", {{0, 0, 0}, {1, 5, 5}, {0, 30, 10}, {1, 100, 0}}, {1, 2, 1}},
        {"a panel touching the label's edge", {{0, 0, 0}, {1, 100, 0}, {0, 140, 0}}, {1, 1, 1}},
        {"a label that joins an earlier run past a later one apart", {{0, 0, 0}, {1, 5, 5}, {2, 300, 300}, {1, 50, 5}},
         {1, 2, 1}},
        {"quads of one texture over each other", {{0, 0, 0}, {0, 5, 5}, {0, 10, 10}}, {3}},
        {"nine textures apart, then the first again",
         {{0, 0, 0}, {1, 50, 0}, {2, 100, 0}, {3, 150, 0}, {4, 200, 0}, {5, 250, 0}, {6, 300, 0}, {7, 350, 0},
          {8, 400, 0}, {0, 450, 0}},
         {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.What);
        eResetDrawCaches();
        eBeginScreenQuadBatch();
        ClearLog();
        for (const Quad &q : c.Quads)
        {
            ePoly poly;
            poly.Init();
            const float corners[4][2] = {{q.X, q.Y}, {q.X + 40, q.Y}, {q.X + 40, q.Y + 20}, {q.X, q.Y + 20}};
            for (int i = 0; i < 4; i++)
            {
                poly.Corners[i][0] = corners[i][0];
                poly.Corners[i][1] = corners[i][1];
            }
            eDrawPoly(poly, textures[q.Texture], 'x');
        }
        eEndScreenQuadBatch();
        std::vector<std::string> expected;
        for (int quads : c.Draws) expected.push_back("DrawPrimitiveUP TRIANGLELIST count " + std::to_string(2 * quads));
        EXPECT_EQ(DrawLines(Log()), expected) << Log();
    }
    effect->EndEffect();
}

// Anything else the queue draws or sets sends the waiting quads first; screen polygons that need
// states of their own (projected coordinates, depth, the adapter quirk's masks) are drawn as they
// come, after them; outside the batch nothing waits.
TEST_F(MeshRenderTest, TheScreenQuadBatchWaitsOnlyUntilAnythingElse)
{
    eEffect *effect = eGetEffect(EFFECT_FE);
    ASSERT_NE(effect, nullptr);
    effect->Begin();
    TextureInfo *font = MakeTexture("FONT", 0, 0, 1), *box = MakeTexture("BOX", 0, 0, 1);
    ePoly poly;
    poly.Init();
    ePoly deep = poly;
    deep.Flags |= EPOLY_FLAG_DEPTH;
    bMatrix4 moved = Matrix;
    moved.v3 = bVector4(1, 2, 3, 1);
    const struct
    {
        std::function<void()> Draw;
        const char *What;
        const char *Draws;         // its own draw, after the waiting quads (null: none)
        const char *After = nullptr; // a line of the log that comes after the waiting quads' draw
    } others[] = {
        {[&] { eDrawPoly(poly, font, 'a'); }, "a projected polygon of the same texture", "TRIANGLEFAN count 2"},
        {[&] { eDrawPoly(deep, font, 'x'); }, "a polygon with depth of the same texture", "TRIANGLEFAN count 2"},
        {[&] { eDrawClipLine(-1, -1, 1, 1, 0xFFFFFFFFu, box); }, "a line", "LINELIST count 1"},
        {[&] { eRenderPoly(View, poly, box, nullptr); }, "a world polygon", "TRIANGLEFAN count 2"},
        {[&] { eFlushBuckets(); }, "the queue's flush", nullptr},
        {[&] { eSetTexture(box); }, "another texture's states", nullptr},
        {[&] { eSetWorldMatrix(&moved, 0); }, "another matrix", nullptr},
        {[&] { eResetDrawCaches(); }, "the caches forgotten", nullptr},
        {[&] {
             effect->EndEffect();
             effect->Begin();
         },
         "the effect ended", nullptr, "\nEnd "},
        {[&] {
             int32_t pitch = 0;
             if (eLockTexture((ePlatformTexture *)font->PlatformRecord.Get(), &pitch) != nullptr)
                 eUnlockTexture((ePlatformTexture *)font->PlatformRecord.Get());
         },
         "the waiting quads' texture written", nullptr},
    };
    for (const auto &other : others)
    {
        SCOPED_TRACE(other.What);
        eResetDrawCaches();
        eSetWorldMatrix(nullptr, 0);
        eBeginScreenQuadBatch();
        eDrawPoly(poly, font, 'x');
        eDrawPoly(poly, font, 'x');
        EXPECT_EQ(eCountBatchedScreenQuads(), 2);
        ClearLog();
        other.Draw();
        EXPECT_EQ(eCountBatchedScreenQuads(), 0);
        const std::vector<std::string> draws = DrawLines(Log());
        ASSERT_FALSE(draws.empty()) << Log();
        EXPECT_EQ(draws[0], "DrawPrimitiveUP TRIANGLELIST count 4");
        if (other.Draws != nullptr)
        {
            ASSERT_EQ(draws.size(), 2u) << Log();
            EXPECT_NE(draws[1].find(other.Draws), std::string::npos) << draws[1];
        }
        else
            EXPECT_EQ(draws.size(), 1u) << Log();
        if (other.After != nullptr)
        {
            const std::string log = Log();
            EXPECT_LT(log.find("DrawPrimitiveUP"), log.find(other.After)) << log;
        }
        eEndScreenQuadBatch();
    }
    // Outside the batch, and within it under the adapter quirk, each quad is drawn at once.
    eResetDrawCaches();
    ClearLog();
    eDrawPoly(poly, font, 'x');
    EXPECT_EQ(eCountBatchedScreenQuads(), 0) << "no batch open";
    const int32_t quirk = gAdapterQuirk;
    gAdapterQuirk = 1;
    eBeginScreenQuadBatch();
    eDrawPoly(poly, font, 'x');
    EXPECT_EQ(eCountBatchedScreenQuads(), 0) << "the adapter quirk";
    eEndScreenQuadBatch();
    gAdapterQuirk = quirk;
    const std::vector<std::string> fans = {"DrawPrimitiveUP TRIANGLEFAN count 2", "DrawPrimitiveUP TRIANGLEFAN count 2"};
    EXPECT_EQ(DrawLines(Log()), fans);
    effect->EndEffect();
}
