#pragma once
// Texture look-ups refreshed after loads.

// Looks up the cached textures again when a pack or solid list changed.
void eRefreshCachedTextures();
// Copies the loaded environment map's faces into the environment cube map.
void eFillEnvironmentCubeMap();
