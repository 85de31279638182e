#pragma once
// Region and track loading: the game-flow steps that take the program from the
// front end into a race and back.

#include <cstdint>

void LoadingRegion(int32_t argument);
void BeginGameFlowRacing(int32_t argument);
void BeginGameFlowUnloadTrack(int32_t argument);
void BeginGameFlowSwitchTrack(int32_t argument);
