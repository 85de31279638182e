// A player's career-world zones (the neighbourhood and its name, the shop and
// sponsor zones, the event zone in effect entered and left), the pending
// teleport of the world map and the debug hot-position file.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "base/core/SysFileSystem.h"
#include "base/core/tests/TempFolder.h"
#include "race/coordinator/PlayerZoneLinks.h"
#include "race/tests/PlayerTestSupport.h"
#include "tools/ChunkWriter.h"
#include "tools/TrackDataWriter.h"
#include "world/paths/TrackPathRecords.h"
#include "world/tests/WorldTestData.h"

namespace
{
// The link stubs below append one word and a space per call, so comparing the whole string checks
// which calls came, with which keys and in what order.
std::string gLog;
bool gCareer;
bool gBusy;

// The rectangle is given by two opposite corners and listed corner by corner around its edge; a
// crossed order would not enclose the area.
PathZoneDesc Zone(int type, float x0, float y0, float x1, float y1, uint32_t key)
{
    PathZoneDesc z;
    z.Type = type;
    z.Polygon = {bVector2(x0, y0), bVector2(x1, y0), bVector2(x1, y1), bVector2(x0, y1)};
    z.Key = key;
    return z;
}

class PlayerZonesTest : public racetest::PlayerRaceTest
{
  protected:
    LoadedTree Zones;

    void SetUp() override
    {
        PlayerRaceTest::SetUp();
        Car *car = AddCar(1, DRIVER_KIND_HUMAN, 0, 0, CONTROLLER_KIND_REAL);
        GetWorld()->RebuildCarArray();
        AttachPlayer(car);
        gLog.clear();
        gCareer = true;
        gBusy = false;
        PlayerZoneLinks &l = gPlayerZoneLinks;
        // These stubs capture nothing and read the globals on each call, so a test can flip
        // gCareer or gBusy after SetUp and still be heard.
        l.IsCareerActive = [] { return gCareer; };
        l.IsCareerBusy = [] { return gBusy; };
        // A null zone is logged as 0. No zone built here has the key 0, so "place:0,0" means that
        // neither place was found.
        l.SetPlaceZones = [](int, const TrackPathZone *shop, const TrackPathZone *sponsor) {
            gLog += "place:" + std::to_string(shop ? shop->Key : 0) + "," + std::to_string(sponsor ? sponsor->Key : 0) +
                    " ";
        };
        // The career knows the event zones of keys below 100.
        l.KnowsEventZone = [](const TrackPathZone *z) { return z->Key < 100; };
        l.EnterZone = [](Player *, const TrackPathZone *z) { gLog += "enter:" + std::to_string(z->Key) + " "; };
        l.LeaveZone = [](Player *, const TrackPathZone *z) { gLog += "leave:" + std::to_string(z->Key) + " "; };
        // The string is static so that the returned pointer outlives the call; the next call
        // overwrites it. The brackets show in the result which key was asked for.
        l.GetText = [](const char *key) -> const char * {
            static std::string text;
            text = std::string("<") + key + ">";
            return text.c_str();
        };
        TrackPathDesc d;
        // The layout along x: the two neighbourhoods meet at 30, the race starts 7 and 300 share
        // the same rectangle from 40 to 60 with the shop 8 inside it, and 21 and 22 share the
        // square around the origin.
        d.Zones = {Zone(ZONE_RACE_START_TRIGGER, 40, -10, 60, 10, 7),
                   Zone(ZONE_RACE_START_TRIGGER, 40, -10, 60, 10, 300),
                   Zone(ZONE_SHOP_TRIGGER, 45, -5, 55, 5, 8),
                   Zone(ZONE_NEIGHBOURHOOD, -100, -100, 30, 100, 11),
                   Zone(ZONE_NEIGHBOURHOOD, 30, -100, 200, 100, 12),
                   Zone(ZONE_SMS_TRIGGER, -5, -5, 5, 5, 21),
                   Zone(ZONE_BANK_TRIGGER, -5, -5, 5, 5, 22)};
        ChunkWriter w;
        WriteTrackPathChunk(w, d);
        ASSERT_TRUE(Zones.Load(w));
    }

    void TearDown() override
    {
        // The links and the teleport request are globals that outlive the fixture, so they go back
        // to their default values here, or the next test would inherit them.
        Zones.Unload();
        gPlayerZoneLinks = PlayerZoneLinks();
        gPlayerTeleportRequest = PlayerTeleportRequest();
        PlayerRaceTest::TearDown();
    }

    void MoveTo(float x)
    {
        // The car is put on y = 0, which runs through every zone of the layout, and keeps its
        // height.
        Car1->Body.position = bVector3(x, 0.0f, Car1->Body.position.z);
        gWorldTime.FrameCounter = 8;  // a neighbourhood step
        P1->UpdateZones();
    }
};

TEST_F(PlayerZonesTest, TheCarEntersAndLeavesTheEventZoneTheCareerKnows)
{
    // At x = 0 the car stands in neighbourhood 11 and in both 21 and 22. These are reported as
    // places, and no event zone is entered.
    MoveTo(0.0f);
    EXPECT_EQ(gLog, "place:21,22 ");
    EXPECT_STREQ(P1->neighbourhoodName, "<NEIGHBOURHOOD_11>");
    gLog.clear();
    MoveTo(50.0f);
    // The unknown race start (300) and the shop zone (a later type) lose to the known start 7.
    EXPECT_EQ(gLog, "place:0,0 enter:7 ");
    EXPECT_STREQ(P1->neighbourhoodName, "<NEIGHBOURHOOD_12>");
    gLog.clear();
    // 52 still lies between 40 and 60, so zone 7 is not entered a second time, while the places
    // are reported again on each step.
    MoveTo(52.0f);
    EXPECT_EQ(gLog, "place:0,0 ") << "still in the same zone";
    gLog.clear();
    gBusy = true;
    MoveTo(100.0f);
    EXPECT_EQ(gLog, "leave:7 ") << "a busy career hears of no places";
    EXPECT_EQ(P1->careerZone, nullptr);
}

TEST_F(PlayerZonesTest, NoZonesAreTrackedWithoutACareer)
{
    gCareer = false;
    // With a career this position would enter zone 7 and name neighbourhood 12, so the empty log
    // and name show that the whole step is skipped.
    MoveTo(50.0f);
    EXPECT_EQ(gLog, "");
    EXPECT_EQ(P1->careerZone, nullptr);
    EXPECT_STREQ(P1->neighbourhoodName, "");
}

TEST_F(PlayerZonesTest, APendingTeleportMovesTheCarOnceAtRest)
{
    static int sServiced;
    sServiced = 0;
    gRaceGameFlowLinks.ServiceTrackStreamer = [] { sServiced++; };
    Car1->Body.velocity = bVector3(10, 0, 0);
    gPlayerTeleportRequest.Pending = 1;
    gPlayerTeleportRequest.Position = bVector3(120.0f, 40.0f, 0.0f);
    gPlayerTeleportRequest.Heading = 0x4000;
    P1->ApplyPendingTeleport();
    EXPECT_EQ(gPlayerTeleportRequest.Pending, 0);
    EXPECT_EQ(sServiced, 1);
    EXPECT_NEAR(Car1->Body.position.x, 120.0f, 1e-3f);
    EXPECT_NEAR(Car1->Body.position.y, 40.0f, 1e-3f);
    EXPECT_EQ(Car1->Body.heading, 0x4000);
    EXPECT_EQ(Car1->Body.forwardSpeed, 0.0f) << "placed at rest";
    P1->ApplyPendingTeleport();
    EXPECT_EQ(sServiced, 1) << "nothing pending";
}
TEST_F(PlayerZonesTest, TheHotPositionIsAppendedAndKeptOncePerRequest)
{
    TempFolder folder;
    ASSERT_TRUE(folder.Make("hotpos"));
    ASSERT_TRUE(std::filesystem::create_directories(folder.Root + "/TRACKS"));
    ASSERT_TRUE(SysFileSystemInit(nullptr, 0));
    ASSERT_TRUE(SysSetSearchPath(("C:" + folder.Root).c_str()));
    Car1->Teleport(bVector3(12.5f, -3.25f, 0.0f), 0.0f, 0x1234, false);
    P1->WriteHotPosition();
    EXPECT_FALSE(std::filesystem::exists(folder.Root + "/TRACKS/HotPosition.HOT")) << "not asked";
    // A write spends the request, so it has to be raised again before the second call for a second
    // record to appear.
    gWriteHotPositionRequest = true;
    P1->WriteHotPosition();
    gWriteHotPositionRequest = true;
    P1->WriteHotPosition();
    EXPECT_FALSE(gWriteHotPositionRequest);
    std::ifstream in(folder.Root + "/TRACKS/HotPosition.HOT");
    std::stringstream text;
    text << in.rdbuf();
    char expected[200];
    // The figures come from the body as it stands after the teleport. Each is padded to eight
    // characters, so 12.5 is written as three spaces and 12.50.
    std::snprintf(expected, sizeof(expected),
                  "//\n// HotPosition - TRACKS\\HotPosition.HOT\n//\nHOTPOSITION: %8.2f,%8.2f,%8.2f  Angle=0x1234\n",
                  (double)Car1->Body.position.x, (double)Car1->Body.position.y, (double)Car1->Body.position.z);
    EXPECT_EQ(text.str(), std::string(expected) + expected) << "appended, not replaced";
    EXPECT_EQ(gHotPosition.Pending, 1);
    EXPECT_EQ(gHotPosition.Heading, 0x1234);
    // The fixture's TearDown does not cover this global, so the test clears it itself.
    gHotPosition = PlayerTeleportRequest();
}
} // namespace
