// The career's markers stand on the world zones of the race-start, shop and showcase trigger
// types whose key matches: zones of other types and other keys are passed over, a search can
// go on after a found zone, and without a loaded track nothing is found.
#include "base/MemoryPool.h"
#include "base/StringHash.h"
#include "fe/career/CareerDatabase.h"
#include "tools/ZoneTrackRun.h"
#include "world/paths/TrackPathManager.h"
#include "world/paths/TrackPathRecords.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{

PathZoneDesc Zone(int type, uint32_t key, float x)
{
    PathZoneDesc z;
    z.Type = type;
    z.Key = key;
    z.Polygon = {bVector2(x, 0), bVector2(x + 10, 0), bVector2(x + 10, 10), bVector2(x, 10)};
    return z;
}

TEST(CareerMarkerZoneTest, TheMarkerZoneIsTheNextTriggerZoneWithTheKey)
{
    const uint32_t shop = bStringHash("DEMO_PARTS_SHOP_ZONE");
    const uint32_t start = bStringHash("DEMO_CIRCUIT_1_START");
    EXPECT_EQ(FindMarkerZone(shop), nullptr) << "no track";
    // The path data is pool memory, as a bundle's would be.
    uint8_t *bytes = LoadZoneTrack({Zone(ZONE_NEIGHBOURHOOD, shop, 0), Zone(ZONE_SHOP_TRIGGER, shop, 20),
                                    Zone(ZONE_RACE_START_TRIGGER, start, 40), Zone(ZONE_SHOWCASE_TRIGGER, shop, 60),
                                    Zone(ZONE_BANK_TRIGGER, start, 80)});
    ASSERT_NE(bytes, nullptr);

    const TrackPathZone *first = FindMarkerZone(shop);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Type, (uint32_t)ZONE_SHOP_TRIGGER);
    const TrackPathZone *second = FindMarkerZone(shop, first);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->Type, (uint32_t)ZONE_SHOWCASE_TRIGGER);
    EXPECT_EQ(FindMarkerZone(shop, second), nullptr);
    const TrackPathZone *race = FindMarkerZone(start);
    ASSERT_NE(race, nullptr);
    EXPECT_EQ(race->Type, (uint32_t)ZONE_RACE_START_TRIGGER);
    EXPECT_EQ(FindMarkerZone(start, race), nullptr) << "the bank zone is no marker type";
    EXPECT_EQ(FindMarkerZone(0x1234u), nullptr);

    UnloadZoneTrack(bytes);
    EXPECT_EQ(FindMarkerZone(shop), nullptr);
}

} // namespace
