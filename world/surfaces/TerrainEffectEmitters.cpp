/*
 * Builds an emitter list for each named effect slot of each surface, hands the lists out by slot
 * and surface, and deletes them on teardown, with one flag keeping creation and destruction
 * paired.
 */
#include "world/surfaces/TerrainEffectEmitters.h"

#include "base/StringHash.h"
#include "world/surfaces/SurfaceType.h"
#include "world/WorldLinks.h"

// Indexed effect kind x 29 + surface row.
static void *sEmitterLists[SURFACE_EFFECT_SLOTS * SURFACE_TYPE_COUNT];
static bool sTableMade;

void CreateTerrainEffectEmitters()
{
    if (sTableMade)
        return;
    for (int kind = 0; kind < SURFACE_EFFECT_SLOTS; kind++)
    {
        for (int surface = 0; surface < SURFACE_TYPE_COUNT; surface++)
        {
            const char *name = GetSurfaceType(surface)->Effects[kind].EffectName;
            void *list = nullptr;
            // The clone link has to be set before creation: without it the entries stay null, and
            // a repeated call returns early until the table is destroyed.
            if (name != nullptr && name[0] != 0 && gWorldRenderLinks.CloneEmitters != nullptr)
                list = gWorldRenderLinks.CloneEmitters(bStringHash(name));
            sEmitterLists[kind * SURFACE_TYPE_COUNT + surface] = list;
        }
    }
    sTableMade = true;
}

void DestroyTerrainEffectEmitters()
{
    if (!sTableMade)
        return;
    for (void *&list : sEmitterLists)
    {
        if (list != nullptr && gWorldRenderLinks.DeleteEmitterList != nullptr)
            gWorldRenderLinks.DeleteEmitterList(list);
        list = nullptr;
    }
    sTableMade = false;
}

bool HasTerrainEffectEmitters()
{
    return sTableMade;
}

void *GetTerrainEffectEmitters(int effectKind, int surface)
{
    if (!sTableMade || effectKind < 0 || effectKind >= SURFACE_EFFECT_SLOTS || surface < 0 ||
        surface >= SURFACE_TYPE_COUNT)
        return nullptr;
    // Effect kind 2 on GRAVEL (9) is entry 2 x 29 + 9 = 67.
    return sEmitterLists[effectKind * SURFACE_TYPE_COUNT + surface];
}
