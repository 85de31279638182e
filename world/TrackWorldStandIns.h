#pragma once
// STAND-IN: the skid marks' clans and skid sets and the world-effect models; the track world's skid marks and world effects replace them.
// The clan and skid-set pools are made with a race's world and released with
// it, and the world-effect models are swept once a frame; none of them exists
// yet, so each call does nothing.

void CreateClanSlotPool();
void ReleaseClans();
void CreateSkidSetSlotPool(int slots);
void ReleaseSkidSets();
void ReleaseWorldEffectModels();
// Removes the world-effect models whose effect has finished (once a frame).
void RemoveFinishedWorldEffectModels();
