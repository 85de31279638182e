/*
 * Holds the one shared callback table and resets its entries to null.
 */
#include "physics/collision/CollisionLinks.h"

#include <cstring>

CollisionLinks gCollisionLinks;

void ResetCollisionLinks()
{
    memset(&gCollisionLinks, 0, sizeof(gCollisionLinks));
}
