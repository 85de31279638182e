/*
 * Keeps the marker table in one global whose starting entries make no marker and ignore every
 * call, so callers need no null check on the entries.
 */
#include "ai/AIMarkerLinks.h"

static WorldMarker *NoMarker(uint32_t)
{
    return nullptr;
}

static void NoTransform(WorldMarker *, const bMatrix4 *)
{
}

static void NoModel(WorldMarker *, uint32_t)
{
}

static void NoRelease(WorldMarker *)
{
}

AIMarkerLinks gAIMarkerLinks = {NoMarker, NoTransform, NoModel, NoRelease};

void ResetAIMarkerLinks()
{
    gAIMarkerLinks = {NoMarker, NoTransform, NoModel, NoRelease};
}
