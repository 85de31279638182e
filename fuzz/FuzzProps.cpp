// Fuzz target: any bytes as the two prop chunks of a track, the prop types
// (chunk 0x34026) and the props of a section (chunk 0x34027); the first two
// bytes say how many of the rest are the types. Both lie in pool memory, the
// section at the very end of it. With the prop system running on a flat
// test track every instance the data makes a dormant prop is turned into a live
// one, stepped, saved and read back, and broken when it has children; after
// the system shuts down and the chunks are unloaded, no body or pool slot may
// be left.
#include "base/SlotPool.h"
#include "base/SnapshotStream.h"
#include "base/bRandom.h"
#include "base/bSystemMemory.h"
#include "base/files/bChunk.h"
#include "physics/BehaviourSlotPools.h"
#include "physics/collision/CollisionBodyWitness.h"
#include "physics/collision/Smokeable.h"
#include "physics/collision/Smokeables.h"
#include "tools/FlatTestTrack.h"
#include "world/scenery/SceneryGroups.h"

#include <cstdlib>
#include <cstring>

static const size_t kRegionSize = 1 << 20;
static uint8_t *gRegion;
// Every instance is a prop by its override's kind.
static SceneryOverride gOverrides[4];

static void Setup()
{
    size_t region = kRegionSize;
    gRegion = (uint8_t *)bSystemAlloc(&region);
    // Loaded for the whole run and never torn down.
    static FlatTestTrack *sTrack = new FlatTestTrack;
    if (!sTrack->Load()) abort();
    for (SceneryOverride &o : gOverrides)
        o.Unused6[0] = 1;
    SceneryOverrideTable = gOverrides;
    SceneryOverrideCount = 4;
}

// A chunk of an id at a place, its payload on a 16-byte boundary.
static bChunk *PlaceChunk(uint8_t *at, uint32_t id, const uint8_t *payload, size_t size)
{
    bChunk *c = (bChunk *)at;
    c->SetID(id);
    c->SetSize((uint32_t)size);
    memcpy(c->GetData(), payload, size);
    return c;
}

static void Exercise()
{
    bList *list = CollisionBody::GetBodyList();
    VirginSmokeable *dormant[VIRGIN_SMOKEABLE_SLOTS];
    int count = 0;
    for (bNode *n = list->GetHead(); n != list->EndOfList() && count < VIRGIN_SMOKEABLE_SLOTS; n = n->GetNext())
        if (CollisionBody::FromNode(n)->Kind == COLLISION_BODY_VIRGIN_SMOKEABLE)
            dormant[count++] = static_cast<VirginSmokeable *>(CollisionBody::FromNode(n));
    Smokeable *live[SMOKEABLE_SLOTS];
    int made = 0;
    for (int i = 0; i < count && made < 8; i++)
    {
        Smokeable *s = dormant[i]->MakeLive();
        if (s == nullptr) continue;
        delete dormant[i];
        s->GetImpulseScale(bVector3(5, 0, 1), bVector3(0, 0.1f, 0));
        live[made++] = s;
    }
    for (int i = 0; i < made; i++)
        live[i]->Advance(0.05f);
    static uint8_t image[65536];
    SnapshotStream s;
    s.SetBuffer(image, sizeof(image));
    s.Start(SNAPSHOT_WRITE);
    DoSnapshotAllSmokeables(&s);
    s.Finish();
    if (!s.IsOverflowed())
    {
        s.Start(SNAPSHOT_READ);
        DoSnapshotAllSmokeables(&s);
        s.Finish();
    }
    CollisionBody *pieces[SMOKEABLE_MAX_CHILDREN];
    for (bNode *n = list->GetHead(); n != list->EndOfList(); n = n->GetNext())
    {
        if (CollisionBody::FromNode(n)->Kind != COLLISION_BODY_SMOKEABLE) continue;
        static_cast<Smokeable *>(CollisionBody::FromNode(n))->BreakIntoChildren(pieces);
        break;
    }
    UpdateSmokeablePruning();
    PruneSmokeables(true);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (gRegion == nullptr) Setup();
    if (size < 2 || size + 64 > kRegionSize) return 0;
    size_t typesSize = (size_t)data[0] | ((size_t)data[1] << 8);
    if (typesSize > size - 2) typesSize = size - 2;
    const size_t sectionSize = size - 2 - typesSize;
    bSetRandomSeed(B_RANDOM_DEFAULT_SEED);
    uint8_t *sectionAt = gRegion + ((kRegionSize - sectionSize - 8) & ~(size_t)15) - 8;
    bChunk *types = PlaceChunk(gRegion + 8, BCHUNK_PROP_TYPES, data + 2, typesSize);
    bChunk *section = PlaceChunk(sectionAt, BCHUNK_SECTION_PROPS, data + 2 + typesSize, sectionSize);
    CreateBehaviourSlotPools(4);
    CollisionBody::CreatePools();
    if (LoadSmokeableChunk(types) != 1 || LoadSmokeableChunk(section) != 1) abort();
    InitSmokeables();
    Exercise();
    ShutdownSmokeables();
    CollisionBodyWitness::DeleteAll();
    if (UnloadSmokeableChunk(section) != 1 || UnloadSmokeableChunk(types) != 1) abort();
    if (GetLoadedSmokeableInstances() != 0 || FindSmokeableInstance(0) != nullptr) abort();
    if (!CollisionBody::GetBodyList()->IsEmpty()) abort();
    if (GetBehaviourSlotPool(POOL_RIGID_BODY)->CountAllocated() != 0) abort();
    CollisionBody::DeletePools();
    DeleteBehaviourSlotPools();
    return 0;
}
