#pragma once
// The demo car types' camera tables: six placements for one player and a
// closer set for the split screen, and the speed that scales the cameras'
// speed effects.
struct CarTypeDesc;

// Fills the camera table of demo car type index (0..2) into its description.
void AddDemoCameraTable(CarTypeDesc *desc, int index);
