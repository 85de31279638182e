/*
 * Joins the career to the world map and to the notifier through tables of function pointers. The
 * map table starts with entries that do nothing, so its users can call them without a null test
 * before the real ones are installed. The notifier's table is filled with small functions that set
 * career flags, add mailbox messages, name a neighbourhood or pass the call on to the map table.
 */
#include "fe/career/CareerMapLinks.h"

#include "base/StringHash.h"
#include "base/bPrintf.h"
#include "base/bRandom.h"
#include "base/bVector.h"
#include "customization/magazines/CareerNotifierLinks.h"
#include "fe/career/CareerDatabase.h"
#include "fe/career/CareerSaveData.h"
#include "world/Neighbourhood.h"
#include "world/paths/TrackPathManager.h"
#include "world/paths/TrackPathRecords.h"

static void DoNothing() {}
static void TargetNone(uint32_t) {}
static void ControlNone(int) {}

CareerMapLinks gCareerMapLinks = {DoNothing, DoNothing, TargetNone, ControlNone};

void ResetCareerMapLinks()
{
    gCareerMapLinks = {DoNothing, DoNothing, TargetNone, ControlNone};
}

static void SetCareerFlag(int index)
{
    if (index >= 0 && index < 4)
        TheCareerSaveData.CareerFlags[index] = 1;
}

// The map table is read at the time of the call, so map entries installed after the notifier's
// links still take effect.
static void RebuildMarkers() { gCareerMapLinks.RebuildMarkers(); }
static void DestroyMinimap() { gCareerMapLinks.DestroyMinimap(); }
static void AddMessage(uint32_t hash) { TheCareerSaveData.Mailbox.AddByName(hash); }

uint32_t NeighbourhoodHash(const TrackPathZone *zone)
{
    const NeighbourhoodName *name = zone != nullptr ? FindNeighbourhood(zone->Key) : nullptr;
    if (name == nullptr)
        return 0;
    char label[96];
    bSNPrintf(label, sizeof(label), "NEIGHBOURHOOD_%s", name->Name);
    return FEHashUpper(label);
}

// The "NEIGHBOURHOOD_%s" hash of the neighbourhood that holds a random offered automatic event's
// marker zone; 0 when there is no such event, zone or neighbourhood.
static uint32_t PickOfferedNeighbourhood()
{
    // Sized for the full offer list, so it cannot overflow even if each offered event is
    // automatic.
    const CareerEventRecord *automatic[CAREER_OFFERED_EVENTS];
    int count = 0;
    for (const CareerEventRecord *event : TheCareerSaveData.OfferedEvents)
    {
        if (event != nullptr && event->IsAutomatic != 0)
            automatic[count++] = event;
    }
    // Leaving here also keeps the random range at 1 or more.
    if (count == 0)
        return 0;
    const CareerEventRecord *event = automatic[bRandom((unsigned)count)];
    const TrackPathZone *marker = FindMarkerZone(event->StartZoneKey);
    if (marker == nullptr)
        return 0;
    const bVector2 point(marker->Placement[0], marker->Placement[1]);
    // Looks up the neighbourhood zone by the marker's placement point. If none is found, the null
    // zone turns into 0 in NeighbourhoodHash.
    return NeighbourhoodHash(TheTrackPathManager.FindNextZoneOfTypes(&point, 1u << ZONE_NEIGHBOURHOOD, nullptr));
}

void InstallCareerNotifierLinks()
{
    gCareerNotifierLinks = {SetCareerFlag, RebuildMarkers, DestroyMinimap, AddMessage, PickOfferedNeighbourhood};
}
