#pragma once
// What the car draw reads of the opening parts of a car type (0 hood, 1 trunk, 2 left door,
// 3 right door): whether one is moving and how far it is open.
#include <cstdint>

bool IsCarPartMoving(uint32_t carTypeKey, int part);
float GetCarPartOpenAmount(uint32_t carTypeKey, int part);
