#pragma once
// The generic camera categories: six situations of the player's car (nitrous,
// jump, speed, cornering, burnout, power slide), each rated by an intensity
// and, for the two that turn, a side that mirrors the category's shots.
#include <cstdint>

class Car;

struct GenericCameraCategory
{
    uint32_t GenericHash;  // hash of the generic name ("GenericNOS", ...)
    uint32_t Hash;         // hash of the name: the key of the category's camera group
    const char *Name;
    float (*Intensity)(Car *car);
    bool (*Side)(Car *car);
};

enum
{
    GENERIC_CAMERA_CATEGORY_COUNT = 6,
};

// The table, filled on first use.
const GenericCameraCategory *GetCameraCategories();
// The name of a category hash, "Uknown" when the hash is not in the table.
const char *GetCategoryName(uint32_t hash);
// The entry of a category hash, or null.
const GenericCameraCategory *FindCategory(uint32_t hash);

float CategoryIntensityNos(Car *car);
float CategoryIntensityJump(Car *car);
float CategoryIntensitySpeed(Car *car);
float CategoryIntensityCorner(Car *car);
float CategoryIntensityBurnout(Car *car);
float CategoryIntensitySlide(Car *car);
bool CategorySideCorner(Car *car);
bool CategorySideSlide(Car *car);

// The car type's speed scale of the camera effects (a fallback when the car
// type gives none).
float GetCameraSpeedScale(const Car *car, float fallback);
