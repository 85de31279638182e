/*
 * Finds which trigger spheres contain a point and makes an event for each. Loading a section's
 * chunk checks its box tree, links tree and spheres into the header in place, and hangs the header
 * on the section's slot. CheckTriggerSpheres then goes from slot to tree leaf to sphere tests.
 * Headers point into chunk memory, so UnloadSectionTriggerChunk must run before that memory is
 * released.
 */
#include "world/events/SectionTriggers.h"

#include "base/BoxTree.h"
#include "base/bVector.h"
#include "world/sections/SectionNumber.h"
#include "world/sections/SectionSlotTable.h"
#include "world/WorldChunkData.h"
#include "world/events/WorldEvents.h"

#include <cstring>

// A loaded header is on one of these two lists; the complete one needs triggers, a tree and
// spheres.
RecordList<SectionTriggerHeader> CompleteTriggerHeaders;
RecordList<SectionTriggerHeader> IncompleteTriggerHeaders;

// The extra entry holds the closing null when the array is full.
static Event *sTriggeredEvents[MAX_TRIGGERED_EVENTS + 1];

// The items of a leaf follow its node as 16-bit sphere indices.
static int GetLeafItemCount(const BoxTreeNode *leaf)
{
    // A leaf stores its item count negated: -3 means three items, 0 an empty leaf.
    return -(int)leaf->ChildCount;
}

// A usable tree: every node reached from the root at offset 0 lies in the block
// on a 4-byte boundary, is reached once (a tree naming an ancestor would be
// walked forever), and a leaf's items lie in the block.
static bool IsTriggerTreeUsable(const uint8_t *block, uint32_t size)
{
    // Child offsets are 16-bit, so no node past the first 65536 bytes can be reached.
    const uint32_t limit = size < 65536 ? size : 65536;
    static uint8_t sSeen[65536 / 4 / 8];
    // Every node is pushed once: at most one per 4-byte offset.
    static uint16_t sStack[65536 / 4];
    std::memset(sSeen, 0, sizeof(sSeen));
    auto valid = [&](uint32_t offset) { return (offset & 3) == 0 && offset + sizeof(BoxTreeNode) <= limit; };
    if (!valid(0))
        return false;
    int top = 0;
    sStack[top++] = 0;
    sSeen[0] = 1;
    while (top > 0)
    {
        const uint32_t offset = sStack[--top];
        const BoxTreeNode *node = (const BoxTreeNode *)(block + offset);
        const int children = node->ChildCount > 0 ? node->ChildCount : 0;
        const int items = node->ChildCount > 0 ? 0 : GetLeafItemCount(node);
        // Checked before the offsets behind the node are read, as they could run past the block.
        if (offset + sizeof(BoxTreeNode) + 2u * (uint32_t)(children + items) > limit)
            return false;
        const uint16_t *offsets = node->GetChildOffsets();
        for (int i = 0; i < children; i++)
        {
            const uint32_t child = offsets[i];
            // One bit per 4-byte offset: child 40 gives bit 10, kept in byte 1 as bit 2.
            const uint32_t bit = child >> 2;
            if (!valid(child) || (sSeen[bit >> 3] & (1u << (bit & 7))) != 0)
                return false;
            sSeen[bit >> 3] |= (uint8_t)(1u << (bit & 7));
            sStack[top++] = (uint16_t)child;
        }
    }
    return true;
}

// Returns a null-terminated static array, overwritten by the next call that fires, or null when
// nothing fires. Once MAX_TRIGGERED_EVENTS events are made, the remaining spheres are not tested.
Event **CheckTriggerSpheres(const bVector3 &position, int section)
{
    const SectionSlot *slot = SectionSlotTable::Get(section);
    const SectionTriggerHeader *header = slot != nullptr ? slot->Triggers : nullptr;
    if (header == nullptr)
        return nullptr;
    const TriggerTreeHeader *treeHeader = header->Tree.Get();
    const TriggerSphere *spheres = header->Spheres.Get();
    if (treeHeader == nullptr || spheres == nullptr)
        return nullptr;
    BoxTree tree;
    tree.Init(treeHeader->Nodes.Get(), treeHeader->NodeBytes, 0);
    const BoxTreeNode *leaf = tree.FindLeaf(position.x, position.y, position.z);
    if (leaf == nullptr || leaf->ChildCount > 0)
        return nullptr;
    const int items = GetLeafItemCount(leaf);
    if (items <= 0)
        return nullptr;
    const uint16_t *indices = leaf->GetChildOffsets();
    int fired = 0;
    for (int i = 0; i < items && fired < MAX_TRIGGERED_EVENTS; i++)
    {
        // Loading checks that the indices lie in the block, not their values, so each is tested
        // here.
        if (indices[i] >= header->TriggerCount)
            continue;
        const TriggerSphere &s = spheres[indices[i]];
        const float dx = position.x - s.CentreX, dy = position.y - s.CentreY, dz = position.z - s.CentreZ;
        // Strictly inside: at distance 5 from a radius of 5, 25 is not below 25. The negated form
        // also skips a NaN distance.
        if (!(dx * dx + dy * dy + dz * dz < s.Radius * s.Radius))
            continue;
        Event *event = Event::Create(s.EventType);
        if (event == nullptr)
            continue;
        // Points into the chunk's sphere array, so it holds only while the section stays loaded.
        event->Trigger = &s;
        sTriggeredEvents[fired++] = event;
    }
    if (fired == 0)
        return nullptr;
    sTriggeredEvents[fired] = nullptr;
    return sTriggeredEvents;
}

// The 0x36001 header of a container when it is of the right version.
static SectionTriggerHeader *GetHeader(bChunk *c)
{
    const ChunkSpan span = GetChunkRecordsAligned16(c);
    if (span.Size < sizeof(SectionTriggerHeader))
        return nullptr;
    SectionTriggerHeader *h = (SectionTriggerHeader *)span.Data;
    return h->Version == SECTION_TRIGGER_VERSION ? h : nullptr;
}

// Answers 0 only for another chunk's id; a matching chunk that is refused still gives 1. The
// header must come before its tree and spheres, since those are skipped until one is found.
int LoadSectionTriggerChunk(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_SECTION_TRIGGERS)
        return 0;
    SectionTriggerHeader *header = nullptr;
    uint32_t sphereRoom = 0;
    for (bChunk *c = chunk->GetFirstChunk(); c < chunk->GetLastChunk(); c = c->GetNext())
    {
        const uint32_t id = c->GetID();
        if (id == BCHUNK_TRIGGER_HEADER && header == nullptr)
        {
            const ChunkSpan span = GetChunkRecordsAligned16(c);
            if (span.Size >= 12 && ((SectionTriggerHeader *)span.Data)->Version != SECTION_TRIGGER_VERSION)
                return 1;  // another version: the whole chunk is left alone
            SectionTriggerHeader *h = GetHeader(c);
            if (h == nullptr || h->SectionSlot >= (uint32_t)SECTION_NUMBER_LIMIT)
                return 1;
            SectionSlot *slot = SectionSlotTable::Acquire((int)h->SectionSlot);
            if (slot == nullptr)
                return 1;
            // The slot already has a header, which stays; Release pairs with the Acquire above.
            if (slot->Triggers != nullptr)
            {
                SectionSlotTable::Release((int)h->SectionSlot);
                return 1;
            }
            slot->Triggers = h;
            // These fields lie in the loaded data and may hold leftovers; null marks a tree or
            // sphere chunk that never arrives.
            h->Tree = (TriggerTreeHeader *)nullptr;
            h->Spheres = (TriggerSphere *)nullptr;
            h->Loaded = 0;
            header = h;
        }
        else if (id == BCHUNK_TRIGGER_TREE && header != nullptr)
        {
            const ChunkSpan span = GetChunkRecordsAligned16(c);
            if (span.Size < sizeof(TriggerTreeHeader))
                continue;
            TriggerTreeHeader *tree = (TriggerTreeHeader *)span.Data;
            uint8_t *nodes = span.Data + sizeof(TriggerTreeHeader);
            const uint32_t bytes = span.Size - (uint32_t)sizeof(TriggerTreeHeader);
            // With Tree left null, CheckTriggerSpheres answers null for the section.
            if (!IsTriggerTreeUsable(nodes, bytes))
                continue;
            tree->Nodes = nodes;
            tree->NodeBytes = bytes;
            header->Tree = tree;
        }
        else if (id == BCHUNK_TRIGGER_SPHERES && header != nullptr)
        {
            const ChunkSpan span = GetChunkRecordsAligned16(c);
            header->Spheres = (TriggerSphere *)span.Data;
            sphereRoom = span.Count(sizeof(TriggerSphere));
        }
    }
    if (header == nullptr)
        return 1;
    // A count of 12 with room for 9 whole spheres becomes 9, and without a sphere chunk 0;
    // CheckTriggerSpheres tests its indices against this count.
    if (header->TriggerCount > sphereRoom)
        header->TriggerCount = sphereRoom;
    header->Loaded = 1;
    if (header->TriggerCount > 0 && !header->Tree.IsNull() && !header->Spheres.IsNull())
        CompleteTriggerHeaders.AddTail(header);
    else
        IncompleteTriggerHeaders.AddTail(header);
    return 1;
}

int UnloadSectionTriggerChunk(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_SECTION_TRIGGERS)
        return 0;
    for (bChunk *c = chunk->GetFirstChunk(); c < chunk->GetLastChunk(); c = c->GetNext())
    {
        if (c->GetID() != BCHUNK_TRIGGER_HEADER)
            continue;
        SectionTriggerHeader *h = GetHeader(c);
        if (h == nullptr || h->SectionSlot >= (uint32_t)SECTION_NUMBER_LIMIT)
            break;
        SectionSlot *slot = SectionSlotTable::Get((int)h->SectionSlot);
        // A chunk refused because the slot was taken does not own it, so the first header and its
        // hold stay.
        if (slot == nullptr || slot->Triggers != h)
            break;
        if (CompleteTriggerHeaders.Contains(h))
            CompleteTriggerHeaders.Remove(h);
        else if (IncompleteTriggerHeaders.Contains(h))
            IncompleteTriggerHeaders.Remove(h);
        // Cleared before Release, while this load still holds the slot.
        slot->Triggers = nullptr;
        SectionSlotTable::Release((int)h->SectionSlot);
        break;
    }
    return 1;
}
