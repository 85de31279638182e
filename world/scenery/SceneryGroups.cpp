/*
 * Shows and hides scenery by rewriting instance flags from a table of overrides. Loading a chunk
 * points the table or the group list straight at the chunk's records, so both last only as long as
 * that data. A group holds indices into the table: switching it changes the hide bit in the table
 * entry first, then copies the entry into the section's instance if that section is present.
 */
#include "world/scenery/SceneryGroups.h"

#include "base/StringHash.h"
#include "base/bString.h"
#include "world/scenery/SceneryInstance.h"
#include "world/scenery/SectionScenery.h"
#include "world/sections/SectionSlotTable.h"
#include "world/sections/VisibleSectionManager.h"
#include "world/WorldChunkData.h"

SceneryOverride *SceneryOverrideTable = nullptr;
int SceneryOverrideCount = 0;
int32_t SceneryOverrideIndex[SCENERY_OVERRIDE_INDEX_SIZE];
RecordList<SceneryGroup> SceneryGroupList;

bool SceneryOverride::Apply() const
{
    const ::SectionSlot *slot = SectionSlotTable::Get(SectionSlot);
    if (slot == nullptr || slot->Scenery == nullptr)
        return false;
    SceneryInstance *instance = slot->Scenery->GetInstance(InstanceIndex);
    if (instance == nullptr)
        return false;
    // Replaces the whole flag word, so the mirror and drawn bits also take the override's value.
    instance->Flags = Flags;
    return true;
}

static void ApplyGroup(SceneryGroup *group, bool shown)
{
    const uint16_t *indices = group->GetOverrideIndices();
    for (int i = 0; i < group->OverrideCount; i++)
    {
        SceneryOverride *o = GetSceneryOverride(indices[i]);
        if (o == nullptr)
            continue;
        if (shown)
            o->Flags &= (uint16_t)~SCENERY_FLAG_HIDDEN;
        else
            o->Flags |= SCENERY_FLAG_HIDDEN;
        // The result is ignored: when the section has no scenery loaded, the table entry keeps the
        // new bit for a later Apply.
        o->Apply();
    }
    group->Active = shown ? 1 : 0;
}

void SceneryGroup::Enable()
{
    ApplyGroup(this, true);
}

void SceneryGroup::Disable()
{
    ApplyGroup(this, false);
}

SceneryGroup *FindSceneryGroupByName(const char *name)
{
    if (name == nullptr)
        return nullptr;
    // Name holds 31 bytes, so the length test refuses longer names that would match on their first
    // 31 characters alone.
    for (SceneryGroup *g = SceneryGroupList.Head; g != nullptr; g = g->Next.Get())
        if (bStrNCmp(g->Name, name, (int)sizeof(g->Name)) == 0 && bStrLen(name) < (int)sizeof(g->Name))
            return g;
    return nullptr;
}

SceneryGroup *EnableSceneryGroupByName(const char *name)
{
    if (FindSceneryGroupByName(name) == nullptr)
        return nullptr;
    // The text match only proves that the name exists; the group enabled is the one found by hash,
    // so null can still come back after the hash was registered.
    const uint32_t h = bStringHash(name);
    TheVisibleSectionManager.AddActiveGroup(h);
    SceneryGroup *group = FindSceneryGroup(h);
    if (group != nullptr)
        group->Enable();
    return group;
}

void BuildSceneryOverrideIndex()
{
    // One forward pass that relies on the sort by first byte. First bytes 1, 1, 3 give entries 0,
    // 0, 2, 2, then 3 onwards; an absent byte such as 2 gets the start of the next one, so its
    // range is empty.
    int i = 0;
    for (int j = 0; j < 256; j++)
    {
        while (i < SceneryOverrideCount && (SceneryOverrideTable[i].SectionSlot & 0xFF) < j)
            i++;
        SceneryOverrideIndex[j] = i;
    }
    SceneryOverrideIndex[256] = SceneryOverrideCount;
}

SceneryOverride *GetSceneryOverride(int index)
{
    if (SceneryOverrideTable == nullptr || index < 0 || index >= SceneryOverrideCount)
        return nullptr;
    return &SceneryOverrideTable[index];
}

SceneryGroup *FindSceneryGroup(uint32_t nameHash)
{
    for (SceneryGroup *g = SceneryGroupList.Head; g != nullptr; g = g->Next.Get())
        if (g->NameHash == nameHash)
            return g;
    return nullptr;
}

int LoadSceneryOverrideChunk(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_SCENERY_OVERRIDES)
        return 0;
    const ChunkSpan span = GetChunkRecords(chunk);
    SceneryOverrideTable = (SceneryOverride *)span.Data;
    SceneryOverrideCount = (int)span.Count(sizeof(SceneryOverride));
    BuildSceneryOverrideIndex();
    return 1;
}

int UnloadSceneryOverrideChunk(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_SCENERY_OVERRIDES)
        return 0;
    SceneryOverrideTable = nullptr;
    SceneryOverrideCount = 0;
    // With a count of 0 the rebuild sets all 257 entries to 0 without reading the null table.
    BuildSceneryOverrideIndex();
    return 1;
}

// Walks the group records of a payload; a record whose overrides run past the
// payload, or that claims a negative count, ends the walk.
template <typename F> static void ForEachGroupRecord(bChunk *chunk, F visit)
{
    const ChunkSpan span = GetChunkRecords(chunk);
    uint32_t offset = 0;
    while (offset + sizeof(SceneryGroup) <= span.Size)
    {
        SceneryGroup *g = (SceneryGroup *)(span.Data + offset);
        if (g->OverrideCount < 0 || g->OverrideCount > 0x10000)
            break;
        const uint32_t size = SceneryGroup::GetRecordSize(g->OverrideCount);
        // Tests the unpadded length, so a final record may lack its padding: 3 indices need 58
        // bytes although the step is 60.
        if (offset + sizeof(SceneryGroup) + 2u * (uint32_t)g->OverrideCount > span.Size)
            break;
        visit(g);
        offset += size;
    }
}

int LoadSceneryGroupChunk(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_SCENERY_GROUPS)
        return 0;
    ForEachGroupRecord(chunk, [](SceneryGroup *g) { SceneryGroupList.AddTail(g); });
    return 1;
}

int UnloadSceneryGroupChunk(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_SCENERY_GROUPS)
        return 0;
    SceneryGroupList.Clear();
    return 1;
}
