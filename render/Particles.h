#pragma once
// Particle pools.

// "AcidActiveGroupSlotPool" (44 bytes x 400) and "AcidEmitterSlotPool" (208 bytes x 250).
void InitParticlePools();
// "AcidParticleSlotPool" of 32-byte slots (1000, or 300 in a race of game mode 4).
void InitAcidParticlePool();
void ReleaseAcidParticlePool();
