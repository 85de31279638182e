// The triggers that deliver the career's text messages, the mailbox notices and the zone
// messages' cash.
#include "fe/career/SMSMailbox.h"

#include "audio/AudioNotification.h"
#include "customization/magazines/CareerNotifier.h"
#include "fe/career/CareerDatabase.h"
#include "fe/career/CareerLookups.h"
#include "fe/career/CareerPlayer.h"
#include "fe/career/CareerSaveData.h"
#include "race/coordinator/RaceCoordinator.h"
#include "race/rules/RaceParameters.h"
#include "runstate/GameFlowLinks.h"
#include "world/paths/TrackPathManager.h"
#include "world/paths/TrackPathRecords.h"

#include <initializer_list>

enum
{
    SMS_NOTIFY_SOUND_EVENT = 11,  // entry 313 of the front-end sound table
    SMS_NOTIFY_SOUND_SCHEME = 16,
};

static const CareerSMSRecord *Messages(int *count)
{
    // The table belongs to the career database; entries keep pointers into it, and Find recognises
    // a message by that address.
    return (const CareerSMSRecord *)CareerDatabase::GetTable(BCHUNK_CAREER_SMS, count);
}

static bool HasKey(const CareerSMSRecord &message, uint32_t key)
{
    // Either value may match, so one message can wait for two different keys.
    return (uint32_t)message.Values[0] == key || (uint32_t)message.Values[1] == key;
}

// Every message of the trigger type that the test accepts, added.
template <typename Test>
static void AddMatching(SMSMailbox *mailbox, int type, Test test)
{
    int count = 0;
    const CareerSMSRecord *messages = Messages(&count);
    for (int i = 0; i < count; i++)
    {
        // The type is compared first, so the test reads Values just for messages of its own type.
        // Add refuses messages already present, which lets a trigger fire again and again without
        // duplicates.
        if (messages[i].TriggerType == type && test(messages[i]))
            mailbox->Add(&messages[i]);
    }
}

// A stage counter reached: the value's bits 16-31 name the stage, bits 0-15 the count.
static bool StageCountReached(const CareerSMSRecord &message, int type)
{
    const uint32_t value = (uint32_t)message.Values[0];
    const uint32_t stage = value >> 16;
    // The stage comes from the record, so it is checked before it indexes Stages. A value of
    // 0x00020005 means stage 2 and a count of 5.
    if (stage >= CAREER_STAGES)
        return false;
    const CareerStageProgress &progress = TheCareerSaveData.Stages[stage];
    const int wins = type == SMS_TRIGGER_SPONSOR_WINS ? progress.CountSponsorWins()
                     : type == SMS_TRIGGER_ZEZ_WINS   ? progress.CountZEZWins()
                                                      : progress.CountRegularWins();
    // At least, not equal: a message whose count was passed without a check is still delivered at
    // the next one.
    return wins >= (int)(value & 0xFFFFu);
}

void SMSMailbox::OnEventWon(uint32_t eventKey)
{
    // Messages tied to this event go in first, then those tied to stage counts. The counts are
    // read as they stand, so the win must already be in the stage progress for it to be included
    // here.
    AddMatching(this, SMS_TRIGGER_EVENT_WON, [eventKey](const CareerSMSRecord &m) { return HasKey(m, eventKey); });
    for (int type : {SMS_TRIGGER_SPONSOR_WINS, SMS_TRIGGER_ZEZ_WINS, SMS_TRIGGER_REGULAR_WINS})
        AddMatching(this, type, [type](const CareerSMSRecord &m) { return StageCountReached(m, type); });
}

void SMSMailbox::OnShopEntered(uint32_t shopKey)
{
    // Messages for any shop are added before those for this shop, and the entries keep that order
    // in the mailbox.
    AddMatching(this, SMS_TRIGGER_ANY_SHOP, [](const CareerSMSRecord &) { return true; });
    AddMatching(this, SMS_TRIGGER_SHOP, [shopKey](const CareerSMSRecord &m) { return HasKey(m, shopKey); });
}

// Free roam as the notices see it: the race running, the game flow racing, free-roam mode.
static bool IsInFreeRoam()
{
    // The null test must stay first, as the next term reads the coordinator's state.
    return TheRaceCoordinator != nullptr && TheRaceCoordinator->State == RCSTATE_RACE_IN_PROGRESS &&
           gGameFlowLinks.GetState() == GAME_FLOW_STATE_RACING && TheRaceParameters.GameMode == RACE_MODE_FREE_ROAM;
}

void SMSMailbox::OnPlayTime(float seconds)
{
    // Strictly less: a message with the value 60 is not added at 60.0 seconds but is at 60.5.
    AddMatching(this, SMS_TRIGGER_PLAY_TIME, [seconds](const CareerSMSRecord &m) { return (float)m.Values[0] < seconds; });
    bool waiting = false;
    for (int i = 0; i < Count && i < SMS_MAILBOX_ENTRIES; i++)
        waiting |= Entries[i].Message != nullptr && Entries[i].Message->NotifyAtOnce != 0 && Entries[i].Notified == 0;
    // When the moment is wrong the entries stay unnotified, so a later call tries again and the
    // notice is delayed rather than lost.
    if (waiting && IsInFreeRoam() && TheCareerSaveData.PreviousSelection.Shop == nullptr)
    {
        Notify();
        // One notice serves the whole group of waiting messages. Without this mark the next call
        // would find them waiting and announce them again.
        MarkNotified();
    }
}

void SMSMailbox::OnKey(uint32_t key)
{
    // Unlike HasKey, this compares the first value alone.
    AddMatching(this, SMS_TRIGGER_KEY, [key](const CareerSMSRecord &m) { return (uint32_t)m.Values[0] == key; });
}

void SMSMailbox::OnMarkerZone(uint32_t zoneKey)
{
    const CareerShowcaseItem *item = FindShowcaseItemAtZone(zoneKey);
    if (item == nullptr)
        return;
    const CareerEventEntry *entry = TheCareerSaveData.FindEventEntry(item->Key);
    // The zone leads to its showcase item and the item's key to the career's event entry. Messages
    // go out just while that event is on offer and not yet completed.
    if (entry == nullptr || entry->OfferState != CAREER_OFFER_OPEN || entry->ProgressState == CAREER_PROGRESS_COMPLETED)
        return;
    AddMatching(this, SMS_TRIGGER_MARKER_ZONE, [zoneKey](const CareerSMSRecord &m) { return HasKey(m, zoneKey); });
}

void SMSMailbox::OnRequest()
{
    AddMatching(this, SMS_TRIGGER_REQUEST, [](const CareerSMSRecord &) { return true; });
}

void SMSMailbox::OnStageBonus(bool flag)
{
    AddMatching(this, flag ? SMS_TRIGGER_BONUS_SET : SMS_TRIGGER_BONUS_CLEAR, [](const CareerSMSRecord &) { return true; });
}

// The first zone message of the zone's key; null when none.
static const CareerSMSRecord *FindZoneMessage(const TrackPathZone *zone)
{
    // IsZoneMessagePending and AddZoneMessage pass their zone on unchecked and rely on this test.
    if (zone == nullptr)
        return nullptr;
    int count = 0;
    const CareerSMSRecord *messages = Messages(&count);
    for (int i = 0; i < count; i++)
    {
        // The first match decides for the zone: once that message is in the mailbox, a later one
        // with the same key does not make the zone pending.
        if (messages[i].TriggerType == SMS_TRIGGER_ZONE && (uint32_t)messages[i].Values[0] == zone->Key)
            return &messages[i];
    }
    return nullptr;
}

bool SMSMailbox::IsZoneMessagePending(const TrackPathZone *zone) const
{
    const CareerSMSRecord *message = FindZoneMessage(zone);
    // A deleted message still counts as present, so deleting it does not make the zone pending
    // again.
    return message != nullptr && Find(message) < 0;
}

SMSMailboxEntry *SMSMailbox::AddZoneMessage(const TrackPathZone *zone)
{
    // A zone without a message gives null here, which Add turns away.
    return Add(FindZoneMessage(zone));
}

uint32_t SMSMailbox::MarkRead(SMSMailboxEntry *entry)
{
    if (entry == nullptr)
        return 0;
    if (entry->Read == 0)
    {
        entry->Read = 1;
        // Delete has already lowered the count for a deleted entry, so it must not drop a second
        // time.
        if (entry->Deleted == 0 && UnreadCount > 0)
            UnreadCount--;
    }
    // Reached for entries that were read before as well, so opening one again during the intro
    // also sets the flag.
    if (!CareerIntro::IsRunning())
        return 0;
    TheCareerSaveData.IntroMessageRead = 1;
    return entry->Message != nullptr ? gCareerLookups.GetSMSNameHash(entry->Message) : 0;
}

void SMSMailbox::NotifyQuiet(int carId)
{
    if (TheRaceCoordinator != nullptr)
        TheRaceCoordinator->QueueMessage(RCMSG_OPEN_INBOX, carId);
    // Cleared even when there is no coordinator to take the message.
    NewMessage = 0;
}

void SMSMailbox::Notify()
{
    NotifyQuiet(GetCareerPlayerCarId());
    const int sound = GetFrontEndSoundId(SMS_NOTIFY_SOUND_EVENT, SMS_NOTIFY_SOUND_SCHEME);
    // -1 stands for no sound; the inbox notice has been queued by then either way.
    if (sound != -1)
        PlayFrontEndSound(sound);
}

void CareerSaveData::OnRequestMessages()
{
    Mailbox.OnRequest();
}

void CareerSaveData::OnZoneEntered(const TrackPathZone *zone)
{
    // Null covers both a zone without a message and one whose message was delivered before.
    // Returning then is what keeps the cash from being paid again each time the zone is entered.
    const SMSMailboxEntry *entry = Mailbox.AddZoneMessage(zone);
    if (entry == nullptr)
        return;
    // A message's cash is paid as it stands only when positive: the cash never goes below 0.
    if (entry->Message->Values[1] > 0)
        AddCash(entry->Message->Values[1]);
    // The message just added is no longer pending, so the list is rebuilt without its zone.
    RefreshZoneMessageZones();
}

void CareerSaveData::RefreshZoneMessageZones()
{
    // Cleared first, so the slots the scan below does not fill are null and hold no zone from the
    // last refresh.
    for (const TrackPathZone *&zone : MessageZones)
        zone = nullptr;
    int used = 0;
    const uint32_t mask = 1u << ZONE_SMS_TRIGGER;
    // Each search resumes from the zone found last. The scan stops when the list is full, so
    // further pending zones wait for a later refresh.
    for (const TrackPathZone *zone = TheTrackPathManager.FindNextZoneOfTypes(nullptr, mask, nullptr);
         zone != nullptr && used < CAREER_MESSAGE_ZONES; zone = TheTrackPathManager.FindNextZoneOfTypes(nullptr, mask, zone))
    {
        if (Mailbox.IsZoneMessagePending(zone))
            MessageZones[used++] = zone;
    }
}

// The current stage's tasks of a condition whose threshold is the value, their messages sent; a
// magazine or showcase task's item registered with the notifier.
static void SendTaskMessages(int condition, int threshold)
{
    CareerSaveData &career = TheCareerSaveData;
    int count = 0;
    const CareerTaskRecord *tasks = (const CareerTaskRecord *)CareerDatabase::GetTable(BCHUNK_CAREER_TASKS, &count);
    for (int i = 0; i < count; i++)
    {
        const CareerTaskRecord &task = tasks[i];
        // The threshold must be met exactly: a task with threshold 3 is sent at a count of 3 and
        // not at 4, so this has to run after each step of the counter.
        if (task.Stage != career.CurrentStage || task.Condition != condition || task.Threshold != threshold)
            continue;
        career.Mailbox.AddTaskMessage(&task);
        // The result of AddTaskMessage is not looked at, so the item is registered even when the
        // message was already in the mailbox.
        if (task.MessageKind != 3 && task.MessageKind != 4)
            continue;
        const CareerShowcaseItem *item = FindShowcaseItem(task.ShowcaseKey);
        if (item != nullptr)
            TheCareerNotifier.RegisterShowcaseItem(item->Kind, item->SubjectKey, GetShowcaseRatingIndex(*item));
    }
}

void CareerSaveData::SendStageBonusTaskMessages(bool flag)
{
    // A false flag sends nothing. The stage is range-checked because it indexes Stages; condition
    // 2 tasks compare their threshold with the bonus counter.
    if (flag && CurrentStage >= 0 && CurrentStage < CAREER_STAGES)
        SendTaskMessages(2, Stages[CurrentStage].BonusCounter);
}

void CareerSaveData::SendWinTaskMessages()
{
    if (CurrentStage >= 0 && CurrentStage < CAREER_STAGES)
        SendTaskMessages(0, Stages[CurrentStage].CountRegularWins());
}
