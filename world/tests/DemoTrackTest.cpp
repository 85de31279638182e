// The demo circuit as the generator writes it: every chunk of its region, route
// and section data finds its owner, the route measures the designed 1000 units,
// the starting grid stands on road, the walls stop a segment and the triggers fire.
#include "base/StringHash.h"
#include "base/files/bChunk.h"
#include "tools/DemoCareerData.h"
#include "tools/DemoTrack.h"
#include "world/scenery/EffectPoints.h"
#include "world/sections/PrecullScript.h"
#include "world/roads/RoadNetwork.h"
#include "world/scenery/SceneryGroups.h"
#include "world/events/SectionTriggers.h"
#include "world/surfaces/SurfaceType.h"
#include "world/sections/TopologySectionTable.h"
#include "world/TrackInfo.h"
#include "world/paths/TrackPathCoordinate.h"
#include "world/paths/TrackMarkers.h"
#include "world/paths/TrackPathManager.h"
#include "world/sections/VisibleSectionManager.h"
#include "world/surfaces/WorldCollider.h"
#include "world/events/WorldEventPools.h"
#include "world/events/WorldEvents.h"
#include "world/tests/WorldTestData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>

namespace
{
std::map<std::string, std::vector<uint8_t>> DemoFiles()
{
    std::map<std::string, std::vector<uint8_t>> files;
    for (DemoFile &f : BuildDemoTrackFiles())
        files[f.Name] = std::move(f.Data);
    return files;
}

// The sections of the stream file by the table of the region bundle (records of
// 80 bytes: number at +8, offset +20, size +24).
std::vector<std::pair<int, std::vector<uint8_t>>> SectionsOfStreamFile(const std::vector<uint8_t> &region,
                                                                       const std::vector<uint8_t> &stream)
{
    std::vector<std::pair<int, std::vector<uint8_t>>> sections;
    for (const bChunk *c = (const bChunk *)region.data(); (const uint8_t *)c < region.data() + region.size();
         c = c->GetNext())
    {
        if (c->GetID() != 0x34110)
            continue;
        const uint8_t *records = c->GetData();
        for (uint32_t at = 0; at + 80 <= c->GetSize(); at += 80)
        {
            int16_t number;
            uint32_t offset, size;
            std::memcpy(&number, records + at + 8, 2);
            std::memcpy(&offset, records + at + 20, 4);
            std::memcpy(&size, records + at + 24, 4);
            EXPECT_EQ(offset % 128, 0u);
            EXPECT_LE(offset + size, stream.size());
            sections.push_back({number, std::vector<uint8_t>(stream.begin() + offset, stream.begin() + offset + size)});
        }
    }
    return sections;
}

class DemoTrackTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        InitWorldEventPools();
        InitTrackPolygonTable(false);
        Files = DemoFiles();
        const std::string region = DemoTrackRegion;
        const std::string routes = "Tracks\\Routes" + region + "\\";
        ASSERT_TRUE(Region.Load(Files.at("TRACKS\\" + region + ".BUN")));
        ASSERT_TRUE(Paths.Load(Files.at(routes + "Paths1201.bin")));
        for (auto &s : SectionsOfStreamFile(Files.at("TRACKS\\" + region + ".BUN"), Files.at("TRACKS\\STREAM" + region + ".BUN")))
        {
            Sections.push_back(std::make_unique<LoadedTree>());
            ASSERT_TRUE(Sections.back()->Load(s.second)) << "section " << s.first;
            Numbers.push_back(s.first);
        }
    }
    void TearDown() override
    {
        for (auto &s : Sections)
            EXPECT_TRUE(s->Unload());
        EXPECT_TRUE(Paths.Unload());
        EXPECT_TRUE(Region.Unload());
        FreeTrackPolygonTable();
        ClearWorldEvents();
    }
    std::map<std::string, std::vector<uint8_t>> Files;
    LoadedTree Region, Paths;
    std::vector<std::unique_ptr<LoadedTree>> Sections;
    std::vector<int> Numbers;
};

TEST_F(DemoTrackTest, EveryRegionAndSectionChunkIsTaken)
{
    EXPECT_EQ(Numbers, (std::vector<int>{101, 102, 103, 104, 111, 112, 113, 114}));
    EXPECT_EQ(TheVisibleSectionManager.DrivableSections.Count, 4);
    EXPECT_EQ(TopologySectionTable::CountLoadedSections(), 4);
    EXPECT_EQ(TheRoadNetwork.TotalRoads, 5);
    EXPECT_EQ(TheTrackPathManager.NodeCount, 8);
    EXPECT_EQ(TheTrackPathManager.ZoneCount, 6)
        << "the start trigger, the reset zone, the tunnel, the overpass, two traffic types";
    const bVector2 inTunnel = GetDemoTrackPoint(0.5f * (DEMO_TUNNEL_START + DEMO_TUNNEL_END), 0.0f);
    EXPECT_NE(TheTrackPathManager.FindNextZone(&inTunnel, ZONE_TUNNEL, nullptr), nullptr);
    const bVector2 beforeTunnel = GetDemoTrackPoint(DEMO_TUNNEL_START - 5.0f, 0.0f);
    EXPECT_EQ(TheTrackPathManager.FindNextZone(&beforeTunnel, ZONE_TUNNEL, nullptr), nullptr);
    // The overpass covers the road beneath its deck, at the deck's height, and no further.
    const bVector2 underBridge = GetDemoTrackPoint(0.5f * (DEMO_OVERPASS_START + DEMO_OVERPASS_END), 3.0f);
    const TrackPathZone *overpass = TheTrackPathManager.FindNextZone(&underBridge, ZONE_OVERPASS, nullptr);
    ASSERT_NE(overpass, nullptr);
    EXPECT_FLOAT_EQ(overpass->AudioValue, DEMO_OVERPASS_HEIGHT);
    for (float s : {DEMO_OVERPASS_START - 5.0f, DEMO_OVERPASS_END + 5.0f})
    {
        const bVector2 open = GetDemoTrackPoint(s, 0.0f);
        EXPECT_EQ(TheTrackPathManager.FindNextZone(&open, ZONE_OVERPASS, nullptr), nullptr) << s;
    }
    EXPECT_NE(TheTrackPathManager.FindNextZoneOfTypes(nullptr, 0xE000, nullptr), nullptr);
    // The circuit lies in its two TRAFFIC_TYPE zones: the grid in traffic type 0.
    const bVector2 grid(GetDemoStartPositions()[0].x, GetDemoStartPositions()[0].y);
    const TrackPathZone *traffic = TheTrackPathManager.FindNextZone(&grid, ZONE_TRAFFIC_TYPE, nullptr);
    ASSERT_NE(traffic, nullptr);
    EXPECT_EQ(traffic->Value, 0u);
    EXPECT_NE(FindSceneryGroup(bStringHash("BARRIERS_1201")), nullptr);
    EXPECT_EQ(EffectPointLists[6].Count, 1);
    EXPECT_EQ(EffectPointLists[5].Count, 1);
}

TEST_F(DemoTrackTest, TheRouteIsWithinOnePercentOfTheDesignedLength)
{
    TrackPathManager &m = TheTrackPathManager;
    ASSERT_TRUE(m.SelectRoute(DEMO_TRACK_NUMBER, false));
    EXPECT_NEAR(m.TrackLength, DEMO_TRACK_LENGTH, DEMO_TRACK_LENGTH * 0.01f);
    EXPECT_EQ(m.RouteNodeCount, 8);
    // Driving a lap beside the centre line, the distance never falls back and adds
    // up to a lap; at a node's end it may wait a step for the next node to take over.
    TrackPathCoordinate c(GetDemoTrackPoint(1.0f, 2.0f));
    float last = c.Distance, driven = 0.0f;
    int wraps = 0;
    for (float s = 3.0f; s <= 1005.0f; s += 2.0f)
    {
        c.Update(GetDemoTrackPoint(s, 2.0f));
        const float step = m.LoopDistanceDelta(c.Distance, last);
        EXPECT_GE(step, 0.0f) << s;
        EXPECT_LT(step, 5.0f) << s;
        driven += step;
        wraps += c.Distance < last ? 1 : 0;
        last = c.Distance;
    }
    EXPECT_NEAR(driven, 1004.0f, 10.0f);
    EXPECT_EQ(wraps, 1);
}

TEST_F(DemoTrackTest, EveryStartingPositionStandsOnRoad)
{
    WorldCollider c;
    for (const bVector3 &p : GetDemoStartPositions())
    {
        int surface = -1, found = 0;
        bVector3 normal;
        const float h = c.GetWorldHeight(bVector3(p.x, p.y, p.z + 0.5f), &surface, &normal, &found);
        EXPECT_EQ(found, 1) << p.x << ", " << p.y;
        EXPECT_EQ(surface, SURFACE_ROAD);
        EXPECT_NEAR(h, 0.0f, 1e-3f);
        EXPECT_NEAR(normal.z, 1.0f, 1e-4f);
    }
}

TEST_F(DemoTrackTest, ASegmentIntoAWallHitsIt)
{
    WorldCollider c;
    for (float s : {50.0f, 260.0f, 520.0f, 760.0f})
    {
        const bVector2 on = GetDemoTrackPoint(s, 0.0f), out = GetDemoTrackPoint(s, -20.0f), in = GetDemoTrackPoint(s, 20.0f);
        bVector3 hit, normal;
        ASSERT_TRUE(c.CheckSegment(bVector3(on.x, on.y, 1.0f), bVector3(out.x, out.y, 1.0f), &hit, &normal, true)) << s;
        EXPECT_NEAR(bDistBetween2D(bVector2(hit.x, hit.y), on), 12.0f, 0.2f) << s;
        ASSERT_TRUE(c.CheckSegment(bVector3(on.x, on.y, 1.0f), bVector3(in.x, in.y, 1.0f), &hit, &normal, true)) << s;
        EXPECT_NEAR(bDistBetween2D(bVector2(hit.x, hit.y), on), 12.0f, 0.2f) << s;
        const bVector2 ahead = GetDemoTrackPoint(s + 8.0f, 0.0f);
        EXPECT_FALSE(c.CheckSegment(bVector3(on.x, on.y, 1.0f), bVector3(ahead.x, ahead.y, 1.0f), &hit, &normal, false));
    }
}

TEST_F(DemoTrackTest, TheTriggersFire)
{
    for (const DemoTrigger &t : GetDemoTriggers())
    {
        Event **fired = CheckTriggerSpheres(t.Centre, t.Section);
        ASSERT_NE(fired, nullptr) << t.KeyName;
        EXPECT_EQ(fired[0]->Type, t.EventType);
        EXPECT_EQ(fired[0]->Trigger->Key, bStringHash(t.KeyName.c_str()));
        const bVector3 away(t.Centre.x + t.Radius + 1.0f, t.Centre.y, t.Centre.z);
        EXPECT_EQ(CheckTriggerSpheres(away, t.Section), nullptr);
    }
}

TEST_F(DemoTrackTest, TheGlobalBundleAndThePrecullScriptCarryTheTrack)
{
    std::vector<uint8_t> global;
    AppendDemoTrackInfoChunks(&global);
    LoadedTree tracks(global);
    TrackInfo *t = TrackInfo::GetTrackInfo(DEMO_TRACK_NUMBER);
    ASSERT_NE(t, nullptr);
    EXPECT_NE(DEMO_TRACK_NUMBER % 1000, 0);
    char region[8];
    t->GetRegionName(region);
    EXPECT_STREQ(region, DemoTrackRegion);
    EXPECT_STRNE(region, "L4RG");
    EXPECT_EQ(GetRoadModeForTrack(DEMO_TRACK_NUMBER), 2);
    CurrentTrackInfo = t;
    const std::vector<uint8_t> &script = Files.at("TRACKS\\PrecullScript.txt");
    RunPrecullScriptText("demo", std::string(script.begin(), script.end()).c_str(), true);
    EXPECT_TRUE(IsPrecullCellSet(380.0f, 236.0f));
    EXPECT_FALSE(IsPrecullCellSet(550.0f, 300.0f)) << "another region's record";
    EXPECT_FALSE(IsPrecullCellSet(250.0f, 300.0f)) << "set, then cleared";
    CurrentTrackInfo = nullptr;
}

// The circuit is listed again under the quick race's number, over the same region and par times,
// with the circuit race type, an icon category and its window on the track map; free roam is a
// track of its own over the same region with no race type and no window. Read in place from the
// chunk, so the fields sit where the record's layout puts them.
TEST_F(DemoTrackTest, TheCircuitIsListedAgainAndFreeRoamRunsOverItsRegion)
{
    std::vector<uint8_t> global;
    AppendDemoTrackInfoChunks(&global);
    LoadedTree tracks(global);
    ASSERT_EQ(TrackInfoCount, 5);
    EXPECT_EQ(TrackInfo::GetTrackInfoByIndex(0)->TrackNumber, DEMO_TRACK_NUMBER) << "the event's record stays first";
    const TrackInfo *event = TrackInfo::GetTrackInfo(DEMO_TRACK_NUMBER);
    const TrackInfo *listed = TrackInfo::GetTrackInfo(DEMO_LISTED_TRACK_NUMBER);
    const TrackInfo *roam = TrackInfo::GetTrackInfo(DEMO_FREE_ROAM_TRACK_NUMBER);
    const TrackInfo *second = TrackInfo::GetTrackInfo(DEMO_SECOND_LISTED_TRACK_NUMBER);
    ASSERT_NE(listed, nullptr);
    ASSERT_NE(roam, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second->Flags & TRACKINFO_KIND_BIT0, 0u) << "a second circuit for the track select";
    EXPECT_EQ(second->RouteLength, event->RouteLength);
    EXPECT_EQ(GetRoadModeForTrack(DEMO_SECOND_LISTED_TRACK_NUMBER), 2);
    for (const TrackInfo *t : {listed, roam, second})
    {
        char region[8];
        t->GetRegionName(region);
        EXPECT_STREQ(region, DemoTrackRegion) << t->TrackNumber;
        EXPECT_EQ(t->Excluded, 0) << t->TrackNumber;
        EXPECT_GE(t->Category, 0);
        EXPECT_LE(t->Category, 5);
        EXPECT_EQ(t->MapScale, event->MapScale) << "one map placement for the region";
    }
    EXPECT_NE(listed->Flags & TRACKINFO_KIND_BIT0, 0u);
    EXPECT_EQ(listed->ReferenceTimeForward, event->ReferenceTimeForward);
    EXPECT_EQ(listed->ReferenceTimeReverse, event->ReferenceTimeReverse);
    EXPECT_EQ(listed->RouteLength, event->RouteLength);
    EXPECT_GT(listed->MapWindowSize, 0.0f);
    EXPECT_LE(listed->MapWindowLeft + listed->MapWindowSize, 512.0f);
    EXPECT_LE(listed->MapWindowTop + listed->MapWindowSize, 512.0f);
    const uint8_t *bytes = (const uint8_t *)listed;
    float size = 0.0f;
    std::memcpy(&size, bytes + 264, 4);
    EXPECT_EQ(size, listed->MapWindowSize);
    EXPECT_EQ(GetRoadModeForTrack(DEMO_LISTED_TRACK_NUMBER), 2);
    EXPECT_EQ(roam->Flags, 0u) << "no race type";
    EXPECT_EQ(roam->MapWindowSize, 0.0f) << "free roam shows the whole map";
    EXPECT_EQ(GetRoadModeForTrack(DEMO_FREE_ROAM_TRACK_NUMBER), 3) << "the free-roam road network";
}

TEST_F(DemoTrackTest, FreeRoamCarriesTheCareersZonesEachOfItsTypeOnTheRoad)
{
    ASSERT_TRUE(Paths.Load(Files.at("Tracks\\Routes" + std::string(DemoTrackRegion) + "\\PathsFreeRoam.bin")));
    const std::vector<DemoCareerZone> zones = GetDemoCareerZones();
    ASSERT_FALSE(zones.empty());
    int shops = 0;
    for (const DemoCareerZone &z : zones)
    {
        const uint32_t key = bStringHash(z.Name.c_str());
        const TrackPathZone *found = nullptr;
        for (const TrackPathZone *zone = TheTrackPathManager.FindNextZone(nullptr, z.Type, nullptr); zone != nullptr;
             zone = TheTrackPathManager.FindNextZone(nullptr, z.Type, zone))
            if (zone->Key == key)
                found = zone;
        ASSERT_NE(found, nullptr) << z.Name;
        const bVector2 centre(0.5f * (found->BoxMin[0] + found->BoxMax[0]), 0.5f * (found->BoxMin[1] + found->BoxMax[1]));
        // A zone the player drives into lies by the road network: a path point within 30 m.
        EXPECT_NE(TheTrackPathManager.FindNearestPathPoint(centre, false, 30.0f), nullptr) << z.Name;
        shops += z.Type == ZONE_SHOP_TRIGGER ? 1 : 0;
    }
    EXPECT_EQ(shops, 5) << "every shop but the uniques shop";
    EXPECT_EQ(TheTrackPathManager.ZoneCount, 6 + (int)zones.size()) << "the circuit's zones besides";
}

TEST_F(DemoTrackTest, TheMarkerFileHoldsTheLinesAndTheGrid)
{
    const std::vector<uint8_t> &markers = Files.at("Tracks\\RoutesDEMO\\TrackPosMarkersAll.bin");
    ASSERT_TRUE(bCheckChunks(markers.data(), (int)markers.size()));
    std::map<int32_t, int> records;
    for (const bChunk *c = (const bChunk *)markers.data(); (const uint8_t *)c < markers.data() + markers.size();
         c = c->GetNext())
        if (c->GetID() == 0x34146)
            for (int i = 0; i < (int)c->GetSize() / 48; i++)
                records[((const TrackMarker *)c->GetData())[i].TrackNumber]++;
    // Four lines and eight grid slots, the split boundaries, the backward start line and six backward
    // slots: for the event, again for the circuit under both numbers the quick race lists, and for
    // the dyno, which stands on the circuit's grid.
    EXPECT_EQ(records.size(), 4u);
    EXPECT_EQ(records[DEMO_TRACK_NUMBER], 22);
    EXPECT_EQ(records[DEMO_LISTED_TRACK_NUMBER], 22);
    EXPECT_EQ(records[DEMO_SECOND_LISTED_TRACK_NUMBER], 22);
    EXPECT_EQ(records[DEMO_DYNO_TRACK_NUMBER], 22);
}

// The dyno event of the shops' tuning is a track of the circuit's region that no list offers: its
// record has no race type and no window, the region streams every section for it, its paths are a
// file of its own, and its one car starts on the grid's first slot, on road.
TEST_F(DemoTrackTest, TheDynoEventStandsOnTheCircuitsRegion)
{
    std::vector<uint8_t> global;
    AppendDemoTrackInfoChunks(&global);
    LoadedTree tracks(global);
    const TrackInfo *dyno = TrackInfo::GetTrackInfo(DEMO_DYNO_TRACK_NUMBER);
    ASSERT_NE(dyno, nullptr);
    char region[8];
    dyno->GetRegionName(region);
    EXPECT_STREQ(region, DemoTrackRegion);
    EXPECT_EQ(dyno->Flags, 0u) << "no race type: no track list offers it";
    EXPECT_FALSE(IsDemoTrack(DEMO_DYNO_TRACK_NUMBER));
    EXPECT_EQ(dyno->StartPlaces[0][0], 0);
    EXPECT_EQ(dyno->StartHeading, TrackInfo::GetTrackInfo(DEMO_TRACK_NUMBER)->StartHeading);

    const std::string routes = "Tracks\\Routes" + std::string(DemoTrackRegion) + "\\";
    ASSERT_TRUE(Paths.Load(Files.at(routes + "Paths" + std::to_string(DEMO_DYNO_TRACK_NUMBER) + ".bin")));

    const TrackSectionList *sections = TheVisibleSectionManager.FindTrackSectionList(DEMO_DYNO_TRACK_NUMBER);
    const TrackSectionList *circuit = TheVisibleSectionManager.FindTrackSectionList(DEMO_TRACK_NUMBER);
    ASSERT_NE(sections, nullptr) << "the region streams for the dyno";
    ASSERT_NE(circuit, nullptr);
    ASSERT_EQ(sections->GetCount(), circuit->GetCount());
    for (int i = 0; i < sections->GetCount(); i++)
        EXPECT_EQ(sections->Numbers[i], circuit->Numbers[i]);
}
}  // namespace
