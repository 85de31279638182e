/*
 * Binds a section's scenery chunk in place and answers lookups on it. Loading lets a header claim
 * its section slot, points that header at the model, instance, tree and visibility records that
 * follow it, then checks the tree and obtains render handles. Overrides and mirroring are written
 * into the instance data itself, so marks in the header keep a repeated load of the same memory
 * from applying them twice. Unloading frees the slot, drops saved transforms and gives the handles
 * back; it must run before the chunk's memory goes.
 */
#include "world/scenery/SectionScenery.h"

#include "world/scenery/SceneryGroups.h"
#include "world/scenery/SceneryInstance.h"
#include "world/sections/SectionNumber.h"
#include "world/sections/SectionSlotTable.h"
#include "world/WorldChunkData.h"
#include "world/WorldLinks.h"

#include <cstring>

RecordList<SectionScenery> SectionSceneryList;

SceneryInstance *SectionScenery::GetInstance(int index) const
{
    if (index < 0 || index >= InstanceCount)
        return nullptr;
    return Instances.Get() + index;
}

SceneryModel *SectionScenery::GetModelOf(const SceneryInstance *instance) const
{
    if (instance->ModelIndex < 0 || instance->ModelIndex >= ModelCount)
        return nullptr;
    return Models.Get() + instance->ModelIndex;
}

bool SectionScenery::IsHiddenInView(const SceneryInstance *instance, int visibilityBit) const
{
    // An unknown bit or row counts as not hidden. Bit 10 is read from byte 1 of the row with mask
    // 4.
    if (visibilityBit < 0 || visibilityBit >= SCENERY_VISIBILITY_ROW_BYTES * 8)
        return false;
    if (instance->VisibilityRow < 0 || instance->VisibilityRow >= VisibilityRowCount)
        return false;
    const uint8_t *row = VisibilityRows.Get() + instance->VisibilityRow * SCENERY_VISIBILITY_ROW_BYTES;
    return (row[visibilityBit >> 3] & (1u << (visibilityBit & 7))) != 0;
}

// Both ends count. EnterHeader puts these sections at the head of the list, so the searches below
// reach them first.
static bool IsZSection(int number)
{
    return number >= 2600 && number <= 2699;
}

// A usable instance tree: node 0 is the root, every node is named by at most one
// entry and never by one of its own (a tree that names an ancestor would be
// walked forever), and every instance entry names an existing instance.
static bool IsTreeUsable(const SectionScenery *s)
{
    const int count = s->TreeNodeCount;
    if (count <= 0)
        return false;
    if (count > SCENERY_TREE_NODE_LIMIT)
        return false;
    static uint8_t sSeen[SCENERY_TREE_NODE_LIMIT / 8];
    static int16_t sStack[SCENERY_TREE_NODE_LIMIT];
    std::memset(sSeen, 0, (size_t)(count + 7) / 8);
    const SceneryTreeNode *nodes = s->TreeNodes.Get();
    int top = 0;
    sStack[top++] = 0;
    sSeen[0] |= 1;
    while (top > 0)
    {
        const SceneryTreeNode &node = nodes[sStack[--top]];
        if (node.EntryCount < 0 || node.EntryCount > 5)
            return false;
        for (int i = 0; i < node.EntryCount; i++)
        {
            const int entry = node.Entries[i];
            if (entry >= 0)
            {
                if (entry >= s->InstanceCount)
                    return false;
                continue;
            }
            // Entry -3 names node 3. Entry 0 is instance 0, so the root cannot be named as a
            // child.
            const int child = -entry;
            if (child >= count || (sSeen[child >> 3] & (1u << (child & 7))) != 0)
                return false;
            // Marked before the push, so a node enters the stack at most once and the stack cannot
            // outgrow the node limit.
            sSeen[child >> 3] |= (uint8_t)(1u << (child & 7));
            sStack[top++] = (int16_t)child;
        }
    }
    return true;
}

static bool IsSkyModel(uint32_t hash)
{
    return hash == SKY_MODEL_HASH_A || hash == SKY_MODEL_HASH_B;
}

// Binds the model instances of every model set: one per distinct hash of a set.
static void InitSceneryModels(SectionScenery *s)
{
    SceneryModel *models = s->Models.Get();
    for (int m = 0; m < s->ModelCount; m++)
    {
        SceneryModel &set = models[m];
        for (int k = 0; k < 3; k++)
        {
            const uint32_t hash = set.ModelHashes[k];
            set.Models[k] = 0;
            if (hash == 0 || IsSkyModel(hash))
                continue;
            // Hashes {5, 5, 9} ask for 5 and 9 only, and the second slot reuses the first handle.
            // If the earlier handle was 0, InitModel is tried again.
            for (int j = 0; j < k; j++)
                if (set.ModelHashes[j] == hash)
                    set.Models[k] = set.Models[j];
            if (set.Models[k] == 0 && gWorldRenderLinks.InitModel != nullptr)
                set.Models[k] = gWorldRenderLinks.InitModel(hash);
        }
    }
}

void ReleaseSceneryModelSet(SceneryModel *set)
{
    if (set == nullptr)
        return;
    // Handles shared within the set are given back once: {7, 7, 9} releases 7 and 9. The zeroing
    // waits for a second loop because the comparison needs the earlier handles intact.
    for (int k = 0; k < 3; k++)
    {
        bool shared = false;
        for (int j = 0; j < k; j++)
            shared = shared || set->Models[j] == set->Models[k];
        if (set->Models[k] != 0 && !shared && gWorldRenderLinks.UnInitModel != nullptr)
            gWorldRenderLinks.UnInitModel(set->Models[k]);
    }
    for (int k = 0; k < 3; k++)
        set->Models[k] = 0;
}

static void ReleaseSceneryModels(SectionScenery *s)
{
    SceneryModel *models = s->Models.Get();
    for (int m = 0; m < s->ModelCount; m++)
        ReleaseSceneryModelSet(&models[m]);
}

// Applies the override pairs of a first load: {override index, instance index}
// pairs whose override names this section and that instance.
static void ApplyOverridePairs(const SectionScenery *s, const ChunkSpan &span)
{
    const uint16_t *pairs = (const uint16_t *)span.Data;
    for (uint32_t i = 0; i < span.Count(4); i++)
    {
        const SceneryOverride *o = GetSceneryOverride(pairs[2 * i]);
        // The cast puts the signed index in the same unsigned range as the pair value; without it
        // -1 would not equal 65535.
        if (o != nullptr && o->SectionSlot == s->SectionNumber && (uint16_t)o->InstanceIndex == pairs[2 * i + 1])
            o->Apply();
    }
}

static SectionScenery *EnterHeader(bChunk *c)
{
    const ChunkSpan span = GetChunkRecordsAligned16(c);
    if (span.Size < sizeof(SectionScenery))
        return nullptr;
    SectionScenery *s = (SectionScenery *)span.Data;
    SectionSlot *slot = SectionSlotTable::Acquire(s->SectionNumber);
    if (slot == nullptr)
        return nullptr;
    if (slot->Scenery != nullptr)
    {
        SectionSlotTable::Release(s->SectionNumber);
        return nullptr;
    }
    slot->Scenery = s;
    // The header is used in place, so values it already holds are cleared; a record kind absent
    // from the chunk then reads as empty.
    s->Models = (SceneryModel *)nullptr;
    s->Instances = (SceneryInstance *)nullptr;
    s->TreeNodes = (SceneryTreeNode *)nullptr;
    s->VisibilityRows = (uint8_t *)nullptr;
    s->ModelCount = s->InstanceCount = s->TreeNodeCount = s->VisibilityRowCount = 0;
    if (IsZSection(s->SectionNumber))
        SectionSceneryList.AddHead(s);
    else
        SectionSceneryList.AddTail(s);
    return s;
}

int LoadSectionSceneryChunk(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_SECTION_SCENERY)
        return 0;
    SectionScenery *s = nullptr;
    bool firstLoad = false;
    for (bChunk *c = chunk->GetFirstChunk(); c < chunk->GetLastChunk(); c = c->GetNext())
    {
        const uint32_t id = c->GetID();
        if (id == BCHUNK_SCENERY_HEADER)
        {
            // At most one header is entered per chunk. If one is refused a later one is tried, and
            // records met before a header is accepted are skipped.
            if (s == nullptr)
            {
                s = EnterHeader(c);
                // OverridesApplied lives in the header's own memory, so it is still 1 when the
                // same data is loaded again without being read anew.
                firstLoad = s != nullptr && s->OverridesApplied == 0;
            }
            continue;
        }
        if (s == nullptr)
            continue;
        const ChunkSpan span = id == BCHUNK_SCENERY_INSTANCES ? GetChunkRecordsAligned16(c) : GetChunkRecords(c);
        switch (id)
        {
        case BCHUNK_SCENERY_MODELS:
            s->Models = (SceneryModel *)span.Data;
            s->ModelCount = (int32_t)span.Count(sizeof(SceneryModel));
            break;
        case BCHUNK_SCENERY_INSTANCES:
            s->Instances = (SceneryInstance *)span.Data;
            s->InstanceCount = (int32_t)span.Count(sizeof(SceneryInstance));
            break;
        case BCHUNK_SCENERY_TREE:
            s->TreeNodes = (SceneryTreeNode *)span.Data;
            s->TreeNodeCount = (int32_t)span.Count(sizeof(SceneryTreeNode));
            break;
        case BCHUNK_SCENERY_OVERRIDE_PAIRS:
            // Apply looks the instance up through the section's slot, so the instance records have
            // to come before the pairs in the chunk; until then the count is 0 and nothing is
            // written.
            if (firstLoad)
                ApplyOverridePairs(s, span);
            break;
        case BCHUNK_SCENERY_VISIBILITY:
            s->VisibilityRows = span.Data;
            s->VisibilityRowCount = (int32_t)span.Count(SCENERY_VISIBILITY_ROW_BYTES);
            break;
        default:
            break;
        }
    }
    if (s == nullptr)
        return 1;
    // Waits until the loop is over because the tree's entries are checked against the final
    // instance count. A refused tree is dropped, but the section stays loaded.
    if (!IsTreeUsable(s))
    {
        s->TreeNodes = (SceneryTreeNode *)nullptr;
        s->TreeNodeCount = 0;
    }
    InitSceneryModels(s);
    if (firstLoad)
    {
        // Comes after the override pairs, since an override replaces the flag word and with it the
        // mirror bit tested here.
        MirrorSceneryForDirection(s);
        s->OverridesApplied = 1;
    }
    return 1;
}

int UnloadSectionSceneryChunk(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_SECTION_SCENERY)
        return 0;
    // The load entered the first header its slot took, not always the first
    // header of the chunk: the unload looks for that one in the same order, so
    // that a section entered from a later header leaves the list with its chunk.
    for (bChunk *c = chunk->GetFirstChunk(); c < chunk->GetLastChunk(); c = c->GetNext())
    {
        if (c->GetID() != BCHUNK_SCENERY_HEADER)
            continue;
        const ChunkSpan span = GetChunkRecordsAligned16(c);
        if (span.Size < sizeof(SectionScenery))
            continue;
        SectionScenery *s = (SectionScenery *)span.Data;
        SectionSlot *slot = SectionSlotTable::Get(s->SectionNumber);
        // Comparing the pointer passes over a header that the load refused because the slot
        // already had scenery.
        if (slot == nullptr || slot->Scenery != s)
            continue;
        slot->Scenery = nullptr;
        SectionSlotTable::Release(s->SectionNumber);
        SectionSceneryList.Remove(s);
        // Needs the instance address and count still in the header. A record left behind would
        // make a later ReleaseAllMovedScenery write into memory the section has given up.
        ForgetMovedScenery(s->Instances.Get(), (uint32_t)s->InstanceCount * sizeof(SceneryInstance));
        ReleaseSceneryModels(s);
        break;
    }
    return 1;
}

void MirrorSceneryForDirection(SectionScenery *s)
{
    const int direction = gWorldRaceLinks.GetRaceDirection != nullptr ? gWorldRaceLinks.GetRaceDirection() : 0;
    const uint8_t reversed = direction == 1 ? 1 : 0;
    // Negating twice restores the row, so without this test a repeated call for the same direction
    // would turn the instances back.
    if (reversed == s->MirroredState)
        return;
    s->MirroredState = reversed;
    for (int i = 0; i < s->InstanceCount; i++)
    {
        SceneryInstance *instance = s->GetInstance(i);
        if ((instance->Flags & SCENERY_FLAG_MIRROR) == 0)
            continue;
        // A scale of -1 on x before the rotation: the first row turns round.
        for (int c = 0; c < 3; c++)
        {
            // 8192 becomes -8192, but -32768 has no positive counterpart in 16 bits and is held at
            // 32767.
            const int negated = -(int)instance->Rotation[0][c];
            instance->Rotation[0][c] = (int16_t)(negated > 32767 ? 32767 : negated);
        }
    }
}

// Needed after the race direction changes, because loading mirrors a section only the first time.
void MirrorAllSceneries()
{
    for (SectionScenery *s = SectionSceneryList.Head; s != nullptr; s = s->Next.Get())
        MirrorSceneryForDirection(s);
}

// Returns the first match in list order; the pointer leads into chunk data and is good only until
// that section is unloaded.
SceneryModel *FindSceneryModelByKey(uint32_t key)
{
    for (SectionScenery *s = SectionSceneryList.Head; s != nullptr; s = s->Next.Get())
    {
        SceneryModel *models = s->Models.Get();
        for (int m = 0; m < s->ModelCount; m++)
            if (models[m].GetKey() == key)
                return &models[m];
    }
    return nullptr;
}

SceneryInstance *FindSceneryInstanceByModelKey(uint32_t key)
{
    for (SectionScenery *s = SectionSceneryList.Head; s != nullptr; s = s->Next.Get())
    {
        for (int i = 0; i < s->InstanceCount; i++)
        {
            SceneryInstance *instance = s->GetInstance(i);
            const SceneryModel *model = s->GetModelOf(instance);
            if (model != nullptr && model->GetKey() == key)
                return instance;
        }
    }
    return nullptr;
}
