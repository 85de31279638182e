/*
 * Builds car data in memory with CarDataWriter, loads it as chunks and checks what the global
 * tables then answer: slot and type names, car types, parts, attributes and part indices. Tests on
 * the CarDataTest fixture query data that is already loaded; the plain tests that need data load
 * their own and must unload or reset it, because TheCarPartDatabase and the car-type table are
 * shared by the whole program. Part searches resume: null as the previous part starts one, the
 * part just found continues it, and a null result ends it. The last tests feed short, oversized
 * and damaged chunks to the loaders.
 */
#include "cars/parts/CarPartDatabase.h"

#include "cars/tests/CarTestData.h"
#include "base/StringHash.h"
#include "base/core/tests/AlertCapture.h"
#include "cars/CarLinks.h"
#include "cars/parts/CarSlots.h"
#include "cars/parts/CarTypeInfo.h"
#include "cars/ride/RideInfo.h"
#include "performance/PerformanceLinks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST(CarSlots, NameTables)
{
    // A null partType marks an id that must have no name. The rows sit on the edges: 68 is the
    // last named id, so 69 and -1 fall just outside the table.
    struct Case
    {
        int id;
        const char *partType;
    } types[] = {{0, "BASE"}, {15, "BRAKELIGHT"}, {16, "EXHAUST"}, {17, "DOOR_LEFT"}, {26, "TRUNK_UNDER"},
                 {27, "BRAKE"}, {68, "MISC"}, {69, nullptr}, {-1, nullptr}};
    for (const Case &c : types)
    {
        const char *name = GetPartTypeName(c.id);
        if (c.partType == nullptr)
            EXPECT_EQ(name, nullptr) << c.id;
        else
            EXPECT_STREQ(name, c.partType) << c.id;
    }
    // Row numbers are not type ids. EXHAUST has id 16 but row 26, and DOOR_LEFT has id 17 but row
    // 16, so a row must not be passed where an id is expected.
    EXPECT_STREQ(GetPartTypeNameRow(16), "DOOR_LEFT");
    EXPECT_STREQ(GetPartTypeNameRow(26), "EXHAUST");

    // Slots and part types number differently, and several slots may share one type: 97 and 152
    // both give 52. Types do not rise with the slots either: audio slots 35, 39 and 46 give 61, 63
    // and 62.
    struct SlotCase
    {
        int slot;
        const char *name;
        int partType;
    } slots[] = {{16, "EXHAUST", 16},           {28, "REAR_BRAKE", 27},          {30, "REAR_WHEEL", 28},
                 {35, "TRUNK_AUDIO_COMP_0", 61}, {39, "TRUNK_AUDIO_COMP_4", 63},  {46, "TRUNK_AUDIO_COMP_11", 62},
                 {62, "WIDEBODY_DECAL_RIGHT_QUARTER", 47}, {63, "BASE_PAINT", 48}, {81, "VINYL_COLOUR1_0", 49},
                 {97, "DECAL_HOOD_TEX0", 52},    {152, "DECAL_RIGHT_QUARTER_TEX7", 52}, {163, "CUSTOM_HUD", 64},
                 {169, "MISC", 68}};
    for (const SlotCase &c : slots)
    {
        EXPECT_STREQ(GetSlotName(c.slot), c.name) << c.slot;
        EXPECT_EQ(GetPartTypeForSlot(c.slot), c.partType) << c.slot;
    }
    EXPECT_EQ(GetSlotName(170), nullptr);
    EXPECT_EQ(GetSlotName(-1), nullptr);
}

using CarPartDatabaseTest = CarDataTest;

TEST_F(CarPartDatabaseTest, CarTypesLoadFromTheirChunk)
{
    // The lower-case name finds the record because FEHashUpper hashes the text as upper case, and
    // a record's key is the plain hash of its upper-case name, as the TRUCK check below shows.
    const CarTypeInfo *coupe = GetCarTypeInfo(FEHashUpper("coupe"));
    ASSERT_NE(coupe, nullptr);
    EXPECT_EQ(coupe->Index, 0);
    EXPECT_STREQ(coupe->Name, "COUPE");
    // Each record must start on a 16-byte boundary, so a buffer that holds a car-type table has to
    // be allocated with that alignment.
    EXPECT_EQ((uintptr_t)coupe % 16, 0u);
    EXPECT_EQ(GetCarTypeInfoByIndex(1)->Key, bStringHash("TRUCK"));
    EXPECT_EQ(GetCarTypeInfo(bStringHash("NOPE")), nullptr);
    // The table holds 46 records, whether or not the data fills them all.
    EXPECT_NE(GetCarTypeInfoByIndex(45), nullptr);
    EXPECT_EQ(GetCarTypeInfoByIndex(46), nullptr);

    uint32_t seed = 1234;
    // Twenty draws from one advancing seed check that the result stays within the coupe's three
    // skins. They do not check that each of the three turns up.
    for (int i = 0; i < 20; i++)
    {
        int skin = coupe->GetRandomSkinNumber(&seed);
        EXPECT_TRUE(skin == 3 || skin == 5 || skin == 7) << skin;
    }
    const CarTypeInfo *truck = GetCarTypeInfoByIndex(1);
    // A null seed is accepted for the truck, whose skin follows the language link: 1 by default, 2
    // once the link reports language 2. The link is global, so ResetCarLinks must run before the
    // test ends or later tests would see language 2.
    EXPECT_EQ(truck->GetRandomSkinNumber(nullptr), 1);
    gCarLinks.GetCurrentLanguage = [] { return 2; };
    EXPECT_EQ(truck->GetRandomSkinNumber(nullptr), 2);
    ResetCarLinks();
}

// A car type whose physics data cannot be used is refused on first use, named
// once with its field; the performance model then has no data for it.
TEST_F(CarPartDatabaseTest, ACarTypeWithUnusablePhysicsIsRefusedAndNamed)
{
    // The capture has to exist before the first physics query, because the refusal is reported on
    // first use and not repeated.
    AlertCapture alerts;
    EXPECT_TRUE(IsCarTypePhysicsUsable(0));
    EXPECT_NE(GetCarPhysicsData(0), nullptr);
    // The hatch of the test data has no physics data: its wheels have no radius.
    EXPECT_FALSE(IsCarTypePhysicsUsable(2));
    EXPECT_EQ(GetCarPhysicsData(2), nullptr);
    // Index 46 is one past the last record, so it must be answered with false and not looked up in
    // the table.
    EXPECT_FALSE(IsCarTypePhysicsUsable(46));
    const std::string &said = alerts.Get();
    const std::string line = "car type 2 (\"HATCH\"): physics data refused: Base.Wheels[0].Radius";
    EXPECT_NE(said.find(line), std::string::npos) << said;
    // The first and last positions agree only if the line occurs once. Car type 2 was asked about
    // twice above, through both functions, so this shows that the refusal is remembered.
    EXPECT_EQ(said.find(line), said.rfind(line)) << "said once\n" << said;
    EXPECT_EQ(said.find("car type 0"), std::string::npos) << said;
}

TEST_F(CarPartDatabaseTest, PartsAreFoundBySlotKeyAndLevel)
{
    const CarPartDatabase &db = TheCarPartDatabase;
    // The arguments are car type, slot, part key and level. Key 0 accepts any key and level -1 any
    // level, so the 2 found here are the one part of level 0 and the one of level 1 counted next.
    EXPECT_EQ(db.CountParts(0, CARSLOT_FRONT_BUMPER, 0, -1), 2);
    EXPECT_EQ(db.CountParts(0, CARSLOT_FRONT_BUMPER, 0, 0), 1);
    EXPECT_EQ(db.CountParts(0, CARSLOT_FRONT_BUMPER, 0, 1), 1);
    const CarPart *stock = db.FindPartOfLevel(0, CARSLOT_FRONT_BUMPER, 0);
    ASSERT_NE(stock, nullptr);
    EXPECT_STREQ(stock->GetName(), "COUPE_KIT00_FRONT_BUMPER");
    EXPECT_EQ(stock->GetCarTypeKey(), bStringHash("COUPE"));
    const CarPart *kit = FindTestPart(0, CARSLOT_FRONT_BUMPER, "COUPE_KIT01_FRONT_BUMPER");
    ASSERT_NE(kit, nullptr);
    EXPECT_EQ(kit->GetUpgradeLevel(), 1);
    EXPECT_EQ(kit->GetKitNumber(), 1);
    EXPECT_EQ(kit->GetPartType(), CARPART_TYPE_FRONT_BUMPER);
    // The ordinal counts from 0 among the parts that pass the same filter, so the kit, second of
    // two, gets 1. When the part does not pass the filter, the result is the number of parts that
    // do, here also 1. A caller must therefore compare the ordinal with CountParts before trusting
    // it as a position.
    EXPECT_EQ(db.GetPartOrdinal(kit, 0, CARSLOT_FRONT_BUMPER, 0, -1), 1);
    EXPECT_EQ(db.GetPartOrdinal(stock, 0, CARSLOT_FRONT_BUMPER, 0, 1), 1); // not among them: the count

    // The wheel slots search the car's own parts, then the shared "WHEELS" parts.
    const CarPart *rim = db.FindPart(0, CARSLOT_FRONT_WHEEL, 0, nullptr, -1);
    ASSERT_NE(rim, nullptr);
    EXPECT_STREQ(rim->GetName(), "RIM_0");
    EXPECT_EQ(db.CountParts(0, CARSLOT_REAR_WHEEL, 0, -1), 3);

    // An override searches only its own keys: the truck's hood slot lists the coupe's hoods.
    EXPECT_EQ(db.CountParts(1, CARSLOT_HOOD, 0, -1), 2);
    EXPECT_EQ(FindTestPart(1, CARSLOT_HOOD, "TRUCK_HOOD"), nullptr);
    EXPECT_NE(FindTestPart(1, CARSLOT_HOOD, "COUPE_HOOD_RACE"), nullptr);

    // Slots outside the table and unknown car types find nothing.
    EXPECT_EQ(db.FindPart(0, 170, 0, nullptr, -1), nullptr);
    EXPECT_EQ(db.FindPart(7, CARSLOT_BASE, 0, nullptr, -1), nullptr);
    EXPECT_EQ(db.FindPart(-1, CARSLOT_BASE, 0, nullptr, -1), nullptr);
}

TEST_F(CarPartDatabaseTest, ExclusionFiltersHideOnlyFromTheirCarTypes)
{
    const CarPartDatabase &db = TheCarPartDatabase;
    // This search takes a car-type key and a part type, here 12, where FindPart takes a car-type
    // index and a slot. The excluded spoiler is skipped inside the search, so the caller receives
    // the next acceptable part and not a null.
    const CarPart *p = db.FindPartInPacks(TEST_SUV_KEY, 12, 0, nullptr, -1);
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p->GetName(), "SUV_SPOILER_OK");
    // Resuming after the only visible spoiler must end the search; otherwise the excluded part
    // would merely have been moved behind it.
    EXPECT_EQ(db.FindPartInPacks(TEST_SUV_KEY, 12, 0, p, -1), nullptr);
    // The excluded name is found when the search is for GENERIC, so the exclusion depends on the
    // car type asked for as well as on the part's attribute.
    EXPECT_NE(db.FindPartInPacks(bStringHash("GENERIC"), 12, bStringHash("SUV_SPOILER_EXCLUDED"), nullptr, -1),
              nullptr);
    // The unfiltered search sees both.
    const CarPart *first = db.FindPartByCarTypeKey(TEST_SUV_KEY, 12, 0, nullptr, -1);
    ASSERT_NE(first, nullptr);
    EXPECT_NE(db.FindPartByCarTypeKey(TEST_SUV_KEY, 12, 0, first, -1), nullptr);
}

// Each exclusion attribute hides a part only from the car types of its own set: one car of each
// set (and one of none) owns a plain part and one part per exclusion attribute.
TEST(CarPartDatabaseFilters, EachExclusionHidesFromItsOwnSetOnly)
{
    static const char *const exclusions[3] = {"EXCLUDE_HV1", "EXCLUDE_HV2", "EXCLUDE_SUV"};
    struct Case
    {
        uint32_t CarTypeKey;
        int Set; // index into exclusions, -1: in no set
    } cases[] = {{0xF7B2C85C, 0}, {0xF7B2C881, 0}, {0xAEC74A2B, 1}, {0xAEC74A4E, 1},
                 {0x03B8D99E, 2}, {0x03B8D9A0, 2}, {bStringHash("COUPE"), -1}};
    // Every car gets four hoods: the plain one with key 1, and one with key 2 + e for
    // exclusions[e]. The keys are small so that each can serve as a bit number when the results
    // are collected.
    CarDataWriter w;
    for (const Case &c : cases)
    {
        CarPartDesc plain = TestPart("", CARPART_TYPE_HOOD, "PLAIN");
        plain.CarTypeKey = c.CarTypeKey;
        plain.Key = 1;
        w.AddPart(plain);
        for (int e = 0; e < 3; e++)
        {
            CarPartDesc p = plain;
            p.Key = 2 + e;
            p.Attributes.push_back({bStringHash(exclusions[e]), 1, ""});
            w.AddPart(p);
        }
    }
    {
        // The inner block ends the life of the loaded data before ResetCarPartDatabase runs, so
        // the chunks are unloaded while the database still knows them.
        LoadedCarData data(w);
        for (const Case &c : cases)
        {
            // Bit k is set when a part with key k is returned, so one comparison shows both a part
            // that is missing and a part that should have been hidden.
            uint32_t seen = 0;
            for (const CarPart *p = TheCarPartDatabase.FindPartInPacks(c.CarTypeKey, CARPART_TYPE_HOOD, 0, nullptr, -1);
                 p != nullptr; p = TheCarPartDatabase.FindPartInPacks(c.CarTypeKey, CARPART_TYPE_HOOD, 0, p, -1))
                seen |= 1u << p->GetKey();
            // 0x1E is 2 + 4 + 8 + 16, the bits of keys 1 to 4. For a car of set 1 the part with
            // key 3 must be hidden, which clears bit 3 and leaves 0x16. A car with Set -1 keeps
            // all four.
            uint32_t expected = 0x1E; // keys 1..4
            if (c.Set >= 0)
                expected &= ~(1u << (2 + c.Set));
            EXPECT_EQ(seen, expected) << std::hex << c.CarTypeKey;
            // The search without filters offers every part.
            int all = 0;
            // Part type -1 and key 0 accept everything, so this walk counts all parts of the car,
            // including the one its own set hides from the filtered search.
            for (const CarPart *p = TheCarPartDatabase.FindPartByCarTypeKey(c.CarTypeKey, -1, 0, nullptr, -1);
                 p != nullptr; p = TheCarPartDatabase.FindPartByCarTypeKey(c.CarTypeKey, -1, 0, p, -1))
                all++;
            EXPECT_EQ(all, 4) << std::hex << c.CarTypeKey;
        }
    }
    ResetCarPartDatabase();
}

TEST_F(CarPartDatabaseTest, AttributesAndModelNames)
{
    const CarPart *spoiler = FindTestPart(0, CARSLOT_SPOILER, "COUPE_SPOILER_HIDES_ROOF");
    ASSERT_NE(spoiler, nullptr);
    // A part may carry the same attribute name more than once. Passing the attribute found last
    // returns the next one with that name, and null after the last, so a caller that wants all
    // values has to loop.
    const CarPartAttribute *a = spoiler->FindAttribute(CARPART_ATTRIB_HIDE_PART_TYPE);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Value, bStringHash("ROOF"));
    const CarPartAttribute *b = spoiler->FindAttribute(CARPART_ATTRIB_HIDE_PART_TYPE, a);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Value, bStringHash("NOT_A_PART_TYPE"));
    EXPECT_EQ(spoiler->FindAttribute(CARPART_ATTRIB_HIDE_PART_TYPE, b), nullptr);
    // An attribute that does not belong to the part is no valid place to resume from. The result
    // is null, not a restart from the first attribute, which could make a caller loop for ever.
    CarPartAttribute foreign = {0, 0};
    EXPECT_EQ(spoiler->FindAttribute(0, &foreign), nullptr);
    // Name 0 matches any attribute, so the search gives the part's first one. It still gives null
    // for a part without attributes, as COUPE_BASE shows below.
    EXPECT_EQ(spoiler->FindAttribute(0), a);
    // The second argument is the fallback, returned when the part has no attribute of that name.
    EXPECT_EQ(spoiler->GetAttribute(0x1234, 77u), 77u);
    int visits = 0;
    // The counter travels through the context pointer because a lambda that captures nothing can
    // be passed as a plain function pointer. Two visits mean that the walk covered both attributes
    // and stopped there.
    EXPECT_EQ(spoiler->WalkAttributes([](const CarPartAttribute *, void *c) { ++*(int *)c; }, &visits), 0);
    EXPECT_EQ(visits, 2);
    const CarPart *stockBase = FindTestPart(0, CARSLOT_BASE, "COUPE_BASE");
    EXPECT_EQ(stockBase->FindAttribute(0), nullptr);

    const CarPart *rim = TheCarPartDatabase.FindPart(0, CARSLOT_FRONT_WHEEL, 0, nullptr, -1);
    EXPECT_EQ(rim->GetRimSize(), 15u);
    EXPECT_EQ(rim->GetWheelClass(), 1u);

    const CarPart *hashed = FindTestPart(0, CARSLOT_MISC, "COUPE_MISC_HASHED");
    ASSERT_NE(hashed->GetModelNames(), nullptr);
    // This part stores finished hashes, so seeds 0xAAAA and 0xBBBB give the same result. An entry
    // without a model gives 0, which callers must treat as no model.
    EXPECT_EQ(hashed->GetModelNames()->GetModelNameHash(0xAAAA, 1, 2), 0x12345678u);
    EXPECT_EQ(hashed->GetModelNames()->GetModelNameHash(0xBBBB, 1, 2), 0x12345678u);
    EXPECT_EQ(hashed->GetModelNames()->GetModelNameHash(0xBBBB, 0, 0), 0u);

    const CarPart *named = FindTestPart(0, CARSLOT_MISC, "COUPE_MISC_MODELS");
    uint32_t seed = named->GetModelNameSeed();
    EXPECT_EQ(seed, bStringHash("COUPE"));
    // Here the seed matters: it is the hash of "COUPE", and hashing goes on from it over the
    // stored name, which gives the same value as hashing the joined text "COUPEPRE_MISC_A" in one
    // go.
    EXPECT_EQ(named->GetModelNames()->GetModelNameHash(seed, 0, 0), bStringHash("COUPEPRE_MISC_A"));
    EXPECT_EQ(named->GetModelNames()->GetModelNameHash(seed, 0, 1), 0u);
}

TEST_F(CarPartDatabaseTest, GlobalPartIndices)
{
    const CarPartDatabase &db = TheCarPartDatabase;
    int n = db.GetNumParts();
    EXPECT_EQ(n, Writer.GetNumParts());
    // Indices run from 0 to n - 1 over all loaded parts, and the two functions must be exact
    // inverses. An index stays meaningful only while the same packs are loaded.
    for (int i = 0; i < n; i++)
        EXPECT_EQ(db.GetPartIndex(db.GetPartByIndex(i)), i);
    EXPECT_EQ(db.GetPartByIndex(-1), nullptr);
    EXPECT_EQ(db.GetPartByIndex(n), nullptr);
    // A part on the stack lies in no pack. It must give -1, not an index worked out from its
    // address.
    CarPart outside = {};
    EXPECT_EQ(db.GetPartIndex(&outside), -1);
    int index = db.FindPartIndex(bStringHash("COUPE"), CARPART_TYPE_HOOD, 0);
    // The assertion stops the test on -1, because GetPartByIndex would then return null and the
    // next line would call a method on it.
    ASSERT_GE(index, 0);
    EXPECT_STREQ(db.GetPartByIndex(index)->GetName(), "COUPE_HOOD_STOCK");
    EXPECT_EQ(db.FindPartIndex(bStringHash("COUPE"), CARPART_TYPE_HOOD, 0xDEAD), -1);
}

TEST(CarPartDatabaseChunks, BadChunksAreRefusedAndUnloadLeavesNothing)
{
    CarDataWriter w;
    AddTestCarData(w);
    {
        LoadedCarData data(w);
        EXPECT_GT(TheCarPartDatabase.GetNumParts(), 0);
    }
    // Leaving the block unloads the chunks. Counts, the string table and the car types must all be
    // empty, since a pointer that stayed would refer to data no longer loaded.
    EXPECT_EQ(TheCarPartDatabase.GetNumParts(), 0);
    EXPECT_EQ(TheCarPartDatabase.StringTable, nullptr);
    EXPECT_EQ(GetCarTypeInfoByIndex(0), nullptr);
    EXPECT_EQ(TheCarPartDatabase.FindPart(0, CARSLOT_BASE, 0, nullptr, -1), nullptr);

    // A pack whose part count runs past its parts chunk is refused.
    std::vector<uint8_t> pack = w.BuildPartPackChunk();
    uint32_t parts = 1000000;
    // The part count is at byte 72: 8 bytes of container header, 8 of the first member's header,
    // then 56 into that member's data.
    memcpy(&pack[8 + 8 + 56], &parts, 4);
    uint8_t *buffer = (uint8_t *)bMalloc((int)pack.size(), 0);
    memcpy(buffer, pack.data(), pack.size());
    // A return of 1 means that the chunk's id was recognised, not that its contents were accepted.
    // The refusal shows only in the pack list, which stays empty.
    EXPECT_EQ(LoadCarPartChunks((bChunk *)buffer), 1);
    EXPECT_EQ(TheCarPartDatabase.GetFirstPack(), nullptr);

    // A member chunk whose size runs past the pack is refused too.
    memcpy(buffer, pack.data(), pack.size());
    uint32_t huge = 0x7FFFFFF0;
    memcpy(&buffer[8 + 4], &huge, 4);
    EXPECT_EQ(LoadCarPartChunks((bChunk *)buffer), 1);
    EXPECT_EQ(TheCarPartDatabase.GetFirstPack(), nullptr);
    bFree(buffer);

    // A short car-type table keeps the records it holds.
    std::vector<uint8_t> types = w.BuildCarTypeChunk();
    // The shortened size holds 8 leading bytes, two records of 2192 bytes and 100 bytes of a
    // third: 4492 in all. Only whole records count, so indices 0 and 1 exist and index 2 does not.
    uint32_t shortSize = 8 + 2 * 2192 + 100;
    memcpy(&types[4], &shortSize, 4);
    // With the buffer on a 16-byte boundary, the 8-byte chunk header and the 8 leading bytes put
    // the first record at offset 16, which keeps the alignment that car types need.
    buffer = (uint8_t *)bMalloc((int)types.size(), ALLOC_ALIGN(16));
    memcpy(buffer, types.data(), types.size());
    EXPECT_EQ(LoadCarPartChunks((bChunk *)buffer), 1);
    EXPECT_NE(GetCarTypeInfoByIndex(1), nullptr);
    EXPECT_EQ(GetCarTypeInfoByIndex(2), nullptr);
    EXPECT_EQ(UnloadCarPartChunks((bChunk *)buffer), 1);
    bFree(buffer);

    uint8_t other[8] = {0x01, 0x02, 0x03, 0x00, 0, 0, 0, 0};
    // For an id that is not theirs both functions return 0, which tells the caller that the chunk
    // was not taken.
    EXPECT_EQ(LoadCarPartChunks((bChunk *)other), 0);
    EXPECT_EQ(UnloadCarPartChunks((bChunk *)other), 0);
    ResetCarPartDatabase();
}

// Damaged part packs: every lookup stays inside the pack's tables whatever the bytes say.
TEST(CarPartDatabaseChunks, DamagedPacksKeepLookupsInBounds)
{
    CarDataWriter w;
    AddTestCarData(w);
    LoadedCarData types(w); // car types and a good pack, then the damaged pack on top
    std::vector<uint8_t> pack = w.BuildPartPackChunk();
    uint8_t *buffer = (uint8_t *)bMalloc((int)pack.size(), 0);
    // The fixed seed makes every run damage the same bytes, so a failure can be repeated.
    uint32_t seed = 12345;
    for (int round = 0; round < 200; round++)
    {
        memcpy(buffer, pack.data(), pack.size());
        for (int k = 0; k < 8; k++)
        {
            // Unsigned arithmetic wraps at 32 bits, which this generator relies on. The position
            // comes from seed >> 8 because the lowest bits of such a generator repeat after short
            // periods, and the new byte comes from the top bits.
            seed = seed * 1664525 + 1013904223;
            size_t at = 16 + (seed >> 8) % (pack.size() - 16); // keep the container header
            buffer[at] = (uint8_t)(seed >> 24);
        }
        // The result is ignored on purpose: a damaged pack may be refused or accepted, and the
        // lookups below have to hold in both cases.
        LoadCarPartChunks((bChunk *)buffer);
        for (int slot = 0; slot < CAR_SLOT_COUNT; slot++)
        {
            // The loop ends only when the search returns null, so damaged data must not make the
            // search return to a part it has already given.
            for (const CarPart *p = TheCarPartDatabase.FindPart(0, slot, 0, nullptr, -1); p != nullptr;
                 p = TheCarPartDatabase.FindPart(0, slot, 0, p, -1))
            {
                EXPECT_NE(p->GetName(), nullptr);
                p->GetAttribute(0, 0);
                p->GetModelNameSeed();
                if (p->GetModelNames() != nullptr)
                    p->GetModelNames()->GetModelNameHash(1, 0, 0);
            }
        }
        // Setting stock parts sends the ride's own lookups through the damaged pack as well,
        // beyond the direct calls above.
        RideInfo ride;
        ride.Init(0, 0, 0, 0);
        ride.SetStockParts(false);
        // The pack has to be unlinked before the next round overwrites the buffer, or the database
        // would go on reading a pack whose bytes change under it.
        UnloadCarPartChunks((bChunk *)buffer);
    }
    bFree(buffer);
}

TEST(CarPartDatabaseChunks, ExtraRecordsByKeys)
{
    // The chunk is an 8-byte header followed by three 64-byte records. Record i starts with the
    // keys 10 + i and 20 + i, and the rest stays zero.
    uint8_t *buffer = (uint8_t *)bMalloc(8 + 3 * 64, 0);
    memset(buffer, 0, 8 + 3 * 64);
    uint32_t header[2] = {CHUNK_CAR_TYPE_EXTRA, 3 * 64};
    memcpy(buffer, header, 8);
    for (uint32_t i = 0; i < 3; i++)
    {
        uint32_t keys[2] = {10 + i, 20 + i};
        memcpy(buffer + 8 + 64 * i, keys, 8);
    }
    // With nothing loaded there is no first record to fall back on, so even the true flag gives
    // null.
    EXPECT_EQ(FindCarTypeExtraRecord(10, 20, true), nullptr);
    EXPECT_EQ(LoadCarPartChunks((bChunk *)buffer), 1);
    // Keys 12 and 22 belong to record 2, at 8 + 2 * 64. The result points into the loaded buffer
    // itself, so the chunk must be unloaded before the buffer is freed.
    EXPECT_EQ(FindCarTypeExtraRecord(12, 22, false), (const CarTypeExtraRecord *)(buffer + 8 + 128));
    EXPECT_EQ(FindCarTypeExtraRecord(12, 21, false), nullptr);
    // Both keys must match in the same record: 12 is in record 2 and 21 in record 1, so the pair
    // matches none. The true flag then gives the first record in place of null.
    EXPECT_EQ(FindCarTypeExtraRecord(12, 21, true), (const CarTypeExtraRecord *)(buffer + 8));
    EXPECT_EQ(UnloadCarPartChunks((bChunk *)buffer), 1);
    EXPECT_EQ(FindCarTypeExtraRecord(10, 20, true), nullptr);
    bFree(buffer);
}
