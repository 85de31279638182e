// The career's world-map markers: what a marker is, which icon it shows and whether it can be
// picked, and the rebuild of the 64 markers from the career's state after every change.
#include "fe/career/WorldMapMarker.h"

#include "base/StringHash.h"
#include "base/core/SysTrace.h"
#include "fe/career/CareerDatabase.h"
#include "fe/career/CareerPlayer.h"
#include "fe/career/CareerSaveData.h"
#include "fe/career/CareerShopConditions.h"
#include "fe/career/CareerStages.h"
#include "fe/career/CareerStoryKeys.h"
#include "fe/career/CareerWorldMap.h"
#include "fe/career/NavigationTarget.h"
#include "fe/hud/minimap/Minimap.h"
#include "fe/hud/owner/FEngHUD.h"
#include "feng/FEDatabase.h"
#include "world/paths/TrackPathManager.h"
#include "world/paths/TrackPathRecords.h"

#include <cstring>

// Must stay equal to the mask FindMarkerZone searches with, so that the rebuild walks the same
// zones a key lookup can return.
static const uint32_t MARKER_ZONE_TYPES = 0xE000u;

// The minimap keeps a pointer to what it was handed: one icon record per marker slot.
static MinimapMarker sMinimapMarkers[CAREER_WORLD_MAP_MARKERS];

// Kinds 2 and 6 share icon 10; a kind outside 0..6 gives 0.
int GetShopIconType(int kind)
{
    static const int kIcons[7] = {14, 9, 10, 12, 13, 11, 10};
    return kind >= 0 && kind < 7 ? kIcons[kind] : 0;
}

// A task is identified by the hash of its name; 0 stands for no task or no name, and callers must
// not treat two zeros as a match.
uint32_t GetTaskKey(const CareerTaskRecord *task)
{
    const char *name = task != nullptr ? GetCareerString(task->NameOffset) : nullptr;
    return name != nullptr ? bStringHash(name) : 0;
}

static uint32_t TaskZoneKey(const CareerTaskRecord *task)
{
    const char *name = task != nullptr ? GetCareerString(task->ZoneNameOffset) : nullptr;
    return name != nullptr ? bStringHash(name) : 0;
}

const TrackPathZone *FindTaskZone(const CareerTaskRecord *task)
{
    const uint32_t key = TaskZoneKey(task);
    return key != 0 ? FindMarkerZone(key) : nullptr;
}

// The first record found decides, in the order shop, showcase item, event, task. GetKey asks for
// the event before the item, so a marker should carry just one of them for its icon and key to
// agree.
int WorldMapMarker::GetIconType() const
{
    if (IsEmpty())
        return MARKER_ICON_EMPTY;
    if (Shop != nullptr)
        return GetShopIconType(Shop->Kind);
    if (Item != nullptr)
        return MARKER_ICON_SHOWCASE;
    if (Event != nullptr)
        return GetEventMarkerIcon(Event);
    if (Task != nullptr)
        return MARKER_ICON_TASK;
    return MARKER_ICON_EMPTY;
}

uint32_t WorldMapMarker::GetKey() const
{
    if (IsEmpty())
        return 0;
    if (Shop != nullptr)
        return Shop->Key;
    if (Event != nullptr)
        return Event->Key;
    if (Item != nullptr)
        return Item->Key;
    if (Task != nullptr)
        return GetTaskKey(Task);
    return 0;
}

static bool IsShopSelectable(const CareerShopRecord *shop)
{
    const CareerSaveData &s = TheCareerSaveData;
    // At stage 0 or below with CareerFlags[1] unset, the car dealership is the one kind of shop
    // that can be picked, and it must still be open.
    if (s.CurrentStage <= 0 && s.CareerFlags[1] == 0 && shop->Kind != CAREER_SHOP_CAR_DEALERSHIP)
        return false;
    return IsShopOpen(shop);
}

bool WorldMapMarker::IsSelectable() const
{
    if (IsEmpty())
        return false;
    if (Shop != nullptr)
        return IsShopSelectable(Shop);
    // Automatic events cannot be picked, and an SUV event can be picked only while the career car
    // is an SUV.
    if (Event != nullptr)
        return Event->IsAutomatic == 0 && (Event->IsSUV == 0 || IsCareerCarSUV());
    if (Item != nullptr)
        return IsShowcaseItemOpen(Item);
    if (Task != nullptr)
        return IsTaskActive(Task);
    return false;
}

static WorldMapMarker *FirstEmptyMarker()
{
    for (WorldMapMarker &m : TheCareerSaveData.Markers)
        if (m.IsEmpty())
            return &m;
    return nullptr;
}

// Returns the stored slot rather than the argument, because ShowMarkerOnMinimap works out the slot
// number from the pointer. Null means that the slots are full. OfferedEvent is cleared in the
// copy, so a caller that wants it must set it on the returned marker.
WorldMapMarker *AddMarkerCopy(const WorldMapMarker &marker)
{
    WorldMapMarker *m = FirstEmptyMarker();
    if (m != nullptr)
    {
        *m = marker;
        m->OfferedEvent = 0;
    }
    return m;
}

WorldMapMarker *AddShopMarker(const TrackPathZone *zone, const CareerShopRecord *shop)
{
    if (zone == nullptr)
        return nullptr;
    return AddMarkerCopy(WorldMapMarker{zone, nullptr, shop, nullptr, nullptr, 0});
}

WorldMapMarker *AddEventMarker(const TrackPathZone *zone, const CareerEventRecord *event)
{
    // The rebuild passes the result of FindMarkerZone straight in, so an event whose start zone is
    // not found ends here without using a slot.
    if (zone == nullptr)
        return nullptr;
    return AddMarkerCopy(WorldMapMarker{zone, event, nullptr, nullptr, nullptr, 0});
}

void HideMarkerPopup(const WorldMapMarker &marker)
{
    if (marker.IsEmpty())
        return;
    // The popup is identified by which records the marker carries, plus the shop's kind or the
    // event's race kind, and not by the marker itself.
    HudPopupItem item = {};
    item.HasMarker = marker.Shop != nullptr;
    item.MarkerKind = marker.Shop != nullptr ? marker.Shop->Kind : 0;
    item.HasEvent = marker.Event != nullptr;
    item.RaceType = marker.Event != nullptr ? marker.Event->RaceKind : 0;
    item.HasThird = marker.Item != nullptr;
    item.HasFourth = marker.Task != nullptr;
    HUDHidePopupFor(GetCareerPlayer(), item);
}

void ShowMarkerOnMinimap(const WorldMapMarker *marker)
{
    if (marker == nullptr || marker->IsEmpty())
        return;
    // The marker must be an element of the career's Markers array, since its index picks the icon
    // record with the same number. A local WorldMapMarker has to go through AddMarkerCopy first.
    const int index = (int)(marker - TheCareerSaveData.Markers);
    if (index < 0 || index >= CAREER_WORLD_MAP_MARKERS)
        return;
    MinimapMarker &icon = sMinimapMarkers[index];
    // Showing the same slot again rewrites the same record, so the pointer held by the minimap
    // stays valid.
    icon.IconType = marker->GetIconType();
    icon.Left = marker->Zone->BoxMin[0];
    icon.Top = marker->Zone->BoxMin[1];
    icon.Right = marker->Zone->BoxMax[0];
    icon.Bottom = marker->Zone->BoxMax[1];
    icon.State = 1;
    icon.EventId = marker->Event != nullptr ? (int)marker->Event->Key : 0;
    MinimapAddMarker(&icon);
}

// Showcase items keep their progress in the same entry table as events, found by key. An item
// without an entry counts as closed, and a completed one is closed again.
bool IsShowcaseItemOpen(const CareerShowcaseItem *item)
{
    const CareerEventEntry *entry = item != nullptr ? TheCareerSaveData.FindEventEntry(item->Key) : nullptr;
    return entry != nullptr && entry->OfferState == CAREER_OFFER_OPEN && entry->ProgressState != CAREER_PROGRESS_COMPLETED;
}

bool IsTaskActive(const CareerTaskRecord *task)
{
    if (task == nullptr)
        return false;
    const uint32_t key = GetTaskKey(task);
    // Matches the same record or an equal name hash. The test for 0 stops two different nameless
    // tasks from matching each other.
    for (const CareerTaskRecord *active : TheCareerSaveData.ActiveTasks)
        if (active != nullptr && (active == task || (key != 0 && GetTaskKey(active) == key)))
            return true;
    return false;
}

bool HasShopObjective(const CareerEventRecord *event, const CareerShopRecord *shop)
{
    // ObjectiveKey is compared with a shop's key only for objective kind 4; for other kinds an
    // equal number does not count.
    return event != nullptr && shop != nullptr && event->ObjectiveKind == 4 && event->ObjectiveKey == shop->Key;
}

// Takes the first record that belongs to the zone, in the order event, shop, showcase item, task.
// A zone with both an event and a shop gives a marker holding just the event.
WorldMapMarker GetMarkerAtZone(const TrackPathZone *zone)
{
    WorldMapMarker m = {};
    if (zone == nullptr)
        return m;
    m.Zone = zone;
    if ((m.Event = FindCareerEventAtZone(zone->Key)) != nullptr)
        return m;
    if ((m.Shop = FindShopByZone(zone->Key)) != nullptr)
        return m;
    if ((m.Item = FindShowcaseItemAtZone(zone->Key)) != nullptr)
        return m;
    if ((m.Task = FindTaskByZoneName(zone->Key)) != nullptr)
        return m;
    // The working marker already holds the zone, so a fresh empty one is returned when no record
    // belongs to it.
    return WorldMapMarker{};
}

void DiscoverEvent(const TrackPathZone *zone, const CareerEventRecord *event)
{
    CareerEventEntry *entry = event != nullptr ? TheCareerSaveData.FindOrAddEventEntry(event->Key) : nullptr;
    if (entry == nullptr)
        return;
    // The old state is read before it is overwritten, because the marker is added only on first
    // discovery. Events that are not automatic have their state recorded but get no marker here.
    const uint8_t before = entry->OfferState;
    entry->OfferState = CAREER_OFFER_OFFERED;
    if (before == CAREER_OFFER_NONE && event->IsAutomatic != 0)
        ShowMarkerOnMinimap(AddEventMarker(zone, event));
}

void DiscoverShop(const TrackPathZone *zone, const CareerShopRecord *shop)
{
    CareerSaveData &s = TheCareerSaveData;
    // A shop met too early leaves no entry, so it can still be discovered later: with OpenStage 2,
    // a visit in stage 1 changes nothing.
    if (shop == nullptr || s.CurrentStage < shop->OpenStage)
        return;
    CareerEventEntry *entry = s.FindOrAddEventEntry(shop->Key);
    if (entry == nullptr)
        return;
    // This test must come before the state is written below, or a first discovery could not be
    // told from a repeat.
    if (entry->OfferState == CAREER_OFFER_NONE && shop->NeedsEventEntry != 0)
        ShowMarkerOnMinimap(AddShopMarker(zone, shop));
    entry->OfferState = CAREER_OFFER_OFFERED;
}

// Picks the first selectable marker that stands on the zone and makes its records the current
// selection. Returns false when there is none or when the selection turns out not to be available.
bool CareerSaveData::SelectMarkerAtZone(const TrackPathZone *zone)
{
    const WorldMapMarker *marker = nullptr;
    for (const WorldMapMarker &m : Markers)
        if (zone != nullptr && m.Zone == zone && m.IsSelectable())
        {
            marker = &m;
            break;
        }
    if (marker == nullptr)
        return false;
    SelectedZone = marker->Zone;
    SelectedEvent = marker->Event;
    SelectedShop = marker->Shop;
    SelectedItem = marker->Item;
    SelectedTask = marker->Task;
    // The availability test reads the Selected fields, so they have to be filled in first. On
    // refusal the whole selection is cleared, including whatever was selected before this call,
    // and only an accepted selection is saved.
    if (!IsSelectionAvailable())
    {
        ClearSelection();
        return false;
    }
    SaveSelection();
    SysTracePrint(SYS_TRACE_CAREER, "CAREER: engage marker zone 0x%08X key 0x%08X\n", zone->Key, marker->GetKey());
    return true;
}

// Also forgets the message and pickup zones, so a caller that still needs them has to refresh them
// afterwards, as RebuildMarkerList does.
void CareerSaveData::ClearMarkers()
{
    memset(Markers, 0, sizeof(Markers));
    memset(MessageZones, 0, sizeof(MessageZones));
    memset(PickupZones, 0, sizeof(PickupZones));
}

// With the career traced, the markers a rebuild leaves: each one's zone, key and icon.
static void TraceMarkers(const WorldMapMarker *markers)
{
    int count = 0;
    for (int i = 0; i < CAREER_WORLD_MAP_MARKERS; i++)
        count += markers[i].Zone != nullptr ? 1 : 0;
    SysTracePrint(SYS_TRACE_CAREER, "CAREER: markers %d\n", count);
    for (int i = 0; i < CAREER_WORLD_MAP_MARKERS; i++)
        if (markers[i].Zone != nullptr)
            SysTracePrint(SYS_TRACE_CAREER, "CAREER: marker zone 0x%08X key 0x%08X icon %d\n", markers[i].Zone->Key,
                          markers[i].GetKey(), markers[i].GetIconType());
}

void CareerSaveData::RebuildMarkers()
{
    RebuildMarkerList();
    TraceMarkers(Markers);
}

// Rebuilds from nothing: the lists are cleared, then slots are taken in order by shops and
// showcase items, offered events and active tasks. When the slots run out the later ones get no
// marker, which is harmless because ShowMarkerOnMinimap ignores null.
void CareerSaveData::RebuildMarkerList()
{
    RefreshOffers();
    ClearMarkers();
    // An engaged task takes over the map: at most its own target gets a marker. The early return
    // also leaves the message and pickup zones empty while the task lasts.
    if (Engage.Task != nullptr)
    {
        WorldMapMarker target;
        if (Engage.GetEngagedTaskMarker(&target))
            AddMarkerCopy(target);
        return;
    }
    RefreshZoneMessageZones();
    RefreshPickups();
    RefreshOffers();
    for (const TrackPathZone *zone = TheTrackPathManager.FindNextZoneOfTypes(nullptr, MARKER_ZONE_TYPES, nullptr);
         zone != nullptr; zone = TheTrackPathManager.FindNextZoneOfTypes(nullptr, MARKER_ZONE_TYPES, zone))
    {
        // A zone shows one minimap icon even if it gets two markers. With an open shop and an open
        // item on the same zone, both take a slot but the item's icon is shown; if no slot is left
        // for the item, the shop's icon stays.
        const WorldMapMarker *last = nullptr;
        const CareerShopRecord *shop = FindShopByZone(zone->Key);
        if (shop != nullptr && IsShopOpen(shop))
            last = AddShopMarker(zone, shop);
        const CareerShowcaseItem *item = FindShowcaseItemAtZone(zone->Key);
        if (item != nullptr && IsShowcaseItemOpen(item))
        {
            WorldMapMarker *m = AddMarkerCopy(WorldMapMarker{zone, nullptr, nullptr, item, nullptr, 0});
            if (m != nullptr)
                last = m;
        }
        ShowMarkerOnMinimap(last);
    }
    for (int i = 0; i < CAREER_OFFERED_EVENTS; i++)
    {
        const CareerEventRecord *event = OfferedEvents[i];
        if (event == nullptr)
            continue;
        WorldMapMarker *m = AddEventMarker(FindMarkerZone(event->StartZoneKey), event);
        // Set after the copy is stored, because AddMarkerCopy clears this field.
        if (m != nullptr)
            m->OfferedEvent = 1;
        ShowMarkerOnMinimap(m);
    }
    for (const CareerTaskRecord *task : ActiveTasks)
    {
        if (task == nullptr)
            continue;
        const TrackPathZone *zone = FindTaskZone(task);
        if (zone == nullptr)
            continue;
        ShowMarkerOnMinimap(AddMarkerCopy(WorldMapMarker{zone, nullptr, nullptr, nullptr, task, 0}));
    }
}

// Walks the used markers: pass null to begin, then the marker returned last. Empty slots are
// skipped, and null ends the walk.
const WorldMapMarker *CareerSaveData::NextActiveMarker(const WorldMapMarker *after) const
{
    // Career mode: the career's race kind, or the career's game mode (1) whatever race kind the
    // options were left with: a resumed career's free roam keeps the loaded one, and the in-game
    // world map would show no marker.
    if (TheFEDatabase.GetRaceType() != FE_SUB_STATE_CAREER_RACE && TheFEDatabase.GameMode != GAME_MODE_CAREER)
        return nullptr;
    int i = 0;
    if (after != nullptr)
    {
        i = (int)(after - Markers) + 1;
        // The last slot gives index 64, which is allowed: the loop below does not run and the walk
        // ends with null.
        if (i <= 0 || i > CAREER_WORLD_MAP_MARKERS)
            return nullptr;
    }
    for (; i < CAREER_WORLD_MAP_MARKERS; i++)
        if (!Markers[i].IsEmpty())
            return &Markers[i];
    return nullptr;
}

// Answers for the first record set, in the order shop, event, item, task. A pending result blocks
// them all, and an event needs no further test, while the other three must still be open or
// active.
bool CareerSaveData::IsSelectionAvailable() const
{
    if (IsResultPending())
        return false;
    if (SelectedShop != nullptr)
        return IsShopOpen(SelectedShop);
    if (SelectedEvent != nullptr)
        return true;
    if (SelectedItem != nullptr)
        return IsShowcaseItemOpen(SelectedItem);
    if (SelectedTask != nullptr)
        return IsTaskActive(SelectedTask);
    return false;
}

void CareerSaveData::MarkEntrySeen(const void *record)
{
    if (record == nullptr)
        return;
    uint32_t key;
    // The record's type is not known here, so whatever is passed in must hold its 32-bit key at
    // byte offset 8. An entry is added if the key has none yet.
    memcpy(&key, (const uint8_t *)record + 8, sizeof(key));
    CareerEventEntry *entry = FindOrAddEventEntry(key);
    if (entry != nullptr)
        entry->ProgressState = CAREER_PROGRESS_SEEN;
}

// Acts only while the current story event has the given key. The target is the zone of the shop
// that is the event's objective, not the event's own start zone, so an objective that is not a
// shop sets no target.
void CareerSaveData::TargetStoryEvent(uint32_t key)
{
    if (StoryEvent == nullptr || StoryEvent->Key != key)
        return;
    const CareerShopRecord *shop = FindShopByKey(StoryEvent->ObjectiveKey);
    const TrackPathZone *zone = shop != nullptr ? FindMarkerZone(shop->ZoneKey) : nullptr;
    if (zone == nullptr)
        return;
    const WorldMapMarker marker = {zone, StoryEvent, nullptr, nullptr, nullptr, 0};
    // A target already in place is left alone, except for story event B, whose target is set again
    // at each call.
    if (key != GetStoryEventBKey() && TheNavigationTarget.IsAt(marker))
        return;
    TheNavigationTarget.SetTo(marker);
}

void CareerSaveData::TargetDDayEventB() { TargetStoryEvent(GetStoryEventBKey()); }

// Chooses the scene to play at the end, first match first: the engaged event's own scene if its
// entry test passes, then the scene for reaching stage 2, then the pair tied to one event key.
// Nothing is chosen when the entrants came from the map.
bool CareerSaveData::GetEndSceneName(bool stageChanged, char *buffer) const
{
    if (buffer == nullptr || Entrants.Flags[CAREER_ENTRANTS_FROM_MAP] != 0)
        return false;
    const CareerEventRecord *event = EngagedEvent;
    if (event != nullptr && TestEventEntry(event->Key))
    {
        const char *scene = GetCareerString(event->SceneOffset);
        if (scene != nullptr && scene[0] != '\0')
        {
            // The buffer must have room for 64 bytes; a longer name is cut to 63 characters, and
            // the terminator is written by hand because strncpy adds none in that case.
            strncpy(buffer, scene, 63);
            buffer[63] = '\0';
            return true;
        }
    }
    if (stageChanged && CurrentStage == 2)
    {
        strcpy(buffer, "Scene07");
        return true;
    }
    if (event != nullptr && event->Key == 0x04CCE3E1u)
    {
        // Reached with a passing entry test only if the event's record names no scene of its own,
        // since that would have been returned above. A failed test gives "Scene16".
        strcpy(buffer, TestEventEntry(event->Key) ? "Scene15" : "Scene16");
        return true;
    }
    return false;
}
