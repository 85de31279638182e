// The demo's collision data: the cars' collision shapes ("<CAR>_CV", for every
// demo car type but MUSCLE, which collides as the fallback box) and the
// shapes, types and placed props of the demo track, with their scenery and the
// overrides and "SMOKEABLE" group that make them dormant props.
#pragma once

#include "base/bVector.h"
#include "tools/TrackDataWriter.h"
#include "world/scenery/SceneryGroups.h"

#include <cstdint>
#include <vector>

// The section of the demo props: A2 of the demo circuit, where they stand
// along its bottom straight (y 236.3 its middle) between the walls 12 to
// either side.
const int DEMO_PROP_SECTION = 102;

struct DemoPropPlace
{
    const char *Type;
    bVector3 Position;
};

// The placed props, in instance order.
std::vector<DemoPropPlace> GetDemoPropPlaces();

// Appends the container of collision shapes (cars and props) to a chunk tree:
// the demo's global bundle carries them.
void AppendDemoCollisionShapeChunks(std::vector<uint8_t> *tree);

// What the demo track carries of its props. The region bundle: the prop types
// (chunk 0x34026), and the props' scenery overrides, first in the track's
// table (override i stands for prop i), with the "SMOKEABLE" group; firstScenery
// is the index the props' scenery instances start at in their section.
void WriteDemoPropTypes(ChunkWriter &w);
void AddDemoPropOverrides(int firstScenery, std::vector<SceneryOverride> *overrides,
                          std::vector<SceneryGroupDesc> *groups);
// A section's tree: the props' models and instances after the section's own
// scenery, and the props placed in it (chunk 0x34027); nothing for another
// section.
void AddDemoPropScenery(int section, SectionSceneryDesc *scenery);
void WriteDemoSectionProps(ChunkWriter &w, int section);
