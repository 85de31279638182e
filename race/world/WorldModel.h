#pragma once
// A model instance placed in the world by its own matrix or by a space node: scene actors, world
// animations, debug cubes, arrows, the models of broken props. World models come from
// "WorldModelSlotPool" (160 slots) and sit in one global list, new models at its tail; the car and
// environment renderer draws the list in one pass of the player view.
#include "base/bList.h"
#include "base/bMatrix.h"

#include <cstdint>

struct ModelInstance;
struct SpaceNode;

const int WORLD_MODEL_SLOTS = 160;

struct WorldModel : public bTNode<WorldModel>
{
    ModelInstance *Model;
    ModelInstance *SecondModel; // the road-reflection pass's model, or null
    int32_t Enabled;            // drawn only while set (1 at construction); cleared while hidden
    int32_t SplitVisible;       // in split screen drawn only while set (1)
    int32_t HideInside;         // not drawn while the camera is inside its box (0)
    uint8_t Lit;                // the main model's solid carries solid flag 0x40
    uint8_t Visible;            // the model's geometry was found
    int32_t Value;
    bMatrix4 Matrix;            // used without a node
    SpaceNode *Node;            // null unless attached; the model holds one reference
    const bMatrix4 *Attached;   // an attached actor transform (the crowd), or null

    // A model bound to the name hash, placed by the matrix and listed; null
    // when the pool is empty.
    static WorldModel *Create(uint32_t nameHash, const bMatrix4 *matrix);
    // A model on a node from a four-word descriptor: the first word names the main model, the
    // fourth (when not 0) the reflection model. Mode 1 for scene actors, 0 for world-animation
    // entities; it changes nothing in the model. Null when the pool is empty or missing.
    static WorldModel *CreateOnNode(SpaceNode *node, const uint32_t descriptor[4], int mode);
    // Releases the models and the node reference and unlinks.
    static void Destroy(WorldModel *model);

    // Into the space node (marked dirty) or the own matrix; null hides the model.
    void SetTransform(const bMatrix4 *matrix);
};

bTList<WorldModel> *GetWorldModelList();
// Destroys every world model of a list.
void ReleaseWorldModelList(bTList<WorldModel> *list);
// The track's pool: made when a track loads (a model made before that makes it too); every model
// and the pool go when the track unloads.
void CreateWorldModelPool();
void ReleaseAllWorldModels();
// The models the pool holds.
int CountWorldModels();
