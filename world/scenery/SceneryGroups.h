#pragma once
// Scenery overrides and scenery groups. An override sets the flags of one
// scenery instance of one section (which is how a single barricade is shown or
// hidden); a named group switches a whole set of overrides, which is how the
// barrier groups of a race show or hide their barricades. The override table
// (chunk 0x34107) and the groups (chunk 0x34108) come with the track and are
// used in place.

#include "world/RecordList.h"

#include <cstdint>

struct bChunk;

const uint32_t BCHUNK_SCENERY_OVERRIDES = 0x34107;
const uint32_t BCHUNK_SCENERY_GROUPS = 0x34108;

// 8 bytes.
struct SceneryOverride
{
    int16_t SectionSlot;    // the section number whose scenery it changes
    int16_t InstanceIndex;
    uint16_t Flags;         // written into the instance's flags
    uint8_t Unused6[2];

    // Writes the flags into the instance when its section is loaded with scenery
    // and holds the instance; false when it could not.
    bool Apply() const;
};

static_assert(sizeof(SceneryOverride) == 8, "SceneryOverride record layout");

// A named set of overrides: 52 bytes and 2 bytes per override index, the record
// rounded to (2n + 55) & ~3 bytes.
struct SceneryGroup
{
    bRef32<SceneryGroup> Next;
    bRef32<SceneryGroup> Prev;
    char Name[31];           // +8
    uint8_t ShowFlag;        // +39
    uint32_t NameHash;       // +40
    uint32_t Active;         // +44
    int32_t OverrideCount;   // +48
    // Followed by OverrideCount u16 override indices.

    const uint16_t *GetOverrideIndices() const { return (const uint16_t *)(this + 1); }
    static uint32_t GetRecordSize(int32_t overrideCount) { return ((uint32_t)(2 * overrideCount) + 55u) & ~3u; }

    // Enabling clears the hide flag on each of the group's overrides and applies
    // them; disabling sets it and applies them.
    void Enable();
    void Disable();
};

static_assert(sizeof(SceneryGroup) == 52, "SceneryGroup record layout");
static_assert(__builtin_offsetof(SceneryGroup, NameHash) == 40, "SceneryGroup record layout");

const int SCENERY_OVERRIDE_INDEX_SIZE = 257;

// The loaded override table, its count, and the index by first byte.
extern SceneryOverride *SceneryOverrideTable;
extern int SceneryOverrideCount;
extern int32_t SceneryOverrideIndex[SCENERY_OVERRIDE_INDEX_SIZE];
extern RecordList<SceneryGroup> SceneryGroupList;

// Entry j: the first override whose first byte equals j (they are sorted by it);
// entry 256: the number of overrides indexed.
void BuildSceneryOverrideIndex();
// The index-th override, or null outside the table.
SceneryOverride *GetSceneryOverride(int index);
// The group with this name hash, or null.
SceneryGroup *FindSceneryGroup(uint32_t nameHash);
// The group of this name, or null.
SceneryGroup *FindSceneryGroupByName(const char *name);
// Finds the group by name, registers its hash as an active group of the
// sections, and enables it; the group, or null when there is none.
SceneryGroup *EnableSceneryGroupByName(const char *name);

// Chunk 0x34107 (the override table) and 0x34108 (the groups); 0 for other ids.
int LoadSceneryOverrideChunk(bChunk *chunk);
int UnloadSceneryOverrideChunk(bChunk *chunk);
int LoadSceneryGroupChunk(bChunk *chunk);
int UnloadSceneryGroupChunk(bChunk *chunk);
