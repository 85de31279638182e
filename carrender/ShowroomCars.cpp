/*
 * Keeps the garage and shop cars in one list and draws them for the render passes. A car joins the
 * list in its constructor and leaves it in its destructor; the list owns none of them. Each pass
 * walks it from the head and passes over cars without render data, which SetRideInfo builds. The
 * wheel angle and the lights switch are shared by all cars. The frame render reaches the passes
 * through the links set by InstallShowroomCarLinks.
 */
#include "carrender/ShowroomCars.h"
#include "carrender/CarRenderShowcaseLinks.h"

#include "base/FrameMalloc.h"
#include "carrender/CarLights.h"
#include "carrender/CarRenderInfo.h"
#include "carrender/CarRequests.h"
#include "render/engine/eMatrices.h"
#include "render/engine/RenderOptions.h"
#include "render/lighting/Lighting.h"
#include "render/packs/Solids.h"
#include "render/passes/MeshRender.h"
#include "render/passes/RenderFrame.h"
#include "render/passes/RenderPassLinks.h"
#include "render/views/eView.h"

#include <cstring>

static bTList<DrawableCar> sShowroomCars;
float ShowroomWheelSpin = 0.0f;
// The car passes' switch of every car draw.
static const int kDrawCarsEnabled = 1;


// The render data stays null here even when a ride is given, so the passes skip the car until
// SetRideInfo has built it.
DrawableCar::DrawableCar(const RideInfo *ride, int viewIndex)
    : RenderInfo(nullptr), Ride(), ViewIndex(viewIndex), LightMaterial(eGetDefaultLightMaterial()),
      Position(0.0f, 0.0f, 0.0f), ExtraModel(nullptr), Visible(1), Shown(1), Hidden(0), Spare{0, 0}
{
    if (ride != nullptr) Ride = *ride;
    bIdentity(&Matrix);
    for (int i = 0; i < 4; i++)
    {
        bIdentity(&TireMatrices[i]);
        bIdentity(&BrakeMatrices[i]);
    }
    sShowroomCars.AddTail(this);
}

DrawableCar::~DrawableCar()
{
    DestroyCarRenderInfo(RenderInfo);
    RenderInfo = nullptr;
    if (ExtraModel != nullptr)
    {
        ExtraModel->UnInit();
        eFreeModel(ExtraModel);
    }
    // Off the list last; a node left in it would have later passes walk into freed memory.
    Remove();
}

void DrawableCar::SetRideInfo(const RideInfo *ride)
{
    if (ride == nullptr) return;
    // The old render data goes before the copy it was built from is overwritten, and the new data
    // is built from the car's own copy, not from the caller's ride.
    DestroyCarRenderInfo(RenderInfo);
    Ride = *ride;
    RenderInfo = CreateCarRenderInfo(&Ride, nullptr);
}

int DrawableCar::EmitEffect(int type, int param)
{
    int sub = 0, pair = 0;
    if (RenderInfo == nullptr || !ResolveCarEffectRequest(type, 1.0f, param, &sub, &pair)) return 0;
    const bVector3 still(0.0f, 0.0f, 0.0f), origin(0.0f, 0.0f, 0.0f);
    return RenderInfo->UpdateEffect(type, 1.0f, param, sub, origin, Matrix, still);
}

bool AnyShowroomCars() { return !sShowroomCars.IsEmpty(); }

int CountShowroomCars() { return sShowroomCars.CountElements(); }

DrawableCar *GetFirstShowroomCar() { return sShowroomCars.IsEmpty() ? nullptr : sShowroomCars.GetHead(); }

int RenderShowroomCars(eView *view, int mirror)
{
    if (eIsRacing() || kDrawCarsEnabled == 0 || view == nullptr) return 0;
    int drawn = 0;
    for (DrawableCar *car = sShowroomCars.GetHead(); car != sShowroomCars.EndOfList(); car = car->GetNext())
    {
        if (car->RenderInfo == nullptr || car->Visible == 0) continue;
        if (mirror == 1 && (view->ViewIndex != 4 || eGetViewMode() >= 3)) continue;
        const int minDetail = mirror == 1 ? 1 : 0;
        bMatrix4 matrix = car->Matrix;
        bVector3 position = car->Position;
        if (mirror == 1)
        {
            // Mirroring in a horizontal plane negates the z of each axis and reflects the height:
            // with the floor at 0.15, a car at 0.5 goes to -0.2. The work is on copies, so the
            // car's own transform is unchanged.
            matrix.v0.z = -matrix.v0.z;
            matrix.v1.z = -matrix.v1.z;
            matrix.v2.z = -matrix.v2.z;
            position.z = 2.0f * ShowroomFloorHeight - position.z;
        }
        bMatrix4 *wheels = (bMatrix4 *)FrameMallocMatrices(4);
        if (wheels == nullptr) continue;
        bMatrix4 spin;
        bIdentity(&spin);
        // A full turn is 65536 in 16 bits: 90 degrees give 16384, and 360 wraps to 0.
        eRotateY(&spin, spin, (uint16_t)((int)(ShowroomWheelSpin * 65536.0f) / 360));
        // The spin comes first in the product, so the wheel turns about its own axis before its
        // tire matrix places it.
        for (int w = 0; w < 4; w++) bMatrix4Multiply(&wheels[w], spin, car->TireMatrices[w]);
        if (GetShowcaseKind() == 0) // a showcase shot holds the wheels still
        {
            // Half a degree for each car drawn; 360.5 comes back as 0.5.
            ShowroomWheelSpin += 0.5f;
            if (ShowroomWheelSpin > 360.0f) ShowroomWheelSpin -= 360.0f;
        }
        // The car is lit by its scene's light material where its meshes have none of their own.
        eSetSceneLightMaterial(car->LightMaterial);
        car->RenderInfo->Render(view, car->LightMaterial, &position, &matrix, car->TireMatrices, car->BrakeMatrices, wheels,
                                0, 0, mirror, minDetail, minDetail);
        // Cleared again so that meshes drawn after this car do not take its material.
        eSetSceneLightMaterial(nullptr);
        drawn++;
    }
    return drawn;
}

int ShowroomLightsOn = 0;

int RenderShowroomLightGlows(eView *view, int reflection)
{
    if (ShowroomLightsOn == 0 || !kDrawCarsEnabled || !TheRenderOptions.LightGlowEnable) return 0;
    int drawn = 0;
    for (DrawableCar *car = sShowroomCars.GetHead(); car != sShowroomCars.EndOfList(); car = car->GetNext())
    {
        // Unlike the car draw, the glows also ask that the car is not hidden and belongs to this
        // view.
        if (car->RenderInfo == nullptr || car->Visible == 0 || car->Hidden != 0 || car->ViewIndex != (int)view->ViewIndex)
            continue;
        drawn += CarLightGlow(car->RenderInfo, view, car->Position, car->Matrix, 0, reflection, 0.0f);
    }
    return drawn;
}

int RenderShowroomNeon(eView *view)
{
    int cars = 0;
    for (DrawableCar *car = sShowroomCars.GetHead(); car != sShowroomCars.EndOfList(); car = car->GetNext())
    {
        if (car->RenderInfo == nullptr || car->Visible == 0) continue;
        CarNeonGlows(car->RenderInfo, view, car->Position, car->Matrix);
        cars++;
    }
    return cars;
}

static int GetShowroomCarCount() { return CountShowroomCars(); }

// Finds the car by walking the list, so an index is a car's place in order of creation. Past the
// end it returns false and leaves out untouched.
static bool GetShowroomCar(int index, eShowroomCar *out)
{
    int i = 0;
    for (DrawableCar *car = sShowroomCars.GetHead(); car != sShowroomCars.EndOfList(); car = car->GetNext(), i++)
    {
        if (i != index) continue;
        for (int k = 0; k < 3; k++)
        {
            out->Position[k] = car->Position[k];
            out->Forward[k] = car->Matrix.v0[k];
            out->Side[k] = car->Matrix.v1[k];
        }
        out->View = car->ViewIndex;
        out->Hidden = car->Hidden != 0;
        out->Headlights = ShowroomLightsOn != 0;
        return true;
    }
    return false;
}

void InstallShowroomCarLinks()
{
    gRenderPassLinks.RenderDrawableCars = [](eView *view, int mirror) { RenderShowroomCars(view, mirror); };
    gRenderPassLinks.GetShowroomCarCount = GetShowroomCarCount;
    gRenderPassLinks.GetShowroomCar = GetShowroomCar;
    gRenderPassLinks.RenderDrawableCarLights = [](eView *view, int reflection) { RenderShowroomLightGlows(view, reflection); };
    gRenderPassLinks.RenderCarOverlays = [](eView *view, int) { RenderShowroomNeon(view); };
}
