// Which of a car's effect points the camera sees: a plane test per point.
#include "carrender/CarEffectPoints.h"

#include "base/bAngle.h"

#include <cmath>

namespace
{
// The front wheels' points, whose planes turn with the steering.
bool IsFrontWheelPoint(int k) { return k == 0 || k == 1 || k == 4 || k == 5; }
} // namespace

void CarEffectPoints::SetPoint(CarEffectPoint *points, int k, const bVector3 &position)
{
    if (k < 0 || k >= CAR_EFFECT_POINTS) return;
    CarEffectPoint &p = points[k];
    p.Position[0] = position.x;
    p.Position[1] = position.y;
    p.Position[2] = position.z;
    float n[3] = {0.0f, 0.0f, 0.0f};
    const float side = position.y < 0.0f ? -1.0f : 1.0f;
    if (k < 4)
    {
        // A wheel faces out of its corner of the car and down, half way between: the body hides it
        // from the opposite corner and from above.
        const float l = std::sqrt(position.x * position.x + position.y * position.y);
        const float r = 0.70710678f;
        if (l > 0.0f)
        {
            n[0] = position.x / l * r;
            n[1] = position.y / l * r;
        }
        else
            n[1] = side * r;
        n[2] = -r;
    }
    else if (k < 8)
        n[1] = side; // the wheel's outer face
    else if (k == 8)
        n[0] = 1.0f;
    else if (k == 9)
        n[0] = -1.0f;
    else
        n[2] = -1.0f;
    for (int a = 0; a < 3; a++) p.Normal[a] = n[a];
}

void CarEffectPoints::Update(CarEffectPoint *points, const bVector3 &camera, uint16_t steering)
{
    const float s = bSin(steering), c = bCos(steering);
    for (int k = 0; k < CAR_EFFECT_POINTS; k++)
    {
        CarEffectPoint &p = points[k];
        float nx = p.Normal[0], ny = p.Normal[1];
        if (IsFrontWheelPoint(k) && steering != 0)
        {
            const float x = nx * c - ny * s;
            ny = nx * s + ny * c;
            nx = x;
        }
        const float d = (camera.x - p.Position[0]) * nx + (camera.y - p.Position[1]) * ny +
                        (camera.z - p.Position[2]) * p.Normal[2];
        p.Visible = d > 0.0f ? 1 : 0;
        if (p.Visible)
            p.VisibleFrames++;
        else
            p.HiddenFrames++;
    }
}
