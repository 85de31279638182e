#pragma once
// The pool of car effect emitter positions ("CarEmitterPositionSlotPool", 550 for all cars), made
// when the front end has loaded and when a world is built, deleted when they go.

void InitCarEmitterPositions();
void ReleaseCarEmitterPositions();
// A node from the pool, null when it is empty or not made; its return.
void *TakeCarEmitterPosition();
void ReleaseCarEmitterPosition(void *node);
int CountCarEmitterPositions();
