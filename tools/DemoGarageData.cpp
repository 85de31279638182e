/*
 * Turns small fixed tables into career database records in two separate steps. BuildDemoSponsors
 * returns its records to the caller and puts their names in the caller's string pool, while
 * AppendDemoCareerGarageTables writes its chunks straight to the writer, ending with the
 * magazines. The steps share no changing state.
 */
#include "tools/DemoGarageData.h"

#include "base/FEHashFormat.h"
#include "fe/career/CareerDatabase.h"
#include "tools/ChunkWriter.h"
#include "tools/DemoShopData.h"

#include <cstring>
#include <vector>

const char *const kDemoSponsorNames[4] = {"DEMO_SPONSOR_1", "DEMO_SPONSOR_2", "DEMO_SPONSOR_3", "DEMO_SPONSOR_4"};

// Sponsors: pay per sponsor race, race codes (1 circuit, 2 drift, 3 drag, 4 sprint, 5 street),
// signing bonus, requirement.
struct DemoSponsor
{
    int RacePay;
    // Unused places at the end hold 0.
    uint8_t RaceCodes[4];
    int SigningBonus;
    int Requirement;
};

static const DemoSponsor sDemoSponsors[4] = {
    {500, {1, 4, 0, 0}, 1000, 0},
    {750, {2, 5, 0, 0}, 1500, 2},
    {1000, {3, 1, 4, 0}, 2500, 4},
    {1500, {1, 2, 3, 5}, 4000, 6},
};

// Prices of the unlock categories' three levels: a base per category group, times the level.
static int DemoPrice(int category, int level)
{
    // Category 41 at level 2 falls in the third group: 300 * 2 = 600. The dearest price, 1500 * 3
    // = 4500, fits the record's 16 bits.
    const int base = category <= 10 ? 1500 : category <= 40 ? 800 : category <= 76 ? 300 : 200;
    return base * level;
}

// The extra cars: the stock car they are made from, and their value.
struct DemoExtraCar
{
    const char *Car;
    int Value;
};

static const DemoExtraCar sDemoExtraCars[6] = {
    {"COUPE", 12000}, {"HATCH", 9000}, {"MUSCLE", 18000}, {"COUPE", 15000}, {"HATCH", 11000}, {"MUSCLE", 22000},
};

// Each NameOffset comes from this pool, so the records only make sense alongside the same pool's
// strings.
std::vector<SponsorRecord> BuildDemoSponsors(CareerStringPool &pool)
{
    std::vector<SponsorRecord> sponsors;
    for (int i = 0; i < 4; i++)
    {
        SponsorRecord r = {};
        r.NameOffset = pool.Add(kDemoSponsorNames[i]);
        r.RacePay = (uint16_t)sDemoSponsors[i].RacePay;
        memcpy(r.RaceCodes, sDemoSponsors[i].RaceCodes, 4);
        r.SigningBonus = (int16_t)sDemoSponsors[i].SigningBonus;
        r.Requirement = (int16_t)sDemoSponsors[i].Requirement;
        sponsors.push_back(r);
    }
    return sponsors;
}

void AppendDemoCareerGarageTables(ChunkWriter &w)
{
    std::vector<PartUnlockCategory> categories(NUM_UNLOCK_CATEGORIES);
    for (int c = 1; c <= NUM_UNLOCK_CATEGORIES; c++)
    {
        // Category numbers start at 1, so category c sits at index c - 1.
        PartUnlockCategory &r = categories[c - 1];
        memset(&r, 0, sizeof(r));
        r.Number = c;
        for (int level = 1; level <= 3; level++)
        {
            r.Levels[level - 1].Points = (int16_t)(10 * level);
            r.Levels[level - 1].Price = (int16_t)DemoPrice(c, level);
            r.Levels[level - 1].LevelNumber = (int8_t)level;
        }
    }
    w.AlignNextPayload(16);
    w.AddChunk(BCHUNK_CAREER_UNLOCK_CATEGORIES, categories.data(), categories.size() * sizeof(PartUnlockCategory));

    std::vector<ExtraCarTableEntry> extras;
    // The index keeps the second name's hash apart for repeated cars: entries 0 and 3 both use
    // STOCK_COUPE, but become EXTRA_CAR_0 and EXTRA_CAR_3.
    for (int i = 0; i < 6; i++)
        extras.push_back({FEHashFormat("STOCK_%s", sDemoExtraCars[i].Car), FEHashFormat("EXTRA_CAR_%d", i),
                          sDemoExtraCars[i].Value});
    w.AlignNextPayload(16);
    w.AddChunk(BCHUNK_CAREER_EXTRA_CARS, extras.data(), extras.size() * sizeof(ExtraCarTableEntry));
    AppendDemoCareerMagazines(w);
}
