#pragma once
// The car draw's choices that the passes and tests share.
#include "base/bMatrix.h"
#include "base/bVector.h"

#include <cstdint>

class CarRenderInfo;
struct eLightContext;
struct eLightMaterial;
struct eModel;
struct ePoly;
struct eView;

// The detail level (0 finest .. 3) for a projected size from a start level: 40, 30 and 20 pixels
// are needed for levels 0, 1 and 2; the wheel level rises with it from its own start. A running
// showcase draws at level 0.
int ChooseCarDetailLevel(int size, int minDetail, int wheelMinDetail, bool showcase, int *wheelLevel);
// The shadow and glow fade of a car h above the ground: 0 on it, 1 from 3 up.
float CarHeightFade(float h);
// The neon tube words and the ground glow word of this frame (t in seconds; up the z of the
// car's up axis).
void ComputeCarNeonWords(CarRenderInfo *info, float t, float up, float fade);

// The lateral placement of one wheel's models (y in the wheel's frame): the scale of the generic
// wheel to the radius, its lift, and the offsets of the wheel, its spinner and its brake from the
// hub offset (negative on one side, positive on the other).
struct CarWheelAdjust
{
    float Scale, Lift;
    float WheelOffset, SpinnerOffset, BrakeOffset;
};
CarWheelAdjust ComputeCarWheelAdjust(float radius, float hub, float spin, float brake);
// Whether a wheel stands on the car's left (+y) and so is drawn turned a half turn and its brake
// mirrored: by its hub offset (negative on the left); a wheel without one by its number (0 front
// left, 1 front right, 2 rear right, 3 rear left). Car data that numbers its rear wheels the other
// way round is still drawn on the right sides.
bool IsCarWheelOnTheLeft(float hub, int wheel);
// How much a matrix's y axis points along the view camera's direction (below 0: turned to it).
float LightFacing(const bMatrix4 &matrix, const eView *view);
// A copy of a car's light context for a part inside the body (engine bay, trunk): every light
// colour scaled, and a lit neon tube word's colour, weighted by its alpha and the gain, added to
// the first.
void DimCarLightContext(eLightContext *context, float scale, uint32_t tube, float neonGain);
// Binds the car's rim paint (when it has one) to the rim materials of the front and rear set-0
// wheel models (either may be null).
void BindCarRimMaterials(const CarRenderInfo *info, const eModel *front, const eModel *rear);
// The dark disc behind a wheel's rim in the wheel's x-z plane; returns its half size.
float BuildTireMaskPoly(const CarRenderInfo *info, ePoly *poly);
void DrawTireMask(const CarRenderInfo *info, eView *view, const bMatrix4 *wheel);
// The traffic draw: its detail level (0 finest .. 3) from the projected size and the start
// levels (40, 20 and 10 pixels for levels 0, 1 and 2), the wheel level rising with it; and the
// render flags of its models (the car's flags, 0x800, 0x8000, and 1 below 18 pixels).
int ChooseTrafficDetailLevel(int pixels, int minDetail, int wheelMinDetail, int *wheelLevel);
uint32_t TrafficRenderFlags(uint32_t flags, int pixels);
// Draws a traffic car: the car draw's arguments; nothing below 4 pixels.
void TrafficCarRender(CarRenderInfo *info, eView *view, const eLightMaterial *lightMaterial, const bVector3 *position,
                      const bMatrix4 *matrix, bMatrix4 *wheels1, bMatrix4 *brakes, bMatrix4 *wheels3, uint32_t flags,
                      int unused, int reflection, int wheelMinDetail, int minDetail);
// Tire masks drawn since start (the draw's tests read it).
extern int gCarTireMaskDraws;
