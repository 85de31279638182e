// Fuzz target: any bytes as the payload of the collision-shape container
// (chunk 0x80034020). The container lies at the very end of a piece of pool
// memory, so a read past it runs into the uncommitted page behind it. A tree
// the chunk checks refuse is not offered (the loaders never see one); every
// shape that loads is queried for its bounds, its vertices and its support in
// several directions, then the container is unloaded and no shape may remain.
#include "base/bRandom.h"
#include "base/bSystemMemory.h"
#include "base/files/bChunk.h"
#include "physics/collision/CollisionShape.h"

#include <cstdlib>
#include <cstring>

static const size_t kRegionSize = 1 << 20;
static uint8_t *gRegion;

static void QueryShapes()
{
    static const bVector3 kDirections[6] = {bVector3(1, 0, 0),  bVector3(-1, 0.2f, 0), bVector3(0, 1, 0.3f),
                                            bVector3(0, -1, 0), bVector3(0.1f, 0, 1),  bVector3(0, 0, -1)};
    bMatrix4 m, t;
    bIdentity(&m);
    m.v3 = bVector4(3, -2, 1, 1);
    bTransposeMatrix(&t, m);
    const bVector3 offset(0.1f, 0.0f, 0.4f);
    for (CollisionShape *s = CollisionShape::GetFirstLoaded(); s != nullptr; s = s->Next.Get())
    {
        if (s->Kind != COLLISION_SHAPE_POLYHEDRON || s->VertexCount < 1) abort();
        bVector3 lo, hi;
        s->GetBounds(&offset, &lo, &hi);
        CollisionSupport r;
        memset(&r, 0, sizeof(r));
        for (int i = 0; i < 8; i++)
            s->GetVertex(i, nullptr, &r);
        r.Id = (int16_t)(s->VertexCount + 3);
        for (const bVector3 &d : kDirections)
            s->GetSupport(d, &offset, r, m, t, &r);
        if (r.Id < 0 || r.Id >= s->VertexCount) abort();
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (gRegion == nullptr)
    {
        size_t region = kRegionSize;
        gRegion = (uint8_t *)bSystemAlloc(&region);
    }
    if (size + 8 > kRegionSize) return 0;
    bSetRandomSeed(B_RANDOM_DEFAULT_SEED);
    uint8_t *at = gRegion + ((kRegionSize - size - 8) & ~(size_t)15);
    bChunk *chunk = (bChunk *)at;
    chunk->SetID(BCHUNK_COLLISION_SHAPES);
    chunk->SetSize((uint32_t)size);
    memcpy(chunk->GetData(), data, size);
    if (bCheckChunkTree(chunk, (int)size + 8) != BCHUNK_TREE_OK) return 0;
    if (CollisionShape::Load(chunk) != 1) abort();
    QueryShapes();
    if (CollisionShape::Unload(chunk) != 1) abort();
    if (CollisionShape::CountLoaded() != 0) abort();
    return 0;
}
