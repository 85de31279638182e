// The showcase: the crib scene around a showcase item and the timed photo shoot.
#include "customization/magazines/CareerNotifier.h"
#include "fe/career/CareerDatabase.h"
#include "fe/career/CareerDatabaseRecords.h"
#include "fe/career/CareerPlayer.h"
#include "fe/career/CareerSaveData.h"
#include "fe/career/WorldMapMarker.h"
#include "fe/hud/minimap/Minimap.h"
#include "feng/screens/FESounds.h"
#include "race/coordinator/RaceCoordinator.h"

enum
{
    SHOWCASE_SOUND_EVENT = 10, // front-end sound table entry 270: event 10 of scheme 0
    SHOWCASE_SCREEN_EXIT = 2,
};

static void PlayShowcaseSound()
{
    const int id = FEngGetSoundId(SHOWCASE_SOUND_EVENT, 0);
    if (id != -1)
        FEPlaySoundId(id);
}

// The entry is created on demand, so an item with no history can be opened, and opening it again
// just sets the same state. ProgressState is left alone, so a completed item stays completed.
static void OpenItem(const CareerShowcaseItem &item)
{
    CareerEventEntry *entry = TheCareerSaveData.FindOrAddEventEntry(item.Key);
    if (entry != nullptr)
        entry->OfferState = CAREER_OFFER_OPEN;
    TheCareerSaveData.RebuildMarkers();
}

static const CareerShowcaseItem *Items(int *count)
{
    *count = 0;
    return (const CareerShowcaseItem *)CareerDatabase::GetTable(BCHUNK_CAREER_SHOWCASE_ITEMS, count);
}

void ShowcaseContext::Begin()
{
    CribState = 1;
    PlayShowcaseSound();
    if (TheRaceCoordinator != nullptr)
        TheRaceCoordinator->QueueScreenExit(SHOWCASE_SCREEN_EXIT);
}

void ShowcaseContext::End()
{
    PlayShowcaseSound();
    if (TheRaceCoordinator != nullptr)
        TheRaceCoordinator->QueueCarChange(GetCareerPlayerCarId());
    CribState = 0;
}

// The shoot's own state is set before the early returns, so the clock is ready even when no result
// message is queued. A TimeLimit of 30 gives Timed 1 and TimeLeft 30, while 0 or less gives an
// untimed shoot with TimeLeft 0.
void ShowcaseContext::StartShoot(const TrackPathZone *, const CareerShowcaseItem *item)
{
    if (item == nullptr)
        return;
    CareerSaveData &s = TheCareerSaveData;
    Flags[2] = 1;
    ItemKey = item->Key;
    TimeLimit = item->TimeLimit;
    Timed = TimeLimit > 0.0f ? 1 : 0;
    TimeLeft = Timed != 0 ? TimeLimit : 0.0f;
    if (s.IsResultPending())
        return;
    CareerEventEntry *entry = s.FindEventEntry(item->Key);
    if (entry == nullptr || (entry->Flags & 1) != 0)
        return;
    // Bit 0 marks that the item's message has been queued. A later shoot of the same item finds it
    // set and returns above, so the message goes out once per entry.
    entry->Flags |= 1;
    s.SetResultPending(true);
    s.SaveSelection();
    QueueCareerResultMessage();
}

void ShowcaseContext::Update(float dt)
{
    if (Flags[2] == 0 || Timed == 0)
        return;
    TimeLeft -= dt;
    if (TimeLeft < 0.0f)
        TimeLeft = 0.0f;
}

// Works on the ItemKey kept by StartShoot. If no item record is found, only the popup step is
// skipped; the entry is still marked completed.
void ShowcaseContext::Complete()
{
    CareerSaveData &s = TheCareerSaveData;
    if (const CareerShowcaseItem *item = FindShowcaseItem(ItemKey))
        HideMarkerPopup(WorldMapMarker{FindMarkerZone(item->ZoneKey), nullptr, nullptr, item, nullptr, 0});
    CareerEventEntry *entry = s.FindOrAddEventEntry(ItemKey);
    if (entry != nullptr)
    {
        entry->OfferState = CAREER_OFFER_OPEN;
        entry->ProgressState = CAREER_PROGRESS_COMPLETED;
    }
    s.RebuildMarkers();
    DestroyMinimap();
}

// Trigger 0 items open on entering any shop, Trigger 1 items only in the shop whose key they name.
// A null shop opens nothing.
void ShowcaseContext::OnShopEntered(const CareerShopRecord *shop)
{
    int count;
    const CareerShowcaseItem *items = Items(&count);
    for (int i = 0; shop != nullptr && items != nullptr && i < count; i++)
        if (items[i].Trigger == 0 || (items[i].Trigger == 1 && items[i].TriggerKey == shop->Key))
            OpenItem(items[i]);
}

// The event's entry must already test as completed, so the win has to be recorded before this is
// called.
void ShowcaseContext::OnEventWon(const CareerEventRecord *event)
{
    if (event == nullptr || !TheCareerSaveData.TestEventEntry(event->Key))
        return;
    int count;
    const CareerShowcaseItem *items = Items(&count);
    for (int i = 0; items != nullptr && i < count; i++)
        if (items[i].Trigger == 2 && items[i].TriggerKey == event->Key)
            OpenItem(items[i]);
}

void CareerSaveData::RefreshShowcaseRatings()
{
    const float reputation = GetCareerCarReputation();
    int count;
    const CareerShowcaseItem *items = Items(&count);
    int needed = 0;
    for (int i = 0; items != nullptr && i < count; i++)
    {
        const CareerShowcaseItem &item = items[i];
        if ((item.Kind != 2 && item.Kind != 4) || item.Stage != CurrentStage)
            continue;
        const int rating = GetShowcaseRatingIndex(item);
        CareerEventEntry *entry = FindEventEntry(item.Key);
        if (reputation >= item.Rating)
        {
            if (entry == nullptr)
            {
                // Sent only while the item has no entry. The entry is added right after, so later
                // refreshes don't send it again.
                Mailbox.OnKey((uint32_t)rating);
                entry = FindOrAddEventEntry(item.Key);
            }
            if (entry != nullptr)
                entry->OfferState = CAREER_OFFER_OPEN;
            TheCareerNotifier.RegisterShowcaseItem(item.Kind, item.SubjectKey, rating);
        }
        else
        {
            // An earlier offer is withdrawn when the reputation is below the item's rating. No
            // entry is created here, which keeps the first-time test above valid.
            if (entry != nullptr)
                entry->OfferState = CAREER_OFFER_NONE;
            // Keeps the highest rating index still missed: 3 and 5 give 5, and 0 means nothing is
            // missed.
            needed = rating > needed ? rating : needed;
        }
    }
    TheCareerNotifier.NeededRating = (uint8_t)needed;
}
