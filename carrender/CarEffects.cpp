// Firing a car's particle emitters for one car effect at the effect's emitter positions.
#include "carrender/CarRenderInfo.h"
#include "render/particles/Particles.h"
#include "world/surfaces/TerrainEffectEmitters.h"

#include <cstring>

namespace
{
// Columns 0 to 28 pass the bound test below.
const int kTerrainColumns = 29;

} // namespace

// Type picks the emitters and sub picks the positions. Each non-null emitter is fired once per
// position, so 2 emitters over 3 positions return 6.
int CarRenderInfo::UpdateEffect(int type, float intensity, int param, int sub, const bVector3 &position,
                                const bMatrix4 &matrix, const bVector3 &velocity)
{
    if (intensity == 0.0f || type < 0 || type >= CAR_EFFECT_TYPES) return 0;
    bPList *list = &EmitterLists[type];
    // Types 1 to 5 read terrain rows 0 to 4, with the column in the low 16 bits of param. Without
    // terrain emitters the car's own list for the type serves instead.
    if (type >= 1 && type <= 5 && HasTerrainEffectEmitters())
    {
        // A terrain column beyond the table fires nothing.
        const int column = param & 0xFFFF;
        if (column >= kTerrainColumns) return 0;
        list = (bPList *)GetTerrainEffectEmitters(type - 1, column);
        if (list == nullptr) return 0;
    }
    // The given position replaces whatever translation the matrix carries, so the emitters are
    // placed around that point.
    bMatrix4 frame = matrix;
    frame.v3 = bVector4(position.x, position.y, position.z, 1.0f);
    AcidEmitterGroup *group = AcidGetWorldGroup();
    int fired = 0;
    for (bPNode *n = list->GetHead(); n != list->EndOfList(); n = n->GetNext())
    {
        AcidEmitter *emitter = (AcidEmitter *)n->GetObject();
        if (emitter == nullptr) continue;
        // The emitter records carry no position kind of their own yet: without a sub kind the
        // particles start at the car's origin list.
        const int kind = sub != 0 ? sub : 0;
        if (kind < 0 || kind >= CAR_EFFECT_TYPES) continue; // outside the 30 lists: nothing
        // Each position starts again from this copy, and it is put back after the loop. Otherwise
        // one placement would build on the last and stay in the emitter.
        const bMatrix4 saved = emitter->Matrix;
        const EmitterPositionList &positions = EmitterPositions[kind];
        // The list is a ring: the walk ends when a link leads back to the list object itself.
        for (const EmitterPosition *p = positions.First; p != (const EmitterPosition *)&positions; p = p->Next)
        {
            bMatrix4 local = saved;
            if (p->Marker != nullptr)
            {
                const bVector3 m = GetMarkerPosition(p->Marker);
                local.v3 = bVector4(m.x, m.y, m.z, 1.0f);
            }
            else
                local.v3 = bVector4(WithoutEmitterFlag(p->X), WithoutEmitterFlag(p->Y), WithoutEmitterFlag(p->Z), 1.0f);
            bVector4 *rows[3] = {&local.v0, &local.v1, &local.v2};
            // A flagged coordinate negates that axis in the three rotation rows, which mirrors the
            // emitter's orientation. The translation row keeps the value set above.
            for (bVector4 *r : rows)
            {
                if (HasEmitterFlag(p->X)) r->x = -r->x;
                if (HasEmitterFlag(p->Y)) r->y = -r->y;
                if (HasEmitterFlag(p->Z)) r->z = -r->z;
            }
            bMatrix4Multiply(&emitter->Matrix, local, frame);
            emitter->Velocity[0] = velocity.x;
            emitter->Velocity[1] = velocity.y;
            emitter->Velocity[2] = velocity.z;
            if (group != nullptr) group->UpdateEmitter(emitter, -intensity, TheCar);
            fired++;
        }
        emitter->Matrix = saved;
    }
    // Effect 13 also fires effect 14 with the same arguments. Type 14 fails this test, so the call
    // nests only once.
    if (type == 13) fired += UpdateEffect(14, intensity, param, sub, position, matrix, velocity);
    return fired;
}
