#pragma once
// What the car and environment rendering gives the track world: the spin
// rotation of spinning scenery.

// Installs these in the track world's links.
void InstallCarRenderWorldLinks();
