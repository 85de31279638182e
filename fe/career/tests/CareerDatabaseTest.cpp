// The career database: tables where they lie, counted by record size, the run's first database
// passed over, sponsors resolved beside the stage table, the part index, the checked lookups and
// the demo database.
#include "fe/career/CareerDatabase.h"

#include "base/StringHash.h"
#include "base/core/PrintChannels.h"
#include "fe/career/CareerEngageTexts.h"
#include "feng/text/LocalisedText.h"
#include "performance/PerformancePackage.h"
#include "performance/TuningSettings.h"
#include "tools/CareerDatabaseRun.h"
#include "tools/CareerDatabaseWriter.h"
#include "tools/ChunkWriter.h"
#include "tools/DemoCareerData.h"
#include "tools/DemoGarageData.h"
#include "tools/DemoPerformanceData.h"
#include "tools/DemoTrack.h"
#include "tools/LanguageWriter.h"
#include "tools/PerformanceDataWriter.h"
#include "world/Neighbourhood.h"
#include "world/paths/TrackPathRecords.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>

// Each test here reads tables that lie inside Bytes, so that buffer has to stay alive and unmoved
// from Load until Unload. TearDown unloads before the vector member is destroyed.
class CareerDatabaseTest : public ::testing::Test
{
  protected:
    // A run's first career database is taken unread, so it has to have gone by before a test loads
    // its own; otherwise that test's Load would succeed and leave the tables empty.
    void SetUp() override
    {
        SysSetPrintChannel(PRINT_CH_ALERT, false);
        PassFirstCareerDatabase();
    }
    void TearDown() override
    {
        if (!Bytes.empty())
            EXPECT_TRUE(CareerDatabase::Unload(Database()));
        SysSetPrintChannel(PRINT_CH_ALERT, true);
    }
    // A database of the sub-chunks the function adds.
    void Load(const std::function<void(ChunkWriter &)> &tables)
    {
        // A second Load in one test has to unload first, because assigning Bytes below can free
        // the memory the current tables point into.
        if (!Bytes.empty())
            CareerDatabase::Unload(Database());
        ChunkWriter w;
        w.BeginChunk(BCHUNK_CAREER_DATABASE);
        tables(w);
        w.EndChunk();
        Bytes = w.Bytes().Bytes();
        // An ASSERT in a helper returns from the helper alone, so after a failed load the calling
        // test still runs on.
        ASSERT_TRUE(CareerDatabase::Load(Database()));
    }
    // Meant as the first load of a test: unlike Load, it does not unload a database that Bytes
    // already holds.
    void LoadDemo()
    {
        ChunkWriter w;
        WriteDemoCareerDatabase(w);
        Bytes = w.Bytes().Bytes();
        ASSERT_TRUE(CareerDatabase::Load(Database()));
    }
    // The address changes whenever Bytes is reassigned, and unloading goes by address, so an
    // Unload has to come before the reassignment.
    bChunk *Database() { return (bChunk *)Bytes.data(); }
    std::vector<uint8_t> Bytes;
};

static int Count(uint32_t id)
{
    // Starting at -1 keeps a lookup that leaves the count unwritten apart from a missing table,
    // which has to answer 0.
    int count = -1;
    CareerDatabase::GetTable(id, &count);
    return count;
}

TEST_F(CareerDatabaseTest, EveryTableCountsItsSizeDividedByTheRecordSize)
{
    struct Case
    {
        uint32_t Id;
        size_t RecordSize;
    };
    // Sizes are written out in bytes rather than taken with sizeof, so the expected counts do not
    // follow a change to a struct. The array is static so that the lambda below can read it
    // without a capture.
    static const Case cases[] = {
        {BCHUNK_CAREER_EVENTS, 136},         {BCHUNK_CAREER_SHOPS, 160},      {BCHUNK_CAREER_NAMES, 68},
        {BCHUNK_CAREER_SHOWCASE_ITEMS, 64},  {BCHUNK_CAREER_SMS, 20},         {BCHUNK_CAREER_STAGES, 80},
        {BCHUNK_CAREER_SPONSORS, 16},        {BCHUNK_CAREER_TASKS, 24},       {BCHUNK_CAREER_UNLOCK_CATEGORIES, 40},
        {BCHUNK_CAREER_STRINGS, 1},          {BCHUNK_CAREER_CASH_PICKUPS, 12}, {BCHUNK_CAREER_CAR_UNLOCKS, 12},
        {BCHUNK_CAREER_EXTRA_CARS, 12},
    };
    // Three records and a remainder of five bytes (none for the one-byte string pool).
    Load([](ChunkWriter &w) {
        for (const Case &c : cases)
        {
            // For events this gives 3 * 136 + 5 = 413 bytes, and 413 / 136 is 3 with the 5 left
            // over dropped. The remainder has to stay below the smallest multi-byte record, 12
            // bytes, or it would count as a fourth.
            std::vector<uint8_t> records(3 * c.RecordSize + (c.RecordSize > 1 ? 5 : 0), 0);
            AddCareerTable(w, c.Id, records.data(), records.size());
        }
        std::vector<uint8_t> packages = BuildPerformancePackageRecords(GetDemoPerformancePackages());
        // The padding has to be shorter than one package record, or the expected count would be
        // one too low. The 23 bytes added to the tuning ranges follow the same rule.
        packages.resize(packages.size() + 100);
        AddCareerTable(w, BCHUNK_PERFORMANCE_PACKAGE_TABLE, packages.data(), packages.size());
        std::vector<uint8_t> ranges = BuildTuningRangeRecords(GetDemoTuningRanges());
        ranges.resize(ranges.size() + 23);
        AddCareerTable(w, BCHUNK_TUNING_RANGE_TABLE, ranges.data(), ranges.size());
    });
    for (const Case &c : cases)
        EXPECT_EQ(Count(c.Id), 3) << std::hex << c.Id;
    EXPECT_EQ(GetPerformancePackageCount(), (int)GetDemoPerformancePackages().size());
    EXPECT_EQ(GetTuningRangeRecordCount(), (int)GetDemoTuningRanges().size());
    EXPECT_EQ(GetCareerEventCount(), 3);
    // With three events the valid indexes are 0 to 2, so 3 is the first one past the end, and a
    // negative index answers null as well.
    EXPECT_NE(GetCareerEvent(2), nullptr);
    EXPECT_EQ(GetCareerEvent(3), nullptr);
    EXPECT_EQ(GetCareerEvent(-1), nullptr);
    EXPECT_EQ(GetPerformancePackage(GetPerformancePackageCount()), nullptr);

    // A database without a table answers empty.
    Load([](ChunkWriter &) {});
    // The counts of 3 from the previous load must be gone: a table missing from the new database
    // reads as 0 and does not keep its old pointer.
    for (const Case &c : cases)
        EXPECT_EQ(Count(c.Id), 0) << std::hex << c.Id;
    EXPECT_EQ(GetPerformancePackageCount(), 0);
    EXPECT_EQ(FindStageRecord(0), nullptr);
}

// Runs in a fresh process of its own, where no database has gone by yet.
static bool FirstDatabaseIsPassedOverAndTheSecondRead()
{
    ChunkWriter w;
    WriteDemoCareerDatabase(w);
    // Two buffers with equal contents but different addresses let the pointer check at the end
    // tell which of them the tables point into.
    std::vector<uint8_t> first = w.Bytes().Bytes();
    std::vector<uint8_t> second = first;
    // Load answers true for the passed-over database too, so its result alone does not say that
    // tables were read.
    if (CareerDatabase::HasSeenFirst() || !CareerDatabase::Load((bChunk *)first.data()))
        return false;
    // After the first load the run is marked as having seen one, yet the lookups still find
    // nothing.
    if (!CareerDatabase::HasSeenFirst() || FindCareerRecord(bStringHash(kDemoCircuitEvent)) != nullptr ||
        GetPerformancePackageCount() != 0)
        return false;
    if (!CareerDatabase::Load((bChunk *)second.data()))
        return false;
    const CareerEventRecord *event = FindCareerRecord(bStringHash(kDemoCircuitEvent));
    // The event has to lie inside the second buffer, which shows that records are used in place
    // and not copied. It lies strictly after the start because the chunk header comes first.
    return event != nullptr && (const uint8_t *)event > second.data() &&
           (const uint8_t *)event < second.data() + second.size() && GetPerformancePackageCount() > 0;
}

TEST(CareerDatabaseRunTest, TheFirstDatabaseOfARunIsTakenUnreadAndTheSecondRead)
{
    // The threadsafe style starts the test binary again for the child, so loads made by earlier
    // tests do not carry over as they would in a plain fork. For the same reason this is a TEST
    // without the fixture, whose SetUp would already use up the first database.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(FirstDatabaseIsPassedOverAndTheSecondRead() ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

static CareerStageRecord Stage(int number, std::initializer_list<const char *> sponsors)
{
    CareerStageRecord r;
    memset(&r, 0, sizeof(r));
    r.Stage = (uint8_t)number;
    // SponsorCount serves as the write index and ends as the number of names, known or not. Two
    // names fill keys 0 and 1 and leave the count at 2. There is no bounds check, so callers must
    // not pass more names than SponsorKeys has room for.
    for (const char *name : sponsors)
        r.SponsorKeys[r.SponsorCount++] = bStringHash(name);
    return r;
}

// Walks every slot the record names and counts those that resolved. A sponsor that was not found
// shows as a null slot, so the result can be lower than SponsorCount.
static int OfferedSponsors(const CareerStageRecord *stage)
{
    int offered = 0;
    for (int slot = 0; slot < stage->SponsorCount; slot++)
        offered += stage->GetSponsor(slot) != nullptr ? 1 : 0;
    return offered;
}

TEST_F(CareerDatabaseTest, AnUnknownSponsorLeavesItsStageOneOfferShort)
{
    Load([](ChunkWriter &w) {
        CareerStringPool pool;
        // The builder is handed the pool the sponsor records refer to, so it has to run before
        // pool.Bytes() is written out. Strings and sponsors then go in ahead of the stages, since
        // a stage looks its sponsors up at the moment it is taken.
        const std::vector<SponsorRecord> sponsors = BuildDemoSponsors(pool);
        AddCareerTable(w, BCHUNK_CAREER_STRINGS, pool.Bytes());
        AddCareerTable(w, BCHUNK_CAREER_SPONSORS, sponsors);
        const std::vector<CareerStageRecord> stages = {
            Stage(0, {kDemoSponsorNames[0], kDemoSponsorNames[1]}),
            Stage(1, {kDemoSponsorNames[2], "NO_SUCH_SPONSOR", kDemoSponsorNames[3]}),
        };
        AddCareerTable(w, BCHUNK_CAREER_STAGES, stages);
    });
    const CareerStageRecord *full = FindStageRecord(0);
    const CareerStageRecord *short_ = FindStageRecord(1);
    ASSERT_NE(full, nullptr);
    ASSERT_NE(short_, nullptr);
    EXPECT_EQ(OfferedSponsors(full), 2);
    EXPECT_EQ(OfferedSponsors(short_), 2) << "three named, one unknown";
    // The unknown name leaves a gap in slot 1 and the later sponsor stays in slot 2; slots are not
    // closed up, so callers have to test each one for null.
    EXPECT_EQ(short_->GetSponsor(1), nullptr);
    ASSERT_NE(short_->GetSponsor(2), nullptr);
    EXPECT_EQ(short_->GetSponsor(2), FindSponsorByName(bStringHash(kDemoSponsorNames[3])));
    EXPECT_EQ(short_->GetSponsor(2)->GetTextKey(), bStringHash((std::string("SPONSOR_") + kDemoSponsorNames[3]).c_str()));
    EXPECT_EQ(short_->GetSponsor(5), nullptr);
    EXPECT_EQ(short_->GetSponsor(-1), nullptr);
    // The key is still the hash of the name after resolving, so the sponsor that was found is kept
    // outside the record.
    EXPECT_EQ(short_->SponsorKeys[2], bStringHash(kDemoSponsorNames[3])) << "the record itself is not written";

    // Sponsors placed after the stages are not there yet when the stages are taken.
    Load([](ChunkWriter &w) {
        CareerStringPool pool;
        const std::vector<SponsorRecord> sponsors = BuildDemoSponsors(pool);
        AddCareerTable(w, BCHUNK_CAREER_STAGES, std::vector<CareerStageRecord>{Stage(0, {kDemoSponsorNames[0]})});
        AddCareerTable(w, BCHUNK_CAREER_STRINGS, pool.Bytes());
        AddCareerTable(w, BCHUNK_CAREER_SPONSORS, sponsors);
    });
    ASSERT_NE(FindStageRecord(0), nullptr);
    // The stage names one sponsor and offers none, although the sponsor itself can be found by
    // name once loading is done: stages are not resolved again when sponsors arrive later.
    EXPECT_EQ(OfferedSponsors(FindStageRecord(0)), 0);
    EXPECT_NE(FindSponsorByName(bStringHash(kDemoSponsorNames[0])), nullptr);
}

TEST_F(CareerDatabaseTest, TwoEntriesWithOnePartIdIndexTheLater)
{
    std::vector<PerformancePackageDesc> packages = GetDemoPerformancePackages();
    ASSERT_GE(packages.size(), 2u);
    const int id = packages[0].Parts[0].Id;
    // The first parts of packages 0 and 1 now share an id, so the part index has two candidates
    // for one entry.
    packages[1].Parts[0].Id = id;
    Load([&](ChunkWriter &w) {
        const std::vector<uint8_t> records = BuildPerformancePackageRecords(packages);
        AddCareerTable(w, BCHUNK_PERFORMANCE_PACKAGE_TABLE, records.data(), records.size());
    });
    ASSERT_NE(GetPerformancePackage(1), nullptr);
    // The two lookups disagree on a shared id: the index holds the part taken last, from package
    // 1, while the search by package stops at the first match, package 0.
    EXPECT_EQ(GetPerformancePartById(id), &GetPerformancePackage(1)->Parts[0]);
    EXPECT_EQ(FindPerformancePackageByPartId(id), GetPerformancePackage(0)) << "the first package holding it";
    EXPECT_EQ(GetPerformancePartById(NUM_PERFORMANCE_PARTS), nullptr);
    EXPECT_EQ(GetPerformancePartById(-1), nullptr);
}

TEST_F(CareerDatabaseTest, UnloadingForgetsEveryTableAndTheUniquesShopIsFoundAgainOnLoad)
{
    LoadDemo();
    const CareerShopRecord *uniques = GetUniquesShop();
    ASSERT_NE(uniques, nullptr);
    EXPECT_STREQ(uniques->Name, kDemoUniquesShop);
    EXPECT_EQ(uniques, FindShopByKey(bStringHash(kDemoUniquesShop)));

    // Unloading another database leaves these tables.
    std::vector<uint8_t> other = Bytes;
    // The copy has the same bytes at another address. Unload accepts it, but the loaded tables
    // stay because they do not point into that buffer.
    EXPECT_TRUE(CareerDatabase::Unload((bChunk *)other.data()));
    EXPECT_EQ(GetUniquesShop(), uniques);

    // Bytes still holds the data after this, so the empty answers below come from forgotten table
    // pointers and not from freed memory.
    EXPECT_TRUE(CareerDatabase::Unload(Database()));
    EXPECT_EQ(GetUniquesShop(), nullptr);
    EXPECT_EQ(FindCareerRecord(bStringHash(kDemoCircuitEvent)), nullptr);
    EXPECT_EQ(GetCareerString(0), nullptr);
    EXPECT_EQ(GetSponsorCount(), 0);
    EXPECT_EQ(GetPerformancePackageCount(), 0);
    EXPECT_EQ(GetTuningRangeRecordCount(), 0);
    EXPECT_EQ(GetPartUnlockCategory(1), nullptr);
    EXPECT_EQ(FindStageRecord(0), nullptr);

    ASSERT_TRUE(CareerDatabase::Load((bChunk *)other.data()));
    // Moving a vector hands over its storage without relocating it, so the tables just loaded from
    // other stay valid and Bytes now owns them. A copy would leave them pointing into a local that
    // dies with the test, and TearDown would unload the wrong address.
    Bytes = std::move(other);
    ASSERT_NE(GetUniquesShop(), nullptr);
    EXPECT_GT((const uint8_t *)GetUniquesShop(), Bytes.data());
    EXPECT_LT((const uint8_t *)GetUniquesShop(), Bytes.data() + Bytes.size());
}

TEST_F(CareerDatabaseTest, StringOffsetsOutsideThePoolOrUnterminatedFindNothing)
{
    // The strings start at offsets 0, 8 and 16. The array is 21 bytes with the terminator the
    // compiler adds; writing one byte less leaves 20 and cuts off the end of TAIL.
    static const char pool[] = "SMS_ONE\0SMS_TWO\0TAIL";
    Load([](ChunkWriter &w) {
        AddCareerTable(w, BCHUNK_CAREER_STRINGS, pool, sizeof(pool) - 1); // "TAIL" unterminated
        CareerSMSRecord messages[3];
        memset(messages, 0, sizeof(messages));
        messages[0].NameOffset = 0xFFFF; // outside the pool
        messages[1].NameOffset = 16;     // the unterminated tail
        messages[2].NameOffset = 8;
        AddCareerTable(w, BCHUNK_CAREER_SMS, messages, sizeof(messages));
    });
    EXPECT_STREQ(GetCareerString(8), "SMS_TWO");
    EXPECT_EQ(GetCareerString(16), nullptr);
    EXPECT_EQ(GetCareerString(sizeof(pool)), nullptr);
    EXPECT_EQ(FindSMSRecordByName(bStringHash("TAIL")), nullptr);
    // The match is the third message, behind two whose names cannot be read, so the search has to
    // skip a bad offset and carry on.
    const CareerSMSRecord *two = FindSMSRecordByName(bStringHash("SMS_TWO"));
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(two->NameOffset, 8);
    EXPECT_EQ(FindSMSRecordByName(0), nullptr);
}

// Driving into any demo event's marker shows an engage text in both demo languages, and the
// loop passes through two of the city's neighbourhoods for the notifier to announce.
TEST_F(CareerDatabaseTest, EveryDemoEventHasAnEngageTextAndTheLoopTwoNeighbourhoods)
{
    LoadDemo();
    int count = 0;
    const CareerEventRecord *events = (const CareerEventRecord *)CareerDatabase::GetTable(BCHUNK_CAREER_EVENTS, &count);
    ASSERT_GT(count, 0);
    for (const char *language : {"ENGLISH", "GERMAN"})
    {
        // The table is scoped to one pass of the loop, so every event is checked against one
        // language before the next is loaded.
        LanguageTableFixture table(DemoLanguage(language));
        ASSERT_TRUE(table.Loaded());
        for (int i = 0; i < count; i++)
            for (int draw = 0; draw < 4; draw++) // later stages draw a numbered text at random
                EXPECT_NE(FindLanguageString(GetEngageTextKey(&events[i])), nullptr)
                    << language << " " << GetCareerString(events[i].NameOffset);
    }
    int neighbourhoods = 0;
    for (const DemoCareerZone &zone : GetDemoCareerZones())
        if (zone.Type == ZONE_NEIGHBOURHOOD)
        {
            neighbourhoods++;
            EXPECT_NE(FindNeighbourhood(bStringHash(zone.Name.c_str())), nullptr) << zone.Name;
        }
    EXPECT_EQ(neighbourhoods, 2);
}

TEST_F(CareerDatabaseTest, TheDemoDatabaseDescribesAPlayableCareer)
{
    LoadDemo();
    // Story events, then the listed track's events in table order.
    for (const char *story : {"DDAY_EVENT_A", "DDAY_EVENT_B"})
    {
        const CareerEventRecord *event = FindCareerRecord(bStringHash(story));
        ASSERT_NE(event, nullptr) << story;
        EXPECT_EQ(event->ObjectiveKind, 4);
        // For these events the objective key is a shop key, so each has to lead to a shop in the
        // same database.
        EXPECT_NE(FindShopByKey(event->ObjectiveKey), nullptr) << story;
        EXPECT_STREQ(GetCareerString(event->NameOffset), story);
    }
    // Passing null starts from the beginning of the table, and passing the last event found
    // continues behind it. The chain here runs circuit, sprint, zez and then null.
    const CareerEventRecord *circuit = FindNextCareerEventOnTrack(nullptr, DEMO_LISTED_TRACK_NUMBER);
    ASSERT_NE(circuit, nullptr);
    EXPECT_EQ(circuit, FindCareerRecord(bStringHash(kDemoCircuitEvent)));
    EXPECT_EQ(circuit->Stage, 0);
    EXPECT_EQ(circuit->RaceKind, CAREER_RACE_CIRCUIT);
    EXPECT_EQ(circuit->ExtraEntrantCount, 1);
    EXPECT_EQ(circuit->AISkill, 0);
    EXPECT_GT(circuit->CashReward, 0);
    EXPECT_EQ(FindCareerEventAtZone(circuit->StartZoneKey), circuit);
    const CareerEventRecord *sprint = FindNextCareerEventOnTrack(circuit, DEMO_LISTED_TRACK_NUMBER);
    ASSERT_NE(sprint, nullptr);
    EXPECT_EQ(sprint->RaceKind, CAREER_RACE_SPRINT);
    const CareerEventRecord *zez = FindNextCareerEventOnTrack(sprint, DEMO_LISTED_TRACK_NUMBER);
    ASSERT_NE(zez, nullptr);
    EXPECT_EQ(zez->EventClass, CAREER_EVENT_ZEZ);
    EXPECT_EQ(zez->Stage, 1);
    EXPECT_EQ(FindNextCareerEventOnTrack(zez, DEMO_LISTED_TRACK_NUMBER), nullptr);
    // Every extra entrant of a race is a listed opponent with a name and a ride.
    for (const CareerEventRecord *event : {circuit, sprint, zez})
    {
        // This stops the test before the loop reads opponent entries that are not filled in.
        ASSERT_EQ(GetCareerEventOpponentCount(*event), event->ExtraEntrantCount) << event->Key;
        for (int j = 0; j < event->ExtraEntrantCount; j++)
        {
            const CareerOpponentEntry &opponent = event->Opponents[j];
            ASSERT_NE(GetCareerString(opponent.NameOffset), nullptr);
            EXPECT_GT(strlen(GetCareerString(opponent.NameOffset)), 0u) << j;
            EXPECT_NE(opponent.Ride, 0u) << j;
            EXPECT_LE(opponent.TargetLevel, 10) << j;
        }
    }
    EXPECT_STREQ(GetCareerString(circuit->Opponents[0].NameOffset), "ROSA");
    EXPECT_EQ(circuit->Opponents[0].Ride, bStringHash("DEMO_PRESET_2"));
    EXPECT_EQ(zez->Opponents[1].Ride, bStringHash("RANDOM"));

    // Shops of kinds 0, 1, 3, 4, 5 and 6 at their zones.
    int kinds = 0;
    int count = 0;
    const CareerShopRecord *shops = (const CareerShopRecord *)CareerDatabase::GetTable(BCHUNK_CAREER_SHOPS, &count);
    for (int i = 0; i < count; i++)
    {
        kinds |= 1 << shops[i].Kind;
        if (shops[i].ZoneKey != 0)
            EXPECT_EQ(FindShopByZone(shops[i].ZoneKey), &shops[i]);
    }
    // Each kind sets one bit: 1 + 2 + 8 + 16 + 32 + 64 = 123 = 0x7B. Bit 2 is clear, so a shop of
    // kind 2 would fail this as surely as a missing kind.
    EXPECT_EQ(kinds, 0x7B);
    EXPECT_EQ(CareerDatabase::CheckConsistency(), 0);

    // Eight stages whose sponsors all resolve.
    for (int s = 0; s < NUM_CAREER_STAGES; s++)
    {
        const CareerStageRecord *stage = FindStageRecord(s);
        ASSERT_NE(stage, nullptr) << s;
        EXPECT_EQ(OfferedSponsors(stage), stage->SponsorCount) << s;
        EXPECT_GT(stage->RaceCount, 0);
    }
    EXPECT_EQ(FindStageRecord(8), nullptr);

    // The task, its message and showcase item; the magazine item; pickups, the car unlock, labels.
    const CareerTaskRecord *task = FindTaskByZoneName(bStringHash("DEMO_TASK_1_ZONE"));
    // The task is the start of a chain of keys: to its message, to its showcase item, and from the
    // item's zone back to the same item.
    ASSERT_NE(task, nullptr);
    EXPECT_NE(FindSMSRecordByName(task->SMSKey), nullptr);
    const CareerShowcaseItem *showcase = FindShowcaseItem(task->ShowcaseKey);
    ASSERT_NE(showcase, nullptr);
    EXPECT_EQ(FindShowcaseItemAtZone(showcase->ZoneKey), showcase);
    EXPECT_EQ(showcase->Kind, 2);
    EXPECT_NE(FindShowcaseItem(bStringHash("DEMO_MAGAZINE_1")), nullptr);
    EXPECT_EQ(GetCashPickupCount(), 2);
    const CarUnlockRecord *unlock = FindCarUnlock(bStringHash(kDemoUnlockedCarType));
    ASSERT_NE(unlock, nullptr);
    EXPECT_EQ(FindCareerRecord(unlock->EventKeys[0]), circuit);
    EXPECT_STREQ(FindNameLabel(bStringHash("FLAMES")), "Flames");
    EXPECT_EQ(FindNameLabel(bStringHash("NO_LABEL")), nullptr);
    // The highest valid category is NUM_UNLOCK_CATEGORIES itself, not one below it as with a table
    // counted from zero.
    ASSERT_NE(GetPartUnlockCategory(NUM_UNLOCK_CATEGORIES), nullptr);
    EXPECT_EQ(GetPartUnlockCategory(NUM_UNLOCK_CATEGORIES + 1), nullptr);
    EXPECT_NE(GetExtraCarTableEntry(5), nullptr);
    EXPECT_EQ(GetExtraCarTableEntry(6), nullptr);
}
