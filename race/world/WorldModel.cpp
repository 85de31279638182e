/*
 * Hands out world models from a fixed pool, keeps them in one list and takes them back. Both
 * creation paths run through NewModel, which makes the pool if needed, fills every field and links
 * the model; they then add a matrix or a node. The pool and the list are shared by everything
 * here, and the models live in the pool's slots, so they have to go before it does.
 */
#include "race/world/WorldModel.h"

#include "base/SlotPool.h"
#include "race/world/SpaceNode.h"
#include "render/packs/ModelPool.h"

#include <new>

static SlotPool *sWorldModelPool;
static bTList<WorldModel> sWorldModels;

bTList<WorldModel> *GetWorldModelList()
{
    return &sWorldModels;
}

void CreateWorldModelPool()
{
    if (sWorldModelPool != nullptr) return;
    sWorldModelPool = bNewSlotPool((int)sizeof(WorldModel), WORLD_MODEL_SLOTS, "WorldModelSlotPool", 0);
    // With auto-expand off the pool keeps to its fixed size, so creation has to cope with getting
    // no slot.
    if (sWorldModelPool != nullptr) sWorldModelPool->ClearFlag(SLOTPOOL_FLAG_AUTO_EXPAND);
}

int CountWorldModels() { return sWorldModelPool != nullptr ? sWorldModelPool->CountAllocated() : 0; }

static ModelInstance *TakeModel(uint32_t nameHash)
{
    ModelInstance *m = ModelPool::Take();
    if (m != nullptr) m->Bind(nameHash);
    return m;
}

static WorldModel *NewModel(uint32_t nameHash)
{
    CreateWorldModelPool();
    void *slot = sWorldModelPool != nullptr ? sWorldModelPool->MallocSlot() : nullptr;
    if (slot == nullptr) return nullptr;
    WorldModel *w = new (slot) WorldModel;
    w->Model = TakeModel(nameHash);
    w->SecondModel = nullptr;
    w->Enabled = 1;
    w->SplitVisible = 1;
    w->HideInside = 0;
    // Lit, like Visible below, is read from the model once; binding another name later does not
    // update it.
    w->Lit = w->Model != nullptr && w->Model->GetSolidFlag40() ? 1 : 0;
    w->Value = 0;
    w->Node = nullptr;
    w->Attached = nullptr;
    bIdentity(&w->Matrix);
    sWorldModels.AddTail(w);
    w->Visible = w->Model != nullptr && w->Model->HasGeometry() ? 1 : 0;
    return w;
}

WorldModel *WorldModel::Create(uint32_t nameHash, const bMatrix4 *matrix)
{
    WorldModel *w = NewModel(nameHash);
    if (w != nullptr) w->SetTransform(matrix);
    return w;
}

WorldModel *WorldModel::CreateOnNode(SpaceNode *node, const uint32_t descriptor[4], int)
{
    WorldModel *w = NewModel(descriptor[0]);
    if (w == nullptr) return nullptr;
    if (descriptor[3] != 0) w->SecondModel = TakeModel(descriptor[3]);
    w->Node = node;
    if (node != nullptr) node->RefCount++;
    return w;
}

void WorldModel::Destroy(WorldModel *w)
{
    if (w == nullptr) return;
    ModelPool::Release(w->Model);
    ModelPool::Release(w->SecondModel);
    // The model that drops the last reference detaches the node from its parent before freeing it.
    if (w->Node != nullptr && --w->Node->RefCount <= 0)
    {
        w->Node->SetParent(nullptr);
        SpaceNode::Free(w->Node);
    }
    // Unlinking comes before the slot is returned, or the list would run through freed memory.
    w->bNode::Remove();
    w->~WorldModel();
    if (sWorldModelPool != nullptr) sWorldModelPool->FreeSlot(w);
}

void WorldModel::SetTransform(const bMatrix4 *matrix)
{
    // Hiding leaves the stored transform alone, and the next non-null matrix enables the model
    // again.
    Enabled = matrix != nullptr ? 1 : 0;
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
    // The loop ends because Destroy unlinks the head it is given.
    while (!list->IsEmpty())
        WorldModel::Destroy(list->GetHead());
}

void ReleaseAllWorldModels()
{
    ReleaseWorldModelList(&sWorldModels);
    if (sWorldModelPool != nullptr) bDeleteSlotPool(sWorldModelPool);
    sWorldModelPool = nullptr;
}
