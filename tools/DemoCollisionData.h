// The demo's collision data: the cars' collision shapes ("<CAR>_CV", for every
// demo car type but MUSCLE, which collides as the fallback box) and the
// shapes, types and placed props of the demo track, with the scenery overrides
// and the "SMOKEABLE" group that make them dormant props.
#pragma once

#include "base/bVector.h"

#include <cstdint>
#include <vector>

// The section and area of the demo props: along the bottom straight of the
// demo circuit, between its walls at y = 224.3 and y = 248.3.
const int DEMO_PROP_SECTION = 102;
const float DEMO_PROP_WALL_Y[2] = {224.3f, 248.3f};

struct DemoPropPlace
{
    const char *Type;
    bVector3 Position;
};

// The placed props, in instance order.
std::vector<DemoPropPlace> GetDemoPropPlaces();

// Appends the container of collision shapes (cars and props) to a chunk tree.
void AppendDemoCollisionShapeChunks(std::vector<uint8_t> *tree);
// Appends the prop types, the props of the demo section, and their scenery
// overrides and group.
void AppendDemoPropChunks(std::vector<uint8_t> *tree);
// Both of the above: the demo's global bundle carries them while the demo has
// no track bundle of its own.
void AppendDemoCollisionData(std::vector<uint8_t> *tree);
