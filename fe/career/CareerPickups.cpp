// Cash pickups: money lying at bank-trigger zones of the world, each taken once per career.
#include "fe/career/CareerDatabase.h"
#include "fe/career/CareerPlayer.h"
#include "fe/career/CareerSaveData.h"
#include "fe/hud/freeroam/FreeRoamIndicators.h"
#include "race/coordinator/Player.h"
#include "world/paths/TrackPathManager.h"
#include "world/paths/TrackPathRecords.h"

// Decides which pickup zones are live and pays out the one the player reaches. RefreshPickups
// lists the zones whose pickup is still available, and CollectPickup pays, marks the pickup taken
// and rebuilds that list. Both match zone to record by key and share one availability test.
static const uint32_t PICKUP_ZONE_TYPES = 1u << ZONE_BANK_TRIGGER;

static const CashPickupRecord *FindPickupOfZone(uint32_t zoneKey)
{
    const int count = GetCashPickupCount();
    for (int i = 0; i < count; i++)
    {
        const CashPickupRecord *p = GetCashPickup(i);
        if (p != nullptr && p->ZoneKey == zoneKey)
            return p;
    }
    return nullptr;
}

bool CareerSaveData::IsPickupAvailable(const CashPickupRecord *pickup) const
{
    // Null must be tested first: a zone without a record arrives here as null.
    if (pickup == nullptr || PickupTaken[pickup->FlagIndex] != 0)
        return false;
    switch (pickup->Condition)
    {
    // The comparison is strict: a value of 2 opens the pickup from stage 3 on.
    case 1: return CurrentStage > pickup->ConditionValue;
    case 2: return TestEventEntry((uint32_t)pickup->ConditionValue);
    default: return true;
    }
}

void CareerSaveData::RefreshPickups()
{
    for (const TrackPathZone *&z : PickupZones)
        z = nullptr;
    int n = 0;
    for (const TrackPathZone *zone = TheTrackPathManager.FindNextZoneOfTypes(nullptr, PICKUP_ZONE_TYPES, nullptr);
         zone != nullptr && n < CAREER_PICKUP_ZONES;
         zone = TheTrackPathManager.FindNextZoneOfTypes(nullptr, PICKUP_ZONE_TYPES, zone))
    {
        if (IsPickupAvailable(FindPickupOfZone(zone->Key)))
            PickupZones[n++] = zone;
    }
}

void CareerSaveData::CollectPickup(const TrackPathZone *zone)
{
    const CashPickupRecord *pickup = zone != nullptr ? FindPickupOfZone(zone->Key) : nullptr;
    if (!IsPickupAvailable(pickup))
        return;
    AddCash(pickup->Cash);
    // The flag has to be set before the refresh, or the zone just emptied would be listed again.
    PickupTaken[pickup->FlagIndex] = 1;
    RefreshPickups();
    Player *player = GetCareerPlayer();
    if (player != nullptr && player->hud != nullptr)
        HUDSetPickedUpCash((FEngHUD *)player->hud, pickup->Cash);
}
