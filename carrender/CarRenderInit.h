#pragma once
// Start-up pools and tables of the car renderer.

// "CarPartModelPool" (24 bytes x 1024).
void InitCarPartModelPool();
// Two debug model handles, one by the name "DEBUG_LOD_CUBE".
void InitDebugLodModels();
