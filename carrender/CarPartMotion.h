#pragma once
// What the car draw reads of the opening parts of a car type (0 hood, 1 trunk, 2 left door,
// 3 right door): whether one is moving and how far it is open.
#include "base/bMatrix.h"

#include <cstdint>

bool IsCarPartMoving(uint32_t carTypeKey, int part);
float GetCarPartOpenAmount(uint32_t carTypeKey, int part);
// The part's animation value: its state (0 open, 1 closed, 2 opening, 3 closing); 1 without a parts
// scene for the car type or a state for the part.
int GetCarPartAnimationValue(uint32_t carTypeKey, int part);
// The part's rest and current local matrices and its drawing style for a side; false when the
// part has no state.
bool GetCarPartMatrices(uint32_t carTypeKey, int part, int side, bMatrix4 *rest, bMatrix4 *now, int *style);
// Asks the part to open or close with a style at a speed (alt: the alternative speed); the part's
// state entry, null without a scene for the car type.
struct CarPartStateEntry;
CarPartStateEntry *RequestCarPartAnimation(uint32_t carTypeKey, int part, bool open, int style, float speed, uint8_t alt);
