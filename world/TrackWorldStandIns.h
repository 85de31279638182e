#pragma once
// STAND-IN: the skid marks' clans, skid sets and the wheels' skid makers, and the world-effect models; the track world's skid marks and world effects replace them.
// The clan and skid-set pools are made with a race's world and released with
// it, and the world-effect models are swept once a frame; none of them exists
// yet, so each call does nothing.
#include "base/bVector.h"

class Car;
struct SkidSet;

void CreateClanSlotPool();
void ReleaseClans();
void CreateSkidSetSlotPool(int slots);
void ReleaseSkidSets();
void ReleaseWorldEffectModels();
// Removes the world-effect models whose effect has finished (once a frame).
void RemoveFinishedWorldEffectModels();

// Skidding tyres leave marks on the road: each wheel owns a skid maker to which
// the physics hands the contact point, a sideways half-width vector, the
// surface and an intensity while the wheel skids, and which it detaches when
// the skid ends.
struct SkidMaker
{
    SkidSet *CurrentSet;  // the set being laid, null when none

    SkidMaker() : CurrentSet(nullptr) {}

    // Extends the current mark (or starts one) at the point.
    void Add(Car *car, const bVector3 &point, const bVector3 &sideways, int surface, float intensity);
    // Ends the current mark; the next Add starts a new one.
    void Detach();
};
