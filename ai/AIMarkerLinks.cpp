#include "ai/AIMarkerLinks.h"

static WorldMarker *NoMarker(uint32_t)
{
    return nullptr;
}

static void NoTransform(WorldMarker *, const bMatrix4 *)
{
}

static void NoRelease(WorldMarker *)
{
}

AIMarkerLinks gAIMarkerLinks = {NoMarker, NoTransform, NoRelease};

void ResetAIMarkerLinks()
{
    gAIMarkerLinks = {NoMarker, NoTransform, NoRelease};
}
