/*
 * Turns career and shop events into audio notifications and runs a small schedule of delayed
 * follow-ups. HandleEvent remaps an event by the state of the current career event, applies the
 * hourly gate and posts it; first-time events and the two Schedule methods also fill slots. Update
 * advances CurrentTime by play time, counts the slots down and hands one due slot to
 * HandleScheduled. Event kinds 0..27 and slot kinds 1..15 are separate numberings: event kind 4
 * posts a notification, slot kind 4 plays a cue and sends a message.
 */
#include "customization/magazines/CareerNotifier.h"

#include "audio/AudioNotification.h"
#include "base/StringHash.h"
#include "base/Timer.h"
#include "base/WorldTime.h"
#include "customization/CustomizationLinks.h"
#include "customization/magazines/SpeechCue.h"
#include "feng/FEDatabase.h"

#include <cstdint>

#include "runstate/FrameClock.h"

#include <cmath>
#include <cstring>

CareerNotifier TheCareerNotifier;

enum
{
    NOTIFY_GROUP_CAREER = 32,
    NOTIFY_GROUP_SHOP = 16,
    KIND_INTRO = 17,
    KIND_FIRST_SHOP = 4,
};

// The notification bit of each kind; kinds 0..18 go to group 32, 19..27 to group 16.
static const uint32_t sKindBits[CAREER_NOTIFY_KINDS] = {
    0x400000, 0x800000, 8,       16,       32,       64,        128,      256,       1024, 2048,
    8192,     0x4000,   0x8000,  0x10000,  0x20000,  0x40000,   0x80000,  0x100000,  0x2000000,
    1,        2,        4,       8,        16,       32,        64,       128,       256,
};

static const int sCategoryKinds[9] = {16, 12, 9, 7, 13, 10, 3, 6, 11};
static const int sTuningKinds[7] = {19, 20, 24, 25, 21, 22, 23};

// The group must travel with the bit, because the groups reuse values: bit 8 is kind 2 in group 32
// and kind 22 in group 16. With no audio sink the post is dropped, yet HandleEvent still stamps
// its gate and returns true.
static void Deliver(uint32_t bit, int group, bool first)
{
    AudioNotification *notification = GetAudioNotification();
    if (notification == nullptr)
        return;
    if (first)
        notification->Notify(2, 1, bit, group);
    else
        notification->NotifyGroup(bit, group);
}

int CareerNotifier::AddToFreeSlot(int delay, int kind, int argument)
{
    for (int i = 0; i < CAREER_NOTIFY_SLOTS; i++)
    {
        if (Slots[i].Delay == 0)
        {
            Slots[i] = {delay, kind, argument};
            return i;
        }
    }
    return -1;
}

int CareerNotifier::FindSlot(int kind) const
{
    for (int i = 0; i < CAREER_NOTIFY_SLOTS; i++)
    {
        if (Slots[i].Delay != 0 && Slots[i].Kind == kind)
            return i;
    }
    return -1;
}

bool CareerNotifier::HandleEvent(int kind)
{
    if (kind < 0 || kind >= CAREER_NOTIFY_KINDS || !TheFEDatabase.IsCareerMode())
        return false;
    if (kind == KIND_INTRO)
        IntroFlag = 1;
    CareerEventFacts event = {};
    if (gCustomizationLinks.GetCurrentCareerEvent(&event))
    {
        IntroFlag = event.IntroDone == 0 ? 1 : 0;
        if (event.MegaLowClass && kind == 1)
            kind = 0;
    }
    // Remapping precedes the kind 2 step below, so a kind 2 that arrives during the intro does not
    // enable the showcase. Kind 0 is not remapped, so a CC_MEGALOW event keeps its own
    // notification.
    if (IntroFlag && (kind == 1 || kind == 2 || kind == 18))
        kind = KIND_INTRO;
    // The first intro skips the gate and returns before LastPost is stamped. Its follow-ups come
    // after 1 s (4000 ticks) and 30 s (120000 ticks).
    if (kind == KIND_INTRO && !FirstKind17Done)
    {
        FirstKind17Done = 1;
        Deliver(0x100000, NOTIFY_GROUP_SHOP, true);
        AddToFreeSlot(4000, 6, 0);
        AddToFreeSlot(120000, 10, 0);
        return true;
    }
    if (kind == KIND_FIRST_SHOP && !FirstKind4Done)
    {
        FirstKind4Done = 1;
        Deliver(0x1000000, NOTIFY_GROUP_CAREER, true);
        AddToFreeSlot(4000, KIND_FIRST_SHOP, 0);
        return true;
    }
    if (kind == 2)
    {
        Kind2Seen = 1;
        ShowcaseEnabled = 1;
    }
    const Timer last(LastPost[kind]);
    // CurrentTime follows play time, so this is an hour of play. A kind posted at tick 1000 is
    // refused up to and including tick 14401000.
    if (last.IsSet() && CurrentTime - last.Ticks <= CAREER_NOTIFY_GATE_TICKS)
        return false;
    uint32_t bit = sKindBits[kind];
    // Kinds 0 and 1 send their table bit once; later posts send bit 1 instead.
    if ((kind == 0 || kind == 1) && last.IsSet())
        bit = 1;
    const bool career = kind <= 18;
    Deliver(bit, career ? NOTIFY_GROUP_CAREER : NOTIFY_GROUP_SHOP, career);
    LastPost[kind] = CurrentTime;
    return true;
}

bool CareerNotifier::RecordCategoryVisit(int category)
{
    return category >= 0 && category < 9 && HandleEvent(sCategoryKinds[category]);
}

bool CareerNotifier::RecordTuningVisit(int category)
{
    return category >= 0 && category < 7 && HandleEvent(sTuningKinds[category]);
}

int CareerNotifier::ScheduleForEvent(const CareerEventFacts &event)
{
    if (event.NameHash != bStringHash("DDAY_EVENT_A"))
        return -1;
    // Slot kind 2 falls due after 15 s and kind 3 after 40 s; a kind still pending is not queued
    // twice.
    if (FindSlot(2) < 0)
        AddToFreeSlot(60000, 2, 0);
    const int slot = FindSlot(3);
    return slot >= 0 ? slot : AddToFreeSlot(160000, 3, 0);
}

void CareerNotifier::ScheduleAfterEvent(const CareerEventFacts &event, bool flag)
{
    // The decimal key equals 0x1BCB7AB0, so these are the same three keys as in sStoryKeys.
    if ((event.NameHash == 466320048u || event.NameHash == 0xCA207583u || event.NameHash == 0xCA207584u) &&
        FindSlot(1) < 0)
        AddToFreeSlot(4000, 1, 0);
    // Set before the stage test below, so this event does not itself queue slot kind 5.
    if (event.NameHash == bStringHash("DDAY_EVENT_A"))
    {
        State = 3;
        DDayDone = 1;
    }
    if (event.Byte52 == 0 || !flag)
        return;
    if (event.Stage == 1 && !DDayDone)
        AddToFreeSlot(4000, 5, 0);
    if (event.IsStageFinal && event.Stage != 5)
        AddToFreeSlot(4000, 7, 0);
}

// Adds the ticks since the stamp to the total; an unset stamp (0 or 0x7FFFFFFF) only starts.
static void RunClock(int32_t now, int32_t &stamp, int32_t &total)
{
    if (Timer(stamp).IsSet())
    {
        const int32_t elapsed = now - stamp;
        if (elapsed > 0)
            total += elapsed;
    }
    stamp = now;
}

void CareerNotifier::Update(float playTime, int stage, uint32_t neighbourhood)
{
    RunClock(gWorldTime.Ticks4000, WorldStamp, WorldTotal);
    RunClock(TheFrameClock.RealTime4000, RealStamp, RealTotal);
    int32_t step = 0;
    if (playTime > 0.0f)
    {
        // Beyond about 6 days of play the ticks would leave 32 bits: the schedule stands still.
        const float ticks = std::round(playTime * 4000.0f);
        // The step is the difference from the last play time. If play time drops from 100 s to 20
        // s, the step is 0 and counting resumes from tick 80000.
        const int32_t now = ticks < 2147483647.0f ? (int32_t)ticks : LastPlayTicks;
        step = now - LastPlayTicks;
        LastPlayTicks = now;
        if (step < 0)
            step = 0;
    }
    CurrentTime += step;
    int lowest = -1;
    for (int i = 0; i < CAREER_NOTIFY_SLOTS; i++)
    {
        CareerScheduleSlot &slot = Slots[i];
        if (slot.Kind == 0 && slot.Delay == 0)
            continue;
        // The delay saturates at the lowest value, as wrapping would turn a long overdue slot into
        // one far in the future.
        slot.Delay = slot.Delay < INT32_MIN + step ? INT32_MIN : slot.Delay - step;
        if (lowest < 0 || slot.Delay < Slots[lowest].Delay)
            lowest = i;
    }
    if (lowest >= 0 && Slots[lowest].Delay < 1 && IsSpeechIdle())
    {
        // Copied and freed before the call, so the handler runs with the slot already available.
        const CareerScheduleSlot fired = Slots[lowest];
        Slots[lowest] = CareerScheduleSlot{};
        HandleScheduled(fired.Kind, fired.Argument);
    }
    if (stage > 1)
        AnnounceNeighbourhood(neighbourhood);
    if (PendingPost != 0)
    {
        // A post that meets a suspension is discarded, not kept for later.
        if (Suspended == 0)
        {
            ApplyListCue(15, PendingCue);
            PendingCue = 0;
        }
        PendingPost = 0;
    }
}
