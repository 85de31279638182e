#include "race/world/WorldModel.h"

#include "base/SlotPool.h"
#include "race/world/SpaceNode.h"
#include "render/packs/ModelPool.h"

#include <new>

static const int kWorldModelSlots = 64;
static SlotPool *sWorldModelPool;
static bTList<WorldModel> sWorldModels;

bTList<WorldModel> *GetWorldModelList()
{
    return &sWorldModels;
}

WorldModel *WorldModel::Create(uint32_t nameHash, const bMatrix4 *matrix)
{
    if (sWorldModelPool == nullptr)
    {
        sWorldModelPool = bNewSlotPool((int)sizeof(WorldModel), kWorldModelSlots, "WorldModelSlotPool", 0);
        if (sWorldModelPool != nullptr) sWorldModelPool->ClearFlag(SLOTPOOL_FLAG_AUTO_EXPAND);
    }
    void *slot = sWorldModelPool != nullptr ? sWorldModelPool->MallocSlot() : nullptr;
    if (slot == nullptr) return nullptr;
    WorldModel *w = new (slot) WorldModel;
    w->Model = ModelPool::Take();
    if (w->Model != nullptr) w->Model->Bind(nameHash);
    w->SecondModel = nullptr;
    w->Flags[0] = w->Flags[1] = 1;
    w->Value = 0;
    w->Node = nullptr;
    bIdentity(&w->Matrix);
    w->SetTransform(matrix);
    sWorldModels.AddTail(w);
    w->Visible = w->Model != nullptr && w->Model->HasGeometry() ? 1 : 0;
    return w;
}

void WorldModel::Destroy(WorldModel *w)
{
    if (w == nullptr) return;
    ModelPool::Release(w->Model);
    ModelPool::Release(w->SecondModel);
    if (w->Node != nullptr && --w->Node->RefCount <= 0)
    {
        w->Node->SetParent(nullptr);
        SpaceNode::Free(w->Node);
    }
    w->bNode::Remove();
    sWorldModelPool->FreeSlot(w);
}

void WorldModel::SetTransform(const bMatrix4 *matrix)
{
    Flags[0] = matrix != nullptr ? 1 : 0;
    if (matrix == nullptr) return;
    if (Node != nullptr)
    {
        Node->Local = *matrix;
        // A dirty node and its children are recomputed already.
        if (!Node->Dirty) Node->MarkDirty();
    }
    else
        Matrix = *matrix;
}

void ReleaseWorldModelList(bTList<WorldModel> *list)
{
    while (!list->IsEmpty())
        WorldModel::Destroy(list->GetHead());
}
