// The world zones the career's markers stand on: race starts, shops and showcase items are
// placed at the zone of the trigger types whose key matches the record's zone key.
#include "fe/career/CareerDatabase.h"

#include "world/paths/TrackPathManager.h"
#include "world/paths/TrackPathRecords.h"

static const uint32_t MARKER_ZONE_TYPES =
    (1u << ZONE_RACE_START_TRIGGER) | (1u << ZONE_SHOP_TRIGGER) | (1u << ZONE_SHOWCASE_TRIGGER);
static_assert(MARKER_ZONE_TYPES == 0xE000u, "the marker zone types");

const TrackPathZone *FindMarkerZone(uint32_t key, const TrackPathZone *after)
{
    for (const TrackPathZone *zone = TheTrackPathManager.FindNextZoneOfTypes(nullptr, MARKER_ZONE_TYPES, after);
         zone != nullptr; zone = TheTrackPathManager.FindNextZoneOfTypes(nullptr, MARKER_ZONE_TYPES, zone))
    {
        if (zone->Key == key)
            return zone;
    }
    return nullptr;
}
