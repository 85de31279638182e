/*
 * Reads both values straight from the car's body state; the car must not be null.
 */
#include "ai/drivers/CarMotionValues.h"

#include "race/world/Car.h"

float GetCarSpinValue(const Car *car)
{
    return car->Body.angularVelocity.z;
}

float GetCarSlideValue(const Car *car)
{
    return bDot(car->Body.velocity, car->Body.matrix.v1.Vec3());
}
