/*
 * Turns the career record into a block of fixed length and back. The writer and the reader walk
 * the same fields in the same order with nothing in the block to mark them, so a change to one
 * needs the same change in the other, in the size sums and in the offsets of the fault check.
 * Pointers to database records are saved as hashes, keys or numbers through gCareerLookups, which
 * must be filled before a block is written or read. CareerSaveBlockFault looks at a few fields in
 * place and needs no career record, so a block can be refused before anything is loaded from it.
 */
#include "fe/career/CareerSaveBlock.h"

#include "cars/garage/SaveBytes.h"
#include "fe/career/CareerLookups.h"
#include "fe/career/CareerSaveData.h"

#include <cmath>
#include <cstdio>
#include <cstring>

// The block's size, piece by piece: stages, cash to entry count, entries, flags to pickups,
// mailbox and its counts, stage flags, notifier and story event.
static_assert(8 * 257 + 19 + 384 * 8 + 285 + 256 * 20 + 9 + 16 + 400 + 4 == CAREER_SAVE_BLOCK_SIZE, "block layout");

// The low byte goes first: 0x8000 is written as 00 80.
static void WriteHalf(SaveWriter *w, uint16_t value)
{
    w->Byte((uint8_t)value);
    w->Byte((uint8_t)(value >> 8));
}

static uint16_t ReadHalf(SaveReader *r)
{
    // The low byte is read in a statement of its own because C++ does not fix the order in which
    // the operands of | are evaluated; two reads in one expression could swap the bytes.
    const uint16_t low = r->Byte();
    return (uint16_t)(low | (r->Byte() << 8));
}

// One stage takes 257 bytes: 55 key words (220), three counters and sums (12), five sponsors (20),
// the complete byte and the stage number (4).
static void WriteStage(SaveWriter *w, const CareerStageProgress &stage)
{
    w->Words(stage.RegularRaces, CAREER_STAGE_REGULAR_RACES);
    w->Words(stage.SponsorRaces, CAREER_STAGE_SPONSOR_RACES);
    w->Words(stage.ZezRaces, CAREER_STAGE_ZEZ_RACES);
    w->Words(stage.FurtherWords, CAREER_STAGE_FURTHER_WORDS);
    w->Word((uint32_t)stage.BonusCounter);
    w->Float(stage.ScoreSum);
    w->Word((uint32_t)stage.ScoreCount);
    // All five places are written, an empty one as 0, so that the stage keeps its length.
    for (const SponsorRecord *sponsor : stage.Sponsors)
        w->Word(sponsor != nullptr ? gCareerLookups.GetSponsorNameHash(sponsor) : 0);
    w->Byte(stage.Complete);
    w->Word(stage.Stage != nullptr ? (uint32_t)gCareerLookups.GetStageNumber(stage.Stage) : 0);
}

static void ReadStage(SaveReader *r, CareerStageProgress *stage)
{
    r->Words(stage->RegularRaces, CAREER_STAGE_REGULAR_RACES);
    r->Words(stage->SponsorRaces, CAREER_STAGE_SPONSOR_RACES);
    r->Words(stage->ZezRaces, CAREER_STAGE_ZEZ_RACES);
    r->Words(stage->FurtherWords, CAREER_STAGE_FURTHER_WORDS);
    stage->BonusCounter = (int32_t)r->Word();
    stage->ScoreSum = r->Float();
    stage->ScoreCount = (int32_t)r->Word();
    // The loop variable is a reference to the pointer, so the record found lands in the stage's
    // own array.
    for (const SponsorRecord *&sponsor : stage->Sponsors)
        sponsor = gCareerLookups.FindSponsorByName(r->Word());
    stage->Complete = r->Byte();
    stage->Stage = gCareerLookups.FindStageRecord((int32_t)r->Word());
}

// One entry takes 20 bytes: the message hash, four flag bytes and three key words.
static void WriteMailboxEntry(SaveWriter *w, const SMSMailboxEntry &entry)
{
    w->Word(entry.Message != nullptr ? gCareerLookups.GetSMSNameHash(entry.Message) : 0);
    w->Byte(entry.Read);
    w->Byte(entry.Notified);
    w->Byte(entry.Deleted);
    w->Byte(entry.Archived);
    w->Word((uint32_t)entry.BodyKey);
    w->Word((uint32_t)entry.ArgumentKey);
    w->Word((uint32_t)entry.SubjectKey);
}

// Reads the saved mailbox: entries whose message the database no longer has are dropped and the
// rest packed to the front in order; the saved counts give way to those of the kept entries.
static void ReadMailbox(SaveReader *r, SMSMailbox *mailbox)
{
    SMSMailbox &m = *mailbox;
    // The kept entries may fill fewer places than before, so the old ones are wiped first.
    memset(m.Entries, 0, sizeof(m.Entries));
    m.Count = 0;
    m.UnreadCount = 0;
    for (int i = 0; i < CAREER_MAILBOX_ENTRIES; i++)
    {
        SMSMailboxEntry entry = {};
        entry.Message = gCareerLookups.FindSMSRecordByName(r->Word());
        entry.Read = r->Byte();
        entry.Notified = r->Byte();
        entry.Deleted = r->Byte();
        entry.Archived = r->Byte();
        entry.BodyKey = (int32_t)r->Word();
        entry.ArgumentKey = (int32_t)r->Word();
        entry.SubjectKey = (int32_t)r->Word();
        // The test waits until all 20 bytes are read; skipping earlier would leave the reader
        // inside this entry and shift everything after it.
        if (entry.Message == nullptr)
            continue;
        // An archived entry still counts as unread as long as it is neither read nor deleted.
        if (entry.Read == 0 && entry.Deleted == 0)
            m.UnreadCount++;
        // Count never runs ahead of i. If only entry 1 is dropped, entry 2 moves to place 1.
        m.Entries[m.Count++] = entry;
    }
    r->Word(); // the saved count and unread count are recomputed above
    r->Word();
    m.NewMessage = r->Byte();
}

// No length is passed, so the buffer must have room for CAREER_SAVE_BLOCK_SIZE bytes.
uint8_t *WriteCareerSaveBlock(const CareerSaveData &s, uint8_t *buffer)
{
    SaveWriter w(buffer);
    for (const CareerStageProgress &stage : s.Stages)
        WriteStage(&w, stage);
    w.Word((uint32_t)s.Cash);
    w.Byte(s.StoryShopEntered);
    w.Word((uint32_t)s.RacesEngaged);
    // The four career flags are split in the block: 2 and 3 stand here, 0 and 1 after the entries.
    w.Byte(s.CareerFlags[2]);
    w.Byte(s.CareerFlags[3]);
    w.Word((uint32_t)s.CurrentStage);
    w.Word((uint32_t)s.NumEntries);
    // All 384 entries are written whatever NumEntries says. This keeps the fields after them at
    // fixed offsets, which the fault check relies on.
    for (const CareerEventEntry &entry : s.Entries)
    {
        w.Word(entry.Key);
        w.Byte(entry.OfferState);
        w.Byte(entry.Flags);
        w.Byte(entry.ProgressState);
        w.Byte(entry.Spare);
    }
    w.Byte(s.CareerFlags[0]);
    w.Byte(s.CareerFlags[1]);
    w.Word(s.CareerCarSlot);
    w.Byte(s.PositionValid);
    for (const float coordinate : s.Position)
        w.Float(coordinate);
    w.Word((uint32_t)s.PositionSpare);
    WriteHalf(&w, s.Heading);
    w.Float(s.PlayTime);
    w.Bytes(s.PickupTaken, sizeof(s.PickupTaken));
    for (const SMSMailboxEntry &entry : s.Mailbox.Entries)
        WriteMailboxEntry(&w, entry);
    w.Word((uint32_t)s.Mailbox.Count);
    w.Word((uint32_t)s.Mailbox.UnreadCount);
    w.Byte(s.Mailbox.NewMessage);
    w.Bytes(s.StageFlags, sizeof(s.StageFlags));
    w.Bytes(s.NotifierSaved, sizeof(s.NotifierSaved));
    // The story event is saved by its key, with 0 for none.
    w.Word(s.StoryEvent != nullptr ? gCareerLookups.GetEventKey(s.StoryEvent) : 0);
    return w.At;
}

const uint8_t *ReadCareerSaveBlock(CareerSaveData *save, const uint8_t *buffer, int length)
{
    CareerSaveData &s = *save;
    // This check comes before the first assignment, so a refused buffer leaves the career as it
    // was.
    if (buffer == nullptr || length < CAREER_SAVE_BLOCK_SIZE)
        return nullptr;
    SaveReader r(buffer);
    for (CareerStageProgress &stage : s.Stages)
        ReadStage(&r, &stage);
    const int32_t cash = (int32_t)r.Word();
    // The record's cash is never negative, so a negative saved value becomes 0.
    s.Cash = cash < 0 ? 0 : cash;
    s.StoryShopEntered = r.Byte();
    s.RacesEngaged = (int32_t)r.Word();
    s.CareerFlags[2] = r.Byte();
    s.CareerFlags[3] = r.Byte();
    const int32_t stage = (int32_t)r.Word();
    // The stage is used as an index into the eight stage records, so a value outside 0..7 falls
    // back to 0.
    s.CurrentStage = stage >= 0 && stage < CAREER_STAGES ? stage : 0;
    const int32_t count = (int32_t)r.Word();
    // The count bounds the searches through Entries: 400 becomes 384 and -1 becomes 0.
    s.NumEntries = count < 0 ? 0 : count > CAREER_EVENT_ENTRIES ? CAREER_EVENT_ENTRIES : count;
    for (CareerEventEntry &entry : s.Entries)
    {
        entry.Key = r.Word();
        entry.OfferState = r.Byte();
        entry.Flags = r.Byte();
        entry.ProgressState = r.Byte();
        entry.Spare = r.Byte();
    }
    s.CareerFlags[0] = r.Byte();
    s.CareerFlags[1] = r.Byte();
    s.CareerCarSlot = r.Word();
    s.PositionValid = r.Byte();
    for (float &coordinate : s.Position)
        coordinate = r.Float();
    s.PositionSpare = (int32_t)r.Word();
    s.Heading = ReadHalf(&r);
    s.PlayTime = r.Float();
    r.Bytes(s.PickupTaken, sizeof(s.PickupTaken));
    ReadMailbox(&r, &s.Mailbox);
    r.Bytes(s.StageFlags, sizeof(s.StageFlags));
    r.Bytes(s.NotifierSaved, sizeof(s.NotifierSaved));
    // Key 0 stands for no story event and is not looked up.
    const uint32_t storyKey = r.Word();
    s.StoryEvent = storyKey != 0 ? gCareerLookups.FindEventRecord(storyKey) : nullptr;
    return r.At;
}


// Where the block keeps what CareerSaveBlockFault checks: the entry count after the stages and the
// seven bytes of cash, story shop and race count, flags and stage; the position after the entries,
// two flags, the car slot and the position flag.
enum
{
    // The 15 bytes after the stages are cash 4, story shop 1, race count 4, two flags 2 and stage
    // 4, which puts the count at 2056 + 15 = 2071.
    BLOCK_ENTRY_COUNT_AT = 8 * 257 + 15,
    // The 7 bytes after the entries are two flags, the car slot (4) and the position flag: 2071 +
    // 4 + 3072 + 7 = 5154.
    BLOCK_POSITION_AT = BLOCK_ENTRY_COUNT_AT + 4 + CAREER_EVENT_ENTRIES * 8 + 7,
    // Three floats (12), then the spare word and the heading (6), lead to 5172.
    BLOCK_PLAY_TIME_AT = BLOCK_POSITION_AT + 12 + 6,
};
// Adds the rest of the block to the play time's offset, so the build stops when a size changes and
// these offsets do not follow.
static_assert(BLOCK_PLAY_TIME_AT + 4 + CAREER_PICKUP_FLAGS + CAREER_MAILBOX_ENTRIES * 20 + 9 + 16 + 400 + 4 ==
                  CAREER_SAVE_BLOCK_SIZE,
              "the checked fields' places");

// No place of the world lies this far from its centre.
static const float BLOCK_POSITION_LIMIT = 1.0e6f;

// Formatted reasons share one static buffer, so a caller that keeps the text must copy it before
// the next call.
const char *CareerSaveBlockFault(const uint8_t *buffer, int length)
{
    static char why[96];
    if (buffer == nullptr || length < CAREER_SAVE_BLOCK_SIZE)
        return "its career block is cut short";
    SaveReader count(buffer + BLOCK_ENTRY_COUNT_AT);
    const int32_t entries = (int32_t)count.Word();
    // Such a count is reported here, while ReadCareerSaveBlock would clamp it and carry on.
    if (entries < 0 || entries > CAREER_EVENT_ENTRIES)
    {
        snprintf(why, sizeof(why), "its career holds %d event entries, outside 0..%d", (int)entries,
                 (int)CAREER_EVENT_ENTRIES);
        return why;
    }
    SaveReader position(buffer + BLOCK_POSITION_AT);
    for (int axis = 0; axis < 3; axis++)
    {
        const float v = position.Float();
        // The finite test is needed for NaN, which compares false with the limit and would pass
        // the second test alone.
        if (!std::isfinite(v) || std::fabs(v) > BLOCK_POSITION_LIMIT)
        {
            snprintf(why, sizeof(why), "its career position %c is %g, outside the world", "xyz"[axis], (double)v);
            return why;
        }
    }
    SaveReader time(buffer + BLOCK_PLAY_TIME_AT);
    // Only finiteness is asked, so the -1.0 of a freshly reset career passes.
    if (!std::isfinite(time.Float()))
        return "its career play time is not a number";
    return nullptr;
}
