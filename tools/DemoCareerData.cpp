/*
 * Turns small tables of demo events, opponents, shops, messages and tasks into the records of a
 * career database and writes them as chunks. Records refer to each other by the hash of a name, so
 * a name must be spelled alike in the tables, the zone list and the text labels. The builders that
 * take a string pool store offsets into it and have to run before the pool is written. The zones
 * and the texts come from separate functions, which form the same names with the same suffixes so
 * that their hashes meet those in the records.
 */
#include "tools/DemoCareerData.h"

#include "base/StringHash.h"
#include "fe/career/CareerDatabase.h"
#include "tools/CareerDatabaseWriter.h"
#include "tools/ChunkWriter.h"
#include "tools/DemoGarageData.h"
#include "tools/DemoPerformanceData.h"
#include "tools/DemoTrack.h"
#include "tools/LanguageWriter.h"
#include "tools/PerformanceDataWriter.h"
#include "world/paths/TrackPathRecords.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// Has to match the circuit's row in sDemoEvents letter for letter: the showcase item, the second
// cash pickup and the car unlock all refer to the event by the hash of this name.
const char *const kDemoCircuitEvent = "DEMO_CIRCUIT_1";
const char *const kDemoUniquesShop = "THE_UNIQUES_SHOP";
const char *const kDemoUnlockedCarType = "MUSCLE";
// The zones of the magazine, the showcase item and the two tasks, and of the two cash pickups.
static const char *const kDemoItemZones[4] = {"DEMO_MAGAZINE_1_ZONE", "DEMO_SHOWCASE_1_ZONE", "DEMO_TASK_1_ZONE",
                                              "DEMO_SUV_TASK_ZONE"};
// The task an SUV cannot run: its name hashes to the key the career leaves out for an SUV.
const char *const kDemoNoSUVTask = "DEMO_SUV_TASK_74BCXA3";
// In the order of the pickups written by AppendDemoCareerTables: the first zone belongs to the 500
// pickup, the second to the 1500 one.
static const char *const kDemoCashZones[2] = {"DEMO_CASH_ZONE_1", "DEMO_CASH_ZONE_2"};
// The zone whose message (a tip from the crew, with cash) arrives as the player drives in.
static const char *const kDemoMessageZone = "DEMO_TIP_ZONE";
// Two of the city's neighbourhoods along the loop (zones keyed by the neighbourhood's name).
static const char *const kDemoNeighbourhoods[2] = {"LINDEN_PARK", "OLD_FORT"};

// An event: name, stage, race kind, class, track (0: no race), flags of the race, laps (the race
// entry's value; 0: the race kind's own), cash, extra entrants, AI skill, automatic, shop objective
// (null: none).
struct DemoEvent
{
    const char *Name;
    int Stage;
    int RaceKind;
    int EventClass;
    int Track;
    int RaceFlags;
    int Laps;
    int Cash;
    int ExtraEntrants;
    int AISkill;
    bool Automatic;
    const char *ObjectiveShop;
};

// The two DDAY rows have track 0, so they get no race entry and no start zone, and carry a shop
// objective instead. The other three race on the listed track.
static const DemoEvent sDemoEvents[] = {
    {"DDAY_EVENT_A", 0, CAREER_RACE_CIRCUIT, CAREER_EVENT_REGULAR, 0, 0, 0, 0, 0, 0, true, "DEMO_PAINT_SHOP"},
    {"DDAY_EVENT_B", 0, CAREER_RACE_CIRCUIT, CAREER_EVENT_REGULAR, 0, 0, 0, 0, 0, 0, true, "DEMO_PERFORMANCE_SHOP"},
    {"DEMO_CIRCUIT_1", 0, CAREER_RACE_CIRCUIT, CAREER_EVENT_REGULAR, DEMO_LISTED_TRACK_NUMBER, 0, 3, 2500, 1, 0, false,
     nullptr},
    {"DEMO_SPRINT_1", 1, CAREER_RACE_SPRINT, CAREER_EVENT_REGULAR, DEMO_LISTED_TRACK_NUMBER, 1, 0, 3500, 2, 1, false,
     nullptr},
    {"DEMO_ZEZ_1", 1, CAREER_RACE_STREET, CAREER_EVENT_ZEZ, DEMO_LISTED_TRACK_NUMBER, 2, 0, 5000, 3, 2, false,
     nullptr},
};

// The listed opponents: an event's extra entrant j is opponent j. Name, performance mode, target
// level, ride (a preset's name, or "RANDOM"), AI levels at skill 0..2.
struct DemoOpponent
{
    const char *Name;
    int Mode;
    int Target;
    const char *Ride;
    uint8_t Levels[3];
};

// Row order matters, because an event with n extra entrants takes the first n rows: DEMO_SPRINT_1
// has 2 and gets ROSA and MARCO, DEMO_ZEZ_1 has 3 and gets the whole table. An event's entrant
// count must not exceed the number of rows here.
static const DemoOpponent sDemoOpponents[] = {
    {"ROSA", CAREER_OPPONENT_STAGE, 0, "DEMO_PRESET_2", {1, 3, 5}},
    {"MARCO", CAREER_OPPONENT_MATCHED, 0, "RANDOM", {2, 4, 6}},
    {"LIANE", CAREER_OPPONENT_FIXED_TARGET, 6, "DEMO_PRESET_3", {3, 5, 7}},
};
// BuildEvents uses one index for this table and for the record's opponents, so the table may not
// grow beyond the limit of an event.
static_assert(sizeof(sDemoOpponents) / sizeof(sDemoOpponents[0]) <= CAREER_EVENT_MAX_OPPONENTS, "listed opponents");

// Shops: name, kind, stage from which open, condition kind and the event it names.
struct DemoShop
{
    const char *Name;
    int Kind;
    int OpenStage;
    int ConditionKind;
    const char *ConditionEvent;
};

// The event named by the car lot becomes its condition value as a hash. THE_UNIQUES_SHOP names
// none and has its value chosen in BuildShops by its condition kind.
static const DemoShop sDemoShops[] = {
    {"DEMO_PARTS_SHOP", CAREER_SHOP_GENERIC_PARTS, 0, 0, nullptr},
    {"DEMO_PAINT_SHOP", CAREER_SHOP_PAINT, 0, 0, nullptr},
    {"DEMO_PERFORMANCE_SHOP", CAREER_SHOP_PERFORMANCE, 0, 0, nullptr},
    {"DEMO_CAR_LOT", CAREER_SHOP_CAR_DEALERSHIP, 0, 1, "DEMO_CIRCUIT_1"},
    {"DEMO_AUDIO_SHOP", CAREER_SHOP_AUDIO, 1, 0, nullptr},
    {"THE_UNIQUES_SHOP", CAREER_SHOP_UNIQUE_PARTS, 1, 3, nullptr},
};

// Text messages: name, trigger type, the name whose key is the first value and the second value
// (a zone message's cash).
struct DemoMessage
{
    const char *Name;
    int Trigger;
    const char *Subject;
    int32_t Value;
};

// SMS_TASK_1 has itself as subject, and both tasks carry the same key in their SMSKey. The other
// subjects are an event, a shop and a zone.
static const DemoMessage sDemoMessages[] = {
    {"SMS_WELCOME", 4, nullptr, 0},
    {"SMS_CIRCUIT_WON", 1, "DEMO_CIRCUIT_1", 0},
    {"SMS_PAINT_SHOP", 2, "DEMO_PAINT_SHOP", 0},
    {"SMS_TASK_1", 14, "SMS_TASK_1", 0},
    {"SMS_INSTRUCTION", 0, nullptr, 0}, // delivered by the career's intro
    {"SMS_TIP_ZONE", 15, kDemoMessageZone, 250},
};

// A null name gives key 0, so table rows can leave out a subject or a showcase item without a test
// at each use.
static uint32_t Key(const char *name)
{
    return name != nullptr ? bStringHash(name) : 0;
}

// Adds the event and opponent names to the pool and keeps their offsets, so the pool passed in
// must be the one written beside these records.
static std::vector<CareerEventRecord> BuildEvents(CareerStringPool &pool)
{
    std::vector<CareerEventRecord> events;
    for (const DemoEvent &d : sDemoEvents)
    {
        CareerEventRecord r;
        // Clearing the record first leaves 0 in the race and opponent slots that the event does
        // not fill and in the fields set only under a condition below.
        memset(&r, 0, sizeof(r));
        r.NameOffset = pool.Add(d.Name);
        r.SceneOffset = pool.Add("");
        r.TitleOffset = r.NameOffset;
        r.Key = Key(d.Name);
        // The screens name the event by its title text (AddDemoEngageStrings), not by its record.
        r.TitleTextKey = bStringHash((std::string(d.Name) + "_TITLE").c_str());
        r.RaceKind = (uint8_t)d.RaceKind;
        r.EventClass = (uint8_t)d.EventClass;
        r.Stage = (uint8_t)d.Stage;
        r.RequirementKind = 3;
        // The stage sits in the upper 16 bits with the lower half 0: stage 1 gives 0x00010000.
        r.RequirementValue = (uint32_t)d.Stage << 16;
        if (d.Track != 0)
        {
            r.Races[0] = CareerRaceEntry{(int16_t)d.Track, (uint8_t)d.RaceFlags, (uint8_t)d.Laps};
            r.RaceCount = 1;
        }
        // Carries the event's hash on over the suffix, so DEMO_CIRCUIT_1 gets the key of
        // "DEMO_CIRCUIT_1_START", the name that GetDemoCareerZones gives the zone. Changing the
        // suffix in one place alone would part the event from its zone.
        r.StartZoneKey = d.Track != 0 ? bStringHashAppend("_START", r.Key) : 0;
        r.CashReward = d.Cash;
        r.TrafficLevel = 1;
        r.ExtraEntrantCount = (uint8_t)d.ExtraEntrants;
        for (int j = 0; j < d.ExtraEntrants; j++)
        {
            const DemoOpponent &o = sDemoOpponents[j];
            // The ride is hashed whether it is a preset's name or the word "RANDOM", so the record
            // holds a key in both cases.
            r.Opponents[j] = CareerOpponentEntry{pool.Add(o.Name), (uint8_t)o.Mode, (uint8_t)o.Target, bStringHash(o.Ride),
                                                 {o.Levels[0], o.Levels[1], o.Levels[2]}, 1};
        }
        r.AISkill = (int8_t)d.AISkill;
        r.IsAutomatic = d.Automatic ? 1 : 0;
        // Without an objective shop the three objective fields stay 0. With one, the key equals
        // that shop's own record key, as both hash the same name.
        if (d.ObjectiveShop != nullptr)
        {
            r.ObjectiveCount = 1;
            r.ObjectiveKind = 4;
            r.ObjectiveKey = Key(d.ObjectiveShop);
        }
        events.push_back(r);
    }
    return events;
}

// Takes no pool, since a shop record holds its name in a fixed array of its own.
static std::vector<CareerShopRecord> BuildShops()
{
    std::vector<CareerShopRecord> shops;
    for (const DemoShop &d : sDemoShops)
    {
        CareerShopRecord r;
        memset(&r, 0, sizeof(r));
        // Copying one character less than the array holds keeps the last byte at the 0 from the
        // memset, so a long name is cut but still terminated. The key below is made from the full
        // name even then.
        strncpy(r.Name, d.Name, sizeof(r.Name) - 1);
        r.Key = Key(d.Name);
        // The unique parts shop has no zone and gets key 0. GetDemoCareerZones makes the same
        // test, and the two must agree or a shop would point at a zone that is not there.
        r.ZoneKey = d.Kind != CAREER_SHOP_UNIQUE_PARTS ? bStringHashAppend("_ZONE", r.Key) : 0;
        r.Kind = (uint8_t)d.Kind;
        r.OpenStage = (uint8_t)d.OpenStage;
        r.ConditionKind = (uint8_t)d.ConditionKind;
        // A named event wins, then condition kind 3 gives 2, and the rest get 0. The car lot thus
        // holds the key of DEMO_CIRCUIT_1, THE_UNIQUES_SHOP holds 2 and the other four shops 0.
        r.ConditionValue = d.ConditionEvent != nullptr ? (int32_t)Key(d.ConditionEvent) : d.ConditionKind == 3 ? 2 : 0;
        shops.push_back(r);
    }
    return shops;
}

// Eight stages: stages 0 and 1 name two sponsors each, the others one.
static std::vector<CareerStageRecord> BuildStages()
{
    std::vector<CareerStageRecord> stages;
    for (int s = 0; s < NUM_CAREER_STAGES; s++)
    {
        CareerStageRecord r;
        memset(&r, 0, sizeof(r));
        r.Stage = (uint8_t)s;
        r.SponsorCount = s < 2 ? 2 : 1;
        for (int slot = 0; slot < r.SponsorCount; slot++)
        {
            // Neighbouring stages share sponsors by stepping through the first four names: stage 0
            // takes names 0 and 1, stage 1 takes 1 and 2, stage 3 takes 3 and stage 4 wraps round
            // to 0. The second slot's race value is 2, the first's 0.
            r.SponsorKeys[slot] = Key(kDemoSponsorNames[(s + slot) % 4]);
            r.SponsorRaces[slot] = (int16_t)(slot * 2);
        }
        // Rises by 1000 a stage, from 1000 at stage 0 to 8000 at stage 7, well within 16 bits. The
        // factor below goes from 100 to 450 over the same stages.
        r.BonusCash = (int16_t)(1000 * (s + 1));
        r.ShowcaseRewardFactor = (int16_t)(100 + 50 * s);
        // Stage 1 alone names a completion event, and DEMO_ZEZ_1 is listed under that stage in
        // sDemoEvents. The other stages hold 0.
        r.CompletionEventKey = s == 1 ? Key("DEMO_ZEZ_1") : 0;
        const uint8_t targets[5] = {2, 1, 1, 1, 2};
        memcpy(r.RaceTargets, targets, sizeof(targets));
        r.SUVTarget = s >= 2 ? 1 : 0;
        // Stage 0, which holds both automatic events of the table, is the one stage given -1
        // instead of 2.
        r.MaxAutomaticEvents = s == 0 ? -1 : 2;
        r.RaceCount = (int16_t)(6 + 2 * s);
        // The ranges join without a gap, each stage ending where the next begins: stage 0 runs
        // from 1 to 2, stage 1 from 2 to 3.
        r.StartValue = 1.0f + (float)s;
        r.EndValue = 2.0f + (float)s;
        stages.push_back(r);
    }
    return stages;
}

// A magazine item opened by the paint shop and a timed showcase item after the circuit event.
static std::vector<CareerShowcaseItem> BuildShowcaseItems()
{
    std::vector<CareerShowcaseItem> items(2);
    memset(items.data(), 0, items.size() * sizeof(CareerShowcaseItem));
    items[0].Key = Key("DEMO_MAGAZINE_1");
    items[0].Kind = 1;
    items[0].Stage = 0;
    items[0].SubjectKey = Key("MAG_TUNER_01");
    items[0].ZoneKey = Key(kDemoItemZones[0]);
    // The trigger number decides what the trigger key refers to: 1 goes with a shop's key here, 2
    // with an event's key in the second item. Change the two together.
    items[0].Trigger = 1;
    items[0].TriggerKey = Key("DEMO_PAINT_SHOP");
    items[1].OpensOnTask = 1;
    // DEMO_TASK_1 names this item too, through its ShowcaseKey, so renaming it means changing the
    // task's row as well.
    items[1].Key = Key("DEMO_SHOWCASE_1");
    items[1].Kind = 2;
    items[1].Stage = 0;
    items[1].SubjectKey = Key("DEMO_SHOWCASE_1");
    items[1].ZoneKey = Key(kDemoItemZones[1]);
    items[1].TimeLimit = 90.0f;
    items[1].Trigger = 2;
    items[1].CountsForStage = 1;
    items[1].TriggerKey = Key(kDemoCircuitEvent);
    items[1].Rating = 3.5f;
    return items;
}

static std::vector<CareerSMSRecord> BuildMessages(CareerStringPool &pool)
{
    std::vector<CareerSMSRecord> messages;
    for (const DemoMessage &d : sDemoMessages)
    {
        CareerSMSRecord r;
        memset(&r, 0, sizeof(r));
        r.NameOffset = pool.Add(d.Name);
        r.TriggerType = (uint8_t)d.Trigger;
        // Of the messages in the table, just SMS_WELCOME has trigger 4 and so sets this flag.
        r.NotifyAtOnce = d.Trigger == 4 ? 1 : 0;
        // The cast keeps the key's 32 bits, though a hash with its top bit set reads as a negative
        // number in this signed field. A message without a subject stores 0.
        r.Values[0] = (int32_t)Key(d.Subject);
        r.Values[1] = d.Value;
        r.SenderLabel = Key("SMS_SENDER_CREW");
        messages.push_back(r);
    }
    return messages;
}

// Tasks: name, zone, message kind, time limit, showcase item (null: none) and the unlock
// categories of the parts offered. Both are open after the stage's first regular race.
struct DemoTask
{
    const char *Name;
    const char *Zone;
    int MessageKind;
    int TimeLimit;
    const char *ShowcaseItem;
    uint8_t Categories[3];
};

// A visual task, and a performance task that an SUV cannot run.
static const DemoTask sDemoTasks[] = {
    {"DEMO_TASK_1", kDemoItemZones[2], 1, 120, "DEMO_SHOWCASE_1", {13, 255, 0}},
    {kDemoNoSUVTask, kDemoItemZones[3], 2, 90, nullptr, {3, 0, 0}},
};

// Adds the task and zone names to the pool, so like the events and messages it must run before the
// pool's bytes are taken.
static std::vector<CareerTaskRecord> BuildTasks(CareerStringPool &pool)
{
    std::vector<CareerTaskRecord> tasks;
    for (const DemoTask &d : sDemoTasks)
    {
        CareerTaskRecord r;
        memset(&r, 0, sizeof(r));
        r.NameOffset = pool.Add(d.Name);
        r.ZoneNameOffset = pool.Add(d.Zone);
        r.Stage = 0;
        r.Condition = 0;
        r.Threshold = 1;
        r.SMSKey = Key("SMS_TASK_1");
        r.ShowcaseKey = Key(d.ShowcaseItem);
        r.TimeLimit = (uint32_t)d.TimeLimit;
        r.MessageKind = (uint8_t)d.MessageKind;
        // The length comes from the record's array, so the table's Categories must be at least as
        // long or the copy would read past its end.
        memcpy(r.Categories, d.Categories, sizeof(r.Categories));
        tasks.push_back(r);
    }
    return tasks;
}

static std::vector<CareerNameRecord> BuildNames()
{
    static const char *const names[][2] = {{"FLAMES", "Flames"}, {"STRIPES", "Racing stripes"}, {"TRIBAL", "Tribal"}};
    std::vector<CareerNameRecord> records;
    for (const auto &n : names)
    {
        CareerNameRecord r;
        memset(&r, 0, sizeof(r));
        strncpy(r.Identifier, n[0], sizeof(r.Identifier) - 1);
        strncpy(r.Label, n[1], sizeof(r.Label) - 1);
        // The key is the hash of the identifier, not of the label, so the label's wording can
        // change without breaking a reference.
        r.Key = Key(n[0]);
        records.push_back(r);
    }
    return records;
}

// Has the signature of a callback: WriteDemoCareerDatabase hands it to the performance chunk's
// writer, which supplies the ChunkWriter to append to.
static void AppendDemoCareerTables(ChunkWriter &w)
{
    CareerStringPool pool;
    // The four builders that share the pool run here, ahead of the first write, because the
    // strings go out as the first table. A string added after pool.Bytes() was taken would have an
    // offset but no text in the written data. The builders called inside the writes below take no
    // pool and can run late.
    const std::vector<SponsorRecord> sponsors = BuildDemoSponsors(pool);
    const std::vector<CareerEventRecord> events = BuildEvents(pool);
    const std::vector<CareerSMSRecord> messages = BuildMessages(pool);
    const std::vector<CareerTaskRecord> tasks = BuildTasks(pool);
    // The sponsors and their names come before the stages that name them.
    AddCareerTable(w, BCHUNK_CAREER_STRINGS, pool.Bytes());
    AddCareerTable(w, BCHUNK_CAREER_SPONSORS, sponsors);
    AddCareerTable(w, BCHUNK_CAREER_STAGES, BuildStages());
    AddCareerTable(w, BCHUNK_CAREER_EVENTS, events);
    AddCareerTable(w, BCHUNK_CAREER_SHOPS, BuildShops());
    AddCareerTable(w, BCHUNK_CAREER_NAMES, BuildNames());
    AddCareerTable(w, BCHUNK_CAREER_SHOWCASE_ITEMS, BuildShowcaseItems());
    AddCareerTable(w, BCHUNK_CAREER_SMS, messages);
    AddCareerTable(w, BCHUNK_CAREER_TASKS, tasks);
    // The first pickup refers to no event, the second carries the circuit event's key. Their zone
    // keys are hashes of the plain zone names, with no suffix added.
    const std::vector<CashPickupRecord> pickups = {
        {500, 0, 0, 0, Key(kDemoCashZones[0])},
        {1500, 2, 1, (int32_t)Key(kDemoCircuitEvent), Key(kDemoCashZones[1])},
    };
    AddCareerTable(w, BCHUNK_CAREER_CASH_PICKUPS, pickups);
    // Both event keys of the unlock are the circuit event, so the demo's one unlocked car type
    // depends on no other event.
    const std::vector<CarUnlockRecord> unlocks = {
        {Key(kDemoUnlockedCarType), {Key(kDemoCircuitEvent), Key(kDemoCircuitEvent)}},
    };
    AddCareerTable(w, BCHUNK_CAREER_CAR_UNLOCKS, unlocks);
    AppendDemoCareerGarageTables(w);
}

void WriteDemoCareerDatabase(ChunkWriter &w)
{
    WriteCareerPerformanceChunk(w, GetDemoPerformancePackages(), GetDemoTuningRanges(), AppendDemoCareerTables);
}

// Writes two databases in a fixed order, the empty one first and the demo's after it. The
// alignment is asked for again before the second, as it is set for the next payload and not for
// the whole writer.
void AppendDemoCareerDatabases(ChunkWriter &w)
{
    w.AlignNextPayload(16);
    WriteEmptyCareerDatabase(w);
    w.AlignNextPayload(16);
    WriteDemoCareerDatabase(w);
}

// Lists the zones whose keys the records hold, built from the same tables with the same conditions
// and suffixes, plus the neighbourhoods. With the present tables that is 17: three race starts,
// five shops, four items and tasks, two cash pickups, one message zone and two neighbourhoods.
std::vector<DemoCareerZone> GetDemoCareerZones()
{
    std::vector<DemoCareerZone> zones;
    for (const DemoEvent &d : sDemoEvents)
    {
        if (d.Track != 0)
            zones.push_back({std::string(d.Name) + "_START", ZONE_RACE_START_TRIGGER, false});
    }
    for (const DemoShop &d : sDemoShops)
    {
        if (d.Kind != CAREER_SHOP_UNIQUE_PARTS)
            zones.push_back({std::string(d.Name) + "_ZONE", ZONE_SHOP_TRIGGER, false});
    }
    // The two task zones go in with the magazine's and the showcase item's, so all four have the
    // showcase trigger type.
    for (const char *name : kDemoItemZones)
        zones.push_back({name, ZONE_SHOWCASE_TRIGGER, false});
    for (const char *name : kDemoCashZones)
        zones.push_back({name, ZONE_BANK_TRIGGER, false});
    zones.push_back({kDemoMessageZone, ZONE_SMS_TRIGGER, true});
    for (const char *name : kDemoNeighbourhoods)
        zones.push_back({name, ZONE_NEIGHBOURHOOD, false});
    return zones;
}

void AddDemoEngageStrings(LanguageDesc &language, bool german)
{
    auto add = [&language](uint32_t label, const char *text) { language.Strings.push_back({label, text}); };
    struct Text
    {
        const char *Event;
        const char *English;
        const char *German;
    };
    // These are the three events of stage 0, each with a text of its own. The later ones have no
    // row here and rely on the numbered texts further down.
    static const Text kOwn[] = {
        {"DDAY_EVENT_A", "THE CREW IS WAITING AT THE PAINT SHOP. GET OVER THERE.",
         "DIE CREW WARTET AN DER LACKIEREREI. FAHR HIN."},
        {"DDAY_EVENT_B", "TIME FOR MORE POWER. THE PERFORMANCE SHOP IS OPEN.",
         "ZEIT F\xdcR MEHR LEISTUNG. DIE TUNINGWERKSTATT HAT OFFEN."},
        {"DEMO_CIRCUIT_1", "THREE LAPS AGAINST ROSA. SHOW HER WHAT YOU GOT.",
         "DREI RUNDEN GEGEN ROSA. ZEIG IHR, WAS DU DRAUFHAST."},
    };
    // One buffer serves the three loops, each label being hashed before the next overwrites it. A
    // label of 64 characters or more would be cut and hash to another key; the longest numbered
    // one, "ENGAGE_SPRINT_RANDOM_15", has 23.
    char label[64];
    for (const Text &t : kOwn)
    {
        snprintf(label, sizeof(label), "ENGAGE_%s", t.Event);
        add(bStringHash(label), german ? t.German : t.English);
    }
    // Each event's title, "<event>_TITLE": the race dialog's sender line, the phone and the map.
    static const Text kTitles[] = {
        {"DDAY_EVENT_A", "THE CREW", "DIE CREW"},
        {"DDAY_EVENT_B", "THE CREW", "DIE CREW"},
        {"DEMO_CIRCUIT_1", "ROSA", "ROSA"},
        {"DEMO_SPRINT_1", "THE HARBOUR SPRINTERS", "DIE HAFENSPRINTER"},
        {"DEMO_ZEZ_1", "THE ZEZ CREW", "DIE ZEZ-CREW"},
    };
    // The label must be formed exactly as BuildEvents forms TitleTextKey. The table has a row for
    // each of the five events, and a new event needs one too, or its title key finds no text.
    for (const Text &t : kTitles)
    {
        snprintf(label, sizeof(label), "%s_TITLE", t.Event);
        add(bStringHash(label), german ? t.German : t.English);
    }
    add(0x68445AD3u, german ? "EIN RUNDKURS. WER ZUERST ANKOMMT, GEWINNT." : "A CIRCUIT RACE. FIRST ACROSS THE LINE WINS.");
    add(0x6E11E175u, german ? "DRIFTEN F\xdcR PUNKTE. HALT DEN WAGEN QUER." : "DRIFT FOR POINTS. KEEP IT SIDEWAYS.");
    // The numbered texts a later stage's events draw from, one at random each time.
    struct Numbered
    {
        const char *Format;
        int Count;
        const char *English;
        const char *German;
    };
    static const Numbered kNumbered[] = {
        {"ENGAGE_SPRINT_RANDOM_%d", 15, "POINT TO POINT. NO SECOND CHANCES.", "VON A NACH B. KEINE ZWEITE CHANCE."},
        {"ENGAGE_STREET_RANDOM_%d", 14, "A STREET RACE THROUGH TRAFFIC.", "EIN STRASSENRENNEN DURCH DEN VERKEHR."},
        {"ENGAGE_DRAG_RANDOM_%d", 12, "QUARTER MILE. SHIFT ON TIME.", "VIERTELMEILE. SCHALT RECHTZEITIG."},
        {"ENGAGE_ZEZ_RANDOM_%d", 12, "THE ZEZ CREW WANTS A RACE. DON'T LET THEM WIN.",
         "DIE ZEZ-CREW WILL EIN RENNEN. LASS SIE NICHT GEWINNEN."},
    };
    // Numbers run from 1 to Count inclusive, and each number of a group gets the same text, so
    // whichever is drawn has a string. The four groups add 15 + 14 + 12 + 12 = 53 strings.
    for (const Numbered &n : kNumbered)
        for (int i = 1; i <= n.Count; i++)
        {
            snprintf(label, sizeof(label), n.Format, i);
            add(bStringHash(label), german ? n.German : n.English);
        }
}
