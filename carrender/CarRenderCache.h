#pragma once
// What the car renderer keeps of the loaded cars between draws, and the entries it installs in
// the car data's service table.

// Drops what the render data of every car cached of loaded textures, so that nothing refers to
// a car the loader has unloaded.
void DropCarRenderCache();
// The number of drops since start-up.
int GetCarRenderCacheDrops();

// Installs the car renderer's entries of the car data's service table (start-up).
void InstallCarRenderCarLinks();
