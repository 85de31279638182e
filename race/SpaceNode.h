#pragma once
// Space nodes: the scene-graph nodes of world models.

// Creates "SpaceNodeSlotPool" (240 bytes x 224).
void InitSpaceNodePool();
