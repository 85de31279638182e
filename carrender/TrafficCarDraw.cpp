// Drawing a traffic car: the car draw reduced for cars seen in numbers. Coarser levels come
// sooner, only the ground grid shadow is drawn, the wheels and the licence plate leave the part
// loop and the wheels are drawn plainly (no camber, spinners, brakes or tire masks).
#include "carrender/CarDraw.h"

#include "base/FrameMalloc.h"
#include "base/StringHash.h"
#include "carrender/CarRenderInfo.h"
#include "carrender/CarShadow.h"
#include "cars/parts/CarSlots.h"
#include "race/world/Car.h"
#include "render/engine/RenderOptions.h"
#include "render/lighting/eLightContext.h"
#include "render/passes/RenderFrame.h"
#include "render/passes/RenderPassLinks.h"
#include "render/views/Camera.h"
#include "render/views/eView.h"

#include <cstring>

static const float kTrafficSizeRadius = 3.0f;
// Level n is kept while the car is at least entry n pixels; the closing 0 stops the walk at level
// 3 for any size of 0 or more.
static const int kTrafficLevelSizes[4] = {40, 20, 10, 0};
static const int kSmallestTrafficSize = 4;
static const int kSmallCarSize = 18;
static const int CARSLOT_LICENSE_PLATE = 33;

// Steps both levels down the size table together, each from its own minimum. At 25 pixels from
// level 0 the car fails 40, passes 20 and takes level 1; at 7 it ends at 3. The wheel level is not
// limited here, so the caller caps it.
int ChooseTrafficDetailLevel(int pixels, int minDetail, int wheelMinDetail, int *wheelLevel)
{
    int level = minDetail, wheel = wheelMinDetail;
    while (level >= 0 && level <= 3 && pixels < kTrafficLevelSizes[level])
    {
        level++;
        wheel++;
    }
    *wheelLevel = wheel;
    return level > 3 ? 3 : level;
}

uint32_t TrafficRenderFlags(uint32_t flags, int pixels)
{
    return flags | 0x800u | 0x8000u | (pixels < kSmallCarSize ? 0x1u : 0u);
}

static void DrawPart(eView *view, const eModel *model, const bMatrix4 *matrix, eLightContext *light, uint32_t flags)
{
    // Empty slots may be passed in: a model that is null or has no solid is skipped.
    if (model != nullptr && model->Solid != nullptr) view->RenderModel(model, matrix, light, flags);
}

// The traffic models' paint ("CARSKIN" and "CARSKIN_CARBONFIBRE" alike) and window materials
// take the car's.
static void BindTrafficMaterials(const CarRenderInfo *info, const eModel *model)
{
    static const uint32_t windshield = bStringHash("WINDSHIELD");
    if (model == nullptr) return;
    model->SetMaterial(0xD6D6080Au, info->PaintMaterial);
    model->SetMaterial(0xA7366AE6u, info->PaintMaterial);
    model->SetMaterial(windshield, info->WindowMaterial);
}

// Runs from cheap tests to costly steps: the size, the frame memory and the box test may each end
// the draw before any lighting is built. The unnamed parameters are ignored.
void TrafficCarRender(CarRenderInfo *info, eView *view, const eLightMaterial *, const bVector3 *position,
                      const bMatrix4 *matrix, bMatrix4 *wheels1, bMatrix4 *, bMatrix4 *, uint32_t flags, int,
                      int reflection, int wheelMinDetail, int minDetail)
{
    const bool inFrontEnd = eIsInFrontEnd();
    const bool racing = eIsRacing();
    // 1. The projected size.
    int pixels = (int)view->GetProjectedSizeAt(*position, kTrafficSizeRadius);
    // In view mode 3 a car of 50 pixels counts as 35, and no level finer than 1 is used for body
    // or wheels.
    if (eGetViewMode() == 3 && !inFrontEnd)
    {
        pixels = (int)((float)pixels * 0.7f);
        minDetail = wheelMinDetail = 1;
    }
    if (pixels < kSmallestTrafficSize) return;
    // 2. Frame memory.
    eLightContext *light = (eLightContext *)FrameMalloc(sizeof(eLightContext));
    bMatrix4 *m = (bMatrix4 *)FrameMallocMatrices(4);
    if (light == nullptr || m == nullptr) return;
    bMatrix4 &d = m[0], &lightMatrix = m[1], &p = m[2];
    // 3.
    bCopyMatrixRowsSetPosition(&d, *matrix, *position);
    if (view->GetVisibleState(info->BoxMin, info->BoxMax, &d) == VIEW_OUTSIDE) return;
    // 4. Lighting, without the car's own lights.
    Car *car = info->GetCar();
    bCopyMatrixRowsSetPosition(&lightMatrix, car != nullptr ? *car->GetRenderMatrix((int)view->ViewIndex) : d, *position);
    memset(light, 0, sizeof(*light));
    // The car's own light group is taken out while its light context is filled and put back after;
    // both calls have the same condition and must stay paired, with no return between them.
    if (racing && info->Lights.Registered) eRemoveDynamicLight(&info->Lights.Group);
    bMatrix4 viewMatrix;
    eCopyViewMatrix(&viewMatrix, view);
    const bVector3 eye = view->GetCamera() != nullptr ? view->GetCamera()->position.Vec3() : bVector3(0, 0, 0);
    eLightContext::Init(light, eGetDefaultLightRig(), &lightMatrix, &viewMatrix, eye, view);
    if (racing && info->Lights.Registered) eAddDynamicLight(&info->Lights.Group);
    for (int i = 0; i < 4; i++) info->LightColour[i] = light->KeyColours[0][i];
    // 5, 6.
    const uint32_t renderFlags = TrafficRenderFlags(flags, pixels);
    int wheelLevel = 0;
    int level = ChooseTrafficDetailLevel(pixels, minDetail, wheelMinDetail, &wheelLevel);
    // Level 3 would leave the wheels out below, so a car with no flagged wheel and a visible
    // effect point 10 is held at 2. The point is read before step 7 updates it.
    if (level == 3 && car != nullptr && car->GetFlaggedWheelCount() == 0 && info->EffectPoints[10].Visible) level = 2;
    // 7. The effect points seen from the camera, in the car's space.
    bMatrix4 inverse;
    bInvertMatrix(&inverse, d);
    bVector3 cameraLocal;
    bMulMatrixVector3(&cameraLocal, inverse, eye);
    CarEffectPoints::Update(info->EffectPoints, cameraLocal, car != nullptr ? car->GetDriverWord() : 0);
    // 8.
    p = d;
    // Parts and wheels are drawn from this copy, raised 0.01; the shadow keeps the unraised
    // matrix.
    p.v3.z += 0.01f;
    // 9. The ground grid only (with the neon's glow).
    if (!reflection && TheRenderOptions.CarShadowEnable != 0)
        DrawCarShadows(info, view, d, nullptr, level, inFrontEnd, (float)pixels, true);
    // 10. The parts, but the wheels and the plate.
    const RideInfo &ride = info->GetRide();
    for (int slot = 0; slot < CAR_RENDER_SLOTS; slot++)
    {
        if (slot == CARSLOT_FRONT_WHEEL || slot == CARSLOT_REAR_WHEEL || slot == CARSLOT_LICENSE_PLATE) continue;
        if (!ride.IsVisible(slot)) continue;
        const eModel *model = info->PartModels[slot][0][level];
        // The second model of a slot stands in when the first has none at this level.
        if (model == nullptr) model = info->PartModels[slot][1][level];
        BindTrafficMaterials(info, model);
        DrawPart(view, model, &p, light, renderFlags);
    }
    // 11. The wheels.
    if (!ride.IsVisible(CARSLOT_FRONT_WHEEL) || level > 2 || wheels1 == nullptr) return;
    bMatrix4 *w = (bMatrix4 *)FrameMallocMatrices(4);
    eLightContext *contexts = (eLightContext *)FrameMalloc(4 * sizeof(eLightContext));
    if (w == nullptr || contexts == nullptr) return;
    const int wl = wheelLevel > 2 ? 2 : wheelLevel;
    BindCarRimMaterials(info, info->PartModels[CARSLOT_FRONT_WHEEL][0][wl], info->PartModels[CARSLOT_REAR_WHEEL][0][wl]);
    for (int i = 0; i < 4; i++)
    {
        if (!info->EffectPoints[i].Visible || (car != nullptr && car->Body.wheelPresent[i] == 0)) continue;
        const float r = info->WheelRadius[i], hub = info->WheelHubOffsets[i][0];
        bMatrix4 a, b, turn;
        bIdentity(&a);
        bIdentity(&b);
        bIdentity(&turn);
        // The model is scaled along y by r / 0.184: 0.23 gives 1.25, and 0 leaves it unscaled.
        a.v1.y = (r != 0.0f ? r : 0.184f) / 0.184f;
        a.v3.y = -(r * 0.5f);
        // The hub offset changes sign and loses half of r: 0.75 with r = 0.2 gives -0.65, and
        // -0.75 gives 0.65.
        b.v3.y = hub < 0.0f ? -(hub + r * 0.5f) : -(hub - r * 0.5f);
        if (IsCarWheelOnTheLeft(hub, i))
        {
            // Negating x and y together is a half turn about z, not a mirroring, so the winding of
            // the triangles is kept.
            turn.v0.x = -1.0f;
            turn.v1.y = -1.0f;
        }
        // As in the car draw, the wheel stands across the car at its hub offset alone.
        bMatrix4 placed = wheels1[i];
        placed.v3.y = 0.0f;
        // Row vectors: the factors act from left to right. a and b follow the wheel's rotation, so
        // they scale and shift along the car's y and not along the turned wheel's.
        bMatrix4Multiply(&w[i], turn, placed);
        bMatrix4Multiply(&w[i], w[i], a);
        bMatrix4Multiply(&w[i], w[i], b);
        bMatrix4Multiply(&w[i], w[i], p);
        const int slot = i < 2 ? CARSLOT_FRONT_WHEEL : CARSLOT_REAR_WHEEL;
        const eModel *model = info->PartModels[slot][0][wl];
        if (wl == 0 && i >= 2 && LightFacing(w[i], view) < 0.0f) model = info->PartModels[slot][0][1];
        eLightContext *context = &contexts[i];
        // A wheel whose own light context cannot be filled is lit by the body's.
        if (!eLightContext::Init(context, eGetDefaultLightRig(), &w[i], &viewMatrix, eye, view)) context = light;
        DrawPart(view, model, &w[i], context, renderFlags);
    }
}
