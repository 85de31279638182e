#pragma once
// Car effect emitter positions, held while the front end is loaded.

// "CarEmitterPositionSlotPool" (20 bytes x 550), name hashes and matrices.
void InitCarEmitterPositions();
void ReleaseCarEmitterPositions();
