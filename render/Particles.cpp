#include "render/Particles.h"

// pending: the slot pools once the particle system is in
void InitParticlePools() {}
void InitAcidParticlePool() {}
void ReleaseAcidParticlePool() {}
