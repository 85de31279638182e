#pragma once
// The demo data set's showroom platform scenes ("FRONTEND\PLATFORMS\<scene>.BIN"): each a texture
// pack, the seven platform models the garage binds by name (PLATFORMBASE, BACKDROP, DISC01 to
// DISC03, LOCK, BACKDROP_FLOOR) and a light material named after the scene.

class ChunkWriter;

// The scenes, each a bundle of its own (the shops' are the showroom's models under their own
// light material).
extern const char *const kDemoPlatformSceneNames[7];

// The turntable disc: its radius and the height of its top (the garage's platform height).
constexpr float kDemoPlatformDiscRadius = 2.9f;
constexpr float kDemoPlatformDiscHeight = 0.15f;

// Writes a scene's chunks (the name without folder or ".BIN").
void WriteDemoPlatformScene(ChunkWriter &w, const char *scene);
