/*
 * Turns the map's weather records into the rain amount, fog and wind direction at one place. Each
 * reader first checks that its table is bound, then moves its instances to the place and only then
 * takes the values. Rain comes from one shared instance, while fog and wind go through per-view
 * instances that persist between calls, so a result can depend on earlier positions.
 */
#include "carrender/environment/WeatherAttributes.h"

#include "base/bAngle.h"
#include "base/bMath.h"
#include "race/world/AttributeInstance.h"

#include <cmath>

static const float kBlendDistance = 50.0f;

// A 16-bit angle of any number of degrees; 0 for a value that is not a finite number, or so large
// that its remainder is lost.
static int AngleOfDegrees(float degrees)
{
    if (!std::isfinite(degrees)) return 0;
    const float d = bFMod(degrees, 360.0f);
    return d >= 0.0f && d < 360.0f ? bDegToAng(d) : 0;
}

namespace
{
struct ViewAttributes
{
    DistanceBlendedAttributeInstance Wind{"Wind"};
    DistanceBlendedAttributeInstance NormalFog{"Normal Fog"};
    DistanceBlendedAttributeInstance NightFog{"Night Normal Fog"};
    DistanceBlendedAttributeInstance RainFog{"Night Raining Fog"};
    DistanceBlendedAttributeInstance BlendDistance{"Fog Blend Distance"};
};
} // namespace

static ViewAttributes *GetViewAttributes(int view)
{
    static ViewAttributes sViews[2];
    // Every view but 2 shares the first set, so reads for those views move the same blended
    // position.
    return view == 2 ? &sViews[1] : &sViews[0];
}

float ReadRainAmount(float x, float y, float worldSeconds)
{
    static AttributeInstance sRain("Rain");
    if (!sRain.IsBound()) return 0.0f;
    // The factor runs from 0 to 1 over 360 seconds, and 50 units of x shift it by one second: at x
    // 0 it is 1 at second 90 and 0 at 270.
    const float timeFactor = bAbs(bSin(AngleOfDegrees(worldSeconds + x / 50.0f)) * 0.5f + 0.5f);
    sRain.SetPosition(x, y);
    return sRain.GetFloat(1) < timeFactor ? 0.0f : sRain.GetFloat(0);
}

bool ReadViewFog(int view, float x, float y, float skyBlend, float rain, ViewFog *out)
{
    ViewAttributes *a = GetViewAttributes(view);
    if (!a->NormalFog.IsBound() || !a->NightFog.IsBound()) return false;
    a->NormalFog.SetPositionBlended(x, y, kBlendDistance);
    a->NightFog.SetPositionBlended(x, y, kBlendDistance);
    // The records' values: strength, start, red, green, blue, three more.
    float fields[8];
    for (int i = 0; i < 8; i++)
        fields[i] = a->NormalFog.GetFloat(i) * skyBlend + a->NightFog.GetFloat(i) * (1.0f - skyBlend);
    if (rain > 0.0f && a->RainFog.IsBound())
    {
        // Holds when the distance table is not bound; the distance must be settled before the rain
        // fog is positioned with it.
        float distance = kBlendDistance;
        if (a->BlendDistance.IsBound())
        {
            a->BlendDistance.SetPositionBlended(x, y, kBlendDistance);
            distance = a->BlendDistance.GetFloat(0);
        }
        a->RainFog.SetPositionBlended(x, y, distance);
        for (int i = 0; i < 8; i++) fields[i] = fields[i] * (1.0f - rain) + a->RainFog.GetFloat(i) * rain;
    }
    // The record puts strength before start, the reverse of the struct, so the values are copied
    // by name.
    out->Strength = fields[0];
    out->Start = fields[1];
    out->Red = fields[2];
    out->Green = fields[3];
    out->Blue = fields[4];
    for (int i = 0; i < 3; i++) out->Extra[i] = fields[5 + i];
    // Colours outside a byte (or not numbers) keep only their low byte of a clamped integer.
    auto channel = [](float f) { return (uint32_t)(f >= 0.0f && f < 256.0f ? (int)f : f >= 256.0f ? 255 : 0); };
    // Only the packed colour is limited to bytes, 300 becoming 255 and -5 becoming 0; the float
    // channels keep their blended values.
    out->Colour = 0xFF000000u | channel(out->Red) << 16 | channel(out->Green) << 8 | channel(out->Blue);
    return true;
}

bool ReadSteadyWind(int view, float x, float y, bVector3 *out)
{
    ViewAttributes *a = GetViewAttributes(view);
    if (!a->Wind.IsBound()) return false;
    a->Wind.SetPositionBlended(x, y, kBlendDistance);
    const int angle = AngleOfDegrees(a->Wind.GetFloat(1));
    *out = bVector3(bSin(angle), bCos(angle), 0.0f);
    return true;
}
