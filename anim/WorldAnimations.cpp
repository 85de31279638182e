/*
 * Builds and runs the animated objects of the track world from bundle chunks. Entity records wait
 * in a pending list until the next tree chunk claims them, so a tree's entities must load before
 * it; instance records are paired with trees by key later, in CreateWorldAnimations, which makes
 * an instance with its actors, nodes, models and controllers. UpdateWorldAnimations then advances
 * them, while messages from scenes start or place the ones that wait for a target. Lists, pools
 * and pending records are shared through sData, and records are pointed to inside chunk memory,
 * not copied, so that memory must outlive whatever was made from it.
 */
#include "anim/WorldAnimations.h"

#include "anim/banks/AnimBanks.h"
#include "anim/scenes/AnimEventTrack.h"
#include "base/SlotPool.h"
#include "base/SnapshotStream.h"
#include "base/StringHash.h"
#include "base/bRandom.h"
#include "base/core/PrintChannels.h"
#include "base/files/bChunk.h"
#include "race/rules/RaceParameters.h"
#include "race/world/SpaceNode.h"
#include "race/world/WorldModel.h"
#include "render/views/eView.h"

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <new>

// Seconds left during which actors are evaluated even out of view; UpdateWorldAnimations counts it
// down and stops at 0.
float gWorldAnimWakeTime;
// The target hash that door messages are matched against; while it is 0 a door message moves
// nothing.
uint32_t gWorldAnimDoorTarget;
static bool NoScene() { return false; }
// Starts with a function that answers false, so UpdateWorldAnimations can call it without a null
// test before a real one is installed.
bool (*gWorldAnimScenePlaying)() = NoScene;

namespace
{
// A tree: its key, matrix and the entity records it took, ordered by parent index (roots first).
struct WorldAnimTree : public bTNode<WorldAnimTree>
{
    // Instance records find their tree by this key, and the entity whose name hash equals it
    // becomes the root of the instance.
    uint32_t Key;
    bMatrix4 Matrix;
    int32_t Count;
    const WorldAnimEntityRecord *Entities[WORLD_ANIM_TREE_MAX_ENTITIES];
    // Sorting moves a record away from its load position, but parent indices count in load order;
    // this keeps the original place so that CreateInstance can look up a parent's actor.
    int8_t PendingIndex[WORLD_ANIM_TREE_MAX_ENTITIES]; // the record's place among the pending ones
    int8_t ParentPending[WORLD_ANIM_TREE_MAX_ENTITIES]; // the parent's place; -1 root
};

// Holds a list link and one pointer like NameRef and EntryRef, which is why the three can share
// the entry pool although its slot size is worked out from the other two.
struct InstanceRecordRef : public bTNode<InstanceRecordRef>
{
    const WorldAnimInstanceRecord *Record;
};

struct NameRef : public bTNode<NameRef>
{
    const WorldAnimEventTrackNameRecord *Record;
};

struct EntryRef : public bTNode<EntryRef>
{
    const uint8_t *Record;
};

struct WorldAnimData
{
    // Null until the first chunk or creation call needs them and again after a full release, so
    // users test the pointer as well as the slot.
    SlotPool *EntityPool, *InstancePool, *TreePool, *CtrlPool, *EntryPool;
    bool PoolsCreated;
    bool ShuttingDown;
    bTList<WorldAnimTree> Trees;
    bTList<InstanceRecordRef> InstanceRecords;
    bTList<EntryRef> Entries;
    bTList<NameRef> Names;
    // Filled by entity chunks and emptied by the next tree chunk, even when that tree is refused.
    const WorldAnimEntityRecord *Pending[WORLD_ANIM_ENTITY_SLOTS];
    int32_t PendingCount;
    bool ContainerExists; // the "WorldAnimations" scene
    bTList<WorldAnimInstance> Instances;
};

WorldAnimData sData;
// A negative value here means that the event of the race parameters is used.
int sEventId = -1;
int sDirection = -1; // -1: the race parameters'

const uint32_t kRandomSeedWord = 0x69BABE69;
} // namespace

// The records and references of the lists are small; they come from the entry pool's general
// heap only at load time, never per frame.
static SlotPool *NewPool(int size, int count, const char *name)
{
    SlotPool *p = bNewSlotPool(size, count, name, 0);
    // Without expansion a pool stays at its fixed count and can run out; callers test for a null
    // slot, print an alert and go on without the item.
    if (p != nullptr) p->ClearFlag(SLOTPOOL_FLAG_AUTO_EXPAND);
    return p;
}

void CreateWorldAnimationPools()
{
    // Called by the loaders and again at creation, so whichever comes first makes the pools and
    // later calls return here.
    if (sData.PoolsCreated) return;
    sData.EntityPool = NewPool((int)sizeof(WorldAnimActor), WORLD_ANIM_ENTITY_SLOTS, "WorldAnimEntity_SlotPool");
    sData.InstancePool = NewPool((int)sizeof(WorldAnimInstance), WORLD_ANIM_INSTANCE_SLOTS, "WorldAnimInstance_SlotPool");
    sData.TreePool = NewPool((int)sizeof(WorldAnimTree), WORLD_ANIM_TREE_SLOTS, "WorldAnimTree_SlotPool");
    sData.CtrlPool = NewPool((int)sizeof(CWorldAnimCtrl), WORLD_ANIM_CTRL_SLOTS, "WorldAnimCtrl_SlotPool");
    // One pool serves three lists: the slot takes the larger of two reference sizes, and the count
    // allows for entries, names and one reference per instance slot.
    sData.EntryPool = NewPool((int)sizeof(EntryRef) > (int)sizeof(NameRef) ? (int)sizeof(EntryRef) : (int)sizeof(NameRef),
                              WORLD_ANIM_ENTRY_SLOTS * 2 + WORLD_ANIM_INSTANCE_SLOTS,
                              "WorldAnimInstanceEntry_SlotPool");
    sData.PoolsCreated = true;
}

uint32_t WorldAnimDoorMessage() { return bStringHash("WAM_NIS_DOOR_CONTROL_MSG"); }
uint32_t WorldAnimGenericMessage() { return bStringHash("WAM_NIS_GENERIC_CONTROL_MSG"); }
uint32_t WorldAnimDirectionMessage() { return bStringHash("WAM_FWD_REV_TRACK_CONTROL_MSG"); }

// Call it before CreateWorldAnimations: the event filter and the direction are read while
// instances are made and are not applied again to running ones. Passing -1 for either goes back to
// the race parameters.
void SetWorldAnimRaceSituation(int eventId, int direction)
{
    sEventId = eventId;
    sDirection = direction;
}

static int RaceEventId() { return sEventId >= 0 ? sEventId : TheRaceParameters.EventId; }
static int RaceDirection() { return sDirection >= 0 ? sDirection : TheRaceParameters.Direction; }

// A payload starts at the first 16-byte boundary at or after the chunk's data; false when the
// chunk is too short for one record.
template <typename T> static const T *Payload(bChunk *chunk)
{
    const uint8_t *data = chunk->GetAlignedData16();
    const uint8_t *end = chunk->GetData() + chunk->GetSize();
    // Aligning can move the start past the end of a tiny chunk, so that is tested first; the
    // negative difference would otherwise become a huge size_t. For example, data at 0x1008 with
    // 0x48 bytes ends at 0x1050, the payload starts at 0x1010 and 0x40 bytes remain for the
    // record.
    if (data > end || (size_t)(end - data) < sizeof(T))
    {
        SysPrintAlert("world animation chunk 0x%x of %u bytes is too short\n", chunk->GetID(), chunk->GetSize());
        return nullptr;
    }
    return reinterpret_cast<const T *>(data);
}

// Returns null after an alert when there is no slot. The loaders then skip the record but still
// report the chunk as taken.
static void *TakeRef(SlotPool *pool)
{
    void *slot = pool != nullptr ? pool->MallocSlot() : nullptr;
    if (slot == nullptr) SysPrintAlert("world animation records: the entry pool is full\n");
    return slot;
}

// ---------------------------------------------------------------------------
// Loading

int LoadWorldAnimEntityChunk(bChunk *chunk)
{
    // The result tells whether the chunk has this handler's id, not whether its record was kept: a
    // short or refused record still gives 1.
    if (chunk->GetID() != BCHUNK_WORLD_ANIM_ENTITY) return 0;
    const WorldAnimEntityRecord *r = Payload<WorldAnimEntityRecord>(chunk);
    if (r == nullptr) return 1;
    if (sData.PendingCount >= WORLD_ANIM_ENTITY_SLOTS)
    {
        SysPrintAlert("world animation entity refused: %d wait for their tree\n", sData.PendingCount);
        return 1;
    }
    // The place a record gets here is the number its siblings use as ParentIndex, so the load
    // order of entity chunks matters.
    sData.Pending[sData.PendingCount++] = r;
    return 1;
}

// Finds a record only while it still waits. Once a tree has claimed it, the pointer lives in the
// tree and goes when the tree is deleted.
int UnloadWorldAnimEntityChunk(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_WORLD_ANIM_ENTITY) return 0;
    const uint8_t *data = chunk->GetAlignedData16();
    for (int i = 0; i < sData.PendingCount; i++)
    {
        if ((const uint8_t *)sData.Pending[i] != data) continue;
        // Source and target overlap, hence memmove. With 5 records waiting and the match at 1, the
        // last 3 pointers move down by one.
        std::memmove(&sData.Pending[i], &sData.Pending[i + 1], sizeof(sData.Pending[0]) * (size_t)(sData.PendingCount - i - 1));
        sData.PendingCount--;
        break;
    }
    return 1;
}

int LoadWorldAnimTreeChunk(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_WORLD_ANIM_TREE) return 0;
    CreateWorldAnimationPools();
    const WorldAnimTreeRecord *r = Payload<WorldAnimTreeRecord>(chunk);
    // The count is taken and the list emptied before the early returns, so entities of a refused
    // tree cannot end up in the next one.
    const int count = sData.PendingCount;
    sData.PendingCount = 0;
    if (r == nullptr || count == 0) return 1;
    void *slot = sData.TreePool != nullptr ? sData.TreePool->MallocSlot() : nullptr;
    if (slot == nullptr)
    {
        SysPrintAlert("world animation tree 0x%08x refused: the tree pool is full\n", r->Key);
        return 1;
    }
    WorldAnimTree *tree = new (slot) WorldAnimTree;
    tree->Key = r->Key;
    std::memcpy(&tree->Matrix, r->Matrix, sizeof(tree->Matrix));
    // Entities beyond the limit are dropped from the end of the load order. A kept child whose
    // parent was dropped fails the range test below and becomes a root.
    const int taken = count < WORLD_ANIM_TREE_MAX_ENTITIES ? count : WORLD_ANIM_TREE_MAX_ENTITIES;
    if (taken < count)
        SysPrintAlert("world animation tree 0x%08x: %d entities beyond %d left out\n", r->Key, count - taken, taken);
    // Ordered by parent index (roots first); records of one parent keep the file's order. A parent
    // index outside the pending records makes the entity a root.
    tree->Count = 0;
    for (int i = 0; i < taken; i++)
    {
        int parent = sData.Pending[i]->ParentIndex;
        if (parent < 0 || parent >= taken || parent == i) parent = -1;
        int at = tree->Count;
        // An insertion sort; the strict comparison is what keeps equal parents in file order. Take
        // three records with parents -1, 2 and 0: record 2 is moved ahead of record 1, giving
        // PendingIndex 0, 2, 1 and ParentPending -1, 0, 2, so record 2 is made before record 1
        // asks for it.
        while (at > 0 && tree->ParentPending[at - 1] > parent)
        {
            tree->Entities[at] = tree->Entities[at - 1];
            tree->PendingIndex[at] = tree->PendingIndex[at - 1];
            tree->ParentPending[at] = tree->ParentPending[at - 1];
            at--;
        }
        tree->Entities[at] = sData.Pending[i];
        tree->PendingIndex[at] = (int8_t)i;
        tree->ParentPending[at] = (int8_t)parent;
        tree->Count++;
    }
    sData.Trees.AddTail(tree);
    return 1;
}

// Unlinks before destroying, since the links are part of the object. Instances made from the tree
// stored its key and not its address, so they can outlive it.
static void DeleteTree(WorldAnimTree *tree)
{
    tree->bNode::Remove();
    tree->~WorldAnimTree();
    sData.TreePool->FreeSlot(tree);
}

// With duplicate keys the tree loaded first wins, both for new instances and for unloading.
static WorldAnimTree *FindTree(uint32_t key)
{
    for (WorldAnimTree *t = sData.Trees.GetHead(); t != sData.Trees.EndOfList(); t = t->GetNext())
        if (t->Key == key) return t;
    return nullptr;
}

int UnloadWorldAnimTreeChunk(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_WORLD_ANIM_TREE) return 0;
    const WorldAnimTreeRecord *r = Payload<WorldAnimTreeRecord>(chunk);
    // After a full release the trees are already gone with their pool, so the chunk is merely
    // acknowledged.
    if (r == nullptr || !sData.PoolsCreated) return 1;
    if (WorldAnimTree *t = FindTree(r->Key)) DeleteTree(t);
    return 1;
}

int LoadWorldAnimInstanceChunk(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_WORLD_ANIM_INSTANCE) return 0;
    CreateWorldAnimationPools();
    const WorldAnimInstanceRecord *r = Payload<WorldAnimInstanceRecord>(chunk);
    if (r == nullptr) return 1;
    if (void *slot = TakeRef(sData.EntryPool))
    {
        InstanceRecordRef *ref = new (slot) InstanceRecordRef;
        // The tree key is not looked up yet, so an instance chunk may come before or after the
        // chunk of its tree.
        ref->Record = r;
        sData.InstanceRecords.AddTail(ref);
    }
    return 1;
}

// Matches by the address of the record, not its contents, so two equal records stay distinct. It
// must return right after freeing, because stepping on would read the link of a freed slot.
template <typename Ref, typename List> static void RemoveRef(List &list, const void *record)
{
    for (Ref *ref = list.GetHead(); ref != list.EndOfList(); ref = ref->GetNext())
    {
        if ((const void *)ref->Record != record) continue;
        ref->bNode::Remove();
        sData.EntryPool->FreeSlot(ref);
        return;
    }
}

int UnloadWorldAnimInstanceChunk(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_WORLD_ANIM_INSTANCE) return 0;
    // The aligned address is the one Payload gave at load. A record that was refused then was not
    // linked, so nothing matches and nothing happens.
    if (sData.PoolsCreated) RemoveRef<InstanceRecordRef>(sData.InstanceRecords, chunk->GetAlignedData16());
    return 1;
}

int LoadWorldAnimEventTrackNameChunk(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_WORLD_ANIM_EVENT_TRACK_NAME) return 0;
    CreateWorldAnimationPools();
    const WorldAnimEventTrackNameRecord *r = Payload<WorldAnimEventTrackNameRecord>(chunk);
    if (r == nullptr) return 1;
    // The name is handed out as a C string, so the terminator has to lie inside the field or a
    // reader would run on into other memory.
    if (std::memchr(r->FileName, 0, sizeof(r->FileName)) == nullptr)
    {
        SysPrintAlert("event-track name 0x%08x refused: its file name is not terminated\n", r->Key);
        return 1;
    }
    if (void *slot = TakeRef(sData.EntryPool))
    {
        NameRef *ref = new (slot) NameRef;
        ref->Record = r;
        sData.Names.AddTail(ref);
    }
    return 1;
}

int UnloadWorldAnimEventTrackNameChunk(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_WORLD_ANIM_EVENT_TRACK_NAME) return 0;
    if (sData.PoolsCreated) RemoveRef<NameRef>(sData.Names, chunk->GetAlignedData16());
    return 1;
}

int LoadWorldAnimEntryChunk(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_WORLD_ANIM_ENTRY) return 0;
    CreateWorldAnimationPools();
    if (void *slot = TakeRef(sData.EntryPool))
    {
        EntryRef *ref = new (slot) EntryRef;
        // The bytes of an entry are not read here; the address serves to find this reference again
        // at unload.
        ref->Record = chunk->GetAlignedData16();
        sData.Entries.AddTail(ref);
    }
    return 1;
}

int UnloadWorldAnimEntryChunk(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_WORLD_ANIM_ENTRY) return 0;
    if (sData.PoolsCreated) RemoveRef<EntryRef>(sData.Entries, chunk->GetAlignedData16());
    return 1;
}

// Gives null for an unknown key. The string lies in the name chunk and is valid while that chunk
// stays loaded.
const char *FindWorldAnimEventTrackFile(uint32_t key)
{
    for (NameRef *n = sData.Names.GetHead(); n != sData.Names.EndOfList(); n = n->GetNext())
        if (n->Record->Key == key) return n->Record->FileName;
    return nullptr;
}

// ---------------------------------------------------------------------------
// Actors

void WorldAnimActor::Release()
{
    // The model was created on the node, so it goes before the node. Pointers are cleared as they
    // are released, which makes a second call do nothing; the actor's own slot is freed by the
    // caller.
    if (Ctrl != nullptr)
    {
        Ctrl->~CWorldAnimCtrl();
        sData.CtrlPool->FreeSlot(Ctrl);
        Ctrl = nullptr;
    }
    if (Model != nullptr)
    {
        WorldModel::Destroy(Model);
        Model = nullptr;
    }
    if (Node != nullptr)
    {
        Node->Release();
        Node = nullptr;
    }
}

// Time advances even when evaluation is skipped, so an object that comes back into view is at the
// right moment of its clip rather than where it was last seen.
void WorldAnimActor::Update(float dt, bool evaluate)
{
    if (Ctrl == nullptr) return;
    Ctrl->Advance(dt);
    if (!evaluate) return;
    Ctrl->Evaluate();
    // The bone matrix replaces the node's whole local transform. Without one the node keeps its
    // last pose, and marking it dirty is what gets the world matrix recomputed.
    if (const bMatrix4 *bone = Ctrl->GetBoneMatrix(1))
    {
        Node->Local = *bone;
        Node->MarkDirty();
    }
}

// Reaches the time with one step from the start of the clip, so Advance treats it like a long
// frame. The elapsed delays and the play state are not reset first.
void WorldAnimActor::Seek(float time)
{
    if (Ctrl == nullptr) return;
    Ctrl->ClipTime = 0.0f;
    Update(time, true);
}

static float ClipLength(const CWorldAnimCtrl *c) { return c->ClipLength; }

// On false the actor keeps a null controller, and the update, the message handlers and the
// snapshot pass over it.
static bool MakeController(WorldAnimActor *actor, const WorldAnimEntityRecord &e, const WorldAnimInstanceRecord &r,
                           uint32_t flags)
{
    void *slot = sData.CtrlPool != nullptr ? sData.CtrlPool->MallocSlot() : nullptr;
    if (slot == nullptr)
    {
        SysPrintAlert("world animation 0x%08x: the controller pool is full\n", e.NameHash);
        return false;
    }
    CWorldAnimCtrl *c = new (slot) CWorldAnimCtrl;
    c->OwnerTag = (int32_t)e.OwnerTag;
    // A rate of 0 in the record stands for normal speed; it also keeps the division in the random
    // delay below from meeting a zero rate.
    c->Rate = r.Rate != 0.0f ? r.Rate : 1.0f;
    c->StartDelay = r.StartDelay;
    c->CycleDelay = r.CycleDelay;
    // MakeActor has already added the range bit, so the looping forward default applies to a
    // record with neither flags nor a range.
    c->Flags = ANIMCTRL_START_DELAY | ANIMCTRL_CYCLE_DELAY | ANIMCTRL_DEFAULT_SKELETON |
               (flags != 0 ? flags : (ANIMCTRL_LOOP | ANIMCTRL_FORWARD));
    CAnimSkeleton *skeleton = FindSkeletonByHash(bStringHash("ROOT"));
    bool bound = skeleton != nullptr && c->BindSkeleton(skeleton);
    bool anyClip = false;
    static const char *const kSuffix[3] = {"_t", "_q", "_s"};
    // Channel bits 0, 1 and 2 select the suffixes in order, so Channels 3 looks for the "_t" and
    // "_q" clips. The suffix is hashed on from the stored hash of the base name, and one clip
    // found is enough.
    for (int ch = 0; bound && ch < 3; ch++)
        if (e.Channels & (1 << ch))
            anyClip |= c->SetChannel(bStringHashAppend(kSuffix[ch], e.ClipBaseHash), ch);
    if (!bound || !anyClip)
    {
        // No clip or no skeleton: the actor stays a static model.
        c->~CWorldAnimCtrl();
        sData.CtrlPool->FreeSlot(c);
        return false;
    }
    if (c->Flags & ANIMCTRL_RANGE)
    {
        c->RangeStart = r.RangeStart;
        c->RangeEnd = r.RangeEnd;
    }
    // Replaces the record's cycle delay by a random one, with half the clip's playing time as the
    // range: a clip that runs 4 seconds at its rate draws with 2. The seed is set afresh, so the
    // same clip gets the same delay on each run and the global random sequence is untouched.
    if (c->Flags & 0x200)
    {
        unsigned int seed = kRandomSeedWord;
        c->CycleDelay = bRandomFloatSeeded(ClipLength(c) / ANIM_FRAMES_PER_SECOND / (c->Rate * c->RateScale) * 0.5f, &seed);
        c->Flags |= ANIMCTRL_CYCLE_DELAY;
    }
    // Starts the clip at a random frame, drawn with the same fixed seed and therefore repeatable
    // too.
    if (c->Flags & 0x400)
    {
        unsigned int seed = kRandomSeedWord;
        c->ClipTime = bRandomFloatSeeded(ClipLength(c), &seed);
    }
    // An actor with a target waits at play state 0 for a message, then runs to one end of its clip
    // instead of cycling.
    if (r.Target1 != 0)
    {
        c->Flags &= ~(uint32_t)ANIMCTRL_FORWARD;
        c->Flags |= ANIMCTRL_PINGPONG | ANIMCTRL_ONCE;
        c->PlayState = 0;
    }
    actor->Ctrl = c;
    return true;
}

// Returns null when no slot or node is left; CreateInstance then goes on with the other actors.
static WorldAnimActor *MakeActor(const WorldAnimEntityRecord &e, const WorldAnimInstanceRecord &r, SpaceNode *parent,
                                 WorldAnimInstance *instance)
{
    void *slot = sData.EntityPool != nullptr ? sData.EntityPool->MallocSlot() : nullptr;
    if (slot == nullptr)
    {
        SysPrintAlert("world animation 0x%08x: the entity pool is full, the actor is left out\n", e.NameHash);
        return nullptr;
    }
    WorldAnimActor *a = new (slot) WorldAnimActor;
    a->Kind = e.Kind;
    a->NameHash = e.NameHash;
    a->Model = nullptr;
    a->Ctrl = nullptr;
    a->Instance = instance;
    a->Node = SpaceNode::Create(parent);
    if (a->Node == nullptr)
    {
        SysPrintAlert("world animation 0x%08x: no scene node, the actor is left out\n", e.NameHash);
        sData.EntityPool->FreeSlot(a);
        return nullptr;
    }
    // This is the pose of an actor without a controller. For the root, CreateInstance overwrites
    // it with the instance's placement.
    std::memcpy(&a->Node->Local, e.Matrix, sizeof(a->Node->Local));
    a->Node->User = (int32_t)e.NameHash;
    a->Node->MarkDirty();
    // An entity that carries its own name hash in NoModelHash gets a node but no model, so it can
    // still move its children.
    if (e.ModelHash != 0 && e.NoModelHash != e.NameHash)
    {
        const uint32_t descriptor[4] = {e.ModelHash, r.ModelParams[0], r.ModelParams[1], 0};
        a->Model = WorldModel::CreateOnNode(a->Node, descriptor, 0);
    }
    uint32_t flags = r.Flags;
    if (r.AddRange != 0) flags |= ANIMCTRL_RANGE;
    MakeController(a, e, r, flags);
    return a;
}

// Tests the last two digits of the event id against two ranges stored as high, low, high, low; all
// zeros lets any event pass. With 40, 30, 0, 0 event 1234 passes because 30 <= 34 <= 40, and so
// does an id ending in 00, which matches the zero pair.
static bool PassesFilter(const WorldAnimInstanceRecord &r)
{
    const uint8_t *f = r.Filter;
    if ((f[0] | f[1] | f[2] | f[3]) == 0) return true;
    const int id = RaceEventId();
    const int c = id % 100;
    return (f[1] <= c && c <= f[0]) || (f[3] <= c && c <= f[2]);
}

// Direction 1 starts the clip at its end and runs it backward; other values start it as it stands.
// The backward bit is not cleared here, so this expects a freshly made instance.
static void DirectionHandler(WorldAnimInstance *instance, int direction)
{
    for (WorldAnimActor *a = instance->Actors.GetHead(); a != instance->Actors.EndOfList(); a = a->GetNext())
    {
        if (a->Ctrl == nullptr) continue;
        if (direction == 1)
        {
            a->Ctrl->Flags |= ANIMCTRL_BACKWARD;
            a->Ctrl->ClipTime = a->Ctrl->ClipLength;
        }
        a->Ctrl->PlayState = 1;
    }
}

static void DestroyInstance(WorldAnimInstance *instance)
{
    // Takes the head until the list is empty, because freeing an actor while stepping through the
    // list would lose the next link.
    while (!instance->Actors.IsEmpty())
    {
        WorldAnimActor *a = instance->Actors.GetHead();
        a->bNode::Remove();
        a->Release();
        sData.EntityPool->FreeSlot(a);
    }
    // The track was given this instance when it was loaded, so it goes before the instance does.
    delete instance->Track;
    instance->bNode::Remove();
    instance->~WorldAnimInstance();
    sData.InstancePool->FreeSlot(instance);
}

static WorldAnimInstance *CreateInstance(const WorldAnimInstanceRecord &r)
{
    // The filter and the tree are checked before a slot is taken, so these returns have nothing to
    // undo.
    if (!PassesFilter(r)) return nullptr;
    WorldAnimTree *tree = FindTree(r.TreeKey);
    if (tree == nullptr) return nullptr;
    void *slot = sData.InstancePool != nullptr ? sData.InstancePool->MallocSlot() : nullptr;
    if (slot == nullptr)
    {
        SysPrintAlert("world animation instance of tree 0x%08x refused: the instance pool is full\n", r.TreeKey);
        return nullptr;
    }
    WorldAnimInstance *inst = new (slot) WorldAnimInstance;
    inst->TreeKey = r.TreeKey;
    inst->Root = nullptr;
    inst->Track = nullptr;
    // IsSeen reads the bounds through this pointer every update, so the instance must be destroyed
    // before its chunk's memory goes.
    inst->Record = &r;
    inst->Target1 = r.Target1;
    inst->Target2 = r.Target2;
    // A first target takes precedence over the direction flag. Free-running actors start below,
    // those by direction start in CreateWorldAnimations, and message-driven ones wait.
    inst->Mode = r.Target1 != 0 ? WORLD_ANIM_MESSAGE_DRIVEN : r.ByDirection != 0 ? WORLD_ANIM_BY_DIRECTION : WORLD_ANIM_FREE_RUNNING;
    // Each random flag draws once from the global sequence: the value is not used, the draw is.
    if (r.Flags & 0x400) bRandomFloat(1.0f);
    if (r.Flags & 0x200) bRandomFloat(1.0f);
    // The file name must already be loaded at this point; otherwise the instance runs without its
    // event track.
    if (r.EventTrackKey != 0 && FindWorldAnimEventTrackFile(r.EventTrackKey) != nullptr)
    {
        inst->Track = new (std::nothrow) CAnimEventTrack();
        if (inst->Track != nullptr) inst->Track->LoadWorldEventTrack(r.EventTrackKey, inst);
    }
    // Indexed by load position, not by the sorted position i. In the order 0, 2, 1 the second pass
    // fills made[2], and the third finds its parent there.
    WorldAnimActor *made[WORLD_ANIM_TREE_MAX_ENTITIES] = {};
    for (int i = 0; i < tree->Count; i++)
    {
        const WorldAnimEntityRecord &e = *tree->Entities[i];
        const int parent = tree->ParentPending[i];
        // A parent that was left out, or is not made yet, gives a null parent node, and the actor
        // is created without one.
        SpaceNode *parentNode = parent >= 0 && made[parent] != nullptr ? made[parent]->Node : nullptr;
        WorldAnimActor *a = MakeActor(e, r, parentNode, inst);
        if (a == nullptr) continue;
        made[tree->PendingIndex[i]] = a;
        // The root takes the placement of the instance instead of its own matrix, and actors below
        // it follow through their nodes. This is how one tree can stand at several places.
        if (e.NameHash == tree->Key)
        {
            inst->Root = a;
            std::memcpy(&a->Node->Local, r.Placement, sizeof(a->Node->Local));
            a->Node->MarkDirty();
        }
        inst->Actors.AddTail(a);
        if (inst->Mode == WORLD_ANIM_FREE_RUNNING && a->Ctrl != nullptr) a->Ctrl->PlayState = 1;
    }
    sData.Instances.AddTail(inst);
    return inst;
}

// Call it once the chunks are in. The records stay listed afterwards, so a repeat without
// ShutdownWorldAnimations in between would add a second set of instances.
void CreateWorldAnimations()
{
    CreateWorldAnimationPools();
    if (!sData.InstanceRecords.IsEmpty()) sData.ContainerExists = true;
    for (InstanceRecordRef *ref = sData.InstanceRecords.GetHead(); ref != sData.InstanceRecords.EndOfList();
         ref = ref->GetNext())
    {
        WorldAnimInstance *inst = CreateInstance(*ref->Record);
        if (inst != nullptr && inst->Mode == WORLD_ANIM_BY_DIRECTION) DirectionHandler(inst, RaceDirection());
    }
}

// Tests the fixed box of the record, whatever the pose of the actors, so the box has to cover the
// whole movement.
static bool IsSeen(const WorldAnimInstance *inst)
{
    const WorldAnimInstanceRecord &r = *inst->Record;
    const bVector3 lo(r.BoundsMin[0], r.BoundsMin[1], r.BoundsMin[2]);
    const bVector3 hi(r.BoundsMax[0], r.BoundsMax[1], r.BoundsMax[2]);
    return eIsVisibleInPlayerView(lo, hi) != 0;
}

void UpdateWorldAnimations(float dt)
{
    // The time is reduced before it is tested, so the frame in which it runs out no longer counts:
    // 0.05 left and a step of 0.1 give 0.
    if (gWorldAnimWakeTime > 0.0f)
    {
        gWorldAnimWakeTime -= dt;
        if (gWorldAnimWakeTime < 0.0f) gWorldAnimWakeTime = 0.0f;
    }
    const bool woken = gWorldAnimWakeTime > 0.0f || gWorldAnimScenePlaying();
    for (WorldAnimInstance *inst = sData.Instances.GetHead(); inst != sData.Instances.EndOfList(); inst = inst->GetNext())
    {
        // Message-driven instances skip the view test. They are evaluated while woken or when
        // their controller has the evaluate flag, though their time advances regardless.
        const bool seen = inst->Mode != WORLD_ANIM_MESSAGE_DRIVEN && IsSeen(inst);
        for (WorldAnimActor *a = inst->Actors.GetHead(); a != inst->Actors.EndOfList(); a = a->GetNext())
        {
            const bool always = a->Ctrl != nullptr && (a->Ctrl->Flags & ANIMCTRL_ALWAYS_EVALUATE) != 0;
            a->Update(dt, always || woken || seen);
        }
    }
}

static bool Near(float a, float b) { return std::fabs(a - b) < 1e-6f; }

// With a duration of about 0 the door is placed at once: position 1 is open at the clip's end, any
// other value closed at its start. Otherwise the door is set running and the position is not used.
static void DoorHandler(WorldAnimInstance *inst, float position, float duration)
{
    for (WorldAnimActor *a = inst->Actors.GetHead(); a != inst->Actors.EndOfList(); a = a->GetNext())
    {
        CWorldAnimCtrl *c = a->Ctrl;
        if (c == nullptr) continue;
        if (std::fabs(duration) < 1e-6f)
        {
            c->PlayState = 2;
            const bool open = Near(position, 1.0f);
            c->ClipTime = open ? c->ClipLength : 0.0f;
            c->PingPongDirection = open ? 1 : 0;
        }
        else
        {
            c->PlayState = 1;
            // By the playing time used in MakeController, the duration counts frames at rate 1: a
            // 60-frame clip with duration 30 gets a scale of 2. The branch above keeps a zero
            // duration out of this division.
            c->RateScale = c->ClipLength / duration;
        }
    }
}

// Moves just the actors with the given name hash. Without a duration, positions 1 and 0 park the
// clip at an end, while a position between them sets the clip time and leaves the play state
// alone: 0.25 of an 80-frame clip is 20. The position is not clamped.
static void GenericHandler(WorldAnimInstance *inst, float position, float duration, uint32_t entity)
{
    for (WorldAnimActor *a = inst->Actors.GetHead(); a != inst->Actors.EndOfList(); a = a->GetNext())
    {
        CWorldAnimCtrl *c = a->Ctrl;
        if (c == nullptr || a->NameHash != entity) continue;
        if (std::fabs(duration) >= 1e-6f)
        {
            // Rate and delays from the record are overridden so that the movement starts at once
            // and takes the requested duration.
            c->Rate = 1.0f;
            c->Flags &= ~(uint32_t)(ANIMCTRL_START_DELAY | ANIMCTRL_CYCLE_DELAY);
            c->PlayState = 1;
            c->RateScale = c->ClipLength / duration;
        }
        else if (Near(position, 1.0f))
        {
            c->ClipTime = c->ClipLength;
            c->PlayState = 2;
            c->PingPongDirection = 1;
        }
        else if (Near(position, 0.0f))
        {
            c->ClipTime = 0.0f;
            c->PlayState = 2;
            c->PingPongDirection = 0;
        }
        else
            c->ClipTime = c->ClipLength * position;
    }
}

void SendWorldAnimMessage(uint32_t message, uint32_t target, int, float value1, float value2)
{
    CreateWorldAnimationPools();
    if (message == WorldAnimDoorMessage())
    {
        // A door message ignores the target passed in and uses the shared door hash, which may
        // match either target of an instance. A generic message, by contrast, takes the passed
        // target as an entity name hash. Other messages have no effect here.
        const uint32_t door = gWorldAnimDoorTarget;
        (void)target;
        for (WorldAnimInstance *i = sData.Instances.GetHead(); i != sData.Instances.EndOfList(); i = i->GetNext())
            if (door != 0 && (i->Target1 == door || i->Target2 == door)) DoorHandler(i, value1, value2);
    }
    else if (message == WorldAnimGenericMessage())
    {
        for (WorldAnimInstance *i = sData.Instances.GetHead(); i != sData.Instances.EndOfList(); i = i->GetNext())
            GenericHandler(i, value1, value2, target);
    }
}

// The first instance of the tree decides: if it lacks the entity the answer is false, even if a
// later one has it. On false the outputs are left as they were, and either output pointer may be
// null.
bool GetWorldAnimEntityPosition(uint32_t treeKey, uint32_t entityId, bVector3 *position, bool *waiting)
{
    for (WorldAnimInstance *i = sData.Instances.GetHead(); i != sData.Instances.EndOfList(); i = i->GetNext())
    {
        if (i->TreeKey != treeKey) continue;
        WorldAnimActor *found = i->Root != nullptr && i->Root->NameHash == entityId ? i->Root : nullptr;
        for (WorldAnimActor *a = i->Actors.GetHead(); found == nullptr && a != i->Actors.EndOfList(); a = a->GetNext())
            if (a->NameHash == entityId) found = a;
        if (found == nullptr) return false;
        // Updates only mark nodes dirty, so the world matrix may be stale until it is recomputed
        // here.
        if (found->Node->Dirty) found->Node->UpdateWorldTransform();
        if (position != nullptr) *position = bVector3(found->Node->World.v3.x, found->Node->World.v3.y, found->Node->World.v3.z);
        if (waiting != nullptr)
            *waiting = found->Ctrl != nullptr && (found->Ctrl->IsInStartDelay() || found->Ctrl->IsInCycleDelay());
        return true;
    }
    return false;
}

void ShutdownWorldAnimations(bool release, bool keepTrees)
{
    // Instances go in every case and go first, because freeing them needs the pools deleted below.
    while (!sData.Instances.IsEmpty())
        DestroyInstance(sData.Instances.GetHead());
    sData.ContainerExists = false;
    // Kept trees keep the records and the pools that hold them (a career race again on its track).
    if (!release || !sData.PoolsCreated || keepTrees) return;
    sData.ShuttingDown = true;
    while (!sData.Trees.IsEmpty())
        DeleteTree(sData.Trees.GetHead());
    // The record lists go with the pools that hold them; the chunks' unloaders then find none.
    sData.InstanceRecords.InitList();
    // The links are simply forgotten, not freed one by one, as their slots vanish with the entry
    // pool.
    sData.Names.InitList();
    sData.Entries.InitList();
    for (SlotPool **p : {&sData.EntityPool, &sData.InstancePool, &sData.TreePool, &sData.CtrlPool, &sData.EntryPool})
    {
        if (*p != nullptr) bDeleteSlotPool(*p);
        *p = nullptr;
    }
    sData.PendingCount = 0;
    // Lets the next chunk create the pools anew, and makes the list unloaders return early until
    // then.
    sData.PoolsCreated = false;
    sData.ShuttingDown = false;
}

// A read image may hold any bits: the values stay finite, the clip time within the clip and the
// delays not negative.
static float Sane(float v, float lo, float hi)
{
    // NaN fails every comparison, so finiteness is tested explicitly. Any non-finite value becomes
    // the lower limit, even positive infinity.
    if (!std::isfinite(v) || v < lo) return lo;
    return v > hi ? hi : v;
}

static void SanitiseRead(CWorldAnimCtrl *c)
{
    const float big = 1.0e6f;
    // The upper limit comes from the clip bound in this session, not from the stream.
    c->ClipTime = Sane(c->ClipTime, 0.0f, c->ClipLength);
    c->StartDelay = Sane(c->StartDelay, 0.0f, big);
    c->CycleDelay = Sane(c->CycleDelay, 0.0f, big);
    c->ElapsedStartDelay = Sane(c->ElapsedStartDelay, 0.0f, big);
    c->ElapsedCycleDelay = Sane(c->ElapsedCycleDelay, 0.0f, big);
}

// Returns false and opens no block when no controller exists. The stream holds no counts or names,
// so reading relies on the same instances and actors in the same order as at writing. Play state,
// rate scale and flags are not part of it.
bool SnapshotWorldAnimations(SnapshotStream *stream)
{
    bool any = false;
    for (WorldAnimInstance *i = sData.Instances.GetHead(); i != sData.Instances.EndOfList() && !any; i = i->GetNext())
        for (WorldAnimActor *a = i->Actors.GetHead(); a != i->Actors.EndOfList(); a = a->GetNext())
            if (a->Ctrl != nullptr) any = true;
    if (!any) return false;
    stream->BeginBlock("WorldAnimations");
    for (WorldAnimInstance *i = sData.Instances.GetHead(); i != sData.Instances.EndOfList(); i = i->GetNext())
    {
        for (WorldAnimActor *a = i->Actors.GetHead(); a != i->Actors.EndOfList(); a = a->GetNext())
        {
            CWorldAnimCtrl *c = a->Ctrl;
            if (c == nullptr) continue;
            stream->BeginBlock("CWorldAnimCtrl");
            stream->Value32(&c->ClipTime);
            stream->Value32(&c->StartDelay);
            stream->Value32(&c->CycleDelay);
            stream->Value32(&c->ElapsedStartDelay);
            stream->Value32(&c->ElapsedCycleDelay);
            stream->EndBlock();
            // Runs after the values are in and before the next update can use them; when writing,
            // the live values stay untouched.
            if (stream->IsReading()) SanitiseRead(c);
        }
    }
    stream->EndBlock();
    return true;
}

int CountWorldAnimInstances() { return sData.Instances.CountElements(); }
int CountWorldAnimTrees() { return sData.Trees.CountElements(); }
// This is the live list and not a copy, so pointers taken from it are stale after
// ShutdownWorldAnimations.
bTList<WorldAnimInstance> *GetWorldAnimInstances() { return &sData.Instances; }
