#include "tools/DemoReplayData.h"

#include "runstate/JoylogConfig.h"
#include "tools/AttributeTableWriter.h"
#include "tools/DemoTrack.h"
#include "tools/DemoWeatherData.h"
#include "tools/JoylogWriter.h"

// The boot settings of the demo race: one human and five computer opponents
// on the demo track.
static const int32_t kBootEventId = DEMO_TRACK_NUMBER;
static const int32_t kBootRacers = 1;
static const int32_t kBootOpponents = 5;
// The human starts from the last of the six slots.
static const int32_t kBootHumanSlot = 6;
// The seed a fresh VX_BOOT_TO_RACE=1 run on the virtual clock (100 us a counter
// read, fixed origin) takes from the clock: the demo log boots that run exactly,
// so the demo script, made with it, drives either to the finish.
static const uint32_t kBootSeed = 0x141138FDu;

std::vector<uint8_t> BuildDemoBootToRaceJoylog()
{
    JoylogConfig config = kDefaultJoylogConfig;
    config.BootToRace = 1;
    config.BootRaceEventId = kBootEventId;
    config.BootRacerCount = kBootRacers;
    config.BootRaceSetting4 = kBootOpponents;
    config.BootRaceSetting6 = kBootHumanSlot;
    JoylogWriter w;
    // The log names no clock: the demo race runs on the virtual clock or, for
    // a person watching, on the real one, as the run is started.
    w.StartupBlock("vexorun demo", &config.BootToRace, JOYLOG_CONFIG_VALUES, JOYLOG_CLOCK_UNRECORDED, kBootSeed);
    return w.Data();
}

void AppendDemoReplayFiles(std::vector<DemoFile> &files)
{
    files.push_back({"BootToRace.jlg", BuildDemoBootToRaceJoylog()});
}

// The demo region's map rectangle, split into quarters: the west half is open
// country, the north-east a wooded stretch and the south-east the town.
static const float kMinX = 150.0f, kMinY = 200.0f, kMaxX = 650.0f, kMaxY = 400.0f;

static const struct
{
    const char *Name;
    float Values[3][3];  // per record: three float attributes
} sBlendedTables[] = {
    {"Wind", {{0.2f, 0.0f, 1.0f}, {0.6f, 0.7f, 0.7f}, {0.1f, -1.0f, 0.0f}}},
    {"Horizon Fog Visibility", {{0.9f, 0.0f, 0.0f}, {0.5f, 0.0f, 0.0f}, {0.7f, 0.0f, 0.0f}}},
};

static const struct
{
    const char *Name;
    int32_t Values[3];  // per record: one integer attribute
} sPlainTables[] = {
    {"Ambience", {1, 2, 3}},
    // The music's intensity in each part of the map.
    {"Volumes", {0, 1, 2}},
};

// The reverb environments of the three parts of the map: the preset (open
// hills, close hills, the dense town) and, as attribute 2, the extra level
// in hundredths of a decibel.
static const int32_t kReverbRecords[3][3] = {{8, 0, 0}, {7, 0, -200}, {10, 0, 0}};

static std::vector<std::array<uint16_t, 4>> DemoTree()
{
    // Root: west half (both y quarters) record 0, north-east record 1, south-east record 2.
    return {AttributeInner(1, 1, 2, 3), AttributeLeaf(0), AttributeLeaf(2), AttributeLeaf(1)};
}

void WriteDemoAttributeTables(ChunkWriter &w)
{
    std::vector<AttributeTableDesc> tables;
    for (const auto &t : sBlendedTables)
    {
        AttributeTableDesc d;
        d.Name = t.Name;
        d.MinX = kMinX, d.MinY = kMinY, d.MaxX = kMaxX, d.MaxY = kMaxY;
        d.Types = {0, 0, 0};
        d.Offsets = {0, 4, 8};
        d.RecordSize = 12;
        for (const auto &r : t.Values) d.Records.push_back(AttributeRecord({AttrFloat(r[0]), AttrFloat(r[1]), AttrFloat(r[2])}));
        d.Tree = DemoTree();
        tables.push_back(d);
    }
    for (const auto &t : sPlainTables)
    {
        AttributeTableDesc d;
        d.Name = t.Name;
        d.MinX = kMinX, d.MinY = kMinY, d.MaxX = kMaxX, d.MaxY = kMaxY;
        d.Types = {1};
        d.Offsets = {0};
        d.RecordSize = 4;
        for (int32_t v : t.Values) d.Records.push_back(AttributeRecord({AttrInt(v)}));
        d.Tree = DemoTree();
        d.WordTree = true;
        tables.push_back(d);
    }
    AttributeTableDesc reverb;
    reverb.Name = "Reverb";
    reverb.MinX = kMinX, reverb.MinY = kMinY, reverb.MaxX = kMaxX, reverb.MaxY = kMaxY;
    reverb.Types = {1, 1, 1};
    reverb.Offsets = {0, 4, 8};
    reverb.RecordSize = 12;
    for (const auto &r : kReverbRecords)
        reverb.Records.push_back(AttributeRecord({AttrInt(r[0]), AttrInt(r[1]), AttrInt(r[2])}));
    reverb.Tree = DemoTree();
    reverb.WordTree = true;
    tables.push_back(reverb);
    AppendDemoWeatherTables(&tables, kMinX, kMinY, kMaxX, kMaxY);
    WriteAttributeTablesChunk(w, tables);
}
