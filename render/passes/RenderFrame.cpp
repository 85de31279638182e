/*
 * Runs one frame from start to finish and decides which views take part in it. eRenderFrame calls
 * ePrepareFrame, which picks the view mode, places the cameras and only then builds the matrices
 * from them; if the device is usable the scene is drawn next, and the result is presented. The
 * setup functions tie views, cameras and targets together, and later steps change those objects in
 * place. File-level statics hold the frame's results, such as the view mode, the visibility list
 * and the focus flags, and the small getters hand them out.
 */
#include "render/passes/RenderFrame.h"

#include "base/WorldTime.h"
#include "base/bAngle.h"
#include "medialib/FrontEndMovie.h"
#include "platform/RenderDevice.h"
#include "render/engine/RenderOptions.h"
#include "render/engine/ScreenCapture.h"
#include "render/engine/Screenshot.h"
#include "render/engine/eDisplay.h"
#include "render/engine/eEngine.h"
#include "render/engine/eMatrices.h"
#include "render/lighting/eLightContext.h"
#include "render/particles/Particles.h"
#include "render/packs/TexturePack.h"
#include "render/passes/MeshRender.h"
#include "render/passes/PostProcess.h"
#include "render/passes/RenderFrameLinks.h"
#include "render/passes/RenderPassLinks.h"
#include "render/passes/WorldPass.h"
#include "render/views/eEffect.h"
#include "render/views/ePlatformView.h"
#include "render/views/eRenderTarget.h"
#include "render/views/eView.h"

// Advances at the end of each eRenderFrame call, even one that drew nothing; it also picks the row
// of the cube-face schedule.
static int sFrameCounter;
static int sFrameViewMode;
static bool sViewsSet;
static Camera sCameras[NUM_VIEWS];
static eView *sCubeViews[6];
static bMatrix4 sEnvironmentFrame;
static bool sDepthOfFieldOn;
static bool sDepthFocusKnown;
// A copy of the last list built by eAddVisibilityViews, kept so that eFindVisibilityEntry can
// search it later in the frame.
static eVisibilityEntry sVisibility[MAX_VISIBILITY_VIEWS];
static int sNumVisibility;

int eGetRenderedFrameCount() { return sFrameCounter; }
int eGetFrameViewMode() { return sFrameViewMode; }
const bMatrix4 &eGetEnvironmentFrame() { return sEnvironmentFrame; }
bool eIsDepthOfFieldOn() { return sDepthOfFieldOn; }
bool eIsDepthFocusKnown() { return sDepthFocusKnown; }
eView **eGetCubeViewList() { return sCubeViews; }

// Views 1 and 4 share camera 1, so the road reflection follows the player's camera. A target of -1
// leaves the view's RenderTarget as it was.
void eSetupViews()
{
    static const struct
    {
        int View, Camera, Target;
    } kViews[] = {{0, 0, TARGET_SCREEN}, {1, 1, TARGET_BACK_BUFFER}, {2, 2, -1},
                  {3, 3, TARGET_MIRROR},  {4, 1, TARGET_ROAD_REFLECTION}, {9, 9, TARGET_BACK_BUFFER}};
    for (const auto &v : kViews)
    {
        eView *view = eGetView(v.View);
        view->SetCamera(&sCameras[v.Camera]);
        if (v.Target >= 0) view->RenderTarget = eGetRenderTarget(v.Target);
    }
    // Identity stands in until the first call of eUpdateEnvironmentCubeViews.
    bIdentity(&sEnvironmentFrame);
    sViewsSet = true;
}

void eSetupCubeViews()
{
    // List order: +X, -X, +Y, -Y, +Z, -Z.
    static const int kListViews[6] = {17, 19, 20, 21, 16, 18};
    // Paired by index with kListViews: view 17 (+X) draws into target 4, view 16 (+Z) into target
    // 8.
    static const int kTargets[6] = {4, 5, 6, 7, 8, 9};
    for (int i = 0; i < 6; i++)
    {
        eView *view = eGetView(kListViews[i]);
        view->SetCamera(&sCameras[kListViews[i]]);
        view->RenderTarget = eGetRenderTarget(kTargets[i]);
        sCubeViews[i] = view;
    }
}

// Switching a target off keeps its old size; the size is written only when it goes into use, and
// SetupMatrices takes the aspect from it.
static void SetTargetInUse(int entry, bool inUse, int width, int height)
{
    eRenderTarget *t = eGetRenderTarget(entry);
    t->InUse = inUse ? 1 : 0;
    if (inUse)
    {
        t->Width = width;
        t->Height = height;
    }
}

// The frame is drawn by the mode as it stood on entry; the mirror rule's
// change shows from the next frame on.
void eUpdateViewMode()
{
    int stored = eGetViewMode();
    sFrameViewMode = stored;
    const bool mirrorMover = eGetView(3)->HasMover();
    CameraMover *player1 = eGetView(1)->GetFirstMover();
    // A view 1 without a mover counts as hiding the mirror, which also keeps a null mover away
    // from the link.
    const bool hidden = player1 == nullptr || gRenderPassLinks.IsMirrorHidden(player1);
    if (stored == VIEW_MODE_PLAYER && mirrorMover && !hidden)
        stored = VIEW_MODE_PLAYER_MIRROR;
    else if (stored == VIEW_MODE_PLAYER_MIRROR && (!mirrorMover || hidden))
        stored = VIEW_MODE_PLAYER;
    eSetViewMode(stored);

    eView *v1 = eGetView(1), *v3 = eGetView(3), *v4 = eGetView(4), *v9 = eGetView(9);
    // A mode outside these two branches, such as VIEW_MODE_SPLIT, leaves the active flags and
    // targets as the previous frame set them.
    if (sFrameViewMode == VIEW_MODE_NONE)
    {
        v1->Active = v3->Active = v4->Active = v9->Active = 0;
        SetTargetInUse(TARGET_BACK_BUFFER, false, 0, 0);
        SetTargetInUse(TARGET_MIRROR, false, 0, 0);
        SetTargetInUse(TARGET_ROAD_REFLECTION, false, 0, 0);
    }
    else if (sFrameViewMode == VIEW_MODE_PLAYER || sFrameViewMode == VIEW_MODE_PLAYER_MIRROR)
    {
        const bool mirror = sFrameViewMode == VIEW_MODE_PLAYER_MIRROR;
        v1->Active = 1;
        SetTargetInUse(TARGET_BACK_BUFFER, true, eGetScreenWidth(), eGetScreenHeight());
        v3->Active = mirror ? 1 : 0;
        SetTargetInUse(TARGET_MIRROR, mirror, MIRROR_SIZE, MIRROR_SIZE);
        v4->Active = 1;
        SetTargetInUse(TARGET_ROAD_REFLECTION, true, REFLECTION_WIDTH, REFLECTION_HEIGHT);
        v9->Active = 1;
    }
    // Outside a race the showroom decides on the headlight view, overriding the mode's choice. The
    // last visible car of view 1 wins; with no such car the flag set above stands.
    if (!eIsRacing())
    {
        const int count = gRenderPassLinks.GetShowroomCarCount();
        for (int i = 0; i < count; i++)
        {
            eShowroomCar car;
            if (gRenderPassLinks.GetShowroomCar(i, &car) && car.View == 1 && !car.Hidden)
                v9->Active = car.Headlights ? 1 : 0;
        }
    }
}

// Derives the view, projection and combined matrices and the six frustum planes from the camera as
// it stands, so camera changes must come first. An override of 0 means none, and the second
// override wins over the first. Without a camera the matrices become identity while the planes,
// ProjectionScale and FieldOfView keep their old values.
void eView::SetupMatrices(float nearOverride, float secondNearOverride)
{
    ePlatformView *pv = PlatformView;
    if (pCamera == nullptr)
    {
        bIdentity(&pv->ViewMatrix);
        bIdentity(&pv->ProjectionMatrix);
        bIdentity(&pv->ViewProjectionMatrix);
        return;
    }
    pv->ViewMatrix = pCamera->matrix;
    float nearPlane = pCamera->nearClip;
    if (nearOverride != 0.0f) nearPlane = nearOverride;
    if (secondNearOverride != 0.0f) nearPlane = secondNearOverride;
    const float farPlane = ViewIndex == 1 ? (float)VIEW1_FAR_PLANE : pCamera->farClip;
    const int width = RenderTarget != nullptr && RenderTarget->Width > 0 ? RenderTarget->Width : eGetScreenWidth();
    const int height = RenderTarget != nullptr && RenderTarget->Height > 0 ? RenderTarget->Height : eGetScreenHeight();
    float aspect = (float)height / (float)width;
    float e = 1.0f;
    // e widens the horizontal angle and aspect sets the vertical one. At 640 x 480 the aspect is
    // 0.75 x 1.1 / 0.8695652 = 0.94875, so a fov of 0x4000 gives half angles of 9011 across and
    // 7772 down, in units of 65536 to a turn.
    if (ViewIndex == 1 || ViewIndex == 2 || ViewIndex == 4 || ViewIndex == 5)
    {
        e = 1.1f;
        aspect *= 1.1f / 0.8695652f;
    }
    // The headlight projectors take a fixed aspect, whatever the size of their target.
    if (ViewIndex == 9 || ViewIndex == 10) aspect = 0.6002401f;
    const int f = pCamera->fov;
    const float xScale = 1.0f / bTan((int)((float)f * e * 0.5f));
    const float yScale = 1.0f / bTan((int)((float)f * aspect * 0.5f));
    // Depth runs from 0 at the near plane to 1 at the far plane after the divide by w: at z = far,
    // q x far - q x near equals far, which is also w. The two planes must differ.
    const float q = farPlane / (farPlane - nearPlane);
    bMatrix4 &p = pv->ProjectionMatrix;
    p.v0 = bVector4(xScale, 0, 0, 0);
    // The minus sign flips y, so positive view-space y runs down the screen.
    p.v1 = bVector4(0, -yScale, 0, 0);
    p.v2 = bVector4(0, 0, q, 1);
    p.v3 = bVector4(0, 0, -q * nearPlane, 0);
    // Uses the camera's plain fov without the widening: 0x4000 gives a half angle of 0x2000, whose
    // tangent is 1, hence a scale of 256.
    const float t = bTan(f / 2);
    ProjectionScale = t != 0.0f ? 256.0f / t : 10.0f;
    FieldOfView = (uint16_t)f;
    bMatrix4Multiply(&pv->ViewProjectionMatrix, pv->ViewMatrix, p);
    const bMatrix4 &m = pv->ViewProjectionMatrix;
    bVector4 c[4];
    // Points are row vectors multiplied from the left, so each clip coordinate is a dot product
    // with one column of the matrix; c[0] to c[3] are x, y, z and w.
    for (int j = 0; j < 4; j++) c[j] = bVector4(m(0, j), m(1, j), m(2, j), m(3, j));
    // A point is inside when w + x, w - x, w + y, w - y, z and w - z are all at least 0; the order
    // is x pair, y pair, near, far.
    const bVector4 planes[6] = {c[3] + c[0], c[3] - c[0], c[3] + c[1], c[3] - c[1], c[2], c[3] - c[2]};
    for (int i = 0; i < 6; i++)
    {
        // Dividing by the normal's length turns a plane's result into a true distance. A plane
        // with a zero normal is stored undivided, which avoids a division by zero.
        const float l = bLength(planes[i].Vec3());
        pv->Planes[i] = l > 0.0f ? planes[i] * (1.0f / l) : planes[i];
    }
}

// The headlight projector follows the car that casts the headlights: the
// showroom car in the front end, the first player's car while racing.
void eUpdateHeadlightView(eView *view)
{
    bVector3 p(0, 0, 0), d(0, 0, 0);
    if (eIsInFrontEnd())
    {
        const int count = gRenderPassLinks.GetShowroomCarCount();
        for (int i = 0; i < count; i++)
        {
            eShowroomCar car;
            if (!gRenderPassLinks.GetShowroomCar(i, &car) || car.View != 1 || car.Hidden) continue;
            const bVector3 pos(car.Position[0], car.Position[1], car.Position[2]);
            const bVector3 fwd(car.Forward[0], car.Forward[1], car.Forward[2]);
            const bVector3 side(car.Side[0], car.Side[1], car.Side[2]);
            // The projector sits 0.45 behind the car's position and 0.75 along its side axis. If
            // several cars match, the last one decides.
            p = pos - fwd * 0.45f + side * 0.75f;
            d = fwd;
        }
    }
    else if (eIsRacing())
    {
        float pos[3], fwd[3], side[3];
        if (gRenderPassLinks.GetPlayerCarFrame(0, pos, fwd, side))
        {
            p = bVector3(pos[0], pos[1], pos[2]) + bVector3(side[0], side[1], side[2]) * 0.75f;
            d = bVector3(fwd[0], fwd[1], fwd[2]);
        }
    }
    // Tilts the beam slightly downward, since z is up here; the vector is normalised afterwards
    // because the tilt changes its length.
    d.z -= 0.1f;
    bNormalize(&d, d);
    Camera *camera = view->GetCamera();
    if (camera == nullptr) return;
    bMatrix4 m;
    eCreateLookAtMatrix(&m, p, p + d, bVector3(0, 0, 1));
    camera->SetCameraMatrix(m, 0.0f);
    camera->nearClip = 1.0f;
    camera->farClip = 100.0f;
    camera->fov = 26075;
}

// Which faces are drawn in a frame: rows of six flags in the list's order, by
// level (1: one face a frame, 2: +X and +Z every frame and one other, 3: all).
static const uint8_t kCubeSchedule[13][6] = {
    {1, 0, 0, 0, 0, 0}, {0, 1, 0, 0, 0, 0}, {0, 0, 1, 0, 0, 0}, {0, 0, 0, 1, 0, 0}, {0, 0, 0, 0, 1, 0},
    {0, 0, 0, 0, 0, 1}, {1, 1, 0, 0, 1, 0}, {1, 0, 1, 0, 1, 0}, {1, 0, 0, 1, 1, 0}, {1, 0, 0, 0, 1, 1},
    {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 1, 1},
};

// Must run before the cube views' SetupMatrices in the same frame, because it only moves their
// cameras. The environment frame is stored even when the level is out of range; the faces then
// keep their flags and cameras.
void eUpdateEnvironmentCubeViews(eView **views, const bVector3 &eye, const bVector3 &centre)
{
    bMatrix4 b;
    eCreateLookAtMatrix(&b, eye, centre, bVector3(0, 0, 1));
    // Clearing the translation leaves a pure rotation, so the frame depends on the direction from
    // eye to centre and not on the position.
    b.v3 = bVector4(0, 0, 0, 1);
    sEnvironmentFrame = b;
    const int level = TheRenderOptions.CarEnvironmentMapEnable;
    if (level < 1 || level > 3) return;
    static const int kPeriods[3] = {6, 4, 1};
    // Level 1 cycles rows 0 to 5, level 2 rows 6 to 9, and level 3 stays on row 12. For example,
    // level 2 at frame 7 gives 6 + 7 % 4 = 9: +X, +Z and -Z.
    const int row = 6 * (level - 1) + sFrameCounter % kPeriods[level - 1];
    // This is view 1's matrix from its last SetupMatrices call; ePrepareFrame rebuilds it only
    // after the environment step.
    bMatrix4 base = eGetPlatformView(1)->ViewMatrix;
    base.v3 = bVector4(0, 0, 0, 1);
    eRotateY(&base, base, 0x8000);
    bMatrix4Multiply(&base, base, b);
    for (int i = 0; i < 6; i++)
    {
        eView *view = views[i];
        view->Active = kCubeSchedule[row][i];
        Camera *camera = view->GetCamera();
        // The schedule flag is already written at this point, so a face without a camera still
        // gets switched on or off.
        if (camera == nullptr) continue;
        bMatrix4 r = base;
        switch (i)
        {
        case 0: // +X
            eRotateY(&r, r, 0x4000);
            break;
        case 1: // -X
            eRotateY(&r, r, 0xC000);
            break;
        case 2: // +Y
            eRotateY(&r, r, 0x8000);
            eRotateX(&r, r, 0xC000);
            break;
        case 3: // -Y
            eRotateY(&r, r, 0x8000);
            eRotateX(&r, r, 0x4000);
            break;
        case 4: // +Z
            eRotateY(&r, r, 0x8000);
            break;
        default: // -Z
            break;
        }
        // Sets the translation so that the cube centre maps to the view-space origin, which puts
        // the camera exactly there. It has to follow the face rotation, whose columns it uses.
        for (int j = 0; j < 3; j++)
            r(3, j) = -(centre.x * r(0, j) + centre.y * r(1, j) + centre.z * r(2, j));
        camera->SetCameraMatrix(r, 0.0f);
        camera->nearClip = 0.5f;
        camera->farClip = 64.0f;
        // A quarter turn, so on square targets the six faces meet edge to edge.
        camera->fov = 0x4000;
    }
}

void eSetVisibilityEntryView(eView *view, eVisibilityEntry *entry) { entry->View = view; }

static void AddVisibility(eVisibilityEntry *list, int *count, int view, uint32_t mask)
{
    // A full list drops further views silently; the caller's array must have room for
    // MAX_VISIBILITY_VIEWS entries.
    if (*count >= MAX_VISIBILITY_VIEWS) return;
    eInitVisibilityEntry(eGetView(view), &list[*count], mask);
    (*count)++;
}

// An active view with no target, or with one out of use, has nowhere to draw and is left out of
// the visibility list.
static bool IsLive(int view)
{
    const eView *v = eGetView(view);
    return v->Active && v->RenderTarget != nullptr && v->RenderTarget->InUse;
}

// Outside a race the list is empty, so eFindVisibilityEntry then answers null for every view.
int eAddVisibilityViews(eVisibilityEntry *list)
{
    int count = 0;
    if (eIsRacing())
    {
        for (int view = 1; view <= 3; view++)
            if (IsLive(view)) AddVisibility(list, &count, view, view == 3 ? 0x1000 : 0x6000);
        if (TheRenderOptions.CarEnvironmentMapEnable != 0)
            for (int view = 16; view <= 21; view++)
                if (IsLive(view)) AddVisibility(list, &count, view, 0x1000);
        if (TheRenderOptions.RoadReflectionEnable != 0 && IsLive(4)) AddVisibility(list, &count, 4, 0x800);
        // The headlight view needs only its active flag; unlike the others it is not asked for a
        // live target.
        if (TheRenderOptions.CarHeadlightEnable != 0 && eGetView(9)->Active) AddVisibility(list, &count, 9, 0);
    }
    // Skips the copy when the caller passed the static list itself.
    if (list != sVisibility)
        for (int i = 0; i < count; i++) sVisibility[i] = list[i];
    sNumVisibility = count;
    return count;
}

const eVisibilityEntry *eFindVisibilityEntry(int view)
{
    for (int i = 0; i < sNumVisibility; i++)
        if ((int)sVisibility[i].View->ViewIndex == view) return &sVisibility[i];
    return nullptr;
}

// Both flags drop first, so every early return leaves depth of field off for the frame.
void eUpdateDepthOfField()
{
    sDepthOfFieldOn = false;
    sDepthFocusKnown = false;
    if (TheRenderOptions.DepthOfFieldEnable == 0) return;
    const Camera *camera = eGetView(1)->GetCamera();
    if (camera == nullptr) return;
    float a = camera->focusCentre, b = camera->focusRange;
    // Two zeros mean the camera has no focus set. This test comes before the clamps: a range of -1
    // with centre 0 passes it and becomes 8.
    if (a == 0.0f && b == 0.0f) return;
    if (a < 0.0f) a = 0.0f;
    if (b < 0.0f) b = 8.0f;
    sDepthOfFieldOn = true;
    if (eEffect *depth = eGetEffect(EFFECT_DEPTH_WORLD)) depth->SetFloat(EPARAM_FOCALRANGE, 1.0f / 1024.0f);
    // Depths are scaled by 1/1024 and the band spans centre plus and minus half the range. With a
    // = 16 and b = 8, t is 6.4, the first offset -(20 / 1024) x 6.4 = -0.125 and the second (12 /
    // 1024) x 6.4 = 0.075.
    const float t = 1.0f / (b * 0.01953125f);
    if (eEffect *dof = eGetEffect(EFFECT_DEPTH_OF_FIELD))
    {
        dof->SetFloat(EPARAM_DOFFALLOFF, t);
        dof->SetFloat(EPARAM_DOFOFFSET1, -(a / 1024.0f + b / 2048.0f) * t);
        dof->SetFloat(EPARAM_DOFOFFSET2, (a / 1024.0f - b / 2048.0f) * t);
    }
    sDepthFocusKnown = true;
}

// Steps before the scene: the apply flag, the view mode, the car detail, the
// environment faces, every view's matrices, the default states and depth of field.
void ePrepareFrame()
{
    eClearCurrentEffect();
    // The engine start-up sets the views up; a frame drawn without it (a tool's, a test's) does so itself.
    if (!sViewsSet)
    {
        eSetupViews();
        eSetupCubeViews();
    }
    // The options changed something the device holds (resolution, vertical sync, anti-aliasing).
    if (RenderOptionsChanged != 0)
    {
        int32_t width = 640, height = 480;
        GetRacingResolutionSize(TheRenderOptions.RacingResolution, &width, &height);
        eBuildPresentParameters(width, height);
        eResetDevice();
        RenderOptionsChanged = 0;
    }
    // Comes after a device reset, because it copies the screen size into the back-buffer target.
    eUpdateViewMode();
    gRenderPassLinks.SetCarDetailFlags(TheRenderOptions.CarLodLevel == 0);
    // Moves the cube cameras, so it has to precede the loop that builds the matrices.
    if (TheRenderOptions.CarEnvironmentMapEnable != 0) gRenderPassLinks.RenderCarEnvironmentMap();
    for (int i = 0; i < NUM_VIEWS; i++)
    {
        eView *view = eGetView(i);
        if (i == 9) eUpdateHeadlightView(view);
        // Views 16 and up get fresh matrices even when this frame's schedule leaves their face
        // out. The headlight camera is placed just above for the same reason of order.
        if (view->Active || i > 15) view->SetupMatrices(0.0f, 0.0f);
    }
    eSetFrameDefaultStates();
    eUpdateDepthOfField();
    // With the environment map off every car draw's environment colours are zero: the cars' pixels
    // skip the cube and its fresnel power.
    if (eEffect *car = eGetEffect(EFFECT_CAR)) car->SetEnvironmentTerm(TheRenderOptions.CarEnvironmentMapEnable != 0);
}

// The scene: the 2D pass under the world, the light contexts, the world pass
// and the exposure (unless a movie plays), the 2D pass over the world.
void eDrawFrameScene()
{
    RenderDevice *device = eGetRenderDevice();
    device->BeginScene();
    eRender2D(true);
    if (!IsMoviePlaying())
    {
        // The contexts of the active player and mirror views are built ahead of the world pass.
        for (int i = 1; i <= 3; i++)
            if (eGetView(i)->Active) eBuildViewLightContext(eGetView(i));
        // A front end that covers the screen with an opaque picture hides the world: it is not drawn.
        if (!gRenderPassLinks.IsMainLoopExiting() && !gRenderPassLinks.Draws2DOnly())
        {
            if (gRenderPassLinks.FEngCoversScreen())
                eSkipWorld();
            else
                eRenderWorld();
        }
        // Runs even when the world was skipped, so the exposure keeps following.
        eUpdateExposure();
    }
    eRender2D(false);
    device->EndScene();
}

void eRenderFrame()
{
    ePrepareFrame();
    RenderDevice *device = eGetRenderDevice();
    // A missing device counts as lost, so the scene, the captures and the final clear are skipped
    // by the same test on code.
    int code = device != nullptr ? (int)device->TestCooperativeLevel() : (int)RENDER_ERR_DEVICELOST;
    // The reset's result replaces code: if it returns 0, this same frame is still drawn.
    if (code == (int)RENDER_ERR_DEVICENOTRESET) code = (int)eResetDevice();
    if (code == 0) eDrawFrameScene();
    // The screenshot key and a front-end capture request read the finished frame before it is shown.
    if (gRenderPassLinks.TakeScreenshotRequest() && code == 0) eTakeScreenshot(nullptr);
    if (code == 0) ScreenCapture::ServiceRequest();
    // A loss may first show up at Present; if the device can already be reset, that happens now
    // and the next frame can draw.
    if (device != nullptr && device->Present() == RENDER_ERR_DEVICELOST &&
        device->TestCooperativeLevel() == RENDER_ERR_DEVICENOTRESET)
        eResetDevice();
    // Advances by a fixed sixtieth of a second per frame, whatever time the frame really took.
    AcidGetRenderGroup()->Update(1.0f / 60.0f);
    eUpdateAnimatedTextures();
    // The 2D pass leaves the screen entry current, which has no depth surface: the next frame's
    // back buffer and depth are cleared with the device's depth bound.
    if (code == 0) eClearBackBuffer();
    // Resets the per-frame memory only after the scene has been drawn and presented.
    eResetFrameMemory();
    sFrameCounter++;
    eResetDrawCaches();
    gRenderFrameLinks.ServiceFrameInput();
}
