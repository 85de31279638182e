#pragma once
// Texture look-ups refreshed after loads.

// The texture-changed flag: set when loaded textures change in a way the nine fixed texture
// lookups must follow. The chunk walks then rebuild those lookups.
bool eIsTextureChanged();
void eSetTextureChanged(bool changed);
// Rebuilds the nine fixed texture lookups and clears the texture-changed flag.
void eRefreshFixedTextureLookups();

// Marks that a texture pack or solid list changed since the last cached-texture refresh.
void eSetCachedTexturesChanged();
bool eAreCachedTexturesChanged();
// Looks up the cached textures again when a pack or solid list changed, and clears the mark.
void eRefreshCachedTextures();

// The renderer's part of a chunk load or unload: rebuilds the fixed lookups
// after a texture change and refreshes the cached textures.
void eRefreshTexturesAfterChunkLoad();
// Installs it as the chunk walks' refresh (gChunkLoaderLinks); eInitEngine calls it.
void InstallRenderChunkLoaderLinks();
