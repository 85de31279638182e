#pragma once
// The scenery of a track section: one streamed container chunk (0x80034100) per
// section holding its header, model sets, instances, instance tree, override
// pairs and visibility rows. The header is entered in the section's slot and in
// the list of loaded sceneries (Z sections at the head, the others at the tail).

#include "world/RecordList.h"

#include <cstdint>

struct bChunk;
struct SceneryInstance;
struct SceneryModel;
struct SceneryTreeNode;

const uint32_t BCHUNK_SECTION_SCENERY = 0x80034100;
const uint32_t BCHUNK_SCENERY_HEADER = 0x34101;
const uint32_t BCHUNK_SCENERY_MODELS = 0x34102;
const uint32_t BCHUNK_SCENERY_INSTANCES = 0x34103;
const uint32_t BCHUNK_SCENERY_TREE = 0x34104;
const uint32_t BCHUNK_SCENERY_OVERRIDE_PAIRS = 0x34105;
const uint32_t BCHUNK_SCENERY_VISIBILITY = 0x34106;

const int SCENERY_VISIBILITY_ROW_BYTES = 128;
// Trees with more nodes than this are not drawn.
const int SCENERY_TREE_NODE_LIMIT = 8192;

// The header (chunk 0x34101), 56 bytes; pointers and counts are set at load from
// the sub-chunks that follow it.
struct SectionScenery
{
    bRef32<SectionScenery> Next;
    bRef32<SectionScenery> Prev;
    int32_t OverridesApplied;          // +8: set on the first load
    int32_t SectionNumber;             // +12
    uint8_t MirroredState;             // +16: run time, 1 while mirrored for a reverse race
    uint8_t Unused17[7];
    bRef32<SceneryModel> Models;       // +24
    int32_t ModelCount;
    bRef32<SceneryInstance> Instances; // +32
    int32_t InstanceCount;
    bRef32<SceneryTreeNode> TreeNodes; // +40: zero nodes when the tree is unusable
    int32_t TreeNodeCount;
    bRef32<uint8_t> VisibilityRows;    // +48: 128-byte rows
    int32_t VisibilityRowCount;

    // The instance at an index, null outside the instances.
    SceneryInstance *GetInstance(int index) const;
    // The model set of an instance, null when its index is outside the table.
    SceneryModel *GetModelOf(const SceneryInstance *instance) const;
    // True when the visibility bit of a view is set in an instance's row.
    bool IsHiddenInView(const SceneryInstance *instance, int visibilityBit) const;
};

static_assert(sizeof(SectionScenery) == 56, "SectionScenery record layout");
static_assert(__builtin_offsetof(SectionScenery, Models) == 24, "SectionScenery record layout");
static_assert(__builtin_offsetof(SectionScenery, VisibilityRows) == 48, "SectionScenery record layout");

// The loaded sceneries, Z sections first.
extern RecordList<SectionScenery> SectionSceneryList;

// When the race direction (reversed or not) differs from the section's mirrored
// state, stores the new state and mirrors every flagged instance on x.
void MirrorSceneryForDirection(SectionScenery *scenery);
// The same for every loaded section.
void MirrorAllSceneries();

// The first model set, over the loaded sceneries in list order, with this key.
SceneryModel *FindSceneryModelByKey(uint32_t key);
// The first instance, in the same order, whose model set has this key.
SceneryInstance *FindSceneryInstanceByModelKey(uint32_t key);

// Releases the bound models of a model set (each distinct one once) and clears its slots, so
// that the track no longer draws it (the sky draws its dome itself).
void ReleaseSceneryModelSet(SceneryModel *set);

// The handlers of chunk 0x80034100; 0 for any other id.
int LoadSectionSceneryChunk(bChunk *chunk);
int UnloadSectionSceneryChunk(bChunk *chunk);
