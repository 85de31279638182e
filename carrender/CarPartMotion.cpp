#include "carrender/CarPartMotion.h"

#include "anim/carparts/CarPartAnimations.h"

bool IsCarPartMoving(uint32_t carTypeKey, int part)
{
    return PartsAnimations::Find(carTypeKey, part) != CAR_PART_CLOSED;
}

float GetCarPartOpenAmount(uint32_t carTypeKey, int part) { return PartsAnimations::GetValue(carTypeKey, part, 0); }
