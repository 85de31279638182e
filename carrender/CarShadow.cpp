/*
 * Draws a car's ground shadow in two forms: an outline of its collision shape thrown along the
 * sun, and a textured 4 by 4 grid that is also reused for the neon glow. For the outline, the
 * vertices pass in order through ShadowThrowShape, ShadowHullProject, ShadowChamfer and
 * BuildShadowStrips, each taking the previous step's points. The grid takes its heights from
 * ground queries, with the wheels' ground planes as fallback. Both forms share one ground
 * reference and a height fade k. The work buffers are shared by all cars, so one car's strips must
 * be drawn before the next car's are built.
 */
#include "carrender/CarShadow.h"

#include "base/bAngle.h"
#include "carrender/CarDraw.h"
#include "carrender/CarRenderInfo.h"
#include "physics/collision/CarCollisionBody.h"
#include "physics/collision/CollisionShape.h"
#include "race/world/Car.h"
#include "render/engine/RenderOptions.h"
#include "render/passes/MeshRender.h"
#include "render/passes/RenderFrame.h"
#include "render/views/eView.h"

#include <algorithm>
#include <cmath>

namespace
{
const float kSunHeight = 2300.0f;
const int kLowestSun = 6800;
const float kChamfer = 0.333f;

// The program-wide work buffers, reused by every car.
bVector3 sHull[2 * SHADOW_MAX_HULL_POINTS + 1];
// Three entries are needed for each hull corner, as ShadowChamfer writes three points per corner.
bVector3 sChamfered[SHADOW_MAX_CHAMFER_POINTS];
ShadowStrip sStrips[SHADOW_MAX_STRIPS];

// Twice the signed area of the triangle in the xy plane: positive when o, a, b turn
// counter-clockwise, zero when they lie on one line. Height is ignored.
float Cross(const bVector3 &o, const bVector3 &a, const bVector3 &b)
{
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

int ClampAlpha(int a) { return a < 0 ? 0 : (a > 254 ? 254 : a); }
} // namespace

void ShadowSetSunDirection(const bVector3 &p, bVector3 *dir, float *inverseZ)
{
    // The light is a point at height 2300 over the world origin, so the direction changes with the
    // car's position.
    bVector3 d(p.x, p.y, p.z - kSunHeight);
    const float horizontal = std::sqrt(d.x * d.x + d.y * d.y);
    const int e = bATan(horizontal, -d.z);
    // A sun lower than the limit would stretch the shadow very far, so the direction is rebuilt at
    // the limiting angle.
    if (e < kLowestSun)
    {
        const float l = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        const float sum = std::fabs(d.x) + std::fabs(d.y);
        d.z = -l * bSin(kLowestSun);
        if (sum > 0.0f)
        {
            // One common factor for x and y keeps the shadow's compass heading. The sum test above
            // prevents a division by zero when the light is straight overhead.
            const float c = l * bCos(kLowestSun) / sum;
            d.x *= c;
            d.y *= c;
        }
    }
    *dir = d;
    *inverseZ = d.z != 0.0f ? 1.0f / d.z : 0.0f;
}

bool IsMirrorView(const eView *view) { return view->ViewIndex == 3; }

bool ShadowHeightClose(float a, float b) { return std::fabs(a - b) <= 4.0f; }

bool ShadowNearGround(const bVector3 &point, const ShadowGroundReference &ground)
{
    const bVector3 d = point - ground.Point;
    // Distance from the ground plane measured along its normal, which must have unit length for
    // 1.5 to be a true distance. On a slope this follows the surface, where a plain height
    // comparison would not.
    return std::fabs(d.x * ground.Normal.x + d.y * ground.Normal.y + d.z * ground.Normal.z) < 1.5f;
}

// Replaces the points in place with the grounded corners of their convex hull, counter-clockwise,
// and sets the count to the number kept. The incoming z values do not matter, since the hull uses
// x and y and each kept corner gets a new height.
void ShadowHullProject(bVector3 *points, int *count, WorldCollider *collider, float referenceHeight, float lift,
                       bool singleQuery, const ShadowGroundReference &ground)
{
    // A shape of more vertices than the buffers hold uses its first 64.
    int n = *count > SHADOW_MAX_HULL_POINTS ? SHADOW_MAX_HULL_POINTS : *count;
    if (n < 0) n = 0;
    // The chain needs points ordered by x, with ties settled by y so that points sharing an x also
    // have a fixed order.
    std::sort(points, points + n, [](const bVector3 &a, const bVector3 &b) { return a.x < b.x || (a.x == b.x && a.y > b.y); });
    // Andrew's monotone chain: lower then upper.
    int h = 0;
    for (int i = 0; i < n; i++)
    {
        while (h >= 2 && Cross(sHull[h - 2], sHull[h - 1], points[i]) <= 0.0f) h--;
        // Popping on zero as well as negative turns removes middle points on straight edges, so
        // only real corners remain.
        sHull[h++] = points[i];
    }
    // Starts at n - 2 because the last point already ends the lower chain. The limit, fixed at h +
    // 1 before the loop, stops the upper chain from popping the lower one.
    for (int i = n - 2, lower = h + 1; i >= 0; i--)
    {
        while (h >= lower && Cross(sHull[h - 2], sHull[h - 1], points[i]) <= 0.0f) h--;
        sHull[h++] = points[i];
    }
    if (h > 1) h--; // the first point closes the chain
    if (n == 1) h = 1;
    float single = referenceHeight;
    int singleFound = 1;
    int kept = 0;
    for (int i = 0; i < h; i++)
    {
        bVector3 p = sHull[i];
        int found = 1;
        float z = referenceHeight;
        // With singleQuery only the first corner asks the collider, and its height and found flag
        // serve the rest: eight corners cost one query instead of eight. Without a collider the
        // reference height counts as found.
        if (collider != nullptr && (!singleQuery || i == 0))
        {
            z = collider->GetWorldHeight(bVector3(p.x, p.y, referenceHeight), nullptr, nullptr, &found);
            if (i == 0)
            {
                single = z;
                singleFound = found;
            }
        }
        if (singleQuery)
        {
            z = single;
            found = singleFound;
        }
        p.z = z + lift;
        // A corner over a ledge or hole is left out rather than bent down to distant ground. The
        // rest close up in order, and the count may reach zero.
        if (!found || !ShadowHeightClose(p.z, referenceHeight) || !ShadowNearGround(p, ground)) continue;
        points[kept++] = p;
    }
    *count = kept;
}

// Replaces each corner by a point about a third back along the incoming edge, a corner pulled
// inwards, and a point about a third along the outgoing edge. With previous (-3, 0), corner (0, 0)
// and next (0, 3) the results are about (-1, 0), (-0.33, 0.33) and (0, 1). The output needs room
// for three points per corner and must not overlap the input.
int ShadowChamfer(const bVector3 *hull, int count, bVector3 *out)
{
    if (count > SHADOW_MAX_HULL_POINTS) count = SHADOW_MAX_HULL_POINTS;
    for (int i = 0; i < count; i++)
    {
        // Adding count before subtracting 1 keeps the index from going negative at the first
        // corner.
        const bVector3 &p = hull[i], &next = hull[(i + 1) % count], &prev = hull[(i + count - 1) % count];
        const bVector3 en((next.x - p.x) * kChamfer, (next.y - p.y) * kChamfer, (next.z - p.z) * kChamfer);
        const bVector3 ep((p.x - prev.x) * kChamfer, (p.y - prev.y) * kChamfer, (p.z - prev.z) * kChamfer);
        out[3 * i] = bVector3(p.x - ep.x, p.y - ep.y, p.z - ep.z);
        out[3 * i + 1] = bVector3(p.x + kChamfer * (en.x - ep.x), p.y + kChamfer * (en.y - ep.y), p.z + kChamfer * (en.z - ep.z));
        out[3 * i + 2] = bVector3(p.x + en.x, p.y + en.y, p.z + en.z);
    }
    return 3 * count;
}

int ShadowProjectedAlpha(float k, int level, float pixels)
{
    float a = 55.0f - 55.0f * k;
    // Level 2 fades with the size on screen: with k at 0, 20 pixels give 0, 25 give 27 and 30 give
    // the full 55. Smaller sizes go negative and are clamped to 0.
    if (level == 2) a *= (pixels - 20.0f) / 10.0f;
    return ClampAlpha((int)a);
}

void ShadowGridScale(float k, bool frontEnd, float *sx, float *sy)
{
    // The grid widens as k rises, up to 1.75 times at k = 1, while ShadowGridAlpha makes it
    // fainter.
    const float g = 1.0f + 0.75f * k;
    *sx = (frontEnd ? 1.2f : 1.05f) * g;
    *sy = (frontEnd ? 1.14f : 1.05f) * g;
}

int ShadowGridAlpha(float k, float upZ, bool frontEnd)
{
    const float base = frontEnd ? 128.0f : 0.0f, top = frontEnd ? 128.0f : 114.0f;
    // In a race an upright car gives 228 at k = 0 and 114 at k = 0.5, and a car on its side gives
    // 0. In the front end base equals top, so k and tilt drop out and 256 is clamped to 254.
    return ClampAlpha((int)(2.0f * (base + (1.0f - k) * std::fabs(upZ) * (top - base))));
}

// Gives the 16 vertices, stored as four rows of four, their ground heights. Failures are added per
// row and not cleared here, so the caller must pass zeroed counters.
void ShadowGridHeights(bVector3 grid[16], const ShadowGroundPlane wheels[4], ShadowGroundQuery query, void *context,
                       float carZ, const ShadowGroundReference &ground, int failures[4])
{
    // A vertex without usable ground takes the height of the last good one, or the car's height if
    // none came before, which keeps the grid free of spikes.
    float lastGood = carZ;
    for (int v = 0; v < 16; v++)
    {
        bVector3 &p = grid[v];
        int found = 0;
        float z = query(context, p, &found);
        if (!found)
        {
            // The plane under the nearest wheel stands in for ground the query missed.
            int nearest = 0;
            float best = 0.0f;
            for (int w = 0; w < 4; w++)
            {
                const float dx = p.x - wheels[w].Point.x, dy = p.y - wheels[w].Point.y, d = dx * dx + dy * dy;
                if (w == 0 || d < best)
                {
                    nearest = w;
                    best = d;
                }
            }
            const ShadowGroundPlane &plane = wheels[nearest];
            // An almost vertical plane is refused because the height below divides by the normal's
            // z.
            if (plane.Found && std::fabs(plane.Normal.z) > 1e-4f)
            {
                // Solves the plane equation for z. With normal (0.6, 0, 0.8), a vertex 0.4 further
                // along x lies 0.3 lower.
                z = plane.Point.z - (plane.Normal.x * (p.x - plane.Point.x) + plane.Normal.y * (p.y - plane.Point.y)) /
                                        plane.Normal.z;
                found = 1;
            }
        }
        // These are the four inner vertices, raised so that the middle of the grid clears the
        // ground more than its border: 0.12 in total against 0.04.
        if (v == 5 || v == 6 || v == 9 || v == 10) z += 0.08f;
        if (found && ShadowHeightClose(z, ground.Point.z) && ShadowNearGround(bVector3(p.x, p.y, z), ground))
        {
            lastGood = z;
            p.z = z + 0.04f;
        }
        else
        {
            p.z = lastGood + 0.04f;
            failures[v / 4]++;
        }
    }
}

// The soft rim narrows as k rises, from 1.4 times the outline at 0 to 1.1 times at 1.
float ShadowRimScale(float k) { return 1.4f - 0.3f * k; }

void ShadowRimPoint(bVector3 *out, const bVector3 &point, const bVector3 &centre, float scale)
{
    *out = bVector3(centre.x + (point.x - centre.x) * scale, centre.y + (point.y - centre.y) * scale, point.z);
}

namespace
{
// The texture's u runs from 0 at the centre through this value at the outline to 1 at the rim's
// outer edge. The fan and the rim must use the same value or a seam shows where they meet.
const float kHullU = 0.155f;

void Put(ShadowStrip *strip, const bVector3 &p, float u)
{
    // Vertices past the strip's capacity are dropped without notice, so callers must split long
    // runs themselves.
    if (strip->Count < SHADOW_MAX_STRIP_VERTICES) strip->Vertices[strip->Count++] = {p, u};
}
} // namespace

// Turns a closed outline into a filled fan followed by a surrounding rim, and returns the number
// of strips. The output array must be large enough, since the number of strips is not checked
// here.
int BuildShadowStrips(const bVector3 *points, int n, float rimScale, ShadowStrip *out)
{
    if (n < 3) return 0;
    if (n > SHADOW_MAX_CHAMFER_POINTS) n = SHADOW_MAX_CHAMFER_POINTS;
    // The midpoint of two roughly opposite points serves as the centre. DrawCarShadows repeats
    // this formula when it records the drawn outline, so the two must change together.
    const bVector3 &a = points[0], &b = points[n / 2];
    const bVector3 centre((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f);
    int strips = 0;
    auto begin = [&](bool rim) -> ShadowStrip * {
        ShadowStrip *strip = &out[strips++];
        strip->Count = 0;
        strip->Rim = rim;
        return strip;
    };
    // The fan: two wedges a strip, and the last wedge alone when n is odd.
    for (int v = 0; v < (n & ~1) - 1; v += 2)
    {
        ShadowStrip *strip = begin(false);
        Put(strip, points[v], kHullU);
        Put(strip, centre, 0.0f);
        Put(strip, points[v + 1], kHullU);
        // The wrap closes the fan when n is even: with six points the last strip takes points 4, 5
        // and 0. With seven it stops at 6, and the odd wedge joins 6 to 0.
        Put(strip, points[(v + 2) % n], kHullU);
    }
    if ((n & 1) != 0)
    {
        ShadowStrip *strip = begin(false);
        Put(strip, points[n - 1], kHullU);
        Put(strip, centre, 0.0f);
        Put(strip, points[0], kHullU);
    }
    // The rim: three runs of n / 3 points, the last ending at n (point 0 again); a run too long
    // for one strip goes on in the next, which repeats its last pair.
    const int third = n / 3;
    const int maxPairs = SHADOW_MAX_STRIP_VERTICES / 2;
    for (int run = 0; run < 3; run++)
    {
        // The last run takes up the remainder of the division: ten points split into 0 to 3, 3 to
        // 6 and 6 to 10.
        const int first = run * third, last = run == 2 ? n : (run + 1) * third;
        // Stepping one less than the capacity makes neighbouring strips share a pair. With room
        // for 5 pairs, a run from 0 to 8 becomes 0 to 4 and 4 to 8, with no gap.
        for (int from = first; from < last; from += maxPairs - 1)
        {
            ShadowStrip *strip = begin(true);
            for (int i = from; i <= last && i < from + maxPairs; i++)
            {
                const bVector3 &p = points[i % n];
                bVector3 rim;
                ShadowRimPoint(&rim, p, centre, rimScale);
                Put(strip, p, kHullU);
                Put(strip, rim, 1.0f);
            }
        }
    }
    return strips;
}

// Writes up to the hull limit of flattened points and returns their number, or 0 without a shape.
int ShadowThrowShape(CollisionShape *shape, const bVector3 &offset, const bMatrix4 &orientation,
                     const bVector3 &position, float carZ, const bVector3 &sun, float sunInverseZ, bVector3 *out)
{
    if (shape == nullptr) return 0;
    const bVector3 *o = shape->Kind == COLLISION_SHAPE_POLYHEDRON ? &offset : nullptr;
    const int count = shape->VertexCount < SHADOW_MAX_HULL_POINTS ? shape->VertexCount : SHADOW_MAX_HULL_POINTS;
    int n = 0;
    for (int i = 0; i < count; i++)
    {
        CollisionSupport vertex;
        shape->GetVertex(i, o, &vertex);
        // The lift is applied before the rotation, so it follows the body's own up axis when the
        // car tilts.
        const bVector3 lifted(vertex.Point.x, vertex.Point.y, vertex.Point.z + 0.275f);
        bVector3 p;
        bMulMatrixDirection(&p, orientation, lifted);
        p = p + position;
        // Chosen so that moving by f along the sun brings the point to carZ. A vertex 1 above carZ
        // with sun z of -2 gives f = 0.5, so it shifts by half of the sun's x and y. Vertices
        // below carZ shift the opposite way.
        const float f = -(p.z - carZ) * sunInverseZ;
        // The height is left at 0 because ShadowHullProject sets it from the ground.
        out[n++] = bVector3(p.x + f * sun.x, p.y + f * sun.y, 0.0f);
    }
    return n;
}

float ShadowCameraPull(bool raceCamera) { return raceCamera ? 0.104f : 0.023f; }

void BuildShadowDrawMatrix(const eView *view, const bVector3 &carPosition, float distance, float pull, bMatrix4 *out)
{
    bIdentity(out);
    // A camera this close would make the scale zero or negative and collapse or flip the shadow,
    // so the identity is kept.
    if (distance <= pull) return;
    // The translation to the car, scaled about the camera, then back by minus the car's position:
    // every world point scaled about the camera.
    bMatrix4 toCar;
    bIdentity(&toCar);
    toCar.v3 = bVector4(carPosition.x, carPosition.y, carPosition.z, 1.0f);
    // At distance 10 with a pull of 0.104 the scale is 0.9896. Scaling about the camera moves
    // points along their lines of sight, so the shadow comes nearer without shifting on screen.
    view->ScaleMatrixTowardCamera(&toCar, (distance - pull) / distance);
    bMatrix4 back;
    bIdentity(&back);
    back.v3 = bVector4(-carPosition.x, -carPosition.y, -carPosition.z, 1.0f);
    bMatrix4Multiply(out, back, toCar);
}

// Callers pass ARGB, and red and blue are swapped here: 0x11223344 becomes 0x11443322.
static void StripVertex(const bVector3 &p, uint32_t argb, float u, float v)
{
    eStripPosition(p.x, p.y, p.z);
    // The strips take ABGR.
    eStripColour((argb & 0xFF00FF00u) | (argb >> 16 & 0xFFu) | (argb & 0xFFu) << 16);
    eStripTexCoord(u, v);
}

void DrawCarShadows(CarRenderInfo *info, eView *view, const bMatrix4 &carMatrix, const bMatrix4 *drawMatrix, int level,
                    bool frontEnd, float pixels, bool gridOnly)
{
    Car *car = info->GetCar();
    int found = 0;
    const bVector3 position = carMatrix.v3.Vec3();
    // The ground reference: the ground under the car and its normal (up where none is found).
    ShadowGroundReference ground = {position, bVector3(0.0f, 0.0f, 1.0f)};
    if (car != nullptr && !frontEnd)
    {
        bVector3 normal(0.0f, 0.0f, 1.0f);
        const float height = car->Collider.GetWorldHeight(position, nullptr, &normal, &found);
        if (found)
            ground = {bVector3(position.x, position.y, height), normal};
    }
    // k drives size, opacity and rim width together. It stays 0 in the front end and without a
    // car, where there is no ground height to compare with.
    const float k = frontEnd || car == nullptr ? 0.0f : CarHeightFade(position.z - ground.Point.z);

    // The projected shadow: the collision shape's outline thrown along the sun, with a soft rim.
    CarCollisionBody *body = car != nullptr ? car->CarBody : nullptr;
    if (!gridOnly && level <= 2 && !frontEnd && body != nullptr && body->Shape != nullptr &&
        TheRenderOptions.CarShadowEnable >= 2 && info->OutlineShadowTexture != nullptr && !IsMirrorView(view))
    {
        bVector3 dir;
        float inverseZ;
        ShadowSetSunDirection(position, &dir, &inverseZ);
        bVector3 points[SHADOW_MAX_HULL_POINTS];
        int n = ShadowThrowShape(body->Shape, body->GetShapeOffset(), body->GetOrientation(), body->GetPosition(),
                                 position.z, dir, inverseZ, points);
        // Level 2 settles for a single ground query, while lower levels query each hull corner.
        // The reference carries the same 0.06 lift as the points, so on flat ground the two
        // heights agree.
        ShadowHullProject(points, &n, &car->Collider, ground.Point.z + 0.06f, 0.06f, level > 1, ground);
        const int c = ShadowChamfer(points, n, sChamfered);
        const int alpha = ShadowProjectedAlpha(k, level, pixels);
        // A fully faded shadow builds no strips, which leaves the drawing loop below with nothing
        // to do.
        const int strips = alpha > 0 ? BuildShadowStrips(sChamfered, c, ShadowRimScale(k), sStrips) : 0;
        // Only view 1 updates the record, so other views drawn in the same frame do not overwrite
        // it. An alpha of 0 records that no outline was drawn, and the stored points are the hull
        // before chamfering.
        if (view->ViewIndex == 1)
        {
            CarShadowOutline &drawn = info->DrawnShadow;
            drawn.Frame = eGetRenderedFrameCount();
            drawn.Alpha = strips > 0 ? alpha : 0;
            drawn.RimScale = ShadowRimScale(k);
            drawn.Centre = c >= 3 ? (sChamfered[0] + sChamfered[c / 2]) * 0.5f : position;
            drawn.Count = n;
            for (int i = 0; i < n; i++) drawn.Points[i] = points[i];
        }
        const uint32_t colour = (uint32_t)alpha << 24 | 0x808080u;
        for (int i = 0; i < strips; i++)
        {
            eBeginStrip(info->OutlineShadowTexture, drawMatrix);
            for (int v = 0; v < sStrips[i].Count; v++)
                StripVertex(sStrips[i].Vertices[v].Position, colour, sStrips[i].Vertices[v].U, 0.0f);
            eEndStrip();
        }
    }

    // The ground grid, twice: the shadow, then the neon ground glow.
    float sx, sy;
    ShadowGridScale(k, frontEnd, &sx, &sy);
    const int alpha = ShadowGridAlpha(k, carMatrix.v2.z, frontEnd);
    bVector3 grid[16];
    for (int j = 0; j < 4; j++)
        for (int i = 0; i < 4; i++)
        {
            // Spreads the vertices evenly over the scaled bounding box: i = 0 and 3 lie on its x
            // edges, 1 and 2 a third and two thirds across.
            const bVector3 local(sx * (info->BoxMin.x + (info->BoxMax.x - info->BoxMin.x) * (float)i / 3.0f),
                                 sy * (info->BoxMin.y + (info->BoxMax.y - info->BoxMin.y) * (float)j / 3.0f), 0.0f);
            bVector3 &p = grid[4 * j + i];
            bMulMatrixVector3(&p, carMatrix, local);
            if (frontEnd || car == nullptr) p.z = 0.152f;
        }
    // These stay zero when the ground queries are skipped, so the front end draws all three bands.
    int failures[4] = {0, 0, 0, 0};
    if (!frontEnd && car != nullptr)
    {
        ShadowGroundPlane planes[4];
        for (int w = 0; w < 4; w++)
        {
            // The first four effect points serve as the wheel positions, and the ground below them
            // becomes the fallback planes for the grid.
            const float *e = info->EffectPoints[w].Position;
            bMulMatrixVector3(&planes[w].Point, carMatrix, bVector3(e[0], e[1], e[2]));
            int ok = 0;
            planes[w].Point.z = car->Collider.GetWorldHeight(planes[w].Point, nullptr, &planes[w].Normal, &ok);
            planes[w].Found = ok != 0;
        }
        auto query = [](void *collider, const bVector3 &at, int *ok) {
            return ((WorldCollider *)collider)->GetWorldHeight(at, nullptr, nullptr, ok);
        };
        ShadowGridHeights(grid, planes, query, &car->Collider, position.z, ground, failures);
    }
    struct Pass
    {
        TextureInfo *Texture;
        uint32_t Colour;
    };
    // The ground glow word is red | green << 8 | blue << 16 | alpha << 24; the strips take ARGB.
    const uint32_t glow = info->NeonGroundGlow;
    // Swaps red and blue while alpha and green stay in place, since StripVertex expects ARGB.
    const uint32_t glowArgb = (glow & 0xFF00FF00u) | (glow & 0xFFu) << 16 | (glow >> 16 & 0xFFu);
    const Pass passes[2] = {{info->ShadowTexture, (uint32_t)alpha << 24 | 0x808080u}, {info->NeonTexture, glowArgb}};
    for (const Pass &pass : passes)
    {
        // A zero alpha skips the whole pass, so a car with no glow pays nothing for the second
        // one.
        if (pass.Texture == nullptr || (pass.Colour >> 24) == 0) continue;
        for (int j = 0; j < 3; j++)
        {
            // A band spans two rows, eight vertices. Three failures still draw it; with four, half
            // its heights would be borrowed, so it is left out.
            if (failures[j] + failures[j + 1] > 3) continue;
            eBeginStrip(pass.Texture, drawMatrix);
            for (int i = 0; i < 4; i++)
            {
                // Alternating between the two rows gives the zigzag order a triangle strip needs:
                // eight vertices make six triangles.
                StripVertex(grid[4 * j + i], pass.Colour, (float)i / 3.0f, (float)j / 3.0f);
                StripVertex(grid[4 * (j + 1) + i], pass.Colour, (float)i / 3.0f, (float)(j + 1) / 3.0f);
            }
            eEndStrip();
        }
    }
}
