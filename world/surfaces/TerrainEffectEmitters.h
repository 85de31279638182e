#pragma once
// The particle emitters each surface produces under a tyre: seven effect kinds
// (the effect slots of a surface row) for each of the 29 surfaces, cloned from
// the world's emitter groups when the world is created. The car dynamics and
// the car rendering read the lists directly.

// Clones the emitters of every named effect (nothing when the table exists).
void CreateTerrainEffectEmitters();
// Destroys every list and the table.
void DestroyTerrainEffectEmitters();
bool HasTerrainEffectEmitters();

// The emitter list of an effect kind 0..6 and a surface 0..28; null when the
// surface names no effect there, nothing was cloned, or the table is not made.
void *GetTerrainEffectEmitters(int effectKind, int surface);
