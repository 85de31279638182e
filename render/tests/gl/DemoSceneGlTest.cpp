// The demo circuit as the renderer draws it on the software rasteriser, seen
// from a fixed camera behind the start line: the course (road, verges and
// walls), a grandstand, trees and lamp posts, and a car on the grid lit by a
// light context; with fog off and on, and with each post-processing pass
// alone. Every frame is compared with its reference image (render/tests/data,
// written by scripts/regen-render-references.sh).
#include "render/tests/MeshFixture.h"
#include "render/tests/gl/ReferenceImage.h"

#include "render/engine/eMatrices.h"
#include "render/lighting/Lighting.h"
#include "render/lighting/eLightContext.h"
#include "render/passes/PostProcess.h"
#include "render/passes/RenderFrame.h"
#include "render/views/eView.h"
#include "tools/DemoMeshLookup.h"
#include "tools/DemoSceneMeshes.h"
#include "world/scenery/ViewTreatment.h"

#include <cmath>
#include <vector>

namespace
{

struct SceneModel
{
    ePlatformSolid *Solid;
    const eSolidTextureEntry *Table;
    int NumTextures;
    const eSolidLightEntry *Lights;
    eLightContext *Context;
    bMatrix4 Matrix;
};

// The scene: the course and its scenery are the world objects, the car the race cars, the lamp heads the
// lights (the hooks take no state of their own).
std::vector<SceneModel> sWorld, sCars, sLights;

void DrawModels(eView *view, std::vector<SceneModel> &models)
{
    for (SceneModel &m : models)
    {
        const eModelDraw draw = {m.Solid, m.Table, m.NumTextures, m.Lights, m.Lights != nullptr ? 1 : 0, 0};
        eRenderSolid(view, draw, &m.Matrix, m.Context, 0, 0);
    }
}

const eLightMaterial kZeroMaterial = {};
const eLightContext kZeroContext = {};

// What a case switches on before the renderer starts, and what it sets on the view afterwards.
struct SceneCase
{
    const char *Reference;
    void (*Options)(RenderOptions &o);
    void (*Frame)(Camera *camera, ViewTreatment *treatment);
};

void NoFrame(Camera *, ViewTreatment *) {}

const SceneCase kCases[] = {
    {"demo-circuit", [](RenderOptions &) {}, NoFrame},
    {"demo-circuit-fog", [](RenderOptions &o) { o.FogEnable = 1; }, NoFrame},
    {"demo-circuit-motion-blur", [](RenderOptions &o) { o.MotionBlurEnable = 1; },
     [](Camera *camera, ViewTreatment *t) {
         t->MotionBlur = true;
         camera->positionVelocity = camera->direction * 60.0f;
     }},
    {"demo-circuit-bleach-bypass", [](RenderOptions &o) { o.BleachByPassEnable = 1; }, NoFrame},
    {"demo-circuit-light-streaks",
     [](RenderOptions &o) {
         o.OverBrightEnable = 1;
         o.LightGlowEnable = 1;
         o.LightStreaksEnable = 1;
     },
     NoFrame},
    {"demo-circuit-tint", [](RenderOptions &o) { o.TintingEnable = 1; },
     [](Camera *, ViewTreatment *t) {
         t->Tints[0].Active = true;
         t->Tints[0].Colour[0] = 200;
         t->Tints[0].Colour[1] = 150;
         t->Tints[0].Colour[2] = 100;
         t->Tints[0].Strength = 0.7f;
     }},
    // In focus from 24 to 28 m (the car on the grid), the course before it and the scenery beyond blurred.
    {"demo-circuit-depth-of-field", [](RenderOptions &o) { o.DepthOfFieldEnable = 1; },
     [](Camera *camera, ViewTreatment *) {
         camera->focusCentre = 26.0f;
         camera->focusRange = 4.0f;
     }},
};

} // namespace

class DemoSceneGlTest : public MeshFixture, public ::testing::WithParamInterface<SceneCase>
{
protected:
    ViewTreatment SavedTreatment = {};
    int Mover = 0;

    void SetUp() override
    {
        RenderForceSoftwareGl();
        ASSERT_TRUE(Open(RenderCreateSystemOf(RENDER_BACKEND_GL), 640, 480)) << RenderLastMessage();
        SavedTreatment = *GetViewTreatment(1);
        // Everything beyond the plain scene off: a case switches on what it shows.
        RenderOptions &o = TheRenderOptions;
        o.FogEnable = 0;
        o.RoadReflectionEnable = 0;
        o.CarEnvironmentMapEnable = 0;
        o.MotionBlurEnable = 0;
        o.BleachByPassEnable = 0;
        o.DepthOfFieldEnable = 0;
        o.OverBrightEnable = 0;
        o.LightStreaksEnable = 0;
        o.LightGlowEnable = 0;
        o.TintingEnable = 0;
        o.HorizonFogEnable = 0;
        o.RainEnable = 0;
        o.ParticleSystemEnable = 0;
        o.CrowdEnable = 0;
        o.CarHeadlightEnable = 0;
    }

    void TearDown() override
    {
        *GetViewTreatment(1) = SavedTreatment;
        sWorld.clear();
        sCars.clear();
        sLights.clear();
        if (eGetView(1)->HasMover()) eGetView(1)->DetachMover((CameraMover *)&Mover);
        Camera *camera = eGetView(1)->GetCamera();
        if (camera != nullptr)
        {
            camera->positionVelocity = bVector4(0, 0, 0, 0);
            camera->focusCentre = camera->focusRange = 0.0f;
        }
        MeshFixture::TearDown();
    }

    const eSolidTextureEntry *TableOf(const std::vector<TextureDesc> &textures)
    {
        std::vector<eSolidTextureEntry> entries;
        for (const TextureDesc &t : textures)
        {
            eSolidTextureEntry e;
            TextureInfo *info = MakePatternTexture(t.Name, t.Width, t.Height, t.Texels.data());
            e.Hash = info->NameHash;
            e.Texture = info;
            entries.push_back(e);
        }
        return (const eSolidTextureEntry *)PoolCopy(entries.data(), entries.size() * sizeof(eSolidTextureEntry));
    }

    // A platform mesh as the demo data carries it, read in place from a copy on a 128-byte boundary.
    ePlatformSolid *LoadFromDemoData(bool (*find)(std::vector<uint8_t> *))
    {
        std::vector<uint8_t> found;
        EXPECT_TRUE(find(&found)) << "the demo data carries the mesh";
        if (found.empty()) return nullptr;
        uint8_t *copy = (uint8_t *)PoolCopy(found.data(), found.size());
        ePlatformSolid *s = eLoadSolidPlatformData(nullptr, (bChunk *)(copy + DemoMeshChunkLead(found)));
        if (s != nullptr) Solids.push_back(s);
        return s;
    }

    static void AddModel(std::vector<SceneModel> &to, ePlatformSolid *solid, const eSolidTextureEntry *table,
                         int count, const bMatrix4 &matrix, const eSolidLightEntry *lights = nullptr,
                         eLightContext *context = nullptr)
    {
        to.push_back({solid, table, count, lights, context, matrix});
    }

    void BuildScene()
    {
        sWorld.reserve(16);
        bMatrix4 identity;
        bIdentity(&identity);
        AddModel(sWorld, LoadFromDemoData(LoadDemoCourseMeshChunk), TableOf(BuildDemoCourseTextures()), 3, identity);

        const eSolidTextureEntry *concrete = Table({MakeTexture("SCENE_CONCRETE", 0, 0, 0, 0xFF9A9A96),
                                                    MakeTexture("SCENE_ROOF", 0, 0, 0, 0xFF803828)});
        const eSolidTextureEntry *tree = Table({MakeTexture("SCENE_BARK", 0, 0, 0, 0xFF604020),
                                                MakeTexture("SCENE_LEAVES", 0, 0, 0, 0xFF208020)});
        const eSolidTextureEntry *metal = Table({MakeTexture("SCENE_METAL", 0, 0, 0, 0xFFB0B0C0),
                                                 MakeTexture("SCENE_LAMP", 0, 0, 0, 0xFFFFF0C0)});
        AddModel(sWorld, LoadSolid(BuildDemoBoxMesh("SCENE_GRANDSTAND", 12.0f, 6.0f, 9.0f, 0xFFFFFFFFu)), concrete, 2,
                 DemoTrackPlacement(45.0f, -26.0f));
        ePlatformSolid *treeSolid = LoadSolid(BuildDemoBoxMesh("SCENE_TREE", 0.6f, 0.6f, 7.0f, 0xFFFFFFFFu));
        for (float s : {15.0f, 28.0f, 70.0f})
            AddModel(sWorld, treeSolid, tree, 2, DemoTrackPlacement(s, 20.0f));
        ePlatformSolid *lampSolid = LoadSolid(BuildDemoBoxMesh("SCENE_LAMPPOST", 0.15f, 0.15f, 8.0f, 0xFFFFFFFFu));
        const eSolidTextureEntry *white = Table({MakeTexture("SCENE_LIGHT", 0, 0, 0, 0xFFFFFFFF),
                                                 MakeTexture("SCENE_LIGHT_TOP", 0, 0, 0, 0xFFFFFFFF)});
        ePlatformSolid *headSolid = LoadSolid(BuildDemoBoxMesh("SCENE_LAMPHEAD", 0.5f, 0.5f, 0.4f, 0xFFFFFFFFu));
        for (float s : {10.0f, 35.0f, 60.0f})
        {
            AddModel(sWorld, lampSolid, metal, 2, DemoTrackPlacement(s, -14.0f));
            bMatrix4 head = DemoTrackPlacement(s, -14.0f);
            head.v3.z = 8.0f;
            AddModel(sLights, headSolid, white, 2, head);
        }

        // The car: white paint under a light material, lit by a context of a key light from above and the side.
        eLightMaterial *material = (eLightMaterial *)PoolCopy(&kZeroMaterial, sizeof(eLightMaterial));
        material->DiffuseMinScale = 0.15f;
        material->DiffuseMaxScale = 1.0f;
        const float paint[3] = {0.85f, 0.1f, 0.1f};
        for (int c = 0; c < 3; c++) material->DiffuseColour[c] = material->DiffuseColour2[c] = paint[c];
        eSolidLightEntry entry = {0, {}};
        entry.Material = material;
        const eSolidLightEntry *lights = (const eSolidLightEntry *)PoolCopy(&entry, sizeof(entry));
        eLightContext *context = (eLightContext *)PoolCopy(&kZeroContext, sizeof(eLightContext));
        context->Harmonic[0] = bVector4(0.45f, 0.45f, 0.45f, 0.45f);
        context->Harmonic[4] = bVector4(0.15f, 0.15f, 0.15f, 0.15f);
        context->Harmonic[8] = bVector4(0.2f, 0.2f, 0.2f, 0.2f);
        context->EyePosition = bVector4(0, -8, 3, 1);
        AddModel(sCars, LoadFromDemoData([](std::vector<uint8_t> *out) { return LoadDemoCarBodyMeshChunk("COUPE", out); }), Table({MakeTexture("SCENE_PAINT")}), 1, DemoTrackPlacement(12.0f, -3.0f),
                 lights, context);
    }

    // Racing, the scene drawn by player 1's view, seen from 14 m behind the start line.
    void StartScene(const SceneCase &c)
    {
        c.Options(TheRenderOptions);
        StartRenderer();
        eSetupViews();
        eSetupCubeViews();
        eResetPostProcessState();
        BuildScene();
        gRenderPassLinks.GetGameFlowState = [] { return (int)RENDER_GAMEFLOW_RACING; };
        gRenderPassLinks.GetViewFogState = [](int, eViewFogState *f) { *f = eViewFogState{20.0f, 0.5f, 0xA8B4C4}; };
        gRenderPassLinks.RenderWorldObjects = [](eView *view, int) { DrawModels(view, sWorld); };
        gRenderPassLinks.RenderRaceCars = [](eView *view) { DrawModels(view, sCars); };
        gRenderPassLinks.RenderWorldCarLights = [](eView *view) { DrawModels(view, sLights); };
        eGetView(1)->AttachMover((CameraMover *)&Mover);
        Camera *camera = eGetView(1)->GetCamera();
        camera->SetCameraMatrix(DemoSceneCameraMatrix(), 0.0f);
        camera->fov = 0x3000;
        camera->nearClip = 0.5f;
        camera->farClip = 2000.0f;
        c.Frame(camera, GetViewTreatment(1));
    }

    ImageData DrawFrame()
    {
        // As the previous frame's end leaves them.
        eClearBackBuffer();
        ePrepareFrame();
        eDrawFrameScene();
        ImageData image;
        EXPECT_TRUE(RenderTestReadBack(Context.Device, nullptr, &image));
        return image;
    }
};

TEST_P(DemoSceneGlTest, MatchesItsReference)
{
    StartScene(GetParam());
    ExpectMatchesReference(DrawFrame(), GetParam().Reference);
}

// Every pass changes the plain scene's frame (fog greys the far course toward the fog colour, the tint warms
// it, the others blur, bleach or brighten it); the plain scene draws the same frame each time.
TEST_P(DemoSceneGlTest, ThePassChangesThePlainFrame)
{
    StartScene(GetParam());
    const ImageData shown = DrawFrame();
    ImageData plain;
    std::string error;
    ASSERT_TRUE(ReadImageFile((std::string(VX_RENDER_TEST_DATA) + "/demo-circuit.png").c_str(), &plain, &error))
        << error;
    int changed = 0;
    for (uint32_t y = 0; y < 480; y += 4)
        for (uint32_t x = 0; x < 640; x += 4)
            if (RenderTestPixel(shown, x, y) != RenderTestPixel(plain, x, y)) changed++;
    const bool isPlain = std::string(GetParam().Reference) == "demo-circuit";
    if (isPlain)
        EXPECT_EQ(changed, 0) << "the plain scene draws the same frame each time";
    else
        EXPECT_GT(changed, 0) << GetParam().Reference;
}

// Depth of field over a focus range that holds every distance the world can write (up to 1024 m, the far edge at
// 1536 m) blurs nothing: the depth passes and the composite run, and the frame is the plain scene's to the bit.
class DemoSceneFocusGlTest : public DemoSceneGlTest
{
};

TEST_F(DemoSceneFocusGlTest, ASceneWhollyInFocusShowsThePlainFrame)
{
    const SceneCase wide = {"demo-circuit", [](RenderOptions &o) { o.DepthOfFieldEnable = 1; },
                            [](Camera *camera, ViewTreatment *) {
                                camera->focusCentre = 512.0f;
                                camera->focusRange = 2048.0f;
                            }};
    StartScene(wide);
    const ImageData shown = DrawFrame();
    ASSERT_TRUE(eIsDepthOfFieldOn());
    EXPECT_GT(eGetPostPassesDrawn(), 0) << "the depth-of-field chain ran";
    ImageData plain;
    std::string error;
    ASSERT_TRUE(ReadImageFile((std::string(VX_RENDER_TEST_DATA) + "/demo-circuit.png").c_str(), &plain, &error))
        << error;
    ImageComparison c;
    CompareImages(shown, plain, 0, 0.0, &c);
    EXPECT_TRUE(c.Matches) << DescribeComparison(c);
}

INSTANTIATE_TEST_SUITE_P(Passes, DemoSceneGlTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<SceneCase> &info) {
                             std::string name;
                             for (const char *c = info.param.Reference; *c != 0; c++)
                                 if (*c != '-') name += *c;
                             return name;
                         });
