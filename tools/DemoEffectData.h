#pragma once
// The demo circuit's light flares and particles: a flare pack per track
// section (the street lamps' glows and a traffic light at the start line,
// flare type 13), the three flare textures under the renderer's fixed hashes,
// the smoke and spark textures, and one particle chunk with the smoke and
// spark definitions and the smoke emitters placed beside the course.
#include <cstdint>
#include <vector>

class ChunkWriter;
struct TextureDesc;
struct LightFlareDesc;

extern const char *const DemoSmokeDataName;  // "DEMO_SMOKE"
extern const char *const DemoSparkDataName;  // "DEMO_SPARKS": also its group key, for bursts
extern const char *const DemoFlagGirlFlareName; // "XECH_FLAG_GIRL_FLARE": the scene flare effect's emitter group

// The flares of a section's rectangle, in the order the pack holds them.
std::vector<LightFlareDesc> GetDemoSectionFlares(float minX, float minY, float maxX, float maxY);
// A section's flare pack (nothing when the section has no flares).
void WriteDemoSectionFlarePack(ChunkWriter &w, int section, float minX, float minY, float maxX, float maxY);
// The flare, smoke and spark textures of the circuit's texture pack.
void AppendDemoEffectTextures(std::vector<TextureDesc> *textures);
// The circuit's particle chunk (16-byte aligned).
void WriteDemoParticleChunk(ChunkWriter &w);
