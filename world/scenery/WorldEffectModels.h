#pragma once
// World-effect models: the world releases them with a race's world and sweeps
// the finished ones once a frame. No effect of this game places a model in the
// world, so both calls find nothing to do; they hold the world's release and
// update order in place.
// STAND-IN: the world-effect model list (models an effect places, removed when it finishes) replaces
// these empty operations.

void ReleaseWorldEffectModels();
// Removes the world-effect models whose effect has finished (once a frame).
void RemoveFinishedWorldEffectModels();
