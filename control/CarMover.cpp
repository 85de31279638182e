/*
 * Names mover kinds from a table whose order must match CarMoverKind, since the kind is the index.
 */
#include "control/CarMover.h"

static const char *const kMoverKindNames[NUM_MOVER_KINDS] = {
    "NO_MOVEMENT", "PHYSICS_MOVEMENT", "TRAFFIC_MOVEMENT", "MELLOW_MOVEMENT", "BELT_MOVEMENT", "NIS_MOVEMENT",
};

const char *GetMoverKindName(int kind)
{
    return kind >= 0 && kind < NUM_MOVER_KINDS ? kMoverKindNames[kind] : nullptr;
}
