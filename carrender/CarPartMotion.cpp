/*
 * Passes the car draw's questions about opening parts on to PartsAnimations, keyed by car type and
 * part, and keeps no state here.
 */
#include "carrender/CarPartMotion.h"

#include "anim/carparts/CarPartAnimations.h"

// True for anything but closed, so a part standing fully open counts too.
bool IsCarPartMoving(uint32_t carTypeKey, int part)
{
    return PartsAnimations::Find(carTypeKey, part) != CAR_PART_CLOSED;
}

float GetCarPartOpenAmount(uint32_t carTypeKey, int part) { return PartsAnimations::GetValue(carTypeKey, part, 0); }

int GetCarPartAnimationValue(uint32_t carTypeKey, int part) { return PartsAnimations::Find(carTypeKey, part); }

// On false the outputs must not be used: rest may already be written, while style is untouched.
bool GetCarPartMatrices(uint32_t carTypeKey, int part, int side, bMatrix4 *rest, bMatrix4 *now, int *style)
{
    if (!PartsAnimations::GetRestMatrix(carTypeKey, part, rest, side)) return false;
    if (!PartsAnimations::GetMatrix(carTypeKey, part, now, side)) return false;
    *style = PartsAnimations::GetStyle(carTypeKey, part, side);
    return true;
}

CarPartStateEntry *RequestCarPartAnimation(uint32_t carTypeKey, int part, bool open, int style, float speed, uint8_t alt)
{
    return PartsAnimations::Request(carTypeKey, part, open ? 1 : 0, style, speed, alt);
}
