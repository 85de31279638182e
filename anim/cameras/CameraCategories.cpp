/*
 * Rates how strongly a car is in each of six situations and, for cornering and sliding, on which
 * side, from its velocity, body state and nitrous. The ratings are plain functions of the car,
 * bound to names and hashes in one static table that the look-ups by hash go through. Their scales
 * differ: speed, corner and slide stay within 0..1, while a jump gives 5 and a revving standstill
 * burnout can reach about 12.
 */
#include "anim/cameras/CameraCategories.h"

#include <cmath>

#include "base/StringHash.h"
#include "cars/parts/CarTypeInfo.h"
#include "race/world/Car.h"

static const float kJumpWeight = 5.0f;

static float Clamp01(float x) { return x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x); }

static float ForwardSpeed(const Car *car) { return bDot(*car->GetVelocity(), car->GetForwardVector()); }

float GetCameraSpeedScale(const Car *car, float fallback)
{
    if (car == nullptr || car->CarType == nullptr) return fallback;
    const float s = car->CarType->Cameras.SpeedScale;
    // An infinite scale would pass the sign test, so isfinite refuses it; a NaN already fails s >
    // 0.
    return s > 0.0f && std::isfinite(s) ? s : fallback;
}

float CategoryIntensityNos(Car *car)
{
    if (car->Body.GetNitrousLevel() == 0) return 0.0f;
    return 0.5f + 0.25f * car->Body.GetNitrousFraction();
}

float CategoryIntensityJump(Car *car)
{
    float value = car->Body.matrix(2, 2) < 0.0f ? 1.0f : 0.0f;
    if (car->Airborne)
    {
        float clearance = 0.0f, airTime = 0.0f;
        car->PredictJump(3.0f, &clearance, &airTime, true);
        if (clearance > 1.0f && airTime > 1.5f) value = 1.0f;
    }
    return value * kJumpWeight;
}

float CategoryIntensitySpeed(Car *car)
{
    const float s = ForwardSpeed(car);
    if (s <= 10.0f) return 0.0f;
    // With a scale of 60, a speed of 30 gives 0.5 * 0.7 + 0.3 = 0.65, and 60 or more gives 1.
    return Clamp01(s / GetCameraSpeedScale(car, 60.0f) * 0.7f + 0.3f);
}

// The curvature of the player's path: the turn rate over the speed (1 / radius).
static float PathCurvature(const Car *car)
{
    const float s = car->Body.speed;
    return s > 0.001f ? car->Body.angularVelocity.z / s : 0.0f;
}

float CategoryIntensityCorner(Car *car)
{
    if (ForwardSpeed(car) <= 5.0f || car->PlayerOwner == nullptr) return 0.0f;
    // A path radius of 100 is a curvature of 0.01 and gives 0.2; at 20 or tighter the result is 1.
    return Clamp01(std::fabs(PathCurvature(car)) * 20.0f);
}

bool CategorySideCorner(Car *car) { return car->PlayerOwner != nullptr && PathCurvature(car) < 0.0f; }

float CategoryIntensityBurnout(Car *car)
{
    const float s = ForwardSpeed(car);
    if (s < -10.0f || s > 20.0f) return 0.0f;
    float spin = 0.0f;
    for (float w : car->WheelSpin) spin += w;
    float value = Clamp01(spin * 0.1f - 1.0f);
    // Revving above 3000 while almost still adds about 11 to the 0..1 spin share.
    if (s >= -1.0f && s <= 1.0f && car->Body.rpm > 3000.0f) value += 10.0f * 1.1f / (1.0f + 0.000001f);
    return value;
}

float CategoryIntensitySlide(Car *car)
{
    if (car->Body.speed <= 4.0f) return 0.0f;
    // The threshold is 5 degrees and the factor one over 40 degrees, both in radians: 25 degrees
    // gives 0.5, plus 0.1 is 0.6, and the cap is met at 41.
    const float beyond = (std::fabs(car->Body.GetSlipAngle()) - 0.08726646f) * 1.4323945f;
    return beyond > 0.0f ? std::fmin(beyond + 0.1f, 1.0f) : 0.0f;
}

bool CategorySideSlide(Car *car) { return car->Body.GetSlipAngle() < 0.0f; }

static bool Never(Car *) { return false; }

const GenericCameraCategory *GetCameraCategories()
{
    static GenericCameraCategory sTable[GENERIC_CAMERA_CATEGORY_COUNT] = {
        {0, 0, "NOS", CategoryIntensityNos, Never},
        {0, 0, "Jump", CategoryIntensityJump, Never},
        {0, 0, "Speed", CategoryIntensitySpeed, Never},
        {0, 0, "Corner", CategoryIntensityCorner, CategorySideCorner},
        {0, 0, "Burnout", CategoryIntensityBurnout, Never},
        {0, 0, "PowerSlide", CategoryIntensitySlide, CategorySideSlide},
    };
    static const char *kGeneric[GENERIC_CAMERA_CATEGORY_COUNT] = {"GenericNOS",    "GenericJump",    "GenericSpeed",
                                                                  "GenericCorner", "GenericBurnout", "GenericSlide"};
    // The first entry's hash doubles as the filled mark: it is zero until the first call.
    if (sTable[0].Hash == 0)
        for (int i = 0; i < GENERIC_CAMERA_CATEGORY_COUNT; i++)
        {
            sTable[i].GenericHash = bStringHash(kGeneric[i]);
            sTable[i].Hash = bStringHash(sTable[i].Name);
        }
    return sTable;
}

const GenericCameraCategory *FindCategory(uint32_t hash)
{
    const GenericCameraCategory *table = GetCameraCategories();
    for (int i = 0; i < GENERIC_CAMERA_CATEGORY_COUNT; i++)
        if (table[i].Hash == hash) return &table[i];
    return nullptr;
}

const char *GetCategoryName(uint32_t hash)
{
    const GenericCameraCategory *c = FindCategory(hash);
    return c != nullptr ? c->Name : "Uknown";
}
