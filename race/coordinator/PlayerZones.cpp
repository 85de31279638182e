// The career-world zones a player's car is in: the neighbourhood it drives
// through (and its display name), the shop and sponsor zones handed to the
// career, and the event zone in effect, entered and left as the car moves.
#include "race/coordinator/Player.h"

#include <cstdio>

#include "base/WorldTime.h"
#include "race/world/Car.h"
#include "race/coordinator/PlayerZoneLinks.h"
#include "race/replay/ReplayManager.h"
#include "world/paths/TrackPathManager.h"
#include "world/paths/TrackPathRecords.h"

PlayerZoneLinks gPlayerZoneLinks;

// The zone types of the career's events: race starts, shops and showcases.
static const uint32_t kEventZoneTypes = 0xE000;

void Player::UpdateZones()
{
    PlayerZoneLinks &links = gPlayerZoneLinks;
    if (car == nullptr || links.IsCareerActive == nullptr || !links.IsCareerActive()) return;
    TrackPathManager &paths = TheTrackPathManager;
    const bVector2 at(car->Body.position.x, car->Body.position.y);
    const bool replaying = TheReplayManager != nullptr && TheReplayManager->Playing != 0;
    if (!replaying && ((gWorldTime.FrameCounter & 7) == 0 || neighbourhoodZone == nullptr))
    {
        TrackPathZone *zone = paths.FindNextZone(&at, ZONE_NEIGHBOURHOOD, nullptr);
        previousNeighbourhood = neighbourhoodZone;
        neighbourhoodZone = zone;
        if (zone != nullptr && zone != previousNeighbourhood)
        {
            // Zones carry no text of their own: the key names the neighbourhood.
            char key[48];
            std::snprintf(key, sizeof(key), "NEIGHBOURHOOD_%u", (unsigned)zone->Key);
            const char *text = links.GetText != nullptr ? links.GetText(key) : nullptr;
            std::snprintf(neighbourhoodName, sizeof(neighbourhoodName), "%s", text != nullptr ? text : key);
        }
    }
    if (links.IsCareerBusy == nullptr || !links.IsCareerBusy())
    {
        if (links.SetPlaceZones != nullptr)
            links.SetPlaceZones(index, paths.FindNextZone(&at, ZONE_SMS_TRIGGER, nullptr),
                                paths.FindNextZone(&at, ZONE_BANK_TRIGGER, nullptr));
    }
    const TrackPathZone *effect = nullptr;
    for (TrackPathZone *z = paths.FindNextZoneOfTypes(&at, kEventZoneTypes, nullptr); z != nullptr;
         z = paths.FindNextZoneOfTypes(&at, kEventZoneTypes, z))
    {
        if (links.KnowsEventZone != nullptr && links.KnowsEventZone(z))
        {
            effect = z;
            break;
        }
    }
    if (effect == careerZone) return;
    if (careerZone != nullptr) LeaveZone(careerZone);
    if (effect != nullptr) EnterZone(effect);
}

void Player::EnterZone(const TrackPathZone *zone)
{
    careerZone = zone;
    if (gPlayerZoneLinks.EnterZone != nullptr) gPlayerZoneLinks.EnterZone(this, zone);
}

void Player::LeaveZone(const TrackPathZone *zone)
{
    if (careerZone == zone) careerZone = nullptr;
    if (gPlayerZoneLinks.LeaveZone != nullptr) gPlayerZoneLinks.LeaveZone(this, zone);
}
