/*
 * Keeps the one global career record and its basic operations: a fresh start, the exchange with
 * the profile's block, event entries, cash, the marker selection and part purchases. Event entries
 * are found by searching the first NumEntries places, and new ones are appended there. The
 * notifier lives in a global of its own and reaches the block only through NotifierSaved, so
 * KeepNotifier has to run before WriteBlock, while ReadBlock hands the bytes back itself.
 */
#include "fe/career/CareerSaveData.h"

#include "customization/magazines/CareerNotifier.h"
#include "customization/magazines/CareerNotifierSave.h"
#include "fe/career/CareerLookups.h"
#include "fe/career/CareerSaveBlock.h"
#include "fe/career/CareerUnlocks.h"
#include "feng/FEDatabase.h"

#include <cstring>

CareerSaveData TheCareerSaveData;

static const float RESET_POSITION[3] = {-926.0f, 408.0f, 0.0f};
static const uint16_t RESET_HEADING = 0x8000;
static const float RESET_INVITATION_TIME = 30.0f;

uint8_t *CareerSaveData::WriteBlock(uint8_t *buffer) const
{
    return WriteCareerSaveBlock(*this, buffer);
}

static_assert((int)CAREER_NOTIFIER_SAVE_SIZE == (int)CAREER_NOTIFIER_SAVED_BYTES, "the notifier's saved part");

// The notifier takes its saved part from the loaded career; its run-time fields start afresh. The
// intro's state follows from what the save keeps of it (CareerIntro::RestoreLoaded).
const uint8_t *CareerSaveData::ReadBlock(const uint8_t *buffer, int length)
{
    const uint8_t *end = ReadCareerSaveBlock(this, buffer, length);
    // After a refused block the notifier and the intro stay as they were. Otherwise both are
    // restored last, because they draw on the notifier bytes and the mailbox just read.
    if (end != nullptr)
    {
        ReadCareerNotifierSaved(&TheCareerNotifier, NotifierSaved);
        CareerIntro::RestoreLoaded(this);
    }
    return end;
}

void CareerSaveData::KeepNotifier()
{
    // WriteBlock copies NotifierSaved as it stands; without this step the block would carry the
    // bytes of the last load, reset or keep.
    WriteCareerNotifierSaved(TheCareerNotifier, NotifierSaved);
}

// A fresh career, in the order the career's reset has always taken.
void CareerSaveData::Reset(bool recreateSlots)
{
    ResultPending = 0;
    PlayTime = -1.0f;
    ClearSelectionCopy();
    NumEntries = 0;
    memset(Entries, 0, sizeof(Entries));
    Encounters.InvitationTime = RESET_INVITATION_TIME;
    Showcase = ShowcaseContext{};
    // The zeroed context has state 0, but idle is -1, so the state is set after the assignment.
    Showcase.State = -1;
    Mailbox = SMSMailbox{};
    TheCareerNotifier = CareerNotifier();
    memset(NotifierSaved, 0, sizeof(NotifierSaved));
    const int startingCash = gCareerLookups.GetStartingCash();
    Cash = startingCash > 0 ? startingCash : 0;
    memset(CareerFlags, 0, sizeof(CareerFlags));
    if (recreateSlots)
        TheFEDatabase.Profiles[0].Garage.InitCareerSlots();
    for (int i = 0; i < CAREER_STAGES; i++)
        Stages[i].Init(i);
    CurrentStage = 0;
    memset(ActiveTasks, 0, sizeof(ActiveTasks));
    memset(OfferedEvents, 0, sizeof(OfferedEvents));
    memset(OfferCounts, 0, sizeof(OfferCounts));
    RacesEngaged = 0;
    memset(StageFlags, 1, sizeof(StageFlags));
    memcpy(Position, RESET_POSITION, sizeof(Position));
    Heading = RESET_HEADING;
    PositionValid = 1;
    memset(PickupTaken, 0, sizeof(PickupTaken));
    PauseExitStored = 0;
    // This has to follow the memset of CareerFlags above, which would clear it again.
    CareerFlags[3] = 1;
    IntroState = 0;
    IntroMessageRead = 0;
    IntroFlag2 = 0;
}

const CareerEventEntry *CareerSaveData::FindEventEntry(uint32_t key) const
{
    // Only the counted entries are searched; places beyond NumEntries are not in use, whatever
    // they hold.
    for (int i = 0; i < NumEntries; i++)
    {
        if (Entries[i].Key == key)
            return &Entries[i];
    }
    return nullptr;
}

CareerEventEntry *CareerSaveData::FindEventEntry(uint32_t key)
{
    // The const overload does the search; casting the const away is allowed because this object is
    // not const here.
    return const_cast<CareerEventEntry *>(static_cast<const CareerSaveData *>(this)->FindEventEntry(key));
}

CareerEventEntry *CareerSaveData::FindOrAddEventEntry(uint32_t key)
{
    CareerEventEntry *entry = FindEventEntry(key);
    // One return serves two cases: the entry found, or null when the key is new and the table is
    // full.
    if (entry != nullptr || NumEntries >= CAREER_EVENT_ENTRIES)
        return entry;
    // With 383 entries in use, the new one takes index 383 and the count becomes 384; the next new
    // key gets null.
    entry = &Entries[NumEntries++];
    *entry = CareerEventEntry{};
    entry->Key = key;
    return entry;
}

bool CareerSaveData::TestEventEntry(uint32_t key) const
{
    const CareerEventEntry *entry = FindEventEntry(key);
    return entry != nullptr && entry->ProgressState == CAREER_PROGRESS_COMPLETED;
}

int CareerSaveData::AddCash(int amount)
{
    Cash += amount;
    if (Cash < 0)
        Cash = 0;
    // The amount asked for is returned, not the change made: with 100 in cash, -250 leaves 0 and
    // returns -250.
    return amount;
}

void CareerSaveData::SaveSelection()
{
    // The values follow the field order of CareerSelection: zone, event, shop, item, task.
    PreviousSelection = {SelectedZone, SelectedEvent, SelectedShop, SelectedItem, SelectedTask};
}

void CareerSaveData::ClearSelection()
{
    // The item is compared with the showcase before its pointer is cleared below; afterwards its
    // key could no longer be asked for.
    if (SelectedItem != nullptr && gCareerLookups.GetShowcaseItemKey(SelectedItem) == Showcase.ItemKey)
        Showcase.Flags[2] = 0;
    SelectedZone = nullptr;
    SelectedEvent = nullptr;
    SelectedShop = nullptr;
    SelectedItem = nullptr;
    SelectedTask = nullptr;
}

void CareerSaveData::ClearSelectionCopy()
{
    PreviousSelection.Zone = nullptr;
    PreviousSelection.Event = nullptr;
    PreviousSelection.Shop = nullptr;
    PreviousSelection.Item = nullptr;
}

void CareerSaveData::BuyPart(int slot, const CarPart *part)
{
    if (part == nullptr)
        return;
    const int price = GetPartUnlockValue(slot, part);
    // Comparing before subtracting keeps the cash from going negative: 500 against a price of 800
    // leaves 0, while the car's spent total below still grows by the full 800.
    Cash = Cash > price ? Cash - price : 0;
    GarageCarRecord *car = GetCurrentCareerCar();
    if (car == nullptr)
        return;
    car->MarkPartOwned(slot, part);
    car->Purchases.MoneySpent += price;
}

bool CareerSaveData::GetStartPlacement(CareerStartPlacement *out) const
{
    // Without a kept position the output is left untouched, so the caller must look at the result
    // first.
    if (PositionValid == 0)
        return false;
    out->Set = 1;
    memcpy(out->Position, Position, sizeof(Position));
    out->Heading = (int16_t)Heading;
    return true;
}
