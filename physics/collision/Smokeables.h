#pragma once
// Smokeables: the breakable and pushable props of the city (bags, carts,
// fences, cones, drums, meters, signs, stalls, boxes, cans, glass, chairs).
// The track places them as instances of prop types. While nobody touches them
// they are cheap dormant bodies, drawn by the scenery; when a moving body
// reaches one, the collision step turns it into a live prop with its own
// rigid body and model (Smokeable.h). Live props are pruned when the pool runs
// low, when they fall out of the world and when they are far from every
// viewer; one that was never set in motion reverts to a dormant body.
#include "base/bMatrix.h"
#include "base/bRef32.h"
#include "base/bVector.h"
#include "physics/collision/CollisionBody.h"
#include "performance/TuningRecord.h"

#include <cstddef>
#include <cstdint>

struct bChunk;
class Smokeable;
class VirginSmokeable;

const uint32_t BCHUNK_PROP_TYPES = 0x34026u;
const uint32_t BCHUNK_SECTION_PROPS = 0x34027u;

enum
{
    SMOKEABLE_MAX_CHILDREN = 4,
    SMOKEABLE_MAX_INSTANCES = 4096,
    SMOKEABLE_BITMAP_BYTES = SMOKEABLE_MAX_INSTANCES / 8,
    SMOKEABLE_KINDS = 19,
    VIRGIN_SMOKEABLE_SLOTS = 256,
    SMOKEABLE_SLOTS = 32,
    SMOKEABLE_TYPE_SIZE = 256,
    SMOKEABLE_INSTANCE_SIZE = 112,
};

// A prop type, 256 bytes, in place in the bundle (chunk 0x34026).
struct SmokeableType
{
    bRef32<SmokeableType> Next;
    bRef32<SmokeableType> Prev;
    char Name[24];
    BodyTuning Body;                 // the rigid body's mass, inertia and yaw scale
    uint32_t Key;
    uint32_t BreakEmitterKey;        // 0: none
    uint32_t RunningEmitterKey;      // 0: none
    int32_t ChildCount;              // 0..4
    bRef32<SmokeableType> ChildTypes[SMOKEABLE_MAX_CHILDREN];  // resolved at load
    uint32_t ChildKeys[SMOKEABLE_MAX_CHILDREN];                // 0: none
    float CentreOfMass[3];           // from the model origin
    uint32_t Reserved188;
    float Lifetime;                  // seconds after activation; 0 unlimited
    float Strength;                  // impact that breaks it loose
    uint32_t Reserved200;
    float Restitution;
    int32_t SurfaceIndex;            // from SurfaceHash at load
    uint32_t SurfaceHash;
    int32_t KindIndex;               // from KindHash at load; 0 "NONE"
    uint32_t KindHash;
    float Friction;
    int32_t Persistent;              // never pruned
    uint32_t Reserved232[2];
    uint32_t RunningEmitterList[2];  // run time
    uint32_t BreakEmitterList[2];    // run time
};

static_assert(sizeof(SmokeableType) == SMOKEABLE_TYPE_SIZE, "prop type layout");
static_assert(offsetof(SmokeableType, Body) == 32, "prop type layout");
static_assert(offsetof(SmokeableType, Key) == 128, "prop type layout");
static_assert(offsetof(SmokeableType, ChildCount) == 140, "prop type layout");
static_assert(offsetof(SmokeableType, ChildKeys) == 160, "prop type layout");
static_assert(offsetof(SmokeableType, CentreOfMass) == 176, "prop type layout");
static_assert(offsetof(SmokeableType, Lifetime) == 192, "prop type layout");
static_assert(offsetof(SmokeableType, Restitution) == 204, "prop type layout");
static_assert(offsetof(SmokeableType, SurfaceIndex) == 208, "prop type layout");
static_assert(offsetof(SmokeableType, KindIndex) == 216, "prop type layout");
static_assert(offsetof(SmokeableType, Friction) == 224, "prop type layout");
static_assert(offsetof(SmokeableType, Persistent) == 228, "prop type layout");
static_assert(offsetof(SmokeableType, RunningEmitterList) == 240, "prop type layout");

// One placed prop, 112 bytes.
struct SmokeableInstance
{
    uint32_t TypeKey;
    uint16_t OverrideNumber;          // the scenery override that shows or hides its scenery
    uint16_t Pad6;
    uint32_t ModelHash;               // the live prop's model
    bRef32<VirginSmokeable> CurrentObject;  // its dormant body, or null
    float Min[3];
    uint32_t Pad28;
    float Max[3];
    uint32_t Pad44;
    bMatrix4 Placement;               // the position in its translation row
};

static_assert(sizeof(SmokeableInstance) == SMOKEABLE_INSTANCE_SIZE, "prop instance layout");
static_assert(offsetof(SmokeableInstance, CurrentObject) == 12, "prop instance layout");
static_assert(offsetof(SmokeableInstance, Max) == 32, "prop instance layout");
static_assert(offsetof(SmokeableInstance, Placement) == 48, "prop instance layout");

// The props of one track section (chunk 0x34027), from the chunk's first
// 16-byte boundary.
struct SmokeableSection
{
    bRef32<SmokeableSection> Next;
    bRef32<SmokeableSection> Prev;
    int16_t SectionNumber;
    int16_t FirstInstance;            // the global number of its first instance
    int16_t InstanceCount;
    uint8_t Prepared;                 // the placements were orthonormalised
    uint8_t Listed;                   // run time: accepted and in the section list
    SmokeableInstance Instances[1];   // InstanceCount of them

    // Dormant bodies for every instance whose bit is clear.
    void CreateVirgins();
};

static_assert(offsetof(SmokeableSection, Instances) == 16, "prop section layout");

// A prop nobody has reached: a static body with the instance's bounds and no
// shape; the scenery draws it.
class VirginSmokeable : public StaticCollisionBody
{
  public:
    // A slot of "VirginSmokeableSlotPool", or null when it is empty.
    static void *operator new(size_t size) noexcept;
    static void operator delete(void *slot);

    // Body number -1 - the instance's global number (no number of the
    // allocator); shows the scenery instance again.
    VirginSmokeable(SmokeableInstance *instance, int globalNumber);
    // Hides the scenery instance; the instance forgets its body.
    ~VirginSmokeable() override;

    // Block "VirginSmokeable": the state byte.
    void DoSnapshot(SnapshotStream *stream) override;
    int GetSurface() override;
    // A live prop for the instance, placed and lifted clear of the ground, or
    // null when the live pool is full or it cannot be made.
    Smokeable *MakeLive();

    SmokeableInstance *Instance;
    const SmokeableType *Type;
    int32_t GlobalNumber;
};

// The operation that makes a live prop; the snapshot names it by index.
typedef Smokeable *(*SmokeableCreator)(int number, const SmokeableType *type, uint32_t modelHash);

// The loader of both prop chunks (0 for other ids) and its unloader.
int LoadSmokeableChunk(bChunk *chunk);
int UnloadSmokeableChunk(bChunk *chunk);

// World creation: the pools, the bitmap cleared, the dormant props of every
// loaded section. World destruction: every prop body gone, the pools freed.
void InitSmokeables();
void ShutdownSmokeables();
void DestroyAllSmokeableBodies();
// Once a frame: the pruning pass, urgent while 3 slots or fewer are free,
// else on frame 51 of every 128.
void UpdateSmokeablePruning();
void PruneSmokeables(bool urgent);
// Block "AllSmokeables": the consumed-instance bitmap, the dormant props, the
// live props (ending with number -1) and the count of props in motion.
void DoSnapshotAllSmokeables(SnapshotStream *stream);

const SmokeableType *FindSmokeableType(uint32_t key);
SmokeableInstance *FindSmokeableInstance(int globalNumber);
int GetSmokeableInstanceNumber(const SmokeableInstance *instance);
bool IsSmokeableInstanceConsumed(int globalNumber);
void SetSmokeableInstanceConsumed(int globalNumber, bool consumed);
bool IsSmokeableSystemActive();
// Live props in motion, and instances loaded.
int32_t GetActiveSmokeableCount();
void AddActiveSmokeables(int delta);
int32_t GetLoadedSmokeableInstances();
SmokeableCreator GetSmokeableCreator(int index);
SlotPool *GetSmokeablePool();
SlotPool *GetVirginSmokeablePool();
// The index 0..18 of a prop kind name hash; 0 ("NONE") when it names none.
int GetSmokeableKindIndex(uint32_t hash);
