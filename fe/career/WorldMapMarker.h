#pragma once
// A career marker on the world map, the minimap and the HUD: a world zone and the record standing
// there (an offered event, an open shop, an open showcase item or an active task). The career
// save data holds 64 of them; a marker whose zone is null is empty.
#include <cstdint>

struct TrackPathZone;
struct CareerEventRecord;
struct CareerShopRecord;
struct CareerShowcaseItem;
struct CareerTaskRecord;

// Marker icons (events take theirs from the stage rules, 0..5 and 7).
enum
{
    MARKER_ICON_EMPTY = 0,
    MARKER_ICON_SHOWCASE = 6,
    MARKER_ICON_TASK = 15,
};

struct WorldMapMarker
{
    const TrackPathZone *Zone;
    const CareerEventRecord *Event;
    const CareerShopRecord *Shop;
    const CareerShowcaseItem *Item;
    const CareerTaskRecord *Task;
    uint8_t OfferedEvent; // an offered race of the current stage

    bool IsEmpty() const { return Zone == nullptr; }
    bool IsShop() const { return Shop != nullptr; }
    // Empty 0; a shop by its kind (0..6: 14, 9, 10, 12, 13, 11, 10); an item without a shop 6; an
    // event by its event icon; a task 15.
    int GetIconType() const;
    // The shop's, event's or item's key, the hash of the task's name; 0 for an empty marker.
    uint32_t GetKey() const;
    // Whether the player may pick the marker on the map (see the .cpp).
    bool IsSelectable() const;
};

// The icon of a shop kind; 0 outside 0..6.
int GetShopIconType(int kind);
// The hash of a task's name (its entry's key); 0 when the name is not in the string pool.
uint32_t GetTaskKey(const CareerTaskRecord *task);
// The marker-zone (race start, shop or showcase trigger) whose key is the hash of the task's zone
// name; null when none.
const TrackPathZone *FindTaskZone(const CareerTaskRecord *task);

// The first empty marker of the save data takes the pair (offered-event flag 0); null when all 64
// are in use.
WorldMapMarker *AddShopMarker(const TrackPathZone *zone, const CareerShopRecord *shop);
WorldMapMarker *AddEventMarker(const TrackPathZone *zone, const CareerEventRecord *event);
WorldMapMarker *AddMarkerCopy(const WorldMapMarker &marker);

// What stands at a zone: the event starting there, else the shop, else the showcase item, else
// the task whose zone name hashes to the zone key; an empty marker when none.
WorldMapMarker GetMarkerAtZone(const TrackPathZone *zone);
// A discovered event becomes offered; an automatic one seen for the first time gets a marker.
void DiscoverEvent(const TrackPathZone *zone, const CareerEventRecord *event);
// A discovered shop of the current stage (or earlier) that needs an entry gets a marker the first
// time; its entry becomes offered.
void DiscoverShop(const TrackPathZone *zone, const CareerShopRecord *shop);
bool IsShowcaseItemOpen(const CareerShowcaseItem *item);
bool IsTaskActive(const CareerTaskRecord *task);
// The event's objective is to enter this shop.
bool HasShopObjective(const CareerEventRecord *event, const CareerShopRecord *shop);

// Hides the first player's HUD pop-up of the marker's record (its shop, event, showcase item or
// task); nothing for an empty marker or without a HUD.
void HideMarkerPopup(const WorldMapMarker &marker);
// Hands a marker to the minimap (nothing without a minimap); the minimap keeps pointing at the
// marker's own icon record until it is destroyed.
void ShowMarkerOnMinimap(const WorldMapMarker *marker);
