#pragma once
// What other systems ask of a rendered car: opening or closing one of its moving parts (hood,
// trunk, doors) with its sound and animation style, and a visual effect at the car.
#include "base/bVector.h"

#include <cstdint>

class Car;
class CarRenderInfo;
class RideInfo;
struct CarPartStateEntry;

// Parts: 0 hood, 1 trunk, 2 left door, 3 right door.
enum
{
    CAR_DOOR_STYLE_SLOT = 160,
};

// How the sound of a part request went: through the front end's sound ids (the audio in its
// front-end mode) or the audio manager's common front-end state by index; none for a silent part.
enum CarPartSoundRoute
{
    CAR_PART_SOUND_NONE = 0,
    CAR_PART_SOUND_FRONT_END_ID = 1,
    CAR_PART_SOUND_COMMON_INDEX = 2,
};
struct CarPartSound
{
    int Route;
    int Value; // the id or the index
};
// The last part request's sound.
extern CarPartSound gLastCarPartSound;
// The sound of a part request (route and value) for an audio mode; none for the right door.
CarPartSound ChooseCarPartSound(int part, bool open, int doorAnimStyle, int audioMode);

// The animation style of a part request and its alternative-speed flag: a kit-5 hood is style 4
// split vertically, else 2; the doors take the door-style part's animation style, a wide body's
// kit moving style 1 doors to kit + 2.
int CarPartAnimationStyle(const RideInfo &ride, uint32_t carTypeKey, int part, uint8_t *altFlag);
// Plays the part's sound and asks its animation (null without the render data's self link).
CarPartStateEntry *AnimateCarPart(CarRenderInfo *info, int part, uint8_t open, float speed);

// Which wheel (or other place) and which of the car's two motion pairs an effect request uses;
// false when the request does nothing (type or intensity 0, a type outside the table, a place
// outside its 30 lists).
bool ResolveCarEffectRequest(int type, float intensity, int param, int *sub, int *pair);
// A world car's effect request (position null: the car's own); the emitter updates made.
int CarEmitEffect(Car *car, int type, float intensity, int param, const bVector3 *position);
