#pragma once
// Region and track loading: the game-flow steps that take the program from the
// front end into a race and back.

#include <cstdint>

void LoadingRegion(int32_t argument);
void BeginGameFlowRacing(int32_t argument);
void BeginGameFlowUnloadTrack(int32_t argument);
void BeginGameFlowSwitchTrack(int32_t argument);

namespace TrackLoader
{
// Leaves the track: ends the race, waits for the reads in flight, clears the
// boot-to-race flag, keeps the random seed on the joylog, and (unless the
// race was a replay or a test run) applies the option changes and unlocks
// that were held back during the race.
void Unload();
}

namespace RegionLoader
{
// Leaves the region: releases the language resources of the race and destroys
// the race coordinator.
void Unload();
}
