#pragma once
// Start-up pools, name tables and globals of the car renderer.
#include <cstdint>

struct SlotPool;
struct TextureInfo;

// "CarPartModelPool" (one eModel a slot x 1024), made once at program start.
void InitCarPartModelPool();
SlotPool *GetCarPartModelPool();
// The two models bound by name at program start (0x0C7395A8 and "DEBUG_LOD_CUBE"); no pass draws them.
void InitDebugLodModels();

// The 30 car effect names ("CARFX_NONE" ...) by effect type, their hashes made by the globals'
// start-up; the name hash of a type (0 outside 0..29).
const char *GetCarEffectName(int type);
uint32_t GetCarEffectNameHash(int type);
// The texture of the headlight splash ("2PLAYERHEADLIGHT1"), looked up by the globals' start-up.
TextureInfo *GetHeadlightSplashTexture();

// The ride slot of the cabin neon frame part.
inline int CarRenderCabinNeonFrameSlot() { return 158; }

// Draws that only change what is seen (the flare phase) come from the car renderer's own
// sequence, seeded when a world is built: drawing never moves the world's numbers.
void SeedCarRenderPresentation(uint32_t seed);
uint32_t CarRenderPresentationRandom(uint32_t n);
// [0, x) from the same sequence.
float CarRenderPresentationRandomFloat(float x);
