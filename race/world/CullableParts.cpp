/*
 * Decides which of a car's eleven cullable parts are drawn by testing the viewpoint, in the car's
 * frame, against one to three planes per part. Row numbers tie the shared plane table to each
 * car's own Parts array: normals and offsets come from the table, while the point the planes are
 * measured from comes from the car. SetReferencePoint therefore has to run for a row before Update
 * can give a meaningful answer for it.
 */
#include "race/world/CullableParts.h"

#include "base/bAngle.h"
#include "cars/CarLinks.h"

CullableCarPart CullableCarPartTable[CULLABLE_CAR_PARTS] = {
    {0, "CULLABLE_CAR_PART_TIRE_FL", 0, 3, {{-0.01f, -1, 0}, {0, 0, 1}, {-0.707f, 0, 0.707f}}, {0.1f, 0.42f, -0.298f}},
    {1, "CULLABLE_CAR_PART_TIRE_FR", 0, 3, {{-0.01f, 1, 0}, {0, 0, 1}, {-0.707f, 0, 0.707f}}, {0.1f, 0.42f, -0.298f}},
    {2, "CULLABLE_CAR_PART_TIRE_RR", 0, 3, {{0.01f, 1, 0}, {0, 0, 1}, {0.707f, 0, 0.707f}}, {0.1f, 0.42f, -0.298f}},
    {3, "CULLABLE_CAR_PART_TIRE_RL", 0, 3, {{0.01f, -1, 0}, {0, 0, 1}, {0.707f, 0, 0.707f}}, {0.1f, 0.42f, -0.298f}},
    {4, "CULLABLE_CAR_PART_BRAKE_FL", 1, 2, {{0.22f, -1, 0}, {-0.22f, -1, 0}, {0, 0, 0}}, {0, 0.05f, 0}},
    {5, "CULLABLE_CAR_PART_BRAKE_FR", 1, 2, {{0.22f, 1, 0}, {-0.22f, 1, 0}, {0, 0, 0}}, {0, 0.05f, 0}},
    {6, "CULLABLE_CAR_PART_BRAKE_RR", 1, 2, {{0.22f, 1, 0}, {-0.22f, 1, 0}, {0, 0, 0}}, {0, 0.05f, 0}},
    {7, "CULLABLE_CAR_PART_BRAKE_RL", 1, 2, {{0.22f, -1, 0}, {-0.22f, -1, 0}, {0, 0, 0}}, {0, 0.05f, 0}},
    {8, "CULLABLE_CAR_PART_SIDE_FRONT", 0, 1, {{-1, 0, 0}, {0, 0, 0}, {0, 0, 0}}, {0, 0, 0}},
    {9, "CULLABLE_CAR_PART_SIDE_REAR", 0, 1, {{1, 0, 0}, {0, 0, 0}, {0, 0, 0}}, {0, 0, 0}},
    {10, "CULLABLE_CAR_PART_UNDERNEATH", 1, 2, {{-0.07f, 0, 1}, {0.07f, 0, 1}, {0, 0, 0}}, {0.05f, 0.05f, 0}},
};

void CullableParts::SetReferencePoint(int row, const bVector3 &point)
{
    if (row < 0 || row >= CULLABLE_CAR_PARTS) return;
    CullableCarPart &part = CullableCarPartTable[row];
    for (int i = 0; i < part.PlaneCount && i < 3; i++)
    {
        const float length = bLength(part.Normals[i]);
        // Offsets are distances along the normal, so the normal needs unit length. A brake normal
        // (0.22, -1, 0) has length about 1.024 and is rescaled, while (0.07, 0, 1), about 1.002,
        // is left alone. The table is shared, so the first call settles the row for all cars.
        if (bAbs(length - 1.0f) > 0.01f) bNormalize(&part.Normals[i], part.Normals[i]);
    }
    Parts[row].ReferencePoint = point;
}

void CullableParts::Update(const bVector3 &viewpoint, int angle)
{
    // The viewpoint turned about the car's vertical axis by -angle, for the front brakes.
    float s, c;
    bSinCos(-angle, &s, &c);
    const bVector3 turned(viewpoint.x * c - viewpoint.y * s, viewpoint.x * s + viewpoint.y * c, viewpoint.z);
    const int a = angle & 0xFFFF;
    // Folds the 16-bit angle into its size either way from straight ahead: 65000 becomes 536, so
    // left and right steering act alike.
    const int magnitude = a <= 32768 ? a : 65536 - a;
    const bool racing = gCarLinks.GetGameFlowState() == CAR_GAMEFLOW_RACING;
    for (int row = 0; row < CULLABLE_CAR_PARTS; row++)
    {
        const CullableCarPart &part = CullableCarPartTable[row];
        CullablePartState &state = Parts[row];
        bool visible = true;
        if (part.PlaneCount > 0 && racing)
        {
            const bVector3 &point = row == 4 || row == 5 ? turned : viewpoint;
            const bVector3 rel = point - state.ReferencePoint;
            // A steered front tyre shows more of its inside: its first plane moves out.
            const float raise = row <= 1 ? (float)magnitude / 27000.0f : 0.0f;
            int behind = 0;
            for (int i = 0; i < part.PlaneCount && i < 3; i++)
            {
                // At a steering magnitude of 2700 the raise is 0.1, which moves a front tyre's
                // first offset from 0.1 to 0.2.
                const float offset = part.Offsets[i] + (i == 0 ? raise : 0.0f);
                // For row 8, normal (-1, 0, 0) and offset 0, a viewpoint 2 ahead of the reference
                // point gives -2 and the part is drawn; 2 behind it gives 2 and the part is
                // culled.
                if (bDot(part.Normals[i], rel) - offset >= 0.0f) behind++;
            }
            const bool culled = part.TestKind == 0 ? behind == part.PlaneCount : behind > 0;
            visible = !culled;
        }
        state.Visible = visible ? 1 : 0;
        if (visible)
            state.VisibleFrames++;
        else
            state.CulledFrames++;
    }
}
