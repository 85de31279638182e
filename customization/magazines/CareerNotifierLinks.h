#pragma once
// What the career notifier's scheduled events and announcements change or read of the career
// above it. The career installs the entries at start-up; until then (and outside a career) they
// do nothing and answer none.
#include <cstdint>

struct CareerNotifierLinks
{
    // Sets flag 0..3 of the career's car-slot flags.
    void (*SetCareerFlag)(int index);
    // The world-map markers rebuilt; the minimap destroyed (it is made again with the markers).
    void (*RebuildMarkers)();
    void (*DestroyMinimap)();
    // The text message whose name hashes to the value added to the mailbox.
    void (*AddMessage)(uint32_t nameHash);
    // The neighbourhood hash ("NEIGHBOURHOOD_%s") of a random offered automatic event's marker
    // zone; 0 when none.
    uint32_t (*PickOfferedNeighbourhood)();
};
extern CareerNotifierLinks gCareerNotifierLinks;

// Puts every entry back to its neutral answer.
void ResetCareerNotifierLinks();
