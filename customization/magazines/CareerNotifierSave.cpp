/*
 * Converts the notifier to and from a fixed block of bytes in the saved career. The writer and the
 * reader walk the same fields in the same order with no tags between them, so a change to one must
 * be made in the other and in the size sum below. The reader also brings values back into the
 * ranges the notifier relies on. Clocks, hourly gates and the pending front-end post are not part
 * of the block.
 */
#include "customization/magazines/CareerNotifierSave.h"

#include "cars/garage/SaveBytes.h"
#include "customization/magazines/CareerNotifier.h"

#include <cstring>

// Flags, schedule, announced stage, story cues to the sponsor cue, subjects and their count, showcase
// flags and ratings, the needed rating, the garage and first cues, the pending showcase.
static_assert(6 + CAREER_NOTIFY_SLOTS * 12 + 4 + 3 + 1 + 4 + 1 + 1 + CAREER_NOTIFY_SUBJECTS * 4 + 1 + 1 + 1 +
                      CAREER_NOTIFY_RATINGS + 1 + 1 + 1 + 4 ==
                  CAREER_NOTIFIER_SAVED_USED,
              "saved layout");
static_assert(CAREER_NOTIFIER_SAVED_USED <= CAREER_NOTIFIER_SAVED_BYTES, "saved layout");

enum
{
    SCHEDULED_KIND_FIRST = 1,
    SCHEDULED_KIND_LAST = 15,
    STAGE_ANNOUNCEMENT_LAST = 3,
};

static void WriteFlags(SaveWriter *w, const uint8_t *flags, int count)
{
    for (int i = 0; i < count; i++)
        w->Byte(flags[i] != 0 ? 1 : 0);
}

static void ReadFlags(SaveReader *r, uint8_t *flags, int count)
{
    for (int i = 0; i < count; i++)
        flags[i] = r->Byte() != 0 ? 1 : 0;
}

static uint8_t ReadFlag(SaveReader *r)
{
    uint8_t flag = 0;
    ReadFlags(r, &flag, 1);
    return flag;
}

void WriteCareerNotifierSaved(const CareerNotifier &n, uint8_t *out)
{
    // The whole block is zeroed first, so bytes beyond the used layout have a fixed value; `out`
    // must have room for CAREER_NOTIFIER_SAVED_BYTES.
    memset(out, 0, CAREER_NOTIFIER_SAVED_BYTES);
    SaveWriter w(out);
    const uint8_t flags[6] = {n.FirstKind4Done, n.FirstKind17Done, n.IntroFlag, n.Kind2Seen, n.State, n.DDayDone};
    // Written raw because State holds 3 after the story event, which WriteFlags would reduce to 1.
    w.Bytes(flags, sizeof(flags));
    for (const CareerScheduleSlot &slot : n.Slots)
    {
        w.Word((uint32_t)slot.Delay);
        w.Word((uint32_t)slot.Kind);
        w.Word((uint32_t)slot.Argument);
    }
    w.Word((uint32_t)n.LastAnnouncedStage);
    WriteFlags(&w, n.StoryCueDone, 3);
    WriteFlags(&w, &n.CuePosted, 1);
    w.Word((uint32_t)n.StageAnnouncement);
    WriteFlags(&w, &n.SponsorCue, 1);
    WriteFlags(&w, &n.SponsorCueDone, 1);
    // All 64 entries are written whatever the count, which keeps the later fields at fixed
    // offsets.
    w.Words(n.AnnouncedSubjects, CAREER_NOTIFY_SUBJECTS);
    w.Byte(n.AnnouncedCount);
    WriteFlags(&w, &n.ShowcaseEnabled, 1);
    WriteFlags(&w, &n.ShowcaseSeen, 1);
    WriteFlags(&w, n.RatingFlags, CAREER_NOTIFY_RATINGS);
    w.Byte(n.NeededRating);
    WriteFlags(&w, &n.GarageCueDone, 1);
    WriteFlags(&w, &n.FirstCueDone, 1);
    w.Word((uint32_t)n.PendingShowcase);
}

void ReadCareerNotifierSaved(CareerNotifier *notifier, const uint8_t *in)
{
    // Read into a fresh notifier that replaces the target at the end, so unsaved members such as
    // CurrentTime and LastPost take their defaults.
    CareerNotifier n;
    SaveReader r(in);
    // The story state byte counts (3 after the first story event); the others are flags.
    n.FirstKind4Done = ReadFlag(&r);
    n.FirstKind17Done = ReadFlag(&r);
    n.IntroFlag = ReadFlag(&r);
    n.Kind2Seen = ReadFlag(&r);
    n.State = r.Byte();
    n.DDayDone = ReadFlag(&r);
    for (CareerScheduleSlot &slot : n.Slots)
    {
        const int32_t delay = (int32_t)r.Word();
        // Limits the delay to an hour either way: 20000000 becomes 14400000, and -20000000 becomes
        // -14400000.
        slot.Delay = delay < -CAREER_NOTIFY_DELAY_LIMIT ? -CAREER_NOTIFY_DELAY_LIMIT
                     : delay > CAREER_NOTIFY_DELAY_LIMIT ? CAREER_NOTIFY_DELAY_LIMIT
                                                         : delay;
        slot.Kind = (int32_t)r.Word();
        slot.Argument = (int32_t)r.Word();
        // Tested after all three words are read, so a rejected slot does not shift the reader.
        // Empty slots, with kind 0, also pass through here.
        if (slot.Kind < SCHEDULED_KIND_FIRST || slot.Kind > SCHEDULED_KIND_LAST)
            slot = CareerScheduleSlot{};
    }
    const int32_t announced = (int32_t)r.Word();
    n.LastAnnouncedStage = announced < 0 ? 0 : announced;
    ReadFlags(&r, n.StoryCueDone, 3);
    n.CuePosted = ReadFlag(&r);
    const int32_t stage = (int32_t)r.Word();
    // HandleScheduled indexes its four stage cues with this counter, so it must stay within 0..3.
    n.StageAnnouncement = stage < 0 ? 0 : stage > STAGE_ANNOUNCEMENT_LAST ? STAGE_ANNOUNCEMENT_LAST : stage;
    n.SponsorCue = ReadFlag(&r);
    n.SponsorCueDone = ReadFlag(&r);
    r.Words(n.AnnouncedSubjects, CAREER_NOTIFY_SUBJECTS);
    const uint8_t count = r.Byte();
    // The count is saved after the subjects, so the full array is read first and the count is then
    // held to its 64 entries.
    n.AnnouncedCount = count > CAREER_NOTIFY_SUBJECTS ? (uint8_t)CAREER_NOTIFY_SUBJECTS : count;
    n.ShowcaseEnabled = ReadFlag(&r);
    n.ShowcaseSeen = ReadFlag(&r);
    ReadFlags(&r, n.RatingFlags, CAREER_NOTIFY_RATINGS);
    n.NeededRating = r.Byte();
    n.GarageCueDone = ReadFlag(&r);
    n.FirstCueDone = ReadFlag(&r);
    n.PendingShowcase = (int32_t)r.Word();
    *notifier = n;
}
