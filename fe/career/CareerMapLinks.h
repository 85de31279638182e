#pragma once
// What the mailbox, the intro and the notifier's scheduled events ask of the career's world map
// and navigation: the markers rebuilt, the minimap made again, the navigation target set, the
// player's controls switched. The career controller installs them all (the control mode is the
// first player's mode).
#include <cstdint>

struct CareerMapLinks
{
    void (*RebuildMarkers)();
    void (*DestroyMinimap)();
    // The navigation target: the event whose name hashes to the value.
    void (*SetNavigationTarget)(uint32_t eventNameHash);
    // The player's control mode (2: free roam after the intro).
    void (*SetControlMode)(int mode);
};
extern CareerMapLinks gCareerMapLinks;

void ResetCareerMapLinks();

struct TrackPathZone;
// The upper-case hash of "NEIGHBOURHOOD_%s" with the name of a neighbourhood zone; 0 for null or
// a zone that names no neighbourhood.
uint32_t NeighbourhoodHash(const TrackPathZone *zone);

// Installs the career's entries of the notifier's links (flags, markers, minimap, messages and
// the offered events' neighbourhoods).
void InstallCareerNotifierLinks();
