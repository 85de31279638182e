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
        // A wheel faces out of its side of the car, a little toward its end and down: it is seen
        // through its arch from its side, from its end and from below; the body hides it from the
        // other side and from above.
        n[0] = position.x < 0.0f ? -0.3f : (position.x > 0.0f ? 0.3f : 0.0f);
        n[1] = side * 0.6f;
        n[2] = -0.6f;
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
