// Writes the seed of the world-snapshot fuzz target: the image of the fuzz
// world after a few frames, in <directory>/seed0.
#include "base/SnapshotStream.h"
#include "fuzz/FuzzWorld.h"
#include "physics/collision/Collision.h"
#include "physics/collision/CollisionBodyWitness.h"

#include <cstdio>
#include <string>

// Whether the world holds what the seed is meant to carry: pairs, a
// collision, a track-polygon body, a live and a dormant prop.
static bool HoldsCollisionState()
{
    int kinds[4] = {0, 0, 0, 0};
    const int wanted[4] = {COLLISION_BODY_TRACK_POLYGON, COLLISION_BODY_SMOKEABLE, COLLISION_BODY_VIRGIN_SMOKEABLE,
                           COLLISION_BODY_CAR};
    bList *list = CollisionBody::GetBodyList();
    for (bNode *n = list->GetHead(); n != list->EndOfList(); n = n->GetNext())
        for (int k = 0; k < 4; k++)
            if (CollisionBody::FromNode(n)->Kind == wanted[k]) kinds[k]++;
    for (int k = 0; k < 4; k++)
        if (kinds[k] == 0)
        {
            fprintf(stderr, "world seed: no collision body of kind %d\n", wanted[k]);
            return false;
        }
    if (CollisionBodyWitness::GetList()->IsEmpty() || Collision::GetList()->IsEmpty())
    {
        fprintf(stderr, "world seed: no pair or no collision\n");
        return false;
    }
    return true;
}

int main(int argc, char **argv)
{
    if (argc < 2) return 1;
    PrepareFuzzWorlds();
    bSetRandomSeed(B_RANDOM_DEFAULT_SEED);
    FuzzDrivers drivers;
    static uint8_t image[94208];
    SnapshotStream s;
    s.SetBuffer(image, (int)sizeof(image));
    {
        World world;
        PopulateFuzzWorld(&world, &drivers);
        // Long enough for the physics cars to stand on their wheels and pull
        // away in gear.
        for (int i = 0; i < 90; i++)
            world.Update(1.0f / 60.0f);
        world.Cars[1]->Park();
        if (!HoldsCollisionState()) return 1;
        s.Start(SNAPSHOT_WRITE);
        world.DoSnapshot(&s);
        s.Finish();
    }
    if (s.IsOverflowed()) return 1;
    FILE *f = fopen((std::string(argv[1]) + "/seed0").c_str(), "wb");
    if (f == nullptr) return 1;
    const bool ok = fwrite(image, 1, (size_t)s.Size, f) == (size_t)s.Size;
    return fclose(f) == 0 && ok ? 0 : 1;
}
