#pragma once
// The demo car types' camera tables: six placements for one player and a
// closer set for the split screen, and the speed that scales the cameras'
// speed effects.
struct CarTypeDesc;
struct SolidPlatformDesc;

// Fills the camera table of demo car type index (0..2) into its description. The chase placements
// scale with the type's size; the bumper, driver's seat and hood placements are found on the body's
// mesh (its nose, bonnet and windscreen), so that the views that show the car (chase and hood) look
// from outside its body.
void AddDemoCameraTable(CarTypeDesc *desc, int index, const SolidPlatformDesc &body);
