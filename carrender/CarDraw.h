#pragma once
// The car draw's choices that the passes and tests share.
struct CarRenderInfo;

// The detail level (0 finest .. 3) for a projected size from a start level: 40, 30 and 20 pixels
// are needed for levels 0, 1 and 2; the wheel level rises with it from its own start. A running
// showcase draws at level 0.
int ChooseCarDetailLevel(int size, int minDetail, int wheelMinDetail, bool showcase, int *wheelLevel);
// The shadow and glow fade of a car h above the ground: 0 on it, 1 from 3 up.
float CarHeightFade(float h);
// The neon tube words and the ground glow word of this frame (t in seconds; up the z of the
// car's up axis).
void ComputeCarNeonWords(CarRenderInfo *info, float t, float up, float fade);
