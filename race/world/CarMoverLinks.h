#pragma once
// What the light, scripted-scene and belt movers ask of their car, installed
// with the car's other physics links.
void InstallMoverCarLinks();
