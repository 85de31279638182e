// The career save data: its reset, the event entries, and the persistent block with its fixed
// offsets, its round trip and what reading keeps of records the database no longer has.
#include "fe/career/CareerSaveData.h"

#include "cars/garage/GarageLinks.h"
#include "cars/garage/PlayerGarage.h"
#include "cars/garage/ProfileDatabase.h"
#include "cars/garage/SaveBytes.h"
#include "customization/magazines/CareerNotifier.h"
#include "fe/career/CareerGarageTables.h"
#include "fe/career/CareerLookups.h"
#include "feng/FEDatabase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

// Stand-in records for the lookups: each record is its name hash (or stage number) in a word.
static const uint32_t sMessages[] = {0x1111u, 0x3333u, 0x4444u};
// Two sponsors let neighbouring stages hold different ones: FillPersistentFields picks by i % 2,
// so stage 1 gets 0xA002.
static const uint32_t sSponsors[] = {0xA001u, 0xA002u};
static const uint32_t sEvents[] = {0xE001u, 0xE002u};
// Stage 0 is a real stage, but FindWord treats the word 0 as no record, so the stage lookup
// indexes this table after a range check instead of searching it.
static const uint32_t sStages[8] = {0, 1, 2, 3, 4, 5, 6, 7};

// Scans the table for the word and returns its address as the record pointer. The word 0 finds
// nothing, which is how an empty slot saved as zero comes back as null.
template <typename T> static const T *FindWord(const uint32_t *table, int count, uint32_t word)
{
    for (int i = 0; word != 0 && i < count; i++)
    {
        if (table[i] == word)
            return (const T *)&table[i];
    }
    return nullptr;
}

template <typename T> static uint32_t WordOf(const T *record) { return *(const uint32_t *)record; }

static void InstallTestLookups()
{
    gCareerLookups.FindSMSRecordByName = [](uint32_t h) { return FindWord<CareerSMSRecord>(sMessages, 3, h); };
    gCareerLookups.GetSMSNameHash = WordOf<CareerSMSRecord>;
    gCareerLookups.FindSponsorByName = [](uint32_t h) { return FindWord<SponsorRecord>(sSponsors, 2, h); };
    gCareerLookups.GetSponsorNameHash = WordOf<SponsorRecord>;
    gCareerLookups.FindEventRecord = [](uint32_t k) { return FindWord<CareerEventRecord>(sEvents, 2, k); };
    gCareerLookups.GetEventKey = WordOf<CareerEventRecord>;
    gCareerLookups.FindStageRecord = [](int stage) {
        return stage >= 0 && stage < 8 ? (const CareerStageRecord *)&sStages[stage] : nullptr;
    };
    gCareerLookups.GetStageNumber = [](const CareerStageRecord *r) { return (int)WordOf(r); };
    gCareerLookups.GetStartingCash = [] { return 2500; };
}

class CareerSaveDataTest : public ::testing::Test
{
  protected:
    // The lookups go in before Reset, because Reset takes the starting cash of 2500 and the stage
    // records from them.
    void SetUp() override
    {
        InstallTestLookups();
        Save.reset(new CareerSaveData());
        Save->Reset(false);
    }
    void TearDown() override { ResetCareerLookups(); }

    // Every persistent field set to a value of its own.
    void FillPersistentFields()
    {
        CareerSaveData &s = *Save;
        for (int i = 0; i < CAREER_STAGES; i++)
        {
            CareerStageProgress &p = s.Stages[i];
            // The + 1 keeps even stage 0's first key away from zero, so a key that was not written
            // would show. Stage 1's first regular race becomes 0x101.
            for (int k = 0; k < CAREER_STAGE_REGULAR_RACES; k++) p.RegularRaces[k] = 0x100 * i + k + 1;
            for (int k = 0; k < CAREER_STAGE_SPONSOR_RACES; k++) p.SponsorRaces[k] = 0x200 * i + k + 1;
            for (int k = 0; k < CAREER_STAGE_ZEZ_RACES; k++) p.ZezRaces[k] = 0x300 * i + k + 1;
            for (int k = 0; k < CAREER_STAGE_FURTHER_WORDS; k++) p.FurtherWords[k] = 0x400 * i + k + 1;
            // A negative counter checks that the sign survives: stage 1's -1 is saved as the word
            // 0xFFFFFFFF.
            p.BonusCounter = -i;
            p.ScoreSum = 12.5f * i;
            p.ScoreCount = 3 * i;
            p.Sponsors[0] = (const SponsorRecord *)&sSponsors[i % 2];
            p.Sponsors[3] = (const SponsorRecord *)&sSponsors[1];
            p.Complete = (uint8_t)(i & 1);
        }
        s.Cash = 123456;
        s.StoryShopEntered = 1;
        s.RacesEngaged = 17;
        s.CareerFlags[0] = 5;
        s.CareerFlags[1] = 6;
        s.CareerFlags[2] = 7;
        s.CareerFlags[3] = 8;
        s.CurrentStage = 6;
        // The entries go through FindOrAddEventEntry so that NumEntries grows with them. 300 stays
        // under the limit of 384, so no add returns null.
        for (int i = 0; i < 300; i++)
        {
            CareerEventEntry *e = s.FindOrAddEventEntry(0x9000u + i);
            e->OfferState = (uint8_t)(i % 3);
            e->Flags = (uint8_t)(i & 1);
            e->ProgressState = (uint8_t)(i % 6);
            e->Spare = (uint8_t)i;
        }
        s.CareerCarSlot = 0xCAFEF00Du;
        s.PositionValid = 0;
        s.Position[0] = 1.5f;
        s.Position[1] = -2.25f;
        s.Position[2] = 3.0f;
        s.PositionSpare = -77;
        s.Heading = 0x1234;
        s.PlayTime = 4321.5f;
        for (int i = 0; i < CAREER_PICKUP_FLAGS; i++) s.PickupTaken[i] = (uint8_t)(i % 2);
        for (int i = 0; i < 3; i++)
        {
            SMSMailboxEntry &m = s.Mailbox.Entries[i];
            m.Message = (const CareerSMSRecord *)&sMessages[i];
            m.Read = (uint8_t)(i == 1);
            m.Deleted = (uint8_t)(i == 2);
            m.Notified = 1;
            m.Archived = (uint8_t)i;
            m.BodyKey = 10 + i;
            m.ArgumentKey = 20 + i;
            m.SubjectKey = 30 + i;
        }
        s.Mailbox.Count = 3;
        // Only the first message is neither read nor deleted, so 1 is what reading will recompute.
        // Another value here would make the second block of the round trip differ from the first.
        s.Mailbox.UnreadCount = 1;
        s.Mailbox.NewMessage = 1;
        for (int i = 0; i < CAREER_STAGE_FLAGS; i++) s.StageFlags[i] = (uint8_t)(i * 3);
        // The product wraps at 256, so the last byte is 399 * 7 = 2793, kept as 233.
        for (int i = 0; i < CAREER_NOTIFIER_SAVE_SIZE; i++) s.NotifierSaved[i] = (uint8_t)(i * 7);
        s.StoryEvent = (const CareerEventRecord *)&sEvents[1];
    }

    // Writes the block into a buffer eight bytes too long, filled with 0xEE, so a write just past
    // the end shows up. The buffer is then cut to the exact size that ReadBlock is given. The
    // checks are EXPECTs because a gtest ASSERT cannot be used in a function that returns a value.
    std::vector<uint8_t> Block() const
    {
        std::vector<uint8_t> bytes(CAREER_SAVE_BLOCK_SIZE + 8, 0xEE);
        uint8_t *end = Save->WriteBlock(bytes.data());
        EXPECT_EQ(end - bytes.data(), CAREER_SAVE_BLOCK_SIZE);
        EXPECT_EQ(bytes[CAREER_SAVE_BLOCK_SIZE], 0xEE) << "nothing written past the block";
        bytes.resize(CAREER_SAVE_BLOCK_SIZE);
        return bytes;
    }

    std::unique_ptr<CareerSaveData> Save;
};

TEST_F(CareerSaveDataTest, TheBlockKeepsItsFieldsAtTheirOffsets)
{
    FillPersistentFields();
    const std::vector<uint8_t> b = Block();
    struct Case
    {
        const char *What;
        int Offset;
        uint32_t Word;
    };
    // The offsets follow from the packed layout. A stage takes 257 bytes, so eight end at 2056,
    // where the cash starts. Entries take 8 bytes from 2075, so 384 of them end at 5147, where the
    // first career flag sits. Messages take 20 bytes from 5432, and 256 of them end at 10552, the
    // mailbox count. The notifier's 400 bytes from 10577 end at the story event key. Changing any
    // size moves every field after it and breaks existing saves.
    const Case cases[] = {
        {"stage 0's first key", 0, 1},
        {"stage 1's bonus counter", 257 + 220, (uint32_t)-1},
        {"stage 1's score count", 257 + 228, 3},
        {"stage 1's signed sponsor", 257 + 232, 0xA002u},
        {"stage 1's bound stage", 257 + 253, 1},
        {"cash", 2056, 123456},
        {"races engaged", 2061, 17},
        {"current stage", 2067, 6},
        {"entry count", 2071, 300},
        {"first entry's key", 2075, 0x9000u},
        {"last entry's key", 2075 + 299 * 8, 0x9000u + 299},
        {"career car slot", 5149, 0xCAFEF00Du},
        {"spare word", 5166, (uint32_t)-77},
        {"first message", 5432, 0x1111u},
        {"second message's subject", 5432 + 20 + 16, 31},
        {"mailbox count", 10552, 3},
        {"notifier's first word", 10577, 0x150E0700u},
        {"story event key", 10977, 0xE002u},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ReadSaveWord(&b[c.Offset]), c.Word) << c.What;
    EXPECT_EQ(b[257 + 252], 1) << "stage 1 complete";
    EXPECT_EQ(b[2060], 1);
    // The four career flags are not stored together: flags 2 and 3 sit here before the current
    // stage, and flags 0 and 1 come after the entries.
    EXPECT_EQ(b[2065], 7);
    EXPECT_EQ(b[2066], 8);
    EXPECT_EQ(b[2075 + 8 * 5 + 6], 5) << "entry 5's progress state";
    EXPECT_EQ(b[5147], 5);
    EXPECT_EQ(b[5148], 6);
    // The heading takes two bytes, low byte first: 0x34, then 0x12.
    EXPECT_EQ(b[5170] | (b[5171] << 8), 0x1234);
    EXPECT_EQ(b[5176 + 1], 1) << "pickup 1";
    EXPECT_EQ(b[10560], 1) << "new message";
    EXPECT_EQ(b[10561 + 2], 6) << "third stage flag";
}

TEST_F(CareerSaveDataTest, ARoundTripKeepsEveryField)
{
    FillPersistentFields();
    const std::vector<uint8_t> first = Block();
    CareerSaveData &s = *Save;
    // Clears the filled values, so whatever the checks below find can only have come from the
    // block.
    s.Reset(false);
    ASSERT_EQ(s.ReadBlock(first.data(), (int)first.size()), first.data() + CAREER_SAVE_BLOCK_SIZE);
    // Equal bytes show that reading and writing agree, but a field that neither of them handled
    // would go unnoticed. The checks on single fields below cover that side.
    EXPECT_EQ(Block(), first);
    EXPECT_EQ(s.Cash, 123456);
    EXPECT_EQ(s.NumEntries, 300);
    EXPECT_TRUE(s.TestEventEntry(0x9000u + 1));
    EXPECT_FALSE(s.TestEventEntry(0x9000u + 2));
    // Records are saved as a number, hash or key and looked up again on reading, so the pointer
    // has to be the table's own entry.
    EXPECT_EQ(s.Stages[3].Stage, (const CareerStageRecord *)&sStages[3]);
    EXPECT_EQ(s.Stages[3].Sponsors[0], (const SponsorRecord *)&sSponsors[1]);
    EXPECT_EQ(s.Stages[3].ScoreSum, 37.5f);
    EXPECT_EQ(s.StoryEvent, (const CareerEventRecord *)&sEvents[1]);
    EXPECT_EQ(s.Position[1], -2.25f);
    EXPECT_EQ(s.Heading, 0x1234);
    EXPECT_EQ(s.PlayTime, 4321.5f);
    EXPECT_EQ(s.Mailbox.Count, 3);
    EXPECT_EQ(s.Mailbox.UnreadCount, 1) << "only the first is neither read nor deleted";
    EXPECT_EQ(s.NotifierSaved[399], (uint8_t)(399 * 7));
}

TEST_F(CareerSaveDataTest, MessagesThatLeftTheDatabaseAreDroppedAndTheRestPacked)
{
    CareerSaveData &s = *Save;
    // Four saved messages: 0x1111 unread, 0x2222 (gone), 0x3333 read, 0x4444 unread.
    static const uint32_t names[] = {0x1111u, 0x2222u, 0x3333u, 0x4444u};
    for (int i = 0; i < 4; i++)
    {
        // These point into names rather than sMessages. Writing only needs the hash behind the
        // pointer, so 0x2222 can be saved although the lookup will not find it.
        s.Mailbox.Entries[i].Message = (const CareerSMSRecord *)&names[i];
        s.Mailbox.Entries[i].Read = (uint8_t)(i == 2);
        s.Mailbox.Entries[i].SubjectKey = 100 + i;
    }
    s.Mailbox.Count = 4;
    s.Mailbox.UnreadCount = 99;
    const std::vector<uint8_t> b = Block();
    // Shows that the unknown message did reach the block, so its absence later is the work of
    // reading and not of writing.
    EXPECT_EQ(ReadSaveWord(&b[5432 + 20]), names[1]);
    s.Reset(false);
    ASSERT_NE(s.ReadBlock(b.data(), (int)b.size()), nullptr);
    ASSERT_EQ(s.Mailbox.Count, 3);
    EXPECT_EQ(gCareerLookups.GetSMSNameHash(s.Mailbox.Entries[0].Message), 0x1111u);
    EXPECT_EQ(gCareerLookups.GetSMSNameHash(s.Mailbox.Entries[1].Message), 0x3333u);
    EXPECT_EQ(gCareerLookups.GetSMSNameHash(s.Mailbox.Entries[2].Message), 0x4444u);
    // 102 belonged to the third saved message. The whole entry moves down into the gap, not just
    // its message pointer.
    EXPECT_EQ(s.Mailbox.Entries[1].SubjectKey, 102);
    EXPECT_EQ(s.Mailbox.Entries[2].SubjectKey, 103);
    EXPECT_EQ(s.Mailbox.Entries[3].Message, nullptr);
    EXPECT_EQ(s.Mailbox.UnreadCount, 2) << "recomputed, not the saved 99";
}

TEST_F(CareerSaveDataTest, SponsorSlotsSavedAsZeroOrUnknownLoadNull)
{
    CareerSaveData &s = *Save;
    s.Stages[2].Sponsors[0] = (const SponsorRecord *)&sSponsors[0];
    std::vector<uint8_t> b = Block();
    // Slot 0 is at 232 within a stage, so this is slot 1, which was null and is saved as zero. The
    // next line puts an unknown hash into slot 2.
    EXPECT_EQ(ReadSaveWord(&b[2 * 257 + 236]), 0u);
    SaveWriter(&b[2 * 257 + 240]).Word(0xBADu); // a sponsor the database no longer has
    // Fills all slots with a valid sponsor first. A null afterwards proves that reading cleared
    // the slot, not that it had been empty before.
    for (CareerStageProgress &p : s.Stages)
        for (const SponsorRecord *&sponsor : p.Sponsors) sponsor = (const SponsorRecord *)&sSponsors[1];
    ASSERT_NE(s.ReadBlock(b.data(), (int)b.size()), nullptr);
    EXPECT_EQ(s.Stages[2].Sponsors[0], (const SponsorRecord *)&sSponsors[0]);
    for (int k = 1; k < CAREER_STAGE_SPONSORS; k++) EXPECT_EQ(s.Stages[2].Sponsors[k], nullptr) << k;
    EXPECT_EQ(s.Stages[5].Sponsors[0], nullptr);
}

TEST_F(CareerSaveDataTest, DamagedCountsAndStagesAreKeptInRangeAndAShortBlockChangesNothing)
{
    CareerSaveData &s = *Save;
    s.FindOrAddEventEntry(0x77u)->ProgressState = CAREER_PROGRESS_COMPLETED;
    std::vector<uint8_t> b = Block();
    struct Case
    {
        int32_t Count, Stage, Cash;
        int32_t WantCount, WantStage, WantCash;
    };
    // Each row gives the saved count, stage and cash, then what they load as. A count is clamped
    // to 0..384, a stage outside 0..7 becomes 0 and negative cash becomes 0. Stage 7 in the last
    // row is the highest one kept.
    const Case cases[] = {
        {1, 3, 10, 1, 3, 10},
        {385, 8, -5, 384, 0, 0},
        {0x7FFFFFFF, -1, 0, 384, 0, 0},
        {-4, 7, 1, 0, 7, 1},
    };
    for (const Case &c : cases)
    {
        SaveWriter(&b[2071]).Word((uint32_t)c.Count);
        SaveWriter(&b[2067]).Word((uint32_t)c.Stage);
        SaveWriter(&b[2056]).Word((uint32_t)c.Cash);
        // ReadBlock called directly repairs these values and still succeeds, whereas
        // ReadProfileBlob refuses a count such as 385 before the career changes.
        ASSERT_NE(s.ReadBlock(b.data(), (int)b.size()), nullptr);
        EXPECT_EQ(s.NumEntries, c.WantCount) << c.Count;
        EXPECT_EQ(s.CurrentStage, c.WantStage) << c.Stage;
        EXPECT_EQ(s.Cash, c.WantCash) << c.Cash;
        // This may add an entry, so it comes after the count check. A table clamped to 384 is full
        // and refuses the new key; the next round's read replaces the entries.
        EXPECT_EQ(s.FindOrAddEventEntry(0x12345u) != nullptr, c.WantCount < CAREER_EVENT_ENTRIES);
    }
    // The block still holds a cash of 1 from the last row, so a 42 that survives shows that
    // neither refused read touched the career.
    s.Cash = 42;
    EXPECT_EQ(s.ReadBlock(b.data(), CAREER_SAVE_BLOCK_SIZE - 1), nullptr);
    EXPECT_EQ(s.ReadBlock(nullptr, CAREER_SAVE_BLOCK_SIZE), nullptr);
    EXPECT_EQ(s.Cash, 42);
}

TEST_F(CareerSaveDataTest, ResetStartsAFreshCareer)
{
    CareerSaveData &s = *Save;
    // The lowest and highest possible keys are included, as both 0 and 0xFFFFFFFF are accepted as
    // ordinary keys and have to be forgotten like the others.
    const uint32_t keys[] = {0u, 1u, 0xE001u, 0xFFFFFFFFu};
    for (uint32_t key : keys) s.FindOrAddEventEntry(key)->ProgressState = CAREER_PROGRESS_COMPLETED;
    s.Cash = 9;
    s.Position[0] = 5.0f;
    s.Heading = 3;
    s.PositionValid = 0;
    s.IntroState = 4;
    s.Mailbox.Count = 2;
    s.Stages[4].Complete = 1;
    s.CurrentStage = 5;
    s.PreviousSelection.Shop = (const CareerShopRecord *)&sEvents[0];
    // The notifier is a global outside Save, yet Reset clears it too, even when called on a
    // separate instance such as this one.
    TheCareerNotifier.Slots[0].Kind = 5;
    s.Reset(false);
    for (uint32_t key : keys) EXPECT_FALSE(s.TestEventEntry(key)) << key;
    EXPECT_EQ(s.NumEntries, 0);
    EXPECT_EQ(s.Position[0], -926.0f);
    EXPECT_EQ(s.Position[1], 408.0f);
    EXPECT_EQ(s.Position[2], 0.0f);
    EXPECT_EQ(s.Heading, 0x8000);
    EXPECT_EQ(s.PositionValid, 1);
    EXPECT_EQ(s.Cash, 2500) << "the codes' starting cash";
    EXPECT_EQ(s.PlayTime, -1.0f);
    EXPECT_EQ(s.Encounters.InvitationTime, 30.0f);
    EXPECT_EQ(s.Showcase.State, -1);
    EXPECT_EQ(s.Mailbox.Count, 0);
    EXPECT_EQ(s.CareerFlags[3], 1);
    EXPECT_EQ(s.CareerFlags[2], 0);
    EXPECT_EQ(s.StageFlags[15], 1);
    EXPECT_EQ(s.Stages[4].Complete, 0);
    EXPECT_EQ(s.Stages[4].Stage, (const CareerStageRecord *)&sStages[4]);
    EXPECT_EQ(s.CurrentStage, 0);
    EXPECT_EQ(s.IntroState, 0);
    EXPECT_EQ(s.PreviousSelection.Shop, nullptr);
    EXPECT_EQ(TheCareerNotifier.Slots[0].Kind, 0);
    CareerStartPlacement place;
    ASSERT_TRUE(s.GetStartPlacement(&place));
    // The placement's heading is signed, so the save data's 0x8000 reads here as -32768.
    EXPECT_EQ(place.Heading, (int16_t)0x8000);
}

// A profile's defaults give the career a fresh start through the link the career installs: a
// career left with progress and its stages unbound (as the zeroed record starts the program) comes
// back at stage 0 with its stage records bound and stage 0 open to events. Before, the defaults left
// the career untouched and a new career offered no event.
TEST_F(CareerSaveDataTest, TheProfilesDefaultsStartAFreshCareer)
{
    CareerSaveData &s = TheCareerSaveData;
    memset(s.Stages, 0, sizeof(s.Stages));
    s.CareerFlags[3] = 0;
    s.CurrentStage = 3;
    s.Cash = 7;
    s.FindOrAddEventEntry(0xE001u)->ProgressState = CAREER_PROGRESS_COMPLETED;
    // Takes the links out first, so the first SetDefaults has no way to reach the career. The
    // stage staying at 3 shows that the link makes the difference.
    ResetGarageLinks();
    TheFEDatabase.SetDefaults();
    EXPECT_EQ(s.CurrentStage, 3) << "without the career's links the defaults leave the career alone";
    InstallCareerGarageLinks();
    TheFEDatabase.SetDefaults();
    EXPECT_EQ(s.CurrentStage, 0);
    EXPECT_EQ(s.Cash, 2500);
    EXPECT_FALSE(s.TestEventEntry(0xE001u));
    EXPECT_EQ(s.CareerFlags[3], 1);
    for (int i = 0; i < CAREER_STAGES; i++) EXPECT_EQ(s.Stages[i].Stage, (const CareerStageRecord *)&sStages[i]) << i;
    // The links are global and TearDown only resets the lookups, so the test has to remove them
    // itself.
    ResetGarageLinks();
}

// A profile whose career block holds a count or a position no career can have is refused whole
// before the career changes, and the refusal says which field; the same block in range loads.
TEST_F(CareerSaveDataTest, AProfileWithACareerCountOrPositionOutOfRangeIsRefusedAndSaysWhich)
{
    InstallCareerGarageLinks();
    std::unique_ptr<ProfileDatabase> database(new ProfileDatabase);
    const int size = ProfileDatabase::GetProfileBlobSize();
    std::vector<uint8_t> good(size);
    // One valid blob serves as the base. Each case patches a single word in its own copy, so a
    // refusal can only be due to that word.
    database->WriteProfileBlob(good.data(), size);
    // Gives a float's bit pattern as a word, because the cases patch the block word by word.
    // Copying the bytes also carries NaN and infinity over unchanged.
    const auto bits = [](float f) {
        uint32_t word;
        memcpy(&word, &f, 4);
        return word;
    };
    struct Case
    {
        int Offset; // in the career block
        uint32_t Word;
        const char *Said; // null: the block loads
    };
    const Case cases[] = {
        {2071, 384, nullptr},
        {2071, 385, "385 event entries, outside 0..384"},
        {2071, (uint32_t)-1, "-1 event entries"},
        {2071, 0x7FFFFFFFu, "2147483647 event entries"},
        {5154, bits(-100.0f), nullptr},
        {5154, bits(std::nanf("")), "position x is nan"},
        {5158, bits(1.0e9f), "position y is 1e+09, outside the world"},
        {5162, bits(INFINITY), "position z is inf"},
        {5172, bits(std::nanf("")), "play time is not a number"},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.Offset);
        std::vector<uint8_t> blob = good;
        // The career block follows the garage's part of the blob, so offsets within the block are
        // shifted by GARAGE_SAVE_SIZE.
        SaveWriter(&blob[GARAGE_SAVE_SIZE + c.Offset]).Word(c.Word);
        // Set anew in each round, because a case that loads replaces it with the blob's own cash.
        // In a refused case it has to be found unchanged.
        TheCareerSaveData.Cash = 4321;
        const char *why = nullptr;
        EXPECT_EQ(database->ReadProfileBlob(blob.data(), size, &why), c.Said == nullptr);
        if (c.Said == nullptr)
            continue;
        EXPECT_EQ(TheCareerSaveData.Cash, 4321) << "the career is left as it was";
        ASSERT_NE(why, nullptr);
        // Looks for the text as a part of the message, so the wording around it may change without
        // breaking the test.
        EXPECT_NE(std::string(why).find(c.Said), std::string::npos) << why;
    }
    ResetGarageLinks();
}

TEST_F(CareerSaveDataTest, EntriesAreFoundOnceAndThe385thKeyIsRefused)
{
    CareerSaveData &s = *Save;
    CareerEventEntry *first = s.FindOrAddEventEntry(0xABCu);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Key, 0xABCu);
    EXPECT_EQ(first->OfferState, 0);
    first->ProgressState = CAREER_PROGRESS_COMPLETED;
    // A known key gives back the same entry with its progress intact, and the count stays at 1.
    EXPECT_EQ(s.FindOrAddEventEntry(0xABCu), first);
    EXPECT_EQ(s.NumEntries, 1);
    EXPECT_TRUE(s.TestEventEntry(0xABCu));
    EXPECT_EQ(s.FindEventEntry(0xABDu), nullptr);
    // Starts at 1 because 0xABC already takes one place: 383 more keys make 384. The key 0x99999
    // tried next is not among them, so it would need a 385th entry.
    for (uint32_t k = 1; k < CAREER_EVENT_ENTRIES; k++) ASSERT_NE(s.FindOrAddEventEntry(0x10000u + k), nullptr);
    EXPECT_EQ(s.NumEntries, CAREER_EVENT_ENTRIES);
    EXPECT_EQ(s.FindOrAddEventEntry(0x99999u), nullptr);
    EXPECT_EQ(s.NumEntries, CAREER_EVENT_ENTRIES);
    EXPECT_EQ(s.FindOrAddEventEntry(0xABCu), first) << "known keys are still found";
}

TEST_F(CareerSaveDataTest, TheIntroRunsBetweenItsFirstStepAndDone)
{
    // IsRunning reads the global save data, which this fixture does not restore, so the test keeps
    // the old state and puts it back at the end.
    const int32_t kept = TheCareerSaveData.IntroState;
    const struct
    {
        int32_t State;
        bool Running;
    } cases[] = {{0, false}, {1, true}, {8, true}, {9, false}};
    // The intro counts as running from 1 to 8. The cases sit on both sides of each boundary.
    for (const auto &c : cases)
    {
        TheCareerSaveData.IntroState = c.State;
        EXPECT_EQ(CareerIntro::IsRunning(), c.Running) << c.State;
    }
    TheCareerSaveData.IntroState = kept;
}

// The notifier's once-per-career state outlives a save and a load (a career's sponsor cue posts
// once, not once a session); what belongs to the run (its post gates and clock) starts afresh.
TEST_F(CareerSaveDataTest, TheNotifierKeepsItsCareerStateThroughTheBlock)
{
    CareerSaveData &s = *Save;
    TheCareerNotifier = CareerNotifier();
    TheCareerNotifier.SponsorCueDone = 1;
    TheCareerNotifier.FirstKind17Done = 1;
    TheCareerNotifier.AnnouncedSubjects[0] = 0xABCDu;
    TheCareerNotifier.AnnouncedCount = 1;
    TheCareerNotifier.NeededRating = 7;
    // Puts kind 12 with a delay of 4000 into the first free slot, slot 0 on a new notifier, which
    // is where FindSlot(12) has to find it after the load.
    TheCareerNotifier.AddToFreeSlot(4000, 12, 0);
    TheCareerNotifier.LastAnnouncedStage = 3;
    TheCareerNotifier.CurrentTime = 123456;
    TheCareerNotifier.LastPost[5] = 99;
    // Copies the notifier's state into the save data. It has to come before the block is written,
    // because the block carries that copy.
    s.KeepNotifier();
    const std::vector<uint8_t> b = Block();
    // Both the notifier and the save data are emptied, so the state checked below can only come
    // from the block. ReadBlock alone has to put it back into the global notifier, as no other
    // call follows.
    TheCareerNotifier = CareerNotifier();
    s.Reset(false);
    ASSERT_NE(s.ReadBlock(b.data(), (int)b.size()), nullptr);
    const CareerNotifier &n = TheCareerNotifier;
    EXPECT_EQ(n.SponsorCueDone, 1);
    EXPECT_EQ(n.FirstKind17Done, 1);
    EXPECT_TRUE(n.IsSubjectKnown(0xABCDu));
    EXPECT_EQ(n.NeededRating, 7);
    EXPECT_EQ(n.FindSlot(12), 0);
    EXPECT_EQ(n.Slots[0].Delay, 4000);
    EXPECT_EQ(n.LastAnnouncedStage, 3);
    EXPECT_EQ(n.CurrentTime, 0) << "the run's clock starts afresh";
    EXPECT_EQ(n.LastPost[5], 0) << "the post gates start afresh";
}
