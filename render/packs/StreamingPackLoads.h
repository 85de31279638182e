#pragma once
// What the loading code asks of the streaming packs beyond opening and closing
// them: waits that service the file layer while packs read their headers, one
// texture loaded by hash, and the activation of a solid pack's models.

#include <cstdint>

// Waits (base/files/ReadWait.h) until the named texture pack, or every texture
// pack with null, has read its header and has no member read in flight; false
// when its reads stalled.
bool eWaitForStreamingTexturePack(const char *name);
// The same for the solid packs.
bool eWaitForStreamingSolidPack(const char *name);

// Loads one texture of the open texture packs by name hash; false when no
// open pack holds it or no request could be made.
bool eLoadStreamingTexture(uint32_t hash, void (*callback)(void *), void *argument);

// Waits for the solid pack, then makes its models usable; false when the pack
// is not open (missing or refused).
bool eActivateSolidPackModels(const char *name);
// Takes the pack's models out of use (they stay loaded).
void eDeactivateSolidPackModels(const char *name);
bool eAreSolidPackModelsActive(const char *name);
