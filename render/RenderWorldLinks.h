#pragma once
// What the renderer gives the track world: model instances for the scenery's
// model sets and the track's particle emitter groups.

// Installs the renderer's functions in the track world's links.
void InstallRenderWorldLinks();
