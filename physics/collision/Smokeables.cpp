/*
 * Keeps street props in two forms: a dormant body drawn by the scenery, and a live body from its
 * own pool. Loaded chunks feed the linked lists of types and sections; a section then gets dormant
 * bodies for instances whose bit in sConsumed is clear. MakeLive builds the live form and sets the
 * bit, which bars a new dormant body while it stays set. InitSmokeables creates the pools, so
 * sections loaded before it wait in the list until it runs. Pruning deletes live props, and the
 * snapshot carries the bitmap, both forms and the moving count.
 */
#include "physics/collision/Smokeables.h"

#include "base/SlotPool.h"
#include "base/SnapshotStream.h"
#include "base/StringHash.h"
#include "base/WorldTime.h"
#include "base/files/bChunk.h"
#include "physics/RigidBody.h"
#include "physics/collision/CollisionLinks.h"
#include "physics/collision/Smokeable.h"
#include "world/scenery/SceneryGroups.h"
#include "world/surfaces/SurfaceType.h"
#include "world/surfaces/WorldCollider.h"

#include <cstdio>
#include <cstring>

// The position of a name is the number stored in a type's KindIndex, so reordering the table
// renumbers the kinds. Entry 0 doubles as the answer for a hash that matches nothing.
static const char *const kKindNames[SMOKEABLE_KINDS] = {
    "NONE",          "GARBAGE_BAG",    "SHOPPING_CART", "METAL_FENCE", "TRAFFIC_CONE", "WATER_DRUM", "OIL_DRUM",
    "PARKING_METER", "ROAD_SIGN_METAL", "ROAD_SIGN_WOOD", "MARKET_STALL", "SANDWICH_BOARD", "SAW_HORSE",
    "METAL_SMALL",   "METAL_BIG",      "WOODBOX",       "TRASHCAN",    "GLASS",        "CHAIR"};

// Bit 4 of a scenery override's flags hides its scenery instance.
static const uint16_t kSceneryHidden = 0x10;
// The override kind that makes an instance a prop.
static const uint8_t kPropOverrideKind = 1;

// 60000 ticks of Ticks4000 make the 15 seconds that pruning compares against.
static const float kSecondsPerTick = 0.00025f;

// The nodes of both lists are the records themselves, in place in chunk memory, so a record has to
// be unlinked before its chunk goes away.
static SmokeableType *sFirstType, *sLastType;
static SmokeableSection *sFirstSection, *sLastSection;
// One bit per global instance number: 19 is bit 3 of byte 2. Unloading a section leaves its bits
// alone, so a prop already taken stays gone when the section loads again; InitSmokeables clears
// the map and reading a snapshot replaces it.
static uint8_t sConsumed[SMOKEABLE_BITMAP_BYTES];
// The live props in motion, then the instances loaded.
static int32_t sActiveCounters[2];
// While false, LoadSection only links a section; InitSmokeables then makes the dormant bodies for
// what is already listed.
static bool sActive;
static SmokeableCreator sCreators[1];
static SlotPool *sVirginPool;
static SlotPool *sLivePool;

static Smokeable *CreateLiveSmokeable(int number, const SmokeableType *type, uint32_t modelHash)
{
    return Smokeable::Create(number, type, modelHash);
}

SmokeableCreator GetSmokeableCreator(int index)
{
    // The index comes from a snapshot when one is read, so a number other than 0 must give null
    // rather than index the table.
    return index == 0 ? sCreators[0] : nullptr;
}

SlotPool *GetSmokeablePool()
{
    return sLivePool;
}

SlotPool *GetVirginSmokeablePool()
{
    return sVirginPool;
}

bool IsSmokeableSystemActive()
{
    return sActive;
}

int32_t GetActiveSmokeableCount()
{
    return sActiveCounters[0];
}

void AddActiveSmokeables(int delta)
{
    sActiveCounters[0] += delta;
    if (sActiveCounters[0] < 0) sActiveCounters[0] = 0;
}

int32_t GetLoadedSmokeableInstances()
{
    return sActiveCounters[1];
}

bool IsSmokeableInstanceConsumed(int n)
{
    // A number out of range reads as consumed, so callers that skip consumed instances pass over
    // it.
    if (n < 0 || n >= SMOKEABLE_MAX_INSTANCES) return true;
    return (sConsumed[n >> 3] >> (n & 7)) & 1;
}

void SetSmokeableInstanceConsumed(int n, bool consumed)
{
    if (n < 0 || n >= SMOKEABLE_MAX_INSTANCES) return;
    if (consumed)
        sConsumed[n >> 3] |= (uint8_t)(1 << (n & 7));
    else
        sConsumed[n >> 3] &= (uint8_t) ~(1 << (n & 7));
}

int GetSmokeableKindIndex(uint32_t hash)
{
    for (int i = 0; i < SMOKEABLE_KINDS; i++)
        if (bStringHash(kKindNames[i]) == hash) return i;
    return 0;
}

const SmokeableType *FindSmokeableType(uint32_t key)
{
    // The first match wins, and LinkType appends, so of two types with the same key the one loaded
    // earlier is found.
    for (SmokeableType *t = sFirstType; t != nullptr; t = t->Next.Get())
        if (t->Key == key) return t;
    return nullptr;
}

SmokeableInstance *FindSmokeableInstance(int n)
{
    // A section starting at 100 with 20 instances covers 100 to 119, so number 107 is its
    // Instances[7].
    for (SmokeableSection *s = sFirstSection; s != nullptr; s = s->Next.Get())
        if (n >= s->FirstInstance && n < s->FirstInstance + s->InstanceCount) return &s->Instances[n - s->FirstInstance];
    return nullptr;
}

int GetSmokeableInstanceNumber(const SmokeableInstance *instance)
{
    // The inverse of FindSmokeableInstance: the section is found by address range, and the offset
    // inside it is added to FirstInstance. A pointer into no listed section gives -1.
    for (SmokeableSection *s = sFirstSection; s != nullptr; s = s->Next.Get())
        if (instance >= s->Instances && instance < s->Instances + s->InstanceCount)
            return s->FirstInstance + (int)(instance - s->Instances);
    return -1;
}

// Shows or hides the scenery instance of a prop through its override.
static void ShowScenery(const SmokeableInstance *instance, bool show)
{
    SceneryOverride *o = GetSceneryOverride(instance->OverrideNumber);
    if (o == nullptr) return;
    if (show)
        o->Flags &= (uint16_t)~kSceneryHidden;
    else
        o->Flags |= kSceneryHidden;
    // The flag alone is only stored; the override is applied after the change, in both directions.
    o->Apply();
}

// The override's kind byte (+6).
static uint8_t OverrideKind(const SceneryOverride *o)
{
    return o->Unused6[0];
}

// The override number is listed by an enabled scenery group named "SMOKEABLE".
static bool IsInSmokeableGroup(uint16_t overrideNumber)
{
    const uint32_t name = bStringHash("SMOKEABLE");
    for (SceneryGroup *g = SceneryGroupList.Head; g != nullptr; g = g->Next.Get())
    {
        if (g->NameHash != name || g->Active == 0) continue;
        const uint16_t *indices = g->GetOverrideIndices();
        for (int i = 0; i < g->OverrideCount; i++)
            if (indices[i] == overrideNumber) return true;
    }
    return false;
}

void *VirginSmokeable::operator new(size_t size) noexcept
{
    // Because this operator is noexcept, a null return makes the new expression skip the
    // constructor and yield null. Callers therefore see a missing or exhausted pool as a null
    // body.
    return sVirginPool != nullptr && size <= (size_t)sVirginPool->SlotSize ? SlotPool::Malloc(sVirginPool) : nullptr;
}

void VirginSmokeable::operator delete(void *slot)
{
    if (slot != nullptr && sVirginPool != nullptr) SlotPool::Free(sVirginPool, slot);
}

// Body numbers run downward from -1, so instance 0 gets -1 and instance 5 gets -6. The type is
// looked up once here and may be null, which GetSurface and MakeLive both test for.
VirginSmokeable::VirginSmokeable(SmokeableInstance *instance, int globalNumber)
    : StaticCollisionBody(-1 - globalNumber, COLLISION_BODY_VIRGIN_SMOKEABLE), Instance(instance),
      Type(FindSmokeableType(instance->TypeKey)), GlobalNumber(globalNumber)
{
    gCollisionCounters.Dormant.Up();
    instance->CurrentObject = this;
    // CreateVirgins hides the scenery before it decides, so an instance that gets a body becomes
    // visible again here.
    ShowScenery(instance, true);
    snprintf(Name, sizeof(Name), "VirginSmokeable%s", Type != nullptr ? Type->Name : "");
    Shape = nullptr;
    SuspendCount = 0;
    Awake = 0;
    SetBounds(bVector2(instance->Min[0], instance->Min[1]), bVector2(instance->Max[0], instance->Max[1]));
    const bVector3 diagonal(instance->Max[0] - instance->Min[0], instance->Max[1] - instance->Min[1],
                            instance->Max[2] - instance->Min[2]);
    // Half the diagonal of the box reaches its corners from the centre: a box of 1 by 2 by 2 has a
    // diagonal of 3 and a radius of 1.5.
    Radius = bLength(diagonal) * 0.5f;
}

VirginSmokeable::~VirginSmokeable()
{
    Detach();
    ShowScenery(Instance, false);
    // The reference is cleared only while it still names this body, so one that has since been
    // given to another body survives.
    if (Instance->CurrentObject.Get() == this) Instance->CurrentObject = (VirginSmokeable *)nullptr;
    gCollisionCounters.Dormant.Down();
}

int VirginSmokeable::GetSurface()
{
    return Type != nullptr ? Type->SurfaceIndex : 0;
}

void VirginSmokeable::DoSnapshot(SnapshotStream *stream)
{
    stream->BeginBlock("VirginSmokeable");
    StaticCollisionBody::DoSnapshot(stream);
    stream->EndBlock();
}

// The ground height under a point through a collider; found false when none.
static float GroundHeightAt(WorldCollider *collider, const bVector3 &p, bVector3 *normal, bool *found)
{
    // The collider must already be updated for the section under the point, as both callers do
    // just before. The returned height means nothing when found is false.
    int surface = 0, hit = 0;
    bVector3 n;
    const float height = collider->GetWorldHeight(p, &surface, &n, &hit);
    if (normal != nullptr) *normal = n;
    *found = hit != 0;
    return height;
}

// Builds the live body and leaves this dormant one standing; nothing here deletes it. The bit is
// set only after the live body is placed, so a null return leaves the instance as it was.
Smokeable *VirginSmokeable::MakeLive()
{
    if (sLivePool == nullptr || sLivePool->IsFull() || Type == nullptr || sCreators[0] == nullptr) return nullptr;
    // A copy, so the lift below never reaches the instance's stored placement.
    bMatrix4 placement = Instance->Placement;
    Smokeable *live = sCreators[0](GetFreeNumber(), Type, Instance->ModelHash);
    if (live == nullptr) return nullptr;
    // Raised to clear the ground when its lowest point lies below it.
    WorldCollider ground;
    const bVector3 position = placement.v3.Vec3();
    ground.UpdateSection(position, 0.0f);
    bVector3 normal(0, 0, 1);
    bool found = false;
    const float height = GroundHeightAt(&ground, position, &normal, &found);
    if (found)
    {
        bVector3 lo, hi;
        live->GetLocalBounds(&lo, &hi);
        // The local bounds are taken from the centre of mass, which is itself an offset from the
        // model origin, hence the sum. With lo.z -0.5, a centre at 0.1, a level normal and the
        // origin at 10.2, the lowest point is 9.8. Over ground at 10 the lift is 10 + 0.05 - 9.8 =
        // 0.25; a negative result means the prop already clears the ground and stays put.
        const float lowest = (lo.z + Type->CentreOfMass[2]) * normal.z + position.z;
        const float x = height + 0.05f - lowest;
        if (x > 0.0f)
        {
            live->LiftOffset = x;
            placement.v3.z += x;
        }
    }
    // The live prop remembers which instance it came from by number, not by pointer.
    live->InstanceNumber = GlobalNumber;
    live->Place(placement, nullptr, nullptr);
    SetSmokeableInstanceConsumed(GlobalNumber, true);
    return live;
}

// Afterwards each instance of the section either has a body or has its bit set.
// DoSnapshotAllSmokeables relies on this, since it handles one dormant block per clear bit.
void SmokeableSection::CreateVirgins()
{
    for (int i = 0; i < InstanceCount; i++)
    {
        const int n = FirstInstance + i;
        if (IsSmokeableInstanceConsumed(n)) continue;
        SmokeableInstance *instance = &Instances[i];
        if (FindSmokeableType(instance->TypeKey) == nullptr)
        {
            // Types have to be loaded before the sections that use them: an instance whose type is
            // unknown now is written off until the bitmap is cleared or replaced.
            SetSmokeableInstanceConsumed(n, true);
            continue;
        }
        // Hidden first, so an instance that ends up without a body does not leave scenery standing
        // that nothing can collide with.
        ShowScenery(instance, false);
        const SceneryOverride *o = GetSceneryOverride(instance->OverrideNumber);
        // Either mark is enough: the kind byte on the override itself, or membership of an enabled
        // group.
        if ((o != nullptr && OverrideKind(o) == kPropOverrideKind) || IsInSmokeableGroup(instance->OverrideNumber))
        {
            if (instance->CurrentObject.Get() == nullptr) new VirginSmokeable(instance, n);
        }
        // Catches both an instance that is not marked as a prop and one for which the pool had no
        // slot left.
        if (instance->CurrentObject.Get() == nullptr) SetSmokeableInstanceConsumed(n, true);
    }
}

// The payload from its first 16-byte boundary, and its length.
static uint8_t *AlignedPayload(bChunk *chunk, uint32_t *length)
{
    uint8_t *start = chunk->GetData();
    uint8_t *aligned = chunk->GetAlignedData16();
    // Bytes before the boundary do not count as records: a payload of 264 bytes starting 8 bytes
    // short of the boundary leaves 256, one type. A payload shorter than the skip gives length 0.
    const uint32_t skip = (uint32_t)(aligned - start);
    *length = chunk->GetSize() > skip ? chunk->GetSize() - skip : 0;
    return aligned;
}

static void LinkType(SmokeableType *t)
{
    t->Next = (SmokeableType *)nullptr;
    t->Prev = sLastType;
    if (sLastType != nullptr)
        sLastType->Next = t;
    else
        sFirstType = t;
    sLastType = t;
}

static void UnlinkType(SmokeableType *t)
{
    // Only for a listed record. One with null neighbours that is not in the list would set both
    // list ends to null and lose the other types.
    SmokeableType *next = t->Next.Get(), *prev = t->Prev.Get();
    if (prev != nullptr)
        prev->Next = next;
    else
        sFirstType = next;
    if (next != nullptr)
        next->Prev = prev;
    else
        sLastType = prev;
    t->Next = (SmokeableType *)nullptr;
    t->Prev = (SmokeableType *)nullptr;
}

static bool IsListedType(const SmokeableType *t)
{
    for (SmokeableType *s = sFirstType; s != nullptr; s = s->Next.Get())
        if (s == t) return true;
    return false;
}

static void LoadTypes(bChunk *chunk)
{
    uint32_t length;
    SmokeableType *types = (SmokeableType *)AlignedPayload(chunk, &length);
    const uint32_t count = length / SMOKEABLE_TYPE_SIZE;
    for (uint32_t i = 0; i < count; i++)
    {
        SmokeableType *t = &types[i];
        LinkType(t);
        t->SurfaceIndex = FindSurfaceByHash(t->SurfaceHash);
        t->KindIndex = GetSmokeableKindIndex(t->KindHash);
        // More children than the type has room for are not read.
        if (t->ChildCount < 0) t->ChildCount = 0;
        if (t->ChildCount > SMOKEABLE_MAX_CHILDREN) t->ChildCount = SMOKEABLE_MAX_CHILDREN;
        // The name goes through %s when a dormant body is named, so it must end inside its array
        // whatever the data holds.
        t->Name[sizeof(t->Name) - 1] = 0;
        // These run-time lists lie inside the loaded record, so they hold whatever the data had
        // until cleared.
        memset(t->RunningEmitterList, 0, sizeof(t->RunningEmitterList));
        memset(t->BreakEmitterList, 0, sizeof(t->BreakEmitterList));
    }
    // A second pass over the whole list, because a child may come later in this chunk than its
    // parent, or belong to a type loaded from another chunk. A key that is still unknown leaves
    // null and is tried again at the next load.
    for (SmokeableType *t = sFirstType; t != nullptr; t = t->Next.Get())
        for (int c = 0; c < SMOKEABLE_MAX_CHILDREN; c++)
            t->ChildTypes[c] = t->ChildKeys[c] != 0 ? const_cast<SmokeableType *>(FindSmokeableType(t->ChildKeys[c]))
                                                    : (SmokeableType *)nullptr;
}

static void UnloadTypes(bChunk *chunk)
{
    uint32_t length;
    SmokeableType *types = (SmokeableType *)AlignedPayload(chunk, &length);
    const uint32_t count = length / SMOKEABLE_TYPE_SIZE;
    for (uint32_t i = 0; i < count; i++)
        if (IsListedType(&types[i])) UnlinkType(&types[i]);
}

// The section record of a props chunk, or null when its instances run past
// the chunk or past the last instance number.
static SmokeableSection *SectionRecord(bChunk *chunk)
{
    uint32_t length;
    SmokeableSection *s = (SmokeableSection *)AlignedPayload(chunk, &length);
    // The header must fit before its counts can be read.
    if (length < offsetof(SmokeableSection, Instances)) return nullptr;
    if (s->InstanceCount < 0 || s->FirstInstance < 0) return nullptr;
    // Three instances need 16 + 3 * 112 = 352 bytes. The count is a 16-bit value, so the product
    // cannot overflow 32 bits.
    const uint32_t bytes = offsetof(SmokeableSection, Instances) + (uint32_t)s->InstanceCount * SMOKEABLE_INSTANCE_SIZE;
    if (bytes > length) return nullptr;
    // The sum is done in int, so two large 16-bit values cannot wrap. First number 4090 with 6
    // instances just fits; with 7 the section is refused.
    if (s->FirstInstance + s->InstanceCount > SMOKEABLE_MAX_INSTANCES) return nullptr;
    return s;
}

// Before the first section of a greater first number, at the end when none.
static void LinkSection(SmokeableSection *s)
{
    // The order by first number matters to the snapshot, which stores dormant blocks without
    // instance numbers and depends on walking the sections in the same order when reading,
    // whatever order they were loaded in.
    SmokeableSection *at = sFirstSection;
    while (at != nullptr && at->FirstInstance <= s->FirstInstance)
        at = at->Next.Get();
    if (at == nullptr)
    {
        s->Next = (SmokeableSection *)nullptr;
        s->Prev = sLastSection;
        if (sLastSection != nullptr)
            sLastSection->Next = s;
        else
            sFirstSection = s;
        sLastSection = s;
    }
    else
    {
        SmokeableSection *prev = at->Prev.Get();
        s->Next = at;
        s->Prev = prev;
        at->Prev = s;
        if (prev != nullptr)
            prev->Next = s;
        else
            sFirstSection = s;
    }
    s->Listed = 1;
}

static void UnlinkSection(SmokeableSection *s)
{
    SmokeableSection *next = s->Next.Get(), *prev = s->Prev.Get();
    if (prev != nullptr)
        prev->Next = next;
    else
        sFirstSection = next;
    if (next != nullptr)
        next->Prev = prev;
    else
        sLastSection = prev;
    s->Next = (SmokeableSection *)nullptr;
    s->Prev = (SmokeableSection *)nullptr;
    s->Listed = 0;
}

static bool IsListedSection(const SmokeableSection *s)
{
    for (SmokeableSection *t = sFirstSection; t != nullptr; t = t->Next.Get())
        if (t == s) return true;
    return false;
}

static void LoadSection(bChunk *chunk)
{
    SmokeableSection *s = SectionRecord(chunk);
    // A section already listed must be left alone: going on would clear the references to its
    // living bodies and link it twice.
    if (s == nullptr || IsListedSection(s)) return;
    // The flag lives in the record, so a section that is loaded again from the same memory is not
    // orthonormalised a second time. The translation row is put back so that only the axes change.
    if (!s->Prepared)
    {
        s->Prepared = 1;
        for (int i = 0; i < s->InstanceCount; i++)
        {
            bMatrix4 &m = s->Instances[i].Placement;
            const bVector4 translation = m.v3;
            OrthonormalizeMatrix(&m);
            m.v3 = translation;
        }
    }
    // A reference left in the record from earlier use would stop CreateVirgins from making a body.
    for (int i = 0; i < s->InstanceCount; i++)
        s->Instances[i].CurrentObject = (VirginSmokeable *)nullptr;
    sActiveCounters[1] += s->InstanceCount;
    LinkSection(s);
    if (sActive) s->CreateVirgins();
}

static void UnloadSection(bChunk *chunk)
{
    SmokeableSection *s = SectionRecord(chunk);
    if (s == nullptr || !IsListedSection(s)) return;
    // The dormant bodies point into this chunk's memory, so they go before it does. Deleting a
    // null reference does nothing.
    for (int i = 0; i < s->InstanceCount; i++)
        delete s->Instances[i].CurrentObject.Get();
    sActiveCounters[1] -= s->InstanceCount;
    if (sActiveCounters[1] < 0) sActiveCounters[1] = 0;
    UnlinkSection(s);
}

// The result says whether the chunk id belongs here, not whether the content was accepted; a
// refused section still returns 1.
int LoadSmokeableChunk(bChunk *chunk)
{
    if (chunk->GetID() == BCHUNK_PROP_TYPES)
        LoadTypes(chunk);
    else if (chunk->GetID() == BCHUNK_SECTION_PROPS)
        LoadSection(chunk);
    else
        return 0;
    return 1;
}

int UnloadSmokeableChunk(bChunk *chunk)
{
    if (chunk->GetID() == BCHUNK_PROP_TYPES)
        UnloadTypes(chunk);
    else if (chunk->GetID() == BCHUNK_SECTION_PROPS)
        UnloadSection(chunk);
    else
        return 0;
    return 1;
}

void InitSmokeables()
{
    if (sVirginPool != nullptr) bDeleteSlotPool(sVirginPool);
    if (sLivePool != nullptr) bDeleteSlotPool(sLivePool);
    sVirginPool = bNewSlotPool((int)sizeof(VirginSmokeable), VIRGIN_SMOKEABLE_SLOTS, "VirginSmokeableSlotPool", 0);
    sLivePool = bNewSlotPool((int)sizeof(Smokeable), SMOKEABLE_SLOTS, "SmokeableSlotPool", 0);
    // The count of loaded instances is not reset with the rest, because the sections stay listed
    // from one world to the next.
    memset(sConsumed, 0, sizeof(sConsumed));
    sActiveCounters[0] = 0;
    sCreators[0] = CreateLiveSmokeable;
    sActive = true;
    for (SmokeableSection *s = sFirstSection; s != nullptr; s = s->Next.Get())
        s->CreateVirgins();
}

// Bodies are collected first and deleted after the walk, as a deletion during it would pull the
// node out from under the loop. When the array of 288 fills, another pass runs for what is left.
void DestroyAllSmokeableBodies()
{
    enum
    {
        MAX_PROP_BODIES = VIRGIN_SMOKEABLE_SLOTS + SMOKEABLE_SLOTS,
    };
    CollisionBody *doomed[MAX_PROP_BODIES];
    bool more = true;
    while (more)
    {
        int count = 0;
        bList *list = CollisionBody::GetBodyList();
        for (bNode *n = list->GetHead(); n != list->EndOfList(); n = n->GetNext())
        {
            CollisionBody *b = static_cast<CollisionBody *>(static_cast<bTNode<CollisionBody> *>(n));
            if (b->Kind != COLLISION_BODY_SMOKEABLE && b->Kind != COLLISION_BODY_VIRGIN_SMOKEABLE) continue;
            if (count == MAX_PROP_BODIES) break;
            doomed[count++] = b;
        }
        more = count == MAX_PROP_BODIES;
        for (int i = 0; i < count; i++)
            delete doomed[i];
    }
}

void ShutdownSmokeables()
{
    for (SmokeableSection *s = sFirstSection; s != nullptr; s = s->Next.Get())
        for (int i = 0; i < s->InstanceCount; i++)
            delete s->Instances[i].CurrentObject.Get();
    sActive = false;
    DestroyAllSmokeableBodies();
    // Freed last, because operator delete returns each dormant body's slot to the pool it came
    // from.
    if (sVirginPool != nullptr) bDeleteSlotPool(sVirginPool);
    if (sLivePool != nullptr) bDeleteSlotPool(sLivePool);
    sVirginPool = sLivePool = nullptr;
    sActiveCounters[0] = 0;
}

void UpdateSmokeablePruning()
{
    if (!sActive || sLivePool == nullptr) return;
    // The urgent pass runs at each call while slots are short; the ordinary one runs on frames 51,
    // 179, 307 and so on.
    if (sLivePool->CountFree() <= 3)
        PruneSmokeables(true);
    else if (gWorldTime.FrameCounter % 128 == 51)
        PruneSmokeables(false);
}

static float DistanceToViewer(const bVector3 &p)
{
    // With no distance function installed, a prop counts as far away and passes any distance limit
    // below.
    return gCollisionLinks.GetDistanceToNearestPlayer != nullptr ? gCollisionLinks.GetDistanceToNearestPlayer(p)
                                                                  : 9999999.0f;
}

// Urgent mode leaves out the ground test and goes straight to distance. The distance limits depend
// on the free slots counted here, not on the argument.
void PruneSmokeables(bool urgentMode)
{
    if (sLivePool == nullptr) return;
    Smokeable *collected[SMOKEABLE_SLOTS];
    int count = 0;
    bList *list = CollisionBody::GetBodyList();
    const int freeSlots = sLivePool->CountFree();
    const bool urgent = freeSlots < 4;
    for (bNode *n = list->GetHead(); n != list->EndOfList() && count < SMOKEABLE_SLOTS; n = n->GetNext())
    {
        CollisionBody *b = static_cast<CollisionBody *>(static_cast<bTNode<CollisionBody> *>(n));
        if (b->Kind != COLLISION_BODY_SMOKEABLE) continue;
        Smokeable *s = static_cast<Smokeable *>(b);
        if (s->Type->Persistent) continue;
        bool doomed = false;
        if (!urgentMode)
        {
            // Under the ground or out of the world.
            const bVector3 p = s->GetPosition();
            // The sphere must lie wholly below the ground: centre at 4 with radius 0.5 under
            // ground at 5 is doomed, since 4.5 < 5. No ground at all dooms the prop too.
            s->OwnCollider.UpdateSection(p, 0.0f);
            bool found = false;
            const float ground = GroundHeightAt(&s->OwnCollider, p, nullptr, &found);
            doomed = !found || p.z + s->GetRadius() < ground;
        }
        // Distance counts only when fewer than 10 slots are free, and never for a prop in motion.
        if (!doomed && freeSlots < 10 && !s->Active)
        {
            const float d = DistanceToViewer(s->GetPosition());
            const float limit = urgent ? 20.0f : 300.0f;
            // With 4 to 9 slots free, a prop 150 away stays if it was activated 10 seconds ago and
            // goes after 15. Beyond 300 it goes at any age. Below 4 free slots the limit of 20
            // makes age irrelevant.
            const bool old = s->HasActivationTime() &&
                             (float)(gWorldTime.Ticks4000 - s->ActivationTime) * kSecondsPerTick > 15.0f;
            doomed = d > limit || (old && d > 120.0f);
        }
        if (doomed) collected[count++] = s;
    }
    for (int i = 0; i < count; i++)
        delete collected[i];
}

// The block of a dormant body that could not be rebuilt, read past.
static void SkipVirginBlock(SnapshotStream *stream)
{
    stream->BeginBlock("VirginSmokeable");
    uint8_t state = 0;
    stream->Value8(&state);
    stream->EndBlock();
}

static void SnapshotLiveProps(SnapshotStream *stream)
{
    if (!stream->IsReading())
    {
        bList *list = CollisionBody::GetBodyList();
        for (bNode *n = list->GetHead(); n != list->EndOfList(); n = n->GetNext())
        {
            CollisionBody *b = static_cast<CollisionBody *>(static_cast<bTNode<CollisionBody> *>(n));
            if (b->Kind != COLLISION_BODY_SMOKEABLE) continue;
            Smokeable *s = static_cast<Smokeable *>(b);
            int16_t number = s->Number;
            // Type and model travel as hashes, because addresses do not hold from one run to
            // another.
            uint32_t key = s->Type->Key, hash = s->ModelHash;
            int32_t index = s->GetCreationIndex();
            stream->Value16(&number);
            stream->Value32(&key);
            stream->Value32(&hash);
            stream->Bytes(&index, 4);
            s->DoSnapshot(stream);
        }
        int16_t end = -1;
        stream->Value16(&end);
        return;
    }
    // One turn more than the pool has slots, so that the end marker can still be read after 32
    // props. A 33rd prop fails the test on read.
    for (int read = 0; read <= SMOKEABLE_SLOTS; read++)
    {
        int16_t number = -1;
        stream->Value16(&number);
        if (number == -1) break;
        uint32_t key = 0, hash = 0;
        int32_t index = -1;
        stream->Value32(&key);
        stream->Value32(&hash);
        stream->Bytes(&index, 4);
        const SmokeableType *type = FindSmokeableType(key);
        SmokeableCreator create = GetSmokeableCreator(index);
        // Only the first creation operation exists; a taken number, an
        // unknown type or a full pool ends what can be followed.
        Smokeable *s = nullptr;
        if (create != nullptr && type != nullptr && CollisionBody::IsNumberFree(number) && read < SMOKEABLE_SLOTS)
            s = create(number, type, hash);
        if (s == nullptr)
        {
            // Reading stops here rather than skipping, so the remaining props are not restored.
            stream->Fail();
            return;
        }
        s->DoSnapshot(stream);
    }
}

void DoSnapshotAllSmokeables(SnapshotStream *stream)
{
    stream->BeginBlock("AllSmokeables");
    // Old bodies go first: this returns their slots and clears the instance references, and a null
    // reference below is what causes a new dormant body to be made.
    if (stream->IsReading()) DestroyAllSmokeableBodies();
    stream->Bytes(sConsumed, SMOKEABLE_BITMAP_BYTES);
    // No instance number is written with a dormant block, so reading needs the same sections
    // loaded as when the snapshot was taken.
    for (SmokeableSection *s = sFirstSection; s != nullptr; s = s->Next.Get())
    {
        for (int i = 0; i < s->InstanceCount; i++)
        {
            const int n = s->FirstInstance + i;
            if (IsSmokeableInstanceConsumed(n)) continue;
            SmokeableInstance *instance = &s->Instances[i];
            VirginSmokeable *body = instance->CurrentObject.Get();
            if (stream->IsReading() && body == nullptr) body = new VirginSmokeable(instance, n);
            if (body != nullptr)
                body->DoSnapshot(stream);
            else
            {
                // When writing, the helper puts out a block with a zero state, so the reader still
                // finds one block for each clear bit.
                if (stream->IsReading()) stream->Fail();
                SkipVirginBlock(stream);
            }
        }
    }
    SnapshotLiveProps(stream);
    // Comes after the props, so when reading the stored count replaces whatever the counter held
    // once they were rebuilt.
    stream->Value32(&sActiveCounters[0]);
    stream->EndBlock();
}
