#pragma once
// The road network build, run once by the track load after the road chunks are
// in: the road mode from the track's flags, which roads are open for the race,
// the classification of every junction link per driving class, the links sorted
// by track distance, the segments' driving permissions, and the lanes prepared
// for the AI with scratch memory borrowed from the streaming arena.

struct RoadLink;

// The build for a track number (its record chooses the road mode).
void BuildRoadNetwork(int trackNumber);

// The steps of the build, in its order (exposed for the tests).
// Decides the open roads: without a race route every road but those closed in
// free roam (route key 4000); with one, the roads that meet the route.
void DecideOpenRoads();
// Classifies every link (see the .cpp); links that lead nowhere get the removal
// key. Returns the number removed.
int ClassifyRoadLinks();
// Sorts the links by their keys and renumbers the segments' link indices.
void SortRoadLinksByKey();
// Blocks a link for a class and spreads the block along its chain.
void SpreadRoadBlock(RoadLink *link, int drivingClass, int depth);
// The passes of the build; each returns true when it changed a link.
bool RoadPendingLinkPass();
bool RoadRouteDirectionPass(bool barriers);
void RoadValidityPass();
