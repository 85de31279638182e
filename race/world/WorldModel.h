#pragma once
// A model instance placed in the world by its own matrix or by a space node:
// debug cubes, arrows, the models of broken props. World models come from
// "WorldModelSlotPool" and are listed globally.
#include "base/bList.h"
#include "base/bMatrix.h"

#include <cstdint>

struct ModelInstance;
struct SpaceNode;

struct WorldModel : public bTNode<WorldModel>
{
    ModelInstance *Model;
    ModelInstance *SecondModel;
    uint8_t Flags[2];       // Flags[0] clears while the model is hidden
    int32_t Value;
    uint8_t Visible;        // the model's geometry was found
    bMatrix4 Matrix;
    SpaceNode *Node;        // null unless attached

    // A model bound to the name hash, placed by the matrix and listed; null
    // when the pool is empty.
    static WorldModel *Create(uint32_t nameHash, const bMatrix4 *matrix);
    // Releases the models and the node reference and unlinks.
    static void Destroy(WorldModel *model);

    // Into the space node (marked dirty) or the own matrix; null hides the model.
    void SetTransform(const bMatrix4 *matrix);
};

bTList<WorldModel> *GetWorldModelList();
// Destroys every world model of a list.
void ReleaseWorldModelList(bTList<WorldModel> *list);
