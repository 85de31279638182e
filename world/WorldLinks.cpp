/*
 * Defines the link tables through which the world calls higher subsystems, and clears them.
 * Zeroing leaves each function pointer null, as static storage starts out, so a caller must test a
 * link before using it.
 */
#include "world/WorldLinks.h"

#include <cstring>

WorldPhysicsLinks gWorldPhysicsLinks;
WorldRaceLinks gWorldRaceLinks;
WorldAILinks gWorldAILinks;
WorldRenderLinks gWorldRenderLinks;
WorldCarRenderLinks gWorldCarRenderLinks;
WorldStreamerLinks gWorldStreamerLinks;

void ResetWorldLinks()
{
    std::memset(&gWorldPhysicsLinks, 0, sizeof(gWorldPhysicsLinks));
    std::memset(&gWorldRaceLinks, 0, sizeof(gWorldRaceLinks));
    std::memset(&gWorldAILinks, 0, sizeof(gWorldAILinks));
    std::memset(&gWorldRenderLinks, 0, sizeof(gWorldRenderLinks));
    std::memset(&gWorldCarRenderLinks, 0, sizeof(gWorldCarRenderLinks));
    std::memset(&gWorldStreamerLinks, 0, sizeof(gWorldStreamerLinks));
}
