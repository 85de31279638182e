// Drawing one car in one view from its render data: the level of detail from its projected
// size, its lighting, its shadow and neon ground glow, its body parts with their swaps and
// paints, the opening parts, the parts mounted at markers, the wheels, the engine bay and the
// trunk installation.
#include "base/FrameMalloc.h"
#include "base/StringHash.h"
#include "base/WorldTime.h"
#include "base/bAngle.h"
#include "carrender/CarDraw.h"
#include "carrender/CarPartMotion.h"
#include "carrender/CarRenderInfo.h"
#include "carrender/CarRenderShowcaseLinks.h"
#include "carrender/CarShadow.h"
#include "cars/ride/CarPartDamage.h"
#include "race/coordinator/Player.h"
#include "race/world/Car.h"
#include "render/engine/RenderOptions.h"
#include "render/engine/ePoly.h"
#include "render/lighting/eLightContext.h"
#include "render/packs/TextureInfo.h"
#include "render/passes/MeshRender.h"
#include "render/passes/RenderFrame.h"
#include "render/passes/RenderPassLinks.h"
#include "render/views/Camera.h"
#include "render/views/CameraMover.h"
#include "render/views/eView.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

// Render takes a car through a fixed run of steps, with early exits for a car that is too small,
// out of view or around the camera. It settles one car matrix, one light context and one detail
// level, and the later steps build on these. Matrices of moving parts are kept while the body is
// drawn, so that the plate, spoiler and mirrors can follow them. Wheel light contexts are likewise
// kept for the brakes. Matrices and contexts handed to the draws come from frame memory, and
// running out of it drops parts rather than failing.
int gCarTireMaskDraws = 0;

namespace
{
const float kSizeRadius = 3.0f;
// Smallest projected size for levels 0 to 2. The last 0 is a floor that ChooseCarDetailLevel does
// not reach, as its loop ends at level 3.
const int kLevelSizes[4] = {40, 30, 20, 0};

int PartLevel(const RideInfo &ride, int slot)
{
    // An empty slot reads as level 0, the same as a part of level 0, so tests for ">= 1" need no
    // null check.
    const CarPart *p = ride.GetPart(slot);
    return p != nullptr ? p->GetUpgradeLevel() : 0;
}

// The damage zone whose part is drawn in a slot; -1 for none.
// The opening part that moves a slot's model: 0 hood, 1 trunk, 2 left door, 3 right door.
int AnimationIndexOfSlot(int slot, int carType)
{
    // The result indexes moving[] in Render and is the part number given to the GetCarPart calls;
    // -1 means the slot stays fixed to the body.
    switch (slot)
    {
    case CARSLOT_HOOD: case CARSLOT_HOOD_UNDER: return 0;
    case 10: case 26: return 1;
    case 54: return IsCarTypeSet2(carType) ? 1 : -1;
    case CARSLOT_DOOR_LEFT: case 19: case 21: case 55: case 59: return 2;
    case 18: case 20: case 22: case 56: case 60: return 3;
    default: return -1;
    }
}

// The matrix of a moving part: its animated pose about its pivot, in the car.
bool MovingPartMatrix(uint32_t key, int anim, int side, const eModel *model, const bMatrix4 &carMatrix,
                      const bMatrix4 &partMatrix, bMatrix4 *out)
{
    bMatrix4 rest, now;
    int style = 0;
    // On false, out is left unwritten and the caller must supply a matrix itself, as Render does
    // with partMatrix.
    if (!GetCarPartMatrices(key, anim, side, &rest, &now, &style) || model->Solid == nullptr) return false;
    const bVector3 pivot(model->Solid->Sphere[0], model->Solid->Sphere[1], model->Solid->Sphere[2]);
    const bVector3 q(pivot.x - rest.v3.x, pivot.y - rest.v3.y, pivot.z - rest.v3.z);
    const bVector3 tA(now.v3.x - rest.v3.x, now.v3.y - rest.v3.y, now.v3.z - rest.v3.z);
    // The translations of the animated and the inverted rest pose are cleared so that these two
    // only turn the part; its travel comes from tA, the difference between the two positions.
    bMatrix4 a = now, r, inverseCar, t;
    a.v3 = bVector4(0, 0, 0, 1);
    bInvertMatrix(&r, rest);
    r.v3 = bVector4(0, 0, 0, 1);
    // The rest turn is undone first for the hood always, for the trunk never, and for the doors
    // only in styles 1 and 3 to 6.
    const bool useRest = anim == 0 || (anim >= 2 && (style == 1 || (style >= 3 && style <= 6)));
    // Matrices apply from left to right here. The part is first brought into car space, which
    // keeps the small lift of partMatrix, then shifted by q, turned, shifted back by q plus its
    // travel, and finally put into the world by the car matrix.
    bInvertMatrix(&inverseCar, carMatrix);
    bMatrix4Multiply(out, partMatrix, inverseCar);
    bIdentity(&t);
    t.v3 = bVector4(q.x, q.y, q.z, 1);
    bMatrix4Multiply(out, *out, t);
    if (useRest) bMatrix4Multiply(out, *out, r);
    bMatrix4Multiply(out, *out, a);
    t.v3 = bVector4(tA.x - q.x, tA.y - q.y, tA.z - q.z, 1);
    bMatrix4Multiply(out, *out, t);
    bMatrix4Multiply(out, *out, carMatrix);
    return true;
}

int ZoneOfSlot(int slot)
{
    // Only slots that belong to one zone are listed. The upgraded mirrors have a zone for each
    // side, 0 and 1, which Render tests by side instead.
    switch (slot)
    {
    case CARSLOT_WING_MIRROR: return 0;
    case CARSLOT_EXHAUST: return 2;
    case 10: return 3;
    case CARSLOT_DOOR_LEFT: return 4;
    case 18: return 5;
    default: return -1;
    }
}

bool IsZoneDamaged(const CarPartDamage *damage, int zone)
{
    // A car without a damage record counts as undamaged.
    return damage != nullptr && damage->IsZoneDamaged(zone);
}

void DrawModel(eView *view, const eModel *model, const bMatrix4 *matrix, eLightContext *light, uint32_t flags)
{
    // Absent models are passed over here, so callers may hand in table entries unchecked.
    if (model != nullptr && model->Solid != nullptr) view->RenderModel(model, matrix, light, flags);
}

// The top value is 254, not 255: 300 and 255 both give 254, and -5 gives 0.
uint8_t ClampChannel(int v) { return (uint8_t)(v <= 0 ? 0 : (v > 254 ? 254 : v)); }

// Builds a colour word byte by byte as base + c * delta, with flicker added to the top byte, the
// alpha, alone. The clamped alpha is also returned through alphaOut for the ground glow.
uint32_t NeonWord(uint32_t base, uint32_t delta, float c, int flicker, int *alphaOut)
{
    int ch[4];
    for (int i = 0; i < 4; i++)
    {
        const int b = (int)(base >> (8 * i) & 0xFF);
        // Delta bytes are signed, so a channel can darken: base 100 with delta 0xF0 (-16) and c
        // 0.5 gives 100 - 8 = 92.
        const int d = (int)(int8_t)(delta >> (8 * i) & 0xFF);
        ch[i] = b + (int)(c * (float)d);
    }
    ch[3] += flicker;
    uint32_t word = 0;
    for (int i = 0; i < 4; i++) word |= (uint32_t)ClampChannel(ch[i]) << (8 * i);
    *alphaOut = ClampChannel(ch[3]);
    return word;
}

// A wheel's rotation followed by a camber turn about x (16-bit angle), its translation kept.
void ApplyCamber(bMatrix4 *m, int angle)
{
    if (angle == 0) return;
    bMatrix4 tilt;
    bIdentity(&tilt);
    tilt.v1 = bVector4(0, bCos(angle), bSin(angle), 0);
    tilt.v2 = bVector4(0, -bSin(angle), bCos(angle), 0);
    // The multiplication turns the translation row too, so it is saved before and put back after.
    const bVector4 t = m->v3;
    bMatrix4Multiply(m, *m, tilt);
    m->v3 = t;
}

// A wheel model's matrix: scaled to its radius, turned a half turn for a left wheel, placed by the
// wheel's matrix, pushed out by offset, in the car.
void WheelMatrix(const CarWheelAdjust &adjust, bool left, const bMatrix4 &placed, float offset, const bMatrix4 &partMatrix,
                 bMatrix4 *out)
{
    // The order matters: stretch and lift along y, half turn, the wheel's own matrix, the offset
    // along y, then the car. The offset comes after the half turn, so its sign has to suit the
    // wheel's side already, while the lift is flipped by the turn.
    bMatrix4 a, h, b;
    bIdentity(&a);
    bIdentity(&h);
    bIdentity(&b);
    // Only y is scaled; x and z keep the model's size.
    a.v1.y = adjust.Scale;
    a.v3.y = adjust.Lift;
    if (left)
    {
        // Negating both x and y is a rotation and not a mirroring, so the model's triangles keep
        // their winding.
        h.v0.x = -1.0f;
        h.v1.y = -1.0f;
    }
    b.v3.y = offset;
    bMatrix4Multiply(out, a, h);
    bMatrix4Multiply(out, *out, placed);
    bMatrix4Multiply(out, *out, b);
    bMatrix4Multiply(out, *out, partMatrix);
}

// The material names the draw binds, hashed once.
struct CarMaterialNames
{
    uint32_t CarSkin, Windshield, CarSkinCarbon, ExhaustTip, Mirror, Caliper;
};
const CarMaterialNames &MaterialNames()
{
    // A function-local static: the names are hashed on the first call and the same struct is
    // returned afterwards.
    static const CarMaterialNames names = {bStringHash("CARSKIN"),     bStringHash("WINDSHIELD"),
                                           bStringHash("CARSKIN_CARBONFIBRE"), bStringHash("EXHAUST_TIP"),
                                           bStringHash("MIRROR"),      bStringHash("CALIPER")};
    return names;
}
const uint32_t kCaliperMaterial2 = 0xA3186E2Bu;
const uint32_t kAudioTrimMaterial = 0x5BE72F1Cu;

// A material, or the paint when the car has none of its own.
const eLightMaterial *OrPaint(const eLightMaterial *m, const CarRenderInfo &info)
{
    return m != nullptr ? m : info.PaintMaterial;
}

// The paint, window and carbon bindings of a body part: slots 1, 2, 9 and 10 turn to carbon by
// their own carbon flag, the wide body and its doors by the wide body's.
void BindBodyMaterials(const CarRenderInfo &info, int slot, const eModel *model)
{
    const CarMaterialNames &n = MaterialNames();
    // Slots without a carbon flag of their own keep -1 and take the paint for CARSKIN.
    int flag = -1;
    switch (slot)
    {
    case 1: flag = 0; break;
    case 2: flag = 1; break;
    case 9: flag = 3; break;
    case 10: flag = 4; break;
    case 6: case 17: case 18: flag = 5; break;
    default: break;
    }
    const bool carbon = flag >= 0 && info.CarbonFlags[flag] != 0;
    model->SetMaterial(n.CarSkin, carbon ? info.CarbonMaterial : info.PaintMaterial);
    model->SetMaterial(n.Windshield, info.WindowMaterial);
    // This name follows flag 2 whatever the slot, so a part can carry a carbon area while its
    // CARSKIN stays painted.
    model->SetMaterial(n.CarSkinCarbon, info.CarbonFlags[2] != 0 ? info.CarbonMaterial : info.PaintMaterial);
}

float Reduced(float x)
{
    const float twoPi = 6.2831853f;
    // Takes off whole turns so that the sine gets a small argument; 20 becomes 20 - 3 * 6.283 =
    // 1.15. The cast truncates, so a negative input stays negative.
    return x - twoPi * (float)(int)(x / twoPi);
}
} // namespace

// Steps to coarser levels while the size is below the level's threshold. From minDetail 0 a size
// of 25 passes 40 and 30 but not 20, giving level 2. minDetail must not be negative, as it indexes
// the table. The wheel level moves by the same number of steps but is not capped: wheelMinDetail 1
// with three steps gives 4, so the caller has to limit it.
int ChooseCarDetailLevel(int size, int minDetail, int wheelMinDetail, bool showcase, int *wheelLevel)
{
    int level = minDetail, wheel = wheelMinDetail;
    while (level < 3 && size < kLevelSizes[level])
    {
        level++;
        wheel++;
    }
    // A showcase overrides both the size and the minimum levels with the finest models.
    if (showcase) level = wheel = 0;
    if (wheelLevel != nullptr) *wheelLevel = wheel;
    return level > 3 ? 3 : level;
}

// 0 on the ground, rising evenly to 1 at 3 units and above; 1.5 gives 0.5. The neon takes 1 minus
// this, so its ground glow dies out as the car leaves the road.
float CarHeightFade(float h)
{
    if (h <= 0.0f) return 0.0f;
    return h < 3.0f ? h / 3.0f : 1.0f;
}

// Computes the pulsing tube colours and, from the body set, the ground glow. t is in seconds, up
// is the height part of the car's up axis and fade is the result of CarHeightFade. Without a neon
// part of level 1 or more in some set, the words stay untouched.
void ComputeCarNeonWords(CarRenderInfo *info, float t, float up, float fade)
{
    const RideInfo &ride = info->GetRide();
    bool any = false;
    for (int n = 0; n < CAR_NEON_SETS; n++) any = any || PartLevel(ride, CARSLOT_NEON + n) >= 1;
    if (!any) return;
    const float a = std::fabs(std::sin(Reduced(6.1f * t))), b = std::fabs(std::sin(Reduced(7.2f * t)));
    const float c = std::fabs(std::sin(Reduced(4.7f * t)));
    // The product is at most 1.2 and is truncated, so flicker is 0 or 1: it adds one alpha step
    // near the peaks of both waves.
    const int flicker = (int)(a * b * 1.2f);
    int alpha = 0;
    const CarNeonColour &neon = info->Neon[CAR_NEON_BODY];
    info->Neon[CAR_NEON_BODY].Tube = NeonWord(neon.Base, neon.Delta, c, flicker, &alpha);
    // A car on its side or roof has up at or below 0 and casts no glow.
    const float k = (up < 0.0f ? 0.0f : (up > 1.0f ? 1.0f : up)) * (1.0f - fade);
    // Truncated before the multiplication, so the glow moves in steps of 4: alpha 40 with k 0.5
    // gives 80, while alpha 100 with k 1 gives 400 and is capped at 255.
    int glow = 4 * (int)((float)alpha * k);
    glow = glow > 255 ? 255 : glow;
    // The ground glow takes the tube's colour bytes and replaces only the alpha.
    info->NeonGroundGlow = (info->Neon[CAR_NEON_BODY].Tube & 0x00FFFFFFu) | (uint32_t)glow << 24;
    for (int n = 1; n < CAR_NEON_SETS; n++)
        if (ride.GetPart(CARSLOT_NEON + n) != nullptr)
            info->Neon[n].Tube = NeonWord(info->Neon[n].Base, info->Neon[n].Delta, c, flicker, &alpha);
}

// Binds the three rim material names of both wheel models to one material. A car without a rim
// material leaves the models' bindings as they are.
void BindCarRimMaterials(const CarRenderInfo *info, const eModel *front, const eModel *rear)
{
    if (info->RimMaterial == nullptr) return;
    static const uint32_t rims[3] = {0x22719FA9u, 0xFD102A92u, 0x12049251u};
    for (const eModel *model : {front, rear})
        if (model != nullptr)
            for (uint32_t hash : rims) model->SetMaterial(hash, info->RimMaterial);
}

// Points the 20 light entries of the body, carbon and kit tables, indices 26 to 45, at the
// textures for the present brake state. Render calls it before drawing parts, so a brake light
// change shows in the same draw.
void CarRenderInfo::RefreshLightReplacements()
{
    // Used as an index offset: the braking texture's hash stands one word after the unlit one, as
    // h[179] after h[178]. A ride without a car in the world counts as not braking.
    const int braking = TheCar != nullptr && TheCar->BrakeLight != 0 ? 1 : 0;
    const uint32_t *h = TextureHashes.Words;
    const uint32_t values[20] = {h[173], h[173], h[178 + braking], h[178 + braking], h[184], h[176], h[176],
                                 h[181 + braking], h[181 + braking], h[184], h[173], h[173], h[178 + braking],
                                 h[178 + braking], h[184], h[176], h[176], h[181 + braking], h[181 + braking], h[184]};
    eReplacementTexture *tables[3] = {BodyReplacements, CarbonReplacements, KitCarbonReplacements};
    for (eReplacementTexture *t : tables)
        for (int i = 0; i < 20; i++)
        {
            // The old hash is compared before it is overwritten. Only a changed entry is marked
            // for a new look-up; an unchanged one keeps the texture it already has.
            eReplacementTexture &r = t[26 + i];
            if (r.Replacement != values[i]) r.Texture = EREPLACEMENT_LOOK_UP;
            r.Replacement = values[i];
        }
}

// Draws the car into one view. rotation and position place it, while wheels1, brakes and wheels3
// hold four matrices each in car space for wheels, callipers and spinners, and a null one leaves
// its group out. A nonzero reflection asks for the car mirrored at road height, without shadow or
// neon update. Leaving early is normal here, so code that must run for every car cannot be put at
// the end.
void CarRenderInfo::Render(eView *view, const eLightMaterial *, const bVector3 *position, const bMatrix4 *rotation,
                           bMatrix4 *wheels1, bMatrix4 *brakes, bMatrix4 *wheels3, uint32_t flags, int, int reflection,
                           int wheelMinDetail, int minDetail)
{
    const RideInfo &ride = *Ride;
    const uint32_t key = GetCarTypeKey();
    // 1. Opening parts.
    bool moving[4];
    for (int i = 0; i < 4; i++) moving[i] = IsCarPartMoving(key, i);
    // A closed part has amount 0, which later turns the light of its bay down to nothing.
    const float hoodAmount = moving[0] ? GetCarPartOpenAmount(key, 0) : 0.0f;
    const float trunkAmount = moving[1] ? GetCarPartOpenAmount(key, 1) : 0.0f;
    // 2-4. The projected size.
    const bool inFrontEnd = eIsInFrontEnd();
    const bool racing = eIsRacing();
    int size = (int)view->GetProjectedSizeAt(*position, kSizeRadius);
    // In this view mode cars count as smaller and start no finer than level 1: a size of 50
    // becomes 35, and level 1 stays, as 35 is not below 30. It must precede the size test below,
    // which then drops a size of 5 as 3.
    if (eGetViewMode() == 3 && !inFrontEnd)
    {
        size = (int)((float)size * 0.7f);
        minDetail = wheelMinDetail = 1;
    }
    // Tested before frame memory is taken, so a tiny car costs none.
    if (size <= 3) return;
    // 5. Frame memory.
    eLightContext *light = (eLightContext *)FrameMalloc(sizeof(eLightContext));
    bMatrix4 *m = (bMatrix4 *)FrameMallocMatrices(4);
    if (light == nullptr || m == nullptr) return;
    bMatrix4 &carMatrix = m[0], &lightMatrix = m[1], &partMatrix = m[2], &shadowMatrix = m[3];
    // 6. The car matrix, mirrored below the road in a reflection.
    bVector3 p = *position;
    // The car's own height stands in for the ground when there is no car in the world or the
    // collider finds no surface. Mirroring then changes nothing and the height fade is 0.
    float ground = p.z;
    int found = 0;
    if (TheCar != nullptr) ground = TheCar->Collider.GetWorldHeight(p, nullptr, nullptr, &found);
    if (!found) ground = p.z;
    // Only the height is mirrored: a car at 10.5 over ground at 10 is drawn at 9.5, with its
    // rotation kept.
    if (reflection && !inFrontEnd) p.z = 2.0f * ground - p.z;
    bCopyMatrixRowsSetPosition(&carMatrix, *rotation, p);
    // 7.
    if (view->GetVisibleState(BoxMin, BoxMax, &carMatrix) == VIEW_OUTSIDE) return;
    // 8. Lighting.
    bCopyMatrixRowsSetPosition(&lightMatrix, TheCar != nullptr ? *TheCar->GetRenderMatrix((int)view->ViewIndex) : *rotation,
                               *position);
    memset(light, 0, sizeof(*light));
    // The car's own lights are taken out while its light context is built, so that they do not
    // light the car itself, and put back right after. No return may come between the two, or the
    // lights would stay out.
    if (racing && Lights.Registered) eRemoveDynamicLight(&Lights.Group);
    bMatrix4 viewMatrix;
    eCopyViewMatrix(&viewMatrix, view);
    // A view without a camera is treated as looking from the origin.
    const bVector3 eye = view->GetCamera() != nullptr ? view->GetCamera()->position.Vec3() : bVector3(0, 0, 0);
    eLightContext::Init(light, eGetDefaultLightRig(), &lightMatrix, &viewMatrix, eye, view);
    if (racing && Lights.Registered) eAddDynamicLight(&Lights.Group);
    for (int i = 0; i < 4; i++) LightColour[i] = light->KeyColours[0][i];
    RefreshLightReplacements();
    // 9, 10.
    const CarPartDamage *damage = TheCar != nullptr ? TheCar->Damage : nullptr;
    int wheelLevel = 0;
    int level = ChooseCarDetailLevel(size, minDetail, wheelMinDetail, ShowcaseIsActive(), &wheelLevel);
    // These points were filled by an earlier draw, since the update comes further down; a visible
    // point 10 keeps a far car without flagged wheels at level 2, where its wheels are still
    // drawn.
    if (level == 3 && TheCar != nullptr && TheCar->GetFlaggedWheelCount() == 0 && EffectPoints[10].Visible) level = 2;
    if (size < 18) flags |= 0x1;
    if (level >= 1) flags |= 0x800;
    if (racing) flags |= 0x8000;
    // 11. A camera inside the car.
    bMatrix4 inverse;
    // Brings the eye into car space, for the box test below and for the visibility of the effect
    // points.
    bInvertMatrix(&inverse, carMatrix);
    bVector3 cameraLocal;
    bMulMatrixVector3(&cameraLocal, inverse, eye);
    // Measured from the unmirrored position, so a reflection has the same distance as the real
    // car.
    const bVector3 toCar = eye - *position;
    const float dist = std::sqrt(toCar.x * toCar.x + toCar.y * toCar.y + toCar.z * toCar.z);
    if (level == 0 && dist < 4.0f && view->ViewIndex == 1)
    {
        // The camera is tested as if it were 0.5 higher: with a box from 0 to 1.4, heights from
        // -0.5 to 0.9 count as inside. The whole car is then left out, shadow included.
        const bVector3 c(cameraLocal.x, cameraLocal.y, cameraLocal.z + 0.5f);
        if (c.x >= BoxMin.x && c.x <= BoxMax.x && c.y >= BoxMin.y && c.y <= BoxMax.y && c.z >= BoxMin.z && c.z <= BoxMax.z)
            return;
    }
    // 12. Which wheels, brakes and ends the camera sees, with the front wheels turned by the steering.
    // The mirrored car of a road reflection is seen from below the road: its draw leaves the
    // points as the view's last ordinary draw saw them (else the reflection, drawn first, would
    // choose the view's level and hide its wheels).
    if (!reflection) CarEffectPoints::Update(EffectPoints, cameraLocal, TheCar != nullptr ? TheCar->GetDriverWord() : 0);
    // 13.
    partMatrix = carMatrix;
    // Parts are drawn 0.01 higher than carMatrix, which stays as it was for the shadow and the
    // glow.
    partMatrix.v3.z += 0.01f;
    // 14-16. Shadow, fade and neon (none for the mirrored car).
    if (!reflection)
    {
        // The showroom has no height fade, so the glow stands at full strength there.
        const float fade = inFrontEnd ? 0.0f : CarHeightFade(carMatrix.v3.z - ground);
        if (TheRenderOptions.CarShadowEnable != 0)
        {
            // A showcase shot is a still picture: the neon does not pulse.
            const float t = GetShowcaseKind() != 0 ? 1.0f : (float)gWorldTime.Ticks4000 * 0.00025f;
            // Comes before the shadow call, as the ground glow must be up to date for it. The
            // engine and trunk lighting further down read the tube words too.
            ComputeCarNeonWords(this, t, carMatrix.v2.z, fade);
            // The shadows are drawn pulled toward the camera: 0.104 behind the race camera, 0.023
            // while player 1 looks through any other camera.
            const Player *first = gPlayers[0];
            // A missing first player or camera mover counts as the race camera.
            const bool raceCamera = first == nullptr || first->cameraMover == nullptr ||
                                    first->cameraMover->kind == CAMERA_MOVER_CHASE;
            BuildShadowDrawMatrix(view, carMatrix.v3.Vec3(), dist, ShadowCameraPull(raceCamera), &shadowMatrix);
            DrawCarShadows(this, view, carMatrix, &shadowMatrix, level, inFrontEnd, (float)size);
        }
    }
    // 17. Body parts.
    static const bool laterSteps[CAR_RENDER_SLOTS] = {false, false, false, true, true, false, false, true, false, false,
                                                      false, false, true,  true, false, false, true, false, false, false,
                                                      false, false, false, false, false, false, false, true, true, true,
                                                      true,  true,  true,  true, true,  true,  true, true,  true,  true,
                                                      true,  true,  true,  true, true,  true,  true};
    const int carType = ride.GetCarType();
    // Read once for the slots 19 to 22 below, which show when their door is damaged as well as
    // when it moves.
    const bool doorDamaged[2] = {IsZoneDamaged(damage, 4), IsZoneDamaged(damage, 5)};
    // The trunk's and doors' matrices of this draw while they move (the plate and mirrors ride on them).
    bMatrix4 *openMatrix[3] = {nullptr, nullptr, nullptr};
    for (int i = 0; i < CAR_RENDER_SLOTS; i++)
    {
        // Marked slots are left to the mounted parts, wheels, brakes, engine and trunk steps, and
        // would be drawn twice without this.
        if (laterSteps[i]) continue;
        for (int s = 0; s < CAR_MODEL_SETS; s++)
        {
            const eModel *model = PartModels[i][s][level];
            // A set without a level 0 model counts as not fitted, even if a coarser model is
            // there.
            if (PartModels[i][s][0] == nullptr || model == nullptr) continue;
            const bool visible = ride.IsVisible(i);
            // IsVisible is only the starting answer. Some cases below narrow it, while 9, 19 to
            // 22, 25 and 26, and 8 on roof spoiler types, replace it with a test of their own.
            bool draw = visible;
            switch (i)
            {
            case 1: case 2: case 10: case 11: draw = visible && level <= 2; break;
            case 8:
                // On these types the roof part decides which set is shown: an upgraded roof leaves
                // out set 0, otherwise set 1 is left out.
                if (IsRoofSpoilerCarType(carType))
                    draw = PartLevel(ride, CARSLOT_ROOF) >= 1 ? s != 0 : s != 1;
                break;
            // The second set is drawn only at the finest level.
            case 9: draw = level <= 2 && (s == 0 || level == 0); break;
            case 17: case 18: draw = visible && !(level > 2 && PartLevel(ride, CARSLOT_WIDE_BODY) >= 1); break;
            // Shown only close up and when the left door moves or is damaged, or in the showroom;
            // the next case does the same for the right door.
            case 19: case 21: draw = level == 0 && (moving[2] || doorDamaged[0] || inFrontEnd); break;
            case 20: case 22: draw = level == 0 && (moving[3] || doorDamaged[1] || inFrontEnd); break;
            case 25: draw = moving[0]; break;
            case 26: draw = level == 0 && (moving[1] || (inFrontEnd && IsCarTypeSet2(carType))); break;
            default: break;
            }
            if (!draw) continue;
            BindBodyMaterials(*this, i, model);
            int zone = ZoneOfSlot(i);
            if (i == 19) zone = 4;
            if (i == 20) zone = 5;
            // A damaged zone's part is not drawn here. As this comes before the moving branch,
            // such a door or trunk lid also leaves its openMatrix null, and whatever rides on it
            // falls back to the body.
            if (zone >= 0 && IsZoneDamaged(damage, zone) && i != 19 && i != 20) continue;
            const int anim = AnimationIndexOfSlot(i, carType);
            if (anim >= 0 && moving[anim])
            {
                const int side = i == CARSLOT_HEADLIGHT && VertSplitHood ? 1 : s;
                bMatrix4 *moved = (bMatrix4 *)FrameMallocMatrices(1);
                // Without frame memory the rest of the car is given up.
                if (moved == nullptr) return;
                // A part without animation matrices is drawn in its closed place.
                if (!MovingPartMatrix(key, anim, side, model, carMatrix, partMatrix, moved)) *moved = partMatrix;
                // Kept for the mounted parts drawn later. When both sets of a slot are drawn, the
                // matrix of the second one stays.
                if (i == 10) openMatrix[0] = moved;
                if (i == CARSLOT_DOOR_LEFT) openMatrix[1] = moved;
                if (i == 18) openMatrix[2] = moved;
                DrawModel(view, model, moved, light, flags);
                continue;
            }
            DrawModel(view, model, &partMatrix, light, flags);
        }
    }
    // 18. Mounted parts.
    bMatrix4 quarter;
    // A quarter turn about y, applied in the model's own space before the marker's matrix; the
    // exhaust tips and the plate use it.
    bIdentity(&quarter);
    quarter.v0 = bVector4(0, 0, -1, 0);
    quarter.v2 = bVector4(1, 0, 0, 0);
    // Places a model at a marker relative to base, which is the body or an open part. A null
    // marker means base's own origin. The result is null when frame memory runs out, so callers
    // must check it.
    auto atMarker = [&](const ePositionMarker *marker, const bMatrix4 &base, bool turn) -> bMatrix4 * {
        bMatrix4 *out = (bMatrix4 *)FrameMallocMatrices(1);
        if (out == nullptr) return nullptr;
        bMatrix4 mm;
        if (marker != nullptr)
            GetMarkerMatrix(marker, &mm);
        else
            bIdentity(&mm);
        if (turn) bMatrix4Multiply(&mm, quarter, mm);
        bMatrix4Multiply(out, mm, base);
        return out;
    };
    const CarMaterialNames &names = MaterialNames();
    // Binds one material name of a model that is there.
    auto bind = [](const eModel *model, uint32_t hash, const eLightMaterial *material) {
        if (model != nullptr) model->SetMaterial(hash, material);
    };
    // The emitter list is a ring closed by its own head, so the walk ends on coming back to the
    // head, and an empty list draws nothing. Each marker gets its own copy of the level 0 tip.
    if ((level <= 1 || reflection) && !IsZoneDamaged(damage, 2))
        for (const EmitterPosition *n = EmitterPositions[10].First; n != (const EmitterPosition *)&EmitterPositions[10]; n = n->Next)
        {
            bMatrix4 *m = atMarker(n->Marker, partMatrix, true);
            for (int s = 0; s < CAR_MODEL_SETS && m != nullptr; s++)
            {
                const eModel *tip = PartModels[CARSLOT_EXHAUST][s][0];
                if (tip != nullptr) tip->SetMaterial(names.ExhaustTip, ExhaustMaterial);
                DrawModel(view, tip, m, light, flags);
            }
        }
    static const bool plateOnLid[32] = {1, 1, 0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 1, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1};
    if (level <= 2 || reflection)
        for (const EmitterPosition *n = EmitterPositions[27].First; n != (const EmitterPosition *)&EmitterPositions[27]; n = n->Next)
        {
            // The plate follows the lid only while the lid moves in this draw and the car type
            // carries its plate there. Types outside 0 to 31 keep it on the body, since the table
            // ends there.
            const bool onLid = openMatrix[0] != nullptr && carType >= 0 && carType < 32 && plateOnLid[carType];
            bMatrix4 *m = atMarker(n->Marker, onLid ? *openMatrix[0] : partMatrix, true);
            for (int s = 0; s < CAR_MODEL_SETS && m != nullptr; s++) DrawModel(view, PartModels[33][s][0], m, light, flags);
        }
    if (level <= 2)
        for (int s = 0; s < CAR_MODEL_SETS; s++)
        {
            // Only set 0 rides on the open lid; the other set stays with the body.
            const bMatrix4 &base = s == 0 && openMatrix[0] != nullptr ? *openMatrix[0] : partMatrix;
            // Without a mount marker the model is taken as already placed in car space.
            bMatrix4 *m = MountMarkers[0] != nullptr ? atMarker(MountMarkers[0], base, false) : &partMatrix;
            bind(PartModels[CARSLOT_SPOILER][s][level], names.CarSkin, OrPaint(SpoilerMaterial, *this));
            if (m != nullptr) DrawModel(view, PartModels[CARSLOT_SPOILER][s][level], m, light, flags);
        }
    for (int s = 0; s < CAR_MODEL_SETS; s++)
    {
        // Unlike the spoiler, the roof part has no level limit of its own: it is drawn wherever a
        // model for the level exists.
        bMatrix4 *m = MountMarkers[1] != nullptr ? atMarker(MountMarkers[1], partMatrix, false) : &partMatrix;
        bind(PartModels[CARSLOT_ROOF][s][level], names.CarSkin, OrPaint(RoofMaterial, *this));
        if (m != nullptr) DrawModel(view, PartModels[CARSLOT_ROOF][s][level], m, light, flags);
    }
    // Upgraded mirrors are models hung at markers, one for each side; the stock ones in the else
    // branch already stand in car space. Both follow their door while it moves.
    if (PartLevel(ride, CARSLOT_WING_MIRROR) >= 1)
    {
        for (int side = 0; side < 2; side++)
        {
            if (IsZoneDamaged(damage, side) || MountMarkers[2 + side] == nullptr) continue;
            bMatrix4 *m = (bMatrix4 *)FrameMallocMatrices(1);
            if (m == nullptr) continue;
            bMatrix4 mm;
            GetMarkerMatrix(MountMarkers[2 + side], &mm);
            // Flips the marker's y axis so that the part on side 1 faces the other way.
            if (side == 1) mm.v1.y = -mm.v1.y;
            bMatrix4Multiply(m, mm, openMatrix[1 + side] != nullptr ? *openMatrix[1 + side] : partMatrix);
            bind(PartModels[CARSLOT_WING_MIRROR][side][level], names.Mirror, OrPaint(MirrorMaterial, *this));
            DrawModel(view, PartModels[CARSLOT_WING_MIRROR][side][level], m, light, flags);
        }
    }
    else
        for (int s = 0; s < CAR_MODEL_SETS; s++)
        {
            // Sets 0 and 1 serve as left and right here, so s also picks the door's matrix.
            bind(PartModels[CARSLOT_WING_MIRROR][s][level], names.CarSkin, PaintMaterial);
            DrawModel(view, PartModels[CARSLOT_WING_MIRROR][s][level], openMatrix[1 + s] != nullptr ? openMatrix[1 + s] : &partMatrix,
                      light, flags);
        }

    // 19. Wheels, brakes and tire masks; the engine bay; the trunk.
    int camber = 0;
    if (level <= 1)
    {
        // The tuning's camber setting (0, 0.5 or 1) tilts the front wheels by up to 7 degrees;
        // the performance model keeps no camber setting, so it reads as 0.
        const float tuning = 0.0f;
        // A full turn is 65536, so 7 degrees would be 458752 / 360 = 1274. With the setting at 0
        // ApplyCamber returns at once.
        camber = (int)(tuning * 7.0f * 65536.0f) / 360;
    }
    // Picks the second column of the hub and spinner offsets.
    const bool wide = PartLevel(ride, CARSLOT_WIDE_BODY) >= 1;
    eLightContext *wheelLight[4] = {nullptr, nullptr, nullptr, nullptr};
    if (ride.IsVisible(CARSLOT_FRONT_WHEEL) && level <= 2 && wheels1 != nullptr)
    {
        // Entries 0 to 3 are the wheels and 4 to 7 the spinners, in both arrays, indexed as 4 * s
        // + i.
        bMatrix4 *w = (bMatrix4 *)FrameMallocMatrices(8);
        eLightContext *contexts = (eLightContext *)FrameMalloc(8 * sizeof(eLightContext));
        if (w != nullptr && contexts != nullptr)
        {
            // ChooseCarDetailLevel does not cap the wheel level, so it is limited here before it
            // indexes the models.
            const int wl = wheelLevel > 2 ? 2 : wheelLevel;
            // Spinners need both a model in the second set and matrices from the caller.
            const bool spinners = PartModels[CARSLOT_FRONT_WHEEL][1][0] != nullptr && wheels3 != nullptr;
            BindCarRimMaterials(this, PartModels[CARSLOT_FRONT_WHEEL][0][wl], PartModels[CARSLOT_REAR_WHEEL][0][wl]);
            bool seen[4];
            for (int i = 0; i < 4; i++)
            {
                // The showroom's cameras look down on the car from every side: its wheels all show
                // there, the race's plane test being made for cameras behind and level with the car.
                seen[i] = (EffectPoints[i].Visible || inFrontEnd) && (TheCar == nullptr || TheCar->Body.wheelPresent[i] != 0);
                if (!seen[i]) continue;
                const int slot = i < 2 ? CARSLOT_FRONT_WHEEL : CARSLOT_REAR_WHEEL;
                const CarWheelAdjust adjust = ComputeCarWheelAdjust(WheelRadius[i], WheelHubOffsets[i][wide ? 1 : 0],
                                                                    SpinnerOffsets[i][wide ? 1 : 0], 0.0f);
                // The two front wheels lean in opposite directions; the rear ones stay upright.
                const int wheelCamber = i == 0 ? camber : (i == 1 ? -camber : 0);
                for (int s = 0; s < (spinners ? 2 : 1); s++)
                {
                    // A copy, so the caller's wheel matrices are left as they were.
                    bMatrix4 wheel = s == 0 ? wheels1[i] : wheels3[i];
                    // The sideways place comes wholly from the hub offset in adjust; a y left in
                    // the matrix would be added to it.
                    wheel.v3.y = 0.0f;
                    ApplyCamber(&wheel, wheelCamber);
                    bMatrix4 &out = w[4 * s + i];
                    WheelMatrix(adjust, IsCarWheelOnTheLeft(WheelHubOffsets[i][wide ? 1 : 0], i), wheel,
                                s == 0 ? adjust.WheelOffset : adjust.SpinnerOffset, partMatrix, &out);
                    const eModel *model = PartModels[slot][s][wl];
                    // A rear wheel turned away from the camera shows its coarser model.
                    if (racing && wl == 0 && i >= 2 && LightFacing(out, view) < 0.0f) model = PartModels[slot][s][1];
                    // The matrix has been written by now even if the model is absent, which the
                    // tire mask loop below relies on.
                    if (model == nullptr || model->Solid == nullptr) continue;
                    eLightContext *context = &contexts[4 * s + i];
                    // When no context can be made for the wheel, it shares the car's.
                    if (!eLightContext::Init(context, eGetDefaultLightRig(), &out, &viewMatrix, eye, view)) context = light;
                    // Kept for the brake behind this wheel; the spinner's context is not.
                    if (s == 0) wheelLight[i] = context;
                    DrawModel(view, model, &out, context, flags);
                }
            }
            // w[i] is filled only for seen wheels, so seen must be tested first. The mask goes on
            // wheels whose y axis points against the camera's direction.
            for (int i = 0; i < 4; i++)
                if (seen[i] && LightFacing(w[i], view) < 0.0f) DrawTireMask(this, view, &w[i]);
        }
    }
    // Brakes: the callipers behind the wheels, mirrored on the left.
    if (level <= 1 && brakes != nullptr && PartModels[CARSLOT_FRONT_BRAKE][0][0] != nullptr)
    {
        // The showroom uses the finest calliper, any other place the next one.
        const int bl = inFrontEnd ? 0 : 1;
        eModel *front = PartModels[CARSLOT_FRONT_BRAKE][0][bl];
        // Upgraded brakes use the front model on all four wheels; stock ones have a rear model in
        // the second set.
        eModel *rear = PartLevel(ride, CARSLOT_FRONT_BRAKE) >= 1 ? front : PartModels[CARSLOT_FRONT_BRAKE][1][bl];
        for (const eModel *caliper : {front, rear})
        {
            bind(caliper, names.Caliper, BrakeMaterial);
            bind(caliper, kCaliperMaterial2, BrakeMaterial);
        }
        // The brakes stand across the car at their hub offsets, as the wheels do.
        for (int i = 0; i < 4; i++) brakes[i].v3.y = 0.0f;
        ApplyCamber(&brakes[0], camber);
        ApplyCamber(&brakes[1], -camber);
        bMatrix4 *bm = (bMatrix4 *)FrameMallocMatrices(4);
        for (int i = 0; i < 4 && bm != nullptr; i++)
        {
            eModel *model = i < 2 ? front : rear;
            if (!EffectPoints[4 + i].Visible || model == nullptr || model->Solid == nullptr) continue;
            const CarWheelAdjust adjust = ComputeCarWheelAdjust(WheelRadius[i], WheelHubOffsets[i][wide ? 1 : 0], 0.0f,
                                                                BrakeOffsets[i < 2 ? 0 : 1]);
            bMatrix4 c;
            bIdentity(&c);
            c.v3.y = adjust.BrakeOffset;
            const bool left = IsCarWheelOnTheLeft(WheelHubOffsets[i][wide ? 1 : 0], i);
            if (left)
            {
                // Mirrored by y alone, which reverses the handedness, where a left wheel is given
                // a half turn. It has to come first, in the model's space.
                bMatrix4 mirror;
                bIdentity(&mirror);
                mirror.v1.y = -1.0f;
                bMatrix4Multiply(&bm[i], mirror, brakes[i]);
            }
            else
                bm[i] = brakes[i];
            bMatrix4Multiply(&bm[i], bm[i], c);
            bMatrix4Multiply(&bm[i], bm[i], partMatrix);
            // In a race the brake shares its wheel's light. It is null when the wheel was not
            // drawn, and a context is then made below.
            eLightContext *context = racing ? wheelLight[i] : nullptr;
            if (context == nullptr)
            {
                context = (eLightContext *)FrameMalloc(sizeof(eLightContext));
                if (context == nullptr) continue;
                // If that fails, the car's light is copied, so the draw has a filled context
                // either way.
                if (!eLightContext::Init(context, eGetDefaultLightRig(), &bm[i], &viewMatrix, eye, view)) *context = *light;
            }
            // One model serves both sides, so the side's own texture table is attached for this
            // draw alone and the former table is put back.
            eReplacementTexture *const table = model->ReplacementTable;
            const uint32_t count = model->ReplacementCount;
            model->AttachReplacementTextureTable(left ? LeftBrakeReplacements : RightBrakeReplacements, 2);
            DrawModel(view, model, &bm[i], context, flags);
            model->AttachReplacementTextureTable(table, count);
        }
    }
    // The engine under an open hood, lit by the opening and by the bay's neon.
    if (moving[0])
    {
        eLightContext *bay = (eLightContext *)FrameMalloc(sizeof(eLightContext));
        if (bay == nullptr) return;
        *bay = *light;
        const bool neon = PartLevel(ride, CARSLOT_ENGINE) == 3;
        // Works on the copy, so the car's own light stays whole for the second engine set. A hood
        // half open gives 0.6 * 0.5 = 0.3 of the light, and the neon is added only for a level 3
        // engine.
        DimCarLightContext(bay, 0.6f * hoodAmount, neon ? Neon[CAR_NEON_ENGINE].Tube : 0u, 0.6f * hoodAmount);
        for (int s = 0; s < CAR_MODEL_SETS; s++) bind(PartModels[CARSLOT_ENGINE][s][0], names.CarSkin, PaintMaterial);
        DrawModel(view, PartModels[CARSLOT_ENGINE][0][0], &partMatrix, bay, flags);
        DrawModel(view, PartModels[CARSLOT_ENGINE][1][0], &partMatrix, light, flags);
    }
    // The trunk installation: only showroom cars and the human's car.
    if (TheCar != nullptr && TheCar->GetDriverKind() != 1) return;
    eLightContext *trunk = (eLightContext *)FrameMalloc(sizeof(eLightContext));
    if (trunk == nullptr) return;
    *trunk = *light;
    const int audioLevel = PartLevel(ride, CARSLOT_TRUNK_AUDIO);
    // Light and neon both grow with the opening, so a closed trunk is unlit. The neon needs level
    // 3 audio.
    DimCarLightContext(trunk, 0.9f * trunkAmount, audioLevel == 3 ? Neon[CAR_NEON_TRUNK].Tube : 0u, 1.5f * trunkAmount);
    const uint32_t trunkFlags = racing ? flags | 0x1 : flags;
    for (int s = 0; s < CAR_MODEL_SETS; s++)
    {
        bind(TrunkAudioModels[s][0], names.CarSkin, PaintMaterial);
        bind(TrunkAudioModels[s][0], kAudioTrimMaterial, audioLevel == 3 ? AudioMaterial : PaintMaterial);
    }
    DrawModel(view, TrunkAudioModels[0][0], &partMatrix, trunk, trunkFlags);
    DrawModel(view, TrunkAudioModels[1][0], &partMatrix, light, trunkFlags);
    // Used as an index: false picks the first model of a pair and true the second.
    const bool painted = audioLevel >= 2;
    static const int sizes[CAR_AUDIO_COMPONENTS] = {0, 0, 1, 1, 2, 2, 0, 0, 0, 0, 1, 1};
    for (int j = 0; j < CAR_AUDIO_COMPONENTS; j++)
    {
        // A component without a marker has no place in this trunk.
        if (AudioMarkers[j] == nullptr) continue;
        const eModel *model = inFrontEnd ? AudioCompModels[j][painted][0] : EmptyCompModels[sizes[j]][painted];
        bMatrix4 *at = atMarker(AudioMarkers[j], partMatrix, false);
        if (at == nullptr) continue;
        bind(model, names.CarSkin, AudioMaterial);
        DrawModel(view, model, at, trunk, inFrontEnd ? flags : flags | 0x1);
    }
}

// The sign of the hub offset decides. With an offset of 0 the index does: 0 and 3 are left, 1 and
// 2 right.
bool IsCarWheelOnTheLeft(float hub, int wheel)
{
    if (hub != 0.0f) return hub < 0.0f;
    return wheel == 0 || wheel == 3;
}

// Turns a wheel's measures into the scale and y offsets for WheelMatrix. Positive hubs lie toward
// negative y. With radius 0.2 and hub 0.8, Lift is -0.1 and WheelOffset -0.7, together -0.8. With
// hub -0.8 the half turn makes the lift +0.1 and the offset is 0.7, together 0.8.
CarWheelAdjust ComputeCarWheelAdjust(float radius, float hub, float spin, float brake)
{
    CarWheelAdjust a;
    const float half = radius * 0.5f;
    // A radius of 0 stands for the model's own 0.184 and gives scale 1.
    a.Scale = (radius != 0.0f ? radius : 0.184f) / 0.184f;
    a.Lift = -half;
    const float offset = hub < 0.0f ? hub + half : hub - half;
    a.WheelOffset = -offset;
    // A brake offset of 0 falls back to half the wheel's radius value; any other is scaled with
    // the wheel.
    const float brakeHalf = brake != 0.0f ? brake * a.Scale : half;
    a.BrakeOffset = hub < 0.0f ? -(hub + brakeHalf) : -(hub - brakeHalf);
    // Moves the spinner outward by spin on either side: with an offset of 0.7 and spin 0.02 it
    // stands at -0.72, on the left at 0.72.
    a.SpinnerOffset = hub < 0.0f ? spin - offset : -offset - spin;
    return a;
}

// The dot product of the camera's direction and the matrix's y axis. Callers use only its sign.
// Without a camera it is 0, so their "< 0" tests fail and neither coarse rear wheels nor tire
// masks are chosen.
float LightFacing(const bMatrix4 &matrix, const eView *view)
{
    const Camera *camera = view->GetCamera();
    if (camera == nullptr) return 0.0f;
    const bVector4 &d = camera->direction;
    return d.x * matrix.v1.x + d.y * matrix.v1.y + d.z * matrix.v1.z;
}

// Changes the context in place, so callers pass a copy of the car's light. The neon is added after
// the scaling and to the first key colour only, so scale does not dim it; neonGain does. A tube of
// 0 adds nothing.
void DimCarLightContext(eLightContext *context, float scale, uint32_t tube, float neonGain)
{
    for (bVector4 &c : context->KeyColours) c = bVector4(c.x * scale, c.y * scale, c.z * scale, c.w * scale);
    for (bVector4 &c : context->Harmonic) c = bVector4(c.x * scale, c.y * scale, c.z * scale, c.w * scale);
    // The tube's alpha weighs its colour: red 0x80 with alpha 0x80 and gain 0.6 adds 0.5 * 0.5 *
    // 0.6 = 0.15.
    const float alpha = (float)(tube >> 24 & 0xFF) / 256.0f;
    bVector4 &first = context->KeyColours[0];
    first.x += (float)(tube & 0xFF) / 256.0f * alpha * neonGain;
    first.y += (float)(tube >> 8 & 0xFF) / 256.0f * alpha * neonGain;
    first.z += (float)(tube >> 16 & 0xFF) / 256.0f * alpha * neonGain;
}

// Fills a square in the wheel's x-z plane, turned about y, and returns half its side. The front
// wheel's rim sets the size for all wheels, and a missing part counts as 17: 17 * 0.0127 * 1.25 =
// 0.27.
float BuildTireMaskPoly(const CarRenderInfo *info, ePoly *poly)
{
    const CarPart *wheel = info->GetRide().GetPart(CARSLOT_FRONT_WHEEL);
    const float size = (float)(wheel != nullptr ? wheel->GetRimSize() : 17u) * 0.0127f * 1.25f;
    poly->Init();
    static const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    // With 65536 to a full turn, 6553 is about 36 degrees.
    const float c = bCos(6553), s = bSin(6553);
    for (int k = 0; k < 4; k++)
    {
        const float x = corners[k][0] * size, z = corners[k][1] * size;
        poly->Corners[k][0] = x * c + z * s;
        // The same y for all corners keeps the square flat, just off the wheel's centre.
        poly->Corners[k][1] = -0.122f;
        poly->Corners[k][2] = z * c - x * s;
        poly->Corners[k][3] = 0.0f;
        poly->UVs[k][0] = corners[k][0] > 0.0f ? 1.0f : 0.0f;
        poly->UVs[k][1] = corners[k][1] > 0.0f ? 1.0f : 0.0f;
        for (int ch = 0; ch < 4; ch++) poly->Colours[k][ch] = 0x80;
    }
    return size;
}

// The square is built in the wheel's space and placed by the wheel's matrix, so that matrix must
// be the finished one from the wheel step.
void DrawTireMask(const CarRenderInfo *info, eView *view, const bMatrix4 *wheel)
{
    ePoly poly;
    BuildTireMaskPoly(info, &poly);
    eRenderPoly(view, poly, eFindTextureInfo(bStringHash("TIREMASK"), 1), wheel);
    // A running count over all cars and views; nothing here sets it back.
    gCarTireMaskDraws++;
}
