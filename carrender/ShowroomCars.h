#pragma once
// The cars of the garage and shop screens: each a copy of a ride with the render data built from
// it, a transform and its wheels' matrices, kept in the showroom list in the order they were
// made. Outside a race the world view render draws them with their wheels turning slowly and, in
// the road reflection, mirrored in the showroom floor.
#include "base/bList.h"
#include "base/bMatrix.h"
#include "base/bVector.h"
#include "cars/ride/RideInfo.h"

#include <cstdint>

class CarRenderInfo;
struct eLightMaterial;
struct eModel;
struct eView;

// The height of the showroom floor that mirrors the cars.
const float ShowroomFloorHeight = 0.15f;

class DrawableCar : public bTNode<DrawableCar>
{
  public:
    // A copy of the ride, shown in a view, appended to the showroom list.
    DrawableCar(const RideInfo *ride, int viewIndex);
    // Frees the render data and the extra model and leaves the list.
    ~DrawableCar();
    DrawableCar(const DrawableCar &) = delete;
    DrawableCar &operator=(const DrawableCar &) = delete;

    // Replaces the render data by data built from a copy of the ride; nothing for a null ride.
    void SetRideInfo(const RideInfo *ride);
    CarRenderInfo *GetRenderInfo() const { return RenderInfo; }
    // An effect at the car: full intensity at its origin, the wheel from the parameter's high
    // half for the wheel effects; the emitter updates made.
    int EmitEffect(int type, int param);

    CarRenderInfo *RenderInfo;
    RideInfo Ride;
    int32_t ViewIndex;
    const eLightMaterial *LightMaterial;
    bVector3 Position;
    bMatrix4 Matrix;
    bMatrix4 TireMatrices[4];
    bMatrix4 BrakeMatrices[4];
    eModel *ExtraModel;
    int32_t Visible;
    int32_t Shown;
    int32_t Hidden;
    int32_t Spare[2];
};

// Whether the showroom list holds a car.
bool AnyShowroomCars();
// The cars in the list, the first of them.
int CountShowroomCars();
DrawableCar *GetFirstShowroomCar();
// The wheels' spin angle (degrees, shared by every showroom car).
extern float ShowroomWheelSpin;

// Draws the showroom cars in a view (mirror 1: the road reflection's view 4, mirrored in the
// floor); nothing while racing. The number drawn.
int RenderShowroomCars(eView *view, int mirror);
// Set by the customisation shop while its headlight-bulb category is shown: the showroom cars'
// lights glow (and their headlights light the floor).
extern int ShowroomLightsOn;
// The glows of the showroom cars of a view (only while the showroom lights are on and light
// glows are drawn), and the neon of every visible showroom car; the glows drawn, the cars whose
// neon was drawn.
int RenderShowroomLightGlows(eView *view, int reflection);
int RenderShowroomNeon(eView *view);

// The frame render's entries: the pass, and the list for the view choice and the headlights.
void InstallShowroomCarLinks();
