#pragma once
// STAND-IN: the world-effect models; the track world's world effects replace them.
// The world-effect models are released with a race's world and swept once a
// frame; none exists yet, so each call does nothing.

void ReleaseWorldEffectModels();
// Removes the world-effect models whose effect has finished (once a frame).
void RemoveFinishedWorldEffectModels();
