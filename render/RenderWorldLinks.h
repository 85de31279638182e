#pragma once
// What the renderer gives the track world: model instances for the scenery's
// model sets (eModels handed over as their 32-bit references), and the
// renderer's side of the track streamer's section loads.

// Installs the renderer's functions in the track world's links.
void InstallRenderWorldLinks();
