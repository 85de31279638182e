/*
 * Turns requests about a rendered car into sounds, part animations and effect updates.
 * AnimateCarPart picks and plays a sound first, then works out the style from the car's fitted
 * parts and passes both type key and style to the animation request. CarEmitEffect checks and
 * unpacks its request through ResolveCarEffectRequest before it touches the render data's
 * emitters. The choosing functions take their inputs as arguments and leave the playing and
 * requesting to their callers.
 */
#include "carrender/CarRequests.h"

#include "audio/AudioManager.h"
#include "audio/frontend/FrontEndSounds.h"
#include "base/StringHash.h"
#include "carrender/CarPartMotion.h"
#include "carrender/CarRenderInfo.h"
#include "carrender/CarRenderSoundLinks.h"
#include "cars/parts/CarPart.h"
#include "cars/parts/CarSlots.h"
#include "cars/ride/RideInfo.h"
#include "race/world/Car.h"

CarPartSound gLastCarPartSound;

static const int kHood = 0, kLeftDoor = 2, kRightDoor = 3;

CarPartSound ChooseCarPartSound(int part, bool open, int doorAnimStyle, int audioMode)
{
    // Per part: the front-end ids (open, close) and the common state's indices (open, close).
    static const int kIds[3][2] = {{81, 77}, {83, 82}, {80, 78}};
    static const int kStyleOneDoorIds[2] = {76, 79};
    static const int kIndices[3][2] = {{3, 2}, {5, 4}, {1, 0}};
    // The tables have rows for parts 0 to 2 only, so this test also keeps the right door and
    // unknown parts from indexing past them.
    if (part < kHood || part > kLeftDoor) return CarPartSound{CAR_PART_SOUND_NONE, -1};
    const int which = open ? 0 : 1;
    if (audioMode == AUDIO_MODE_FRONT_END)
    {
        // Only the left door has a second pair of ids: closing it gives 79 with style 1 and 78
        // with another style. The common-state indices below ignore the style.
        const int id = part == kLeftDoor && doorAnimStyle == 1 ? kStyleOneDoorIds[which] : kIds[part][which];
        return CarPartSound{CAR_PART_SOUND_FRONT_END_ID, id};
    }
    return CarPartSound{CAR_PART_SOUND_COMMON_INDEX, kIndices[part][which]};
}

static int DoorAnimStyle(const RideInfo &ride)
{
    const CarPart *door = ride.GetPart(CAR_DOOR_STYLE_SLOT);
    return door != nullptr ? (int)door->GetAttribute(bStringHash("ANIMSTYLE"), 0) : 0;
}

int CarPartAnimationStyle(const RideInfo &ride, uint32_t carTypeKey, int part, uint8_t *altFlag)
{
    *altFlag = 0;
    if (part == kHood)
    {
        const CarPart *hood = ride.GetPart(CARSLOT_HOOD);
        // A hood of another kit keeps style 0 and leaves the flag at 0, since both later tests are
        // for kit 5 only.
        if (hood == nullptr || hood->GetKitNumber() != 5) return 0;
        const uint32_t key = hood->GetKey();
        // Part keys are matched by hashing the suffix onto the car type key, so the flag is set
        // only for this car type's own two hoods.
        if (key == bStringHashAppend("_STYLE22_HOOD", carTypeKey) || key == bStringHashAppend("_STYLE22_HOOD_CF", carTypeKey))
            *altFlag = 1;
        return hood->GetAttribute(bStringHash("VERTSPLIT"), 0) != 0 ? 4 : 2;
    }
    if (part == kLeftDoor || part == kRightDoor)
    {
        const int style = DoorAnimStyle(ride);
        const CarPart *wide = ride.GetPart(CARSLOT_WIDE_BODY);
        // Kit 3 with style 1 doors and an upgrade level of at least 1 gives style 5. Doors of
        // another style ignore the wide body.
        if (style == 1 && wide != nullptr && wide->GetUpgradeLevel() >= 1 && wide->GetKitNumber() >= 1)
            return wide->GetKitNumber() + 2;
        return style;
    }
    return 0;
}

static void PlayCarPartSound(const CarPartSound &sound)
{
    // Stored before the route is tested, so a silent request also replaces the previous record.
    gLastCarPartSound = sound;
    if (sound.Route == CAR_PART_SOUND_FRONT_END_ID)
        gCarRenderSoundLinks.PlayFrontEndSound(sound.Value);
    else if (sound.Route == CAR_PART_SOUND_COMMON_INDEX && TheAudioManager != nullptr && TheAudioManager->FeCommon != nullptr)
        TheAudioManager->FeCommon->PlayRecord(TheAudioManager->FeCommon->RecordAt(sound.Value));
}

CarPartStateEntry *AnimateCarPart(CarRenderInfo *info, int part, uint8_t open, float speed)
{
    if (info == nullptr) return nullptr;
    const int mode = TheAudioManager != nullptr ? TheAudioManager->Mode : 0;
    // The sound plays even when the request itself is skipped.
    PlayCarPartSound(ChooseCarPartSound(part, open != 0, DoorAnimStyle(info->GetRide()), mode));
    // The sound has already played by this point, so a null result does not mean that nothing was
    // heard.
    if (info->Self == nullptr) return nullptr;
    uint8_t alt = 0;
    const uint32_t key = info->GetCarTypeKey();
    const int style = CarPartAnimationStyle(info->GetRide(), key, part, &alt);
    return RequestCarPartAnimation(key, part, open != 0, style, speed, alt);
}

// The wheel-bound effects: skid smoke, tire spew, a blown tire, driving on a flat.
static bool IsWheelEffect(int type) { return type == 3 || type == 4 || type == 8 || type == 9; }

// For wheel effects the upper 16 bits of param hold the place: type 3 with param 0x20005 gives sub
// 2 and pair 1. Upper values 1 to 8 select pair 1; 0 and 9 upwards select pair 0. Other effect
// types use 0 for both. When the result is false, sub may already have been written but pair has
// not.
bool ResolveCarEffectRequest(int type, float intensity, int param, int *sub, int *pair)
{
    if (intensity == 0.0f || type <= 0 || type >= CAR_EFFECT_TYPES) return false;
    *sub = IsWheelEffect(type) ? (int)((uint32_t)param >> 16) : 0;
    // A place outside the 30 position lists has no emitter positions: nothing is handed on.
    if (*sub < 0 || *sub >= CAR_EFFECT_TYPES) return false;
    *pair = IsWheelEffect(type) && param >= 0x10000 && param < 0x90000 ? 1 : 0;
    return true;
}

int CarEmitEffect(Car *car, int type, float intensity, int param, const bVector3 *position)
{
    CarRenderInfo *info = car != nullptr ? (CarRenderInfo *)car->RenderData : nullptr;
    int sub = 0, pair = 0;
    // The null test runs first, so without render data nothing is resolved and the count is 0.
    if (info == nullptr || !ResolveCarEffectRequest(type, intensity, param, &sub, &pair)) return 0;
    // STAND-IN: both motion pairs read the car's body matrix and velocity until the car keeps the
    // two pairs its effects are placed by.
    const bMatrix4 &matrix = car->Body.matrix;
    const bVector3 &velocity = *car->GetVelocity();
    return info->UpdateEffect(type, intensity, param, sub, position != nullptr ? *position : *car->GetPosition(), matrix,
                              velocity);
}
