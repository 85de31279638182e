#pragma once
// Cullable car parts: tyres, brakes, body sides and the underside that the
// car renderer skips when the camera cannot see them. A fixed table gives
// each part its test planes in car space; each car keeps, per part, the
// reference point its render data set and whether the part is to be drawn.
#include "base/bVector.h"

#include <cstdint>

enum
{
    CULLABLE_CAR_PARTS = 11,
};

struct CullableCarPart
{
    int32_t Index;
    const char *Name;
    int32_t TestKind;      // 0: culled when every plane is behind; 1: when any is
    int32_t PlaneCount;    // 1..3
    bVector3 Normals[3];
    bVector3 Offsets;      // the first PlaneCount components are the planes' offsets
};

extern CullableCarPart CullableCarPartTable[CULLABLE_CAR_PARTS];

struct CullablePartState
{
    bVector3 ReferencePoint;
    int32_t CulledFrames;
    int32_t VisibleFrames;
    uint8_t Visible;
};

struct CullableParts
{
    CullablePartState Parts[CULLABLE_CAR_PARTS];

    // Stores the row's reference point; the row's normals are made unit
    // length first where they are not.
    void SetReferencePoint(int row, const bVector3 &point);
    // Decides every part's visibility from the viewpoint in the car's frame
    // and the front wheels' 16-bit steering angle. Outside a race every part
    // is drawn.
    void Update(const bVector3 &viewpoint, int angle);
};
