/*
 * Copies the track's light effect points into one fixed array, then sorts, projects and fades that
 * array for a view, and sums a glow from it at screen positions. The array holds the results of
 * the latest UpdateWorldLights, whatever its view, so a view's glow has to be asked for before
 * another view is updated. GetLightGlow relies on the nearest-first order the update leaves.
 */
#include "world/scenery/WorldLights.h"

#include "base/bVector.h"
#include "world/scenery/EffectPoints.h"
#include "world/WorldLinks.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

static WorldLight sLights[WORLD_LIGHT_CAPACITY];
static int sLightCount;
static const EffectPoint *sSourceHead;
// No list has this count, so the first update rebuilds even when the list is empty and its head
// equals the null above.
static int sSourceCount = -1;
static bVector3 sCamera;

WorldLight *GetWorldLights(int *count)
{
    *count = sLightCount;
    return sLights;
}

void RebuildWorldLights()
{
    const RecordList<EffectPoint> &list = EffectPointLists[EFFECT_POINT_LIGHT];
    sLightCount = 0;
    // Lights past the capacity are dropped in list order.
    for (const EffectPoint *p = list.Head; p != nullptr && sLightCount < WORLD_LIGHT_CAPACITY; p = p->Next.Get())
    {
        WorldLight &l = sLights[sLightCount++];
        std::memset(&l, 0, sizeof(l));
        l.Red = p->LightColour[0];
        l.Green = p->LightColour[1];
        l.Blue = p->LightColour[2];
        l.X = p->Position[0];
        l.Y = p->Position[1];
        l.Z = p->Position[2];
        l.OuterFade = p->LightOuter;
        l.InnerFade = p->LightInner;
    }
    // The uncut head and count are kept, so a list longer than the capacity does not look changed
    // on each update.
    sSourceHead = list.Head;
    sSourceCount = list.Count;
}

static float DistanceToCamera(const WorldLight &l)
{
    return bDistBetween(bVector3(l.X, l.Y, l.Z), sCamera);
}

// True when b lies at least as far from the camera as a.
static bool CompareLightDistance(const WorldLight &a, const WorldLight &b)
{
    // Equal distances give true both ways, so this alone is no strict order.
    return DistanceToCamera(b) >= DistanceToCamera(a);
}

void UpdateWorldLights(int view)
{
    const RecordList<EffectPoint> &list = EffectPointLists[EFFECT_POINT_LIGHT];
    if (list.Head != sSourceHead || list.Count != sSourceCount)
        RebuildWorldLights();
    WorldViewInfo info;
    std::memset(&info, 0, sizeof(info));
    if (gWorldRenderLinks.GetViewInfo == nullptr || !gWorldRenderLinks.GetViewInfo(view, &info))
        return;
    // Set before the sort, whose comparison reads it.
    sCamera = bVector3(info.CameraX, info.CameraY, info.CameraZ);
    const bVector3 direction(info.DirectionX, info.DirectionY, info.DirectionZ);
    float factor = 1.0f;
    if (gWorldRaceLinks.GetViewLightIntensity != nullptr && !gWorldRaceLinks.GetViewLightIntensity(view, &factor))
        factor = 1.0f;
    // Asking both ways yields the strict order the sort requires; lights at equal distance keep
    // their order.
    std::stable_sort(sLights, sLights + sLightCount, [](const WorldLight &a, const WorldLight &b) {
        return CompareLightDistance(a, b) && !CompareLightDistance(b, a);
    });
    for (int i = 0; i < sLightCount; i++)
    {
        WorldLight &l = sLights[i];
        l.GlobalFactor = factor;
        const bVector3 position(l.X, l.Y, l.Z);
        if (gWorldRenderLinks.ProjectToScreen != nullptr)
            gWorldRenderLinks.ProjectToScreen(view, &position, &l.ScreenX, &l.ScreenY);
        const bVector3 toLight = position - sCamera;
        const float distance = bLength(toLight);
        l.Facing = distance > 0.0f ? bDot(toLight * (1.0f / distance), direction) : 0.0f;
        // Also taken by a light exactly at the camera, whose facing is 0. Its screen position is
        // already renewed, but its visibility stays as it was.
        if (l.Facing <= 0.0f)
            continue;
        // With inner 20 and outer 60, distance 30 gives 0.25. When both fades are equal the first
        // two tests catch every distance, so the division never meets 0.
        if (distance <= l.InnerFade)
            l.Visibility = 0.0f;
        else if (distance >= l.OuterFade)
            l.Visibility = 1.0f;
        else
            l.Visibility = (distance - l.InnerFade) / (l.OuterFade - l.InnerFade);
    }
}

void GetLightGlow(int view, int x, int y, int *red, int *green, int *blue, float *alpha)
{
    (void)view;
    const int offset = 0;  // the second split-screen view's screen offset is the renderer's
    float sum[3] = {0.0f, 0.0f, 0.0f};
    float weight = 0.0f;
    bool any = false;
    for (int i = 0; i < sLightCount; i++)
    {
        const WorldLight &l = sLights[i];
        if (!(l.Visibility > 0.0f))
            continue;
        const int dx = std::abs(x - (int)l.ScreenX);
        const int dy = std::abs(y + offset - (int)l.ScreenY);
        // Distance is approximated as the longer side plus a quarter of the shorter: 40 by 20
        // pixels gives 45 and a weight of about 0.84. It falls below 0 beyond about 284 pixels.
        const float w = (128.0f - WORLD_LIGHT_GLOW_FALLOFF * (float)(dy < dx ? dx + dy / 4 : dy + dx / 4)) / 128.0f;
        if (w < 0.0f)
            continue;
        const float contribution = l.Visibility * w;
        // Nearer lights take their share first. Contributions 0.6 and 0.5 get shares 0.3 and 0.1;
        // the weight is then 1.1 and later lights add nothing.
        if (weight <= 1.0f)
        {
            const float share = (1.0f - weight) * 0.5f * contribution;
            sum[0] += share * l.Red;
            sum[1] += share * l.Green;
            sum[2] += share * l.Blue;
            any = true;
        }
        weight += contribution;
    }
    int out[3] = {0, 0, 0};
    // With no light in reach the colours stay 0 and the alpha becomes 0. A channel sum of 192
    // halves the alpha, 384 or more leaves it unchanged.
    if (any && sLightCount > 0)
    {
        // An update gives all lights the same factor, so the first one's serves for the sum.
        const float gain = WORLD_LIGHT_GLOW_GAIN * WORLD_LIGHT_GLOW_GAIN * sLights[0].GlobalFactor;
        for (int k = 0; k < 3; k++)
            out[k] = (int)bMin(255.0f, gain * sum[k]);
    }
    *red = out[0];
    *green = out[1];
    *blue = out[2];
    *alpha *= bMin(1.0f, (float)(out[0] + out[1] + out[2]) / 384.0f);
}
