/*
 * Serves the AI's debug markers from a pool made at the first request, and puts the calls for
 * making, moving and releasing them in the AI's marker links.
 */
#include "carrender/WorldMarkers.h"

#include "ai/AIMarkerLinks.h"
#include "base/SlotPool.h"

#include <new>

static SlotPool *sMarkerPool;

WorldMarker *WorldMarker::Create(uint32_t modelHash)
{
    if (sMarkerPool == nullptr)
    {
        sMarkerPool = bNewSlotPool((int)sizeof(WorldMarker), WORLD_MARKER_SLOTS, "WorldMarkerSlotPool", 0);
        // Without growth the pool stays at 176 slots, and a further request gets null from Create.
        if (sMarkerPool != nullptr) sMarkerPool->ClearFlag(SLOTPOOL_FLAG_AUTO_EXPAND);
    }
    void *slot = sMarkerPool != nullptr ? sMarkerPool->MallocSlot() : nullptr;
    if (slot == nullptr) return nullptr;
    // The slot is raw memory, so the marker is constructed in place; Release frees the slot
    // without a destructor call.
    WorldMarker *m = new (slot) WorldMarker;
    m->ModelHash = modelHash;
    m->Visible = 0;
    bIdentity(&m->Matrix);
    return m;
}

void WorldMarker::Release(WorldMarker *marker)
{
    if (marker != nullptr && sMarkerPool != nullptr) sMarkerPool->FreeSlot(marker);
}

void WorldMarker::SetTransform(const bMatrix4 *matrix)
{
    Visible = matrix != nullptr ? 1 : 0;
    if (matrix != nullptr) Matrix = *matrix;
}

int CountWorldMarkers()
{
    return sMarkerPool != nullptr ? sMarkerPool->CountAllocated() : 0;
}

void InstallCarRenderAIMarkerLinks()
{
    gAIMarkerLinks.CreateMarker = WorldMarker::Create;
    gAIMarkerLinks.SetMarkerTransform = [](WorldMarker *m, const bMatrix4 *matrix) {
        // Create can return null, so a caller may pass that null on.
        if (m != nullptr) m->SetTransform(matrix);
    };
    gAIMarkerLinks.SetMarkerModel = [](WorldMarker *m, uint32_t modelHash) {
        if (m != nullptr) m->ModelHash = modelHash;
    };
    gAIMarkerLinks.ReleaseMarker = WorldMarker::Release;
}
