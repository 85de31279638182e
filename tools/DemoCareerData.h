#pragma once
// The demo's career database: two story events, a circuit event of stage 0 on the listed track,
// a sprint and a ZEZ event of stage 1 (each race's extra entrants listed as its opponents), six
// shops (the uniques shop among them), a magazine and a showcase item, the text messages their
// triggers need, eight stages, two tasks (one an SUV cannot run), two cash pickups, a car type
// unlocked by the circuit event and decal labels, beside the performance packages, the tuning
// ranges and the garage's tables.
#include <cstdint>
#include <string>
#include <vector>

class ChunkWriter;

// The database container.
void WriteDemoCareerDatabase(ChunkWriter &w);
// What a bundle carries: the empty database the loader passes over, then the demo's.
void AppendDemoCareerDatabases(ChunkWriter &w);

// Names the demo's records are keyed by (bStringHash of the name).
extern const char *const kDemoCircuitEvent;
extern const char *const kDemoUniquesShop;
extern const char *const kDemoUnlockedCarType;
extern const char *const kDemoNoSUVTask;

// A world zone the demo's records name: the zone's name (its key is the name's hash) and its
// zone type. Race starts of the events on a track, the shops (all but the uniques shop, which
// has none), the magazine, showcase and task destinations, the cash pickups, and the zone whose
// text message arrives as the player drives in, and two neighbourhoods the notifier announces;
// free roam carries them, in a row round the loop (the message zone after the row, before the
// loop's start).
struct DemoCareerZone
{
    std::string Name;
    int Type;
    bool AfterRow;
};
std::vector<DemoCareerZone> GetDemoCareerZones();

struct LanguageDesc;
// The engage texts the career shows as the player drives into an event's marker: the stage-0
// events' own ("ENGAGE_<event>"), the circuit text and the numbered sprint and ZEZ texts of later
// stages.
void AddDemoEngageStrings(LanguageDesc &language, bool german);
