// Writes the seed of the world-snapshot fuzz target: the game-state image of
// the race over the fuzz world after a few frames, with two cars registered
// at its traffic intersection, as the replay takes it, in <directory>/seed0.
#include "ai/traffic/TrafficIntersection.h"
#include "base/SnapshotStream.h"
#include "fuzz/FuzzWorld.h"
#include "physics/collision/Collision.h"
#include "physics/collision/CollisionBodyWitness.h"

#include <cstdio>
#include <cstring>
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
    static uint8_t image[94208];
    int size = 0;
    {
        FuzzGameState game;
        game.Make();
        // Long enough for the physics cars to stand on their wheels and pull
        // away in gear.
        for (int i = 0; i < 90; i++)
            game.Frame();
        game.TheFuzzWorld->Cars[1]->Park();
        if (!HoldsCollisionState()) return 1;
        game.AddRace();
        game.AddPlayer();
        // Two traffic cars coming up to the intersection, one holding it.
        TrafficIntersection *crossing = GetTrafficIntersection(0);
        if (crossing == nullptr || !crossing->IsActive()) return 1;
        crossing->Register(55, 3, 1, 20.0f, 2.0f);
        crossing->Register(61, 3, 2, 8.0f, 1.0f);
        crossing->CurrentApproach = 1;
        SnapshotStream *s = TheReplayManager->TakeSnapshot("LAP_SNAPSHOT");
        if (s == nullptr || s->Size > (int)sizeof(image)) return 1;
        size = s->Size;
        memcpy(image, s->Data, (size_t)size);
        game.End();
    }
    FILE *f = fopen((std::string(argv[1]) + "/seed0").c_str(), "wb");
    if (f == nullptr) return 1;
    const bool ok = fwrite(image, 1, (size_t)size, f) == (size_t)size;
    return fclose(f) == 0 && ok ? 0 : 1;
}
