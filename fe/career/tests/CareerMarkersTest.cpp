// The career's world-map markers, navigation target, engaged tasks, cash pickups and the
// controller's race results, on a small database and a track of trigger zones made in code.
#include "CareerProgressFixture.h"

#include "cars/ride/DriverInfo.h"
#include "fe/career/CareerControllerLinks.h"
#include "fe/career/CareerEngageTexts.h"
#include "fe/career/CareerRaceLinks.h"
#include "fe/career/CareerRaceResults.h"
#include "race/RaceLinks.h"
#include "fe/career/NavigationTarget.h"
#include "fe/hud/minimap/Minimap.h"
#include "fe/hud/owner/HudServices.h"
#include "fe/career/CareerWorldMap.h"
#include "fe/career/WorldMapMarker.h"
#include "feng/FEStartPackage.h"
#include "race/coordinator/Player.h"
#include "race/coordinator/PlayerZoneLinks.h"
#include "race/coordinator/RaceCoordinator.h"
#include "race/rules/RaceParameters.h"
#include "race/world/Car.h"
#include "runstate/GameFlowLinks.h"
#include "fe/career/CareerMapLinks.h"
#include "tools/ZoneTrackRun.h"
#include "world/paths/TrackPathManager.h"
#include "world/paths/TrackPathRecords.h"

#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{

// Builds a 10 by 10 square zone whose key is the hash of its name, so a record whose ZoneKey is
// the hash of the same name finds it. Tests space their zones 20 or more apart in x, which keeps
// the squares from touching.
PathZoneDesc Zone(int type, const char *name, float x)
{
    PathZoneDesc z;
    z.Type = type;
    z.Key = bStringHash(name);
    z.Polygon = {bVector2(x, 0), bVector2(x + 10, 0), bVector2(x + 10, 10), bVector2(x, 10)};
    // The placement is the centre of the square: x = 100 gives (105, 5) and x = 40 gives (45, 5).
    // The restart and navigation tests below expect exactly these positions, so moving the
    // placement changes their numbers.
    z.Placement[0] = x + 5.0f;
    z.Placement[1] = 5.0f;
    return z;
}

// Adds a loaded zone track to the career progress fixture. The track bytes belong to the fixture
// from LoadTrack until UnloadTrack, and zone pointers taken from the track are good only for that
// span.
class CareerMarkersTest : public CareerProgressTest
{
  protected:
    // The track and the globals set by these tests are put back before the base fixture takes down
    // its own part. Without this, an active navigation target or the planner callbacks of one test
    // would reach the next.
    void TearDown() override
    {
        UnloadTrack();
        TheNavigationTarget = NavigationTarget{};
        gNavigationPlannerLinks = NavigationPlannerLinks{};
        // NextActiveMarker also goes by the race kind, so a career race kind left behind would
        // make a later test count as career mode.
        TheFEDatabase.GetRaceOptions().SetRaceType(0);
        CareerProgressTest::TearDown();
    }
    void LoadTrack(const std::vector<PathZoneDesc> &zones)
    {
        // The pointer is kept in the fixture so that TearDown can unload the track even when a
        // test stops early at a failed assertion. A failed assertion in this helper ends only the
        // helper, not the test that called it.
        Track = LoadZoneTrack(zones);
        ASSERT_NE(Track, nullptr);
    }
    void UnloadTrack()
    {
        // TearDown comes here for tests without a track too, and then a null pointer is passed on.
        // Clearing the pointer afterwards keeps a second call from handing over bytes that were
        // already given back.
        UnloadZoneTrack(Track);
        Track = nullptr;
    }
    // Counts by looking at every slot rather than stopping at the first empty one, so a gap in the
    // marker array would not hide the markers behind it.
    static int CountMarkers()
    {
        int n = 0;
        for (const WorldMapMarker &m : TheCareerSaveData.Markers)
            n += m.IsEmpty() ? 0 : 1;
        return n;
    }
    // Makes the entry if the key has none yet and changes only its offer state; the progress state
    // stays as it was. A completed item therefore needs its progress state looked at as well as
    // its offer.
    static void Open(uint32_t key)
    {
        TheCareerSaveData.FindOrAddEventEntry(key)->OfferState = CAREER_OFFER_OPEN;
    }
    uint8_t *Track = nullptr;
};

TEST_F(CareerMarkersTest, ShopKindsShowTheirIconsAndEveryRecordKindHasItsOwn)
{
    // Indexed by shop kind, 0 to 6. Kinds 2 and 6 share icon 10, so the icon alone does not tell
    // which of the two a shop is.
    static const int kIcons[7] = {14, 9, 10, 12, 13, 11, 10};
    CareerShopRecord shop = {};
    for (int kind = 0; kind < 7; kind++)
    {
        shop.Kind = (uint8_t)kind;
        EXPECT_EQ((WorldMapMarker{(const TrackPathZone *)&shop, nullptr, &shop, nullptr, nullptr, 0}.GetIconType()),
                  kIcons[kind])
            << kind;
    }
    CareerShowcaseItem item = {};
    CareerTaskRecord task = {};
    CareerEventRecord drag = EventOf(CAREER_EVENT_REGULAR, CAREER_RACE_DRAG, 0);
    // A marker with no zone counts as empty, so the cases that expect an icon need a non-null zone
    // pointer. The initialiser order is zone, event, shop, showcase item, task and a last number.
    const TrackPathZone *z = (const TrackPathZone *)&shop;
    EXPECT_EQ((WorldMapMarker{z, nullptr, nullptr, &item, nullptr, 0}.GetIconType()), 6);
    EXPECT_EQ((WorldMapMarker{z, nullptr, nullptr, nullptr, &task, 0}.GetIconType()), 15);
    EXPECT_EQ((WorldMapMarker{z, &drag, nullptr, nullptr, nullptr, 0}.GetIconType()), 1);
    // The missing zone outweighs the event: with the same drag record that gave icon 1 above, the
    // icon and the key both come out as 0.
    EXPECT_EQ((WorldMapMarker{nullptr, &drag, nullptr, nullptr, nullptr, 0}.GetIconType()), 0) << "empty";
    EXPECT_EQ((WorldMapMarker{nullptr, &drag, nullptr, nullptr, nullptr, 0}.GetKey()), 0u) << "empty";
}

TEST_F(CareerMarkersTest, WithAllSixtyFourInUseFurtherShopsEventsAndTasksGetNone)
{
    std::vector<PathZoneDesc> zones;
    char name[32];
    // Seventy shops, each with a zone of its own, are six more than the 64 marker slots. The zones
    // start at 0, 20, 40 and so on up to 1380.
    for (int i = 0; i < 70; i++)
    {
        snprintf(name, sizeof(name), "SHOP_%d", i);
        Data.AddShop(name, 0).ZoneKey = bStringHash(name);
        zones.push_back(Zone(ZONE_SHOP_TRIGGER, name, 20.0f * i));
    }
    LoadTrack(zones);
    Load();
    TheCareerSaveData.RebuildMarkers();
    EXPECT_EQ(CountMarkers(), 64);
    // Slots are filled from 0 in the order of the zones, so the last slot holds shop 63 and shops
    // 64 to 69 go without a marker.
    EXPECT_EQ(TheCareerSaveData.Markers[63].Shop->Key, bStringHash("SHOP_63")) << "in zone order";
    const TrackPathZone *zone = TheCareerSaveData.Markers[0].Zone;
    // With every slot taken the adding functions return null and do not replace a marker, so
    // callers have to be ready for a null result.
    EXPECT_EQ(AddShopMarker(zone, TheCareerSaveData.Markers[0].Shop), nullptr);
    CareerEventRecord event = {};
    EXPECT_EQ(AddEventMarker(zone, &event), nullptr);
    EXPECT_EQ(AddMarkerCopy(WorldMapMarker{zone, nullptr, nullptr, nullptr, nullptr, 0}), nullptr);
}

TEST_F(CareerMarkersTest, AnItemAndAnOpenShopAtOneZoneBothGetMarkersTheItemsLast)
{
    Data.AddShop("SHOP_A", 0).ZoneKey = bStringHash("PLACE");
    Data.AddItem("ITEM_A", 0, 2).ZoneKey = bStringHash("PLACE");
    LoadTrack({Zone(ZONE_SHOP_TRIGGER, "PLACE", 0)});
    Load();
    // The item needs an open entry before the rebuild to get a marker. The shop gets its marker
    // here without an entry being opened for it.
    Open(bStringHash("ITEM_A"));
    TheCareerSaveData.RebuildMarkers();
    // The minimap gets one icon for the zone: the item's, the last marker made there.
    CreateMinimapPools();
    gMinimap = new Minimap("NO_SUCH_HUD.fng");
    // The rebuild is repeated now that gMinimap is set, so the elements read next reflect a
    // rebuild made with a minimap in place.
    TheCareerSaveData.RebuildMarkers();
    std::vector<int> markerTypes;
    // The list ends at its EndOfList element, not at null. Player and racer elements are filtered
    // out before the cast, because only the remaining elements have their Reference read as a
    // MinimapMarker.
    for (MinimapElement *e = gMinimap->Elements.GetHead(); e != gMinimap->Elements.EndOfList(); e = e->GetNext())
        if (e->Type != MINIMAP_PLAYER && e->Type != MINIMAP_RACER)
            markerTypes.push_back(((const MinimapMarker *)e->Reference)->IconType);
    // The icon types were copied into the vector first, so the comparison below touches no element
    // after the pools are gone.
    DeleteMinimapPools();
    EXPECT_EQ(markerTypes, std::vector<int>{6});

    ASSERT_EQ(CountMarkers(), 2);
    // The shop has the lower slot and the item the next one, both on the same zone pointer. That
    // order is what leaves icon 6, the item's, as the single minimap icon for the zone.
    EXPECT_TRUE(TheCareerSaveData.Markers[0].IsShop());
    EXPECT_EQ(TheCareerSaveData.Markers[1].GetIconType(), 6);
    EXPECT_EQ(TheCareerSaveData.Markers[1].Zone, TheCareerSaveData.Markers[0].Zone);

    // A completed item is no longer open.
    TheCareerSaveData.FindEventEntry(bStringHash("ITEM_A"))->ProgressState = CAREER_PROGRESS_COMPLETED;
    TheCareerSaveData.RebuildMarkers();
    EXPECT_EQ(CountMarkers(), 1);
}

TEST_F(CareerMarkersTest, AnEngagedTaskShowsExactlyOneMarkerAndNextActiveMarkerNeedsCareerMode)
{
    Data.AddShop("SHOP_A", 0).ZoneKey = bStringHash("SHOP_A_ZONE");
    Data.AddShop("SHOP_B", 0).ZoneKey = bStringHash("SHOP_B_ZONE");
    CareerTaskRecord &task = Data.AddTask("TASK_A", 0, 0, 0);
    // Here the key names a shop, SHOP_B. It decides which marker is left once the task is engaged,
    // which is why the remaining marker's GetKey gives the hash of SHOP_B and not that of the
    // task.
    task.ShowcaseKey = bStringHash("SHOP_B");
    task.TimeLimit = 30;
    LoadTrack({Zone(ZONE_SHOP_TRIGGER, "SHOP_A_ZONE", 0), Zone(ZONE_SHOP_TRIGGER, "SHOP_B_ZONE", 20)});
    Load();
    TheCareerSaveData.RebuildMarkers();
    EXPECT_EQ(CountMarkers(), 2);

    // No rebuild is called after this, so the drop from two markers to one is the work of
    // EngageTask itself. It also starts the clock at the record's 30 seconds and marks the task's
    // entry as engaged.
    TheCareerSaveData.Engage.EngageTask(&Data.Tasks[0]);
    ASSERT_EQ(CountMarkers(), 1);
    EXPECT_EQ(TheCareerSaveData.Markers[0].GetKey(), bStringHash("SHOP_B"));
    EXPECT_EQ(TheCareerSaveData.Engage.State, ENGAGE_RUNNING);
    EXPECT_FLOAT_EQ(TheCareerSaveData.Engage.TimeLeft, 30.0f);
    EXPECT_EQ(TheCareerSaveData.FindEventEntry(bStringHash("TASK_A"))->ProgressState, CAREER_PROGRESS_ENGAGED);

    // Career mode: the career's race kind in any game mode, or the career's game mode whatever
    // race kind the last race left (a resumed career's free roam keeps the one it was loaded with).
    const struct
    {
        int GameMode, RaceType;
        bool Career;
    } kModes[] = {{GAME_MODE_QUICK_RACE, 0, false},
                  {GAME_MODE_QUICK_RACE, FE_SUB_STATE_CAREER_RACE, true},
                  {GAME_MODE_CAREER, 0, true}};
    const int savedMode = TheFEDatabase.GameMode;
    for (const auto &m : kModes)
    {
        TheFEDatabase.GameMode = m.GameMode;
        TheFEDatabase.GetRaceOptions().SetRaceType(m.RaceType);
        const WorldMapMarker *first = TheCareerSaveData.NextActiveMarker(nullptr);
        EXPECT_EQ(first, m.Career ? &TheCareerSaveData.Markers[0] : nullptr)
            << "game mode " << m.GameMode << " race kind " << m.RaceType;
        // Passing a marker continues the walk after it, and with one marker the walk ends in null.
        // The check is skipped when the first result is null, since passing null would start the
        // walk again from the front.
        if (first != nullptr) EXPECT_EQ(TheCareerSaveData.NextActiveMarker(first), nullptr);
    }
    // TearDown above puts the race kind back to 0, but the game mode is saved and restored here by
    // the test.
    TheFEDatabase.GameMode = savedMode;
}

TEST_F(CareerMarkersTest, ATakenPickupNeverReturnsBeforeReset)
{
    CashPickupRecord pickup = {};
    pickup.Cash = 250;
    pickup.FlagIndex = 7;
    pickup.ZoneKey = bStringHash("BANK_1");
    // The vector stores a copy, so the same local record is changed and pushed again for the
    // second pickup. That one keeps the cash of 250 but gets its own FlagIndex, condition and
    // zone.
    Data.Pickups.push_back(pickup);
    pickup.Condition = 1; // the stage above 2
    pickup.ConditionValue = 2;
    pickup.FlagIndex = 8;
    pickup.ZoneKey = bStringHash("BANK_2");
    Data.Pickups.push_back(pickup);
    LoadTrack({Zone(ZONE_BANK_TRIGGER, "BANK_1", 0), Zone(ZONE_BANK_TRIGGER, "BANK_2", 20)});
    Load();
    CareerSaveData &s = TheCareerSaveData;
    const int cash = s.Cash;
    s.RefreshPickups();
    ASSERT_NE(s.PickupZones[0], nullptr);
    EXPECT_EQ(s.PickupZones[1], nullptr) << "the stage is not above 2";
    // The zone pointer is kept in a local because collecting clears slot 0, and the same zone is
    // needed again for the second attempt and for the check after the reset.
    const TrackPathZone *bank = s.PickupZones[0];
    s.CollectPickup(bank);
    EXPECT_EQ(s.Cash, cash + 250);
    EXPECT_EQ(s.PickupZones[0], nullptr);
    // The slot is already null, so this second call for the same zone pays nothing. The rebuild
    // that follows must not bring the pickup back either: the cash stays at the start value plus
    // 250.
    s.CollectPickup(bank);
    s.RebuildMarkers();
    EXPECT_EQ(s.Cash, cash + 250) << "paid once";
    EXPECT_EQ(s.PickupZones[0], nullptr);
    // The reset forgets that the pickup was taken. The track is still loaded, so the refresh finds
    // the very same zone pointer again.
    s.Reset(false);
    s.RefreshPickups();
    EXPECT_EQ(s.PickupZones[0], bank);
}

TEST_F(CareerMarkersTest, TheNavigationStatusFollowsThePlannersStateAndResult)
{
    // The two variables are static so that the lambdas below can read them without a capture. The
    // loop changes them between calls and the callbacks give back the new values.
    static int state, result;
    gNavigationPlannerLinks.GetState = [] { return state; };
    gNavigationPlannerLinks.GetResult = [] { return result; };
    NavigationTarget &t = TheNavigationTarget;
    state = 1;
    EXPECT_EQ(t.GetStatus(), NAV_STATUS_INACTIVE) << "not active";
    struct Case
    {
        int State, Result, Status;
    } cases[] = {{1, 0, 0}, {2, 0, 3}, {5, 0, 4}, {1, 3, 2}, {2, 4, 1}};
    // With result 0 the status follows the state: 1 gives 0, 2 gives 3 and 5 gives 4. A result of
    // 3 or 4 decides instead, giving 2 and 1. State 2 sets Reached even then: state 2 with result
    // 4 gives status 1 and Reached 1.
    for (const Case &c : cases)
    {
        // GetStatus writes Reached, so each case starts from a fresh target; otherwise the 1 set
        // by a state 2 case would still be there in the cases after it.
        t = NavigationTarget{};
        t.Active = 1;
        state = c.State;
        result = c.Result;
        EXPECT_EQ(t.GetStatus(), c.Status) << c.State << "/" << c.Result;
        EXPECT_EQ(t.Reached, c.State == 2 ? 1 : 0);
    }
}

TEST_F(CareerMarkersTest, ATimedTaskFailsAtZeroAndARestartSendsExit13)
{
    CareerTaskRecord &task = Data.AddTask("TASK_A", 0, 0, 0);
    task.TimeLimit = 2;
    Load();
    RaceCoordinator coordinator;
    // The global points at a local object, so it has to be null again before the test returns.
    TheRaceCoordinator = &coordinator;
    EngageContext &e = TheCareerSaveData.Engage;
    e.EngageTask(&Data.Tasks[0]);
    // The limit is 2 seconds: after 1.5 there is 0.5 left and the task still runs, and the next
    // 0.5 brings it to exactly 0, which already counts as failed.
    e.UpdateEngagedTask(1.5f);
    EXPECT_EQ(e.State, ENGAGE_RUNNING);
    e.UpdateEngagedTask(0.5f);
    EXPECT_EQ(e.State, ENGAGE_FAILED);
    EXPECT_EQ(e.Result, 1);
    EXPECT_TRUE(TheCareerSaveData.IsResultPending());
    ASSERT_EQ(coordinator.CountQueued(), 1);
    EXPECT_EQ(coordinator.Queue.GetHead()->Kind, 17);
    // Once the state is failed, further time has no effect, so the queue still holds the single
    // message of kind 17.
    e.UpdateEngagedTask(1.0f);
    EXPECT_EQ(coordinator.CountQueued(), 1) << "fails once";

    // A restart has two steps. This call sends screen exit 13 and leaves the task in the
    // restarting state; EndEngagedTask then sees that state and engages the task again, with the
    // clock back at the full 2 seconds.
    e.RestartEngagedTask();
    EXPECT_EQ(e.State, ENGAGE_RESTARTING);
    EXPECT_EQ(coordinator.LastScreenExit, 13);
    e.EndEngagedTask();
    EXPECT_EQ(e.State, ENGAGE_RUNNING) << "engaged again";
    EXPECT_FLOAT_EQ(e.TimeLeft, 2.0f);
    TheRaceCoordinator = nullptr;
}

// The first player driving a car of its own at (x, y) with a heading.
class PlayerCarFixture
{
  public:
    PlayerCarFixture(float x, float y, int heading)
        : Driver(0, RACE_DRIVER_HUMAN, nullptr, "P", 0, 0), ThePlayer(0, 0)
    {
        const bVector3 at(x, y, 0.0f);
        // The car takes the driver's address, and the player gets a plain pointer to the car.
        // Ownership of the car stays with the unique_ptr.
        PlayerCar.reset(new Car(&Driver, &at, heading, 0.0f));
        ThePlayer.car = PlayerCar.get();
        gPlayers[0] = &ThePlayer;
        gPlayerCount = 1;
    }
    ~PlayerCarFixture()
    {
        // The destructor body runs before the members are destroyed, so the global player list is
        // emptied while the player still exists and does not point at a dead one afterwards.
        gPlayers[0] = nullptr;
        gPlayerCount = 0;
    }
    Car &GetCar() { return *PlayerCar; }

  private:
    // Members are destroyed in reverse order of declaration. Standing first, the driver outlives
    // the car that was built with its address.
    DriverInfo Driver;
    // The car outlives the player that drives it: the player leaves the car as it goes.
    std::unique_ptr<Car> PlayerCar;
    Player ThePlayer;
};

TEST_F(CareerMarkersTest, ARestartPutsThePlayerCarBackAtTheTaskZoneWithTheHeadingItBeganWith)
{
    CareerTaskRecord &task = Data.AddTask("TASK_A", 0, 0, 0);
    task.TimeLimit = 30;
    task.ZoneNameOffset = Data.Pool.Add("TASK_ZONE");
    Load();
    // The zone with the other name comes first, so a restart that took the first shop zone would
    // put the car at x = 5 and not at 105.
    LoadTrack({Zone(ZONE_SHOP_TRIGGER, "ELSEWHERE", 0), Zone(ZONE_SHOP_TRIGGER, "TASK_ZONE", 100)});
    // The player car has to exist before EngageTask, because the heading is stored at that moment.
    // A car made later would leave no 0x2000 to return to.
    PlayerCarFixture player(40.0f, 5.0f, 0x2000);
    RaceCoordinator coordinator;
    TheRaceCoordinator = &coordinator;
    EngageContext &e = TheCareerSaveData.Engage;
    e.EngageTask(&Data.Tasks[0]);
    // Moves the car and turns it to 0x9000, so both position and heading have to be restored. The
    // position comes from the task zone, not from the (40, 5) where the car stood when the task
    // began.
    player.GetCar().Teleport(bVector3(300.0f, 40.0f, 0.0f), 0.0f, 0x9000, false);

    e.RestartEngagedTask();
    const Car &car = player.GetCar();
    EXPECT_FLOAT_EQ(car.Body.position.x, 105.0f) << "the task zone's placement";
    EXPECT_FLOAT_EQ(car.Body.position.y, 5.0f);
    EXPECT_EQ((uint16_t)car.Body.heading, 0x2000) << "the heading stored when the task began";
    EXPECT_EQ(e.State, ENGAGE_RESTARTING);
    EXPECT_EQ(coordinator.LastScreenExit, 13);
    TheRaceCoordinator = nullptr;
}

TEST_F(CareerMarkersTest, ARaceLostAfterItWasWonStaysWonAndNoEngagedEventChangesNothing)
{
    Data.AddEvent("RACE_A", 0, CAREER_EVENT_REGULAR, CAREER_RACE_CIRCUIT).CashReward = 500;
    Load();
    CareerSaveData &s = TheCareerSaveData;
    const uint32_t key = bStringHash("RACE_A");
    s.EventWon(key);
    EXPECT_EQ(s.FindEventEntry(key)->ProgressState, CAREER_PROGRESS_COMPLETED);
    EXPECT_EQ(s.Stages[0].RegularRaces[0], key);
    // A loss does not take back a win: the entry stays completed, so a player can race a won event
    // again without losing progress.
    s.EventLost(key);
    EXPECT_EQ(s.FindEventEntry(key)->ProgressState, CAREER_PROGRESS_COMPLETED);

    // A copy of the whole save is the reference for the checks below. The running flag is raised
    // although the test engaged no event, and finishing such a race must leave the stages, the
    // entry count and the cash alone.
    const CareerSaveData before = s;
    RacerInfo results[1] = {};
    s.Entrants.Flags[CAREER_ENTRANTS_RACE_RUNNING] = 1;
    s.RecordRaceFinish(results, 1);
    s.FinishEngagedRace();
    EXPECT_EQ(memcmp(&before.Stages, &s.Stages, sizeof(s.Stages)), 0);
    EXPECT_EQ(before.NumEntries, s.NumEntries);
    EXPECT_EQ(before.Cash, s.Cash);
}

TEST_F(CareerMarkersTest, EnteringStoryEventAsObjectiveShopWinsItAndBeginsB)
{
    Data.AddShop("STORY_SHOP", 0).Kind = CAREER_SHOP_PARTS;
    CareerEventRecord &a = Data.AddEvent("DDAY_EVENT_A", 0, CAREER_EVENT_REGULAR, CAREER_RACE_CIRCUIT);
    // Objective kind 4 goes with a key that names a shop: the event is won by entering that shop,
    // with no race driven.
    a.ObjectiveKind = 4;
    a.ObjectiveKey = bStringHash("STORY_SHOP");
    Data.AddEvent("DDAY_EVENT_B", 0, CAREER_EVENT_REGULAR, CAREER_RACE_CIRCUIT);
    Load();
    CareerSaveData &s = TheCareerSaveData;
    s.BeginStoryEvent(Event("DDAY_EVENT_A"));
    EXPECT_EQ(s.FindEventEntry(bStringHash("DDAY_EVENT_A"))->ProgressState, CAREER_PROGRESS_ENGAGED);
    // One call does several things in turn: event A is completed, event B becomes the story event
    // and is engaged, and the shop is remembered as visited. The shop's own entry gets the visited
    // state, not the completed one.
    s.OnShopEntered(FindShopByKey(bStringHash("STORY_SHOP")));
    EXPECT_TRUE(s.TestEventEntry(bStringHash("DDAY_EVENT_A")));
    EXPECT_EQ(s.StoryEvent, Event("DDAY_EVENT_B"));
    EXPECT_EQ(s.FindEventEntry(bStringHash("DDAY_EVENT_B"))->ProgressState, CAREER_PROGRESS_ENGAGED);
    EXPECT_EQ(s.FindEventEntry(bStringHash("STORY_SHOP"))->ProgressState, CAREER_PROGRESS_SHOP_VISITED);
    EXPECT_EQ(s.VisitedShop, FindShopByKey(bStringHash("STORY_SHOP")));
}

TEST_F(CareerMarkersTest, AStageZeroEventUsesItsOwnEngageTextEvenForSUVSponsorAndZEZ)
{
    Data.AddEvent("SUV_0", 0, CAREER_EVENT_REGULAR, CAREER_RACE_SPRINT).IsSUV = 1;
    Data.AddEvent("SPON_0", 0, CAREER_EVENT_SPONSOR, CAREER_RACE_DRAG);
    Data.AddEvent("ZEZ_0", 0, CAREER_EVENT_ZEZ, CAREER_RACE_STREET);
    Data.AddEvent("SPRINT_3", 3, CAREER_EVENT_REGULAR, CAREER_RACE_SPRINT);
    Data.AddEvent("CIRCUIT_3", 3, CAREER_EVENT_REGULAR, CAREER_RACE_CIRCUIT);
    Load();
    // At stage 0 the text key is the hash of "ENGAGE_" plus the event's name, for example
    // ENGAGE_SPON_0. That rule comes before any choice by SUV, sponsor or ZEZ, which could
    // otherwise pick another text.
    for (const char *name : {"SUV_0", "SPON_0", "ZEZ_0"})
        EXPECT_EQ(GetEngageTextKey(Event(name)), bStringHash((std::string("ENGAGE_") + name).c_str())) << name;
    EXPECT_EQ(GetEngageTextKey(Event("CIRCUIT_3")), 0x68445AD3u);
    char text[40];
    bool numbered = false;
    // The sprint text carries a number from 1 to 15 that the test cannot predict. The key is
    // therefore read once and compared with all fifteen names, since a second call might give a
    // different number.
    const uint32_t key = GetEngageTextKey(Event("SPRINT_3"));
    for (int n = 1; n <= 15; n++)
    {
        snprintf(text, sizeof(text), "ENGAGE_SPRINT_RANDOM_%d", n);
        numbered = numbered || key == bStringHash(text);
    }
    EXPECT_TRUE(numbered);
}

TEST_F(CareerMarkersTest, TheEndSceneFollowsTheEngagedEventAndTheStage)
{
    const uint16_t noScene = Data.Pool.Add("");
    CareerEventRecord &final = Data.AddEvent("FINAL_EVENT", 5, CAREER_EVENT_REGULAR, CAREER_RACE_SPRINT);
    // The key is no longer the hash of the record's name, so the event is looked up by this number
    // below and not by name.
    final.Key = 0x04CCE3E1u;
    final.SceneOffset = noScene;
    Data.AddEvent("PLAIN_EVENT", 2, CAREER_EVENT_REGULAR, CAREER_RACE_SPRINT).SceneOffset = noScene;
    Data.AddEvent("SCENE_EVENT", 2, CAREER_EVENT_REGULAR, CAREER_RACE_SPRINT).SceneOffset = Data.Pool.Add("Scene42");
    Load();
    CareerSaveData &s = TheCareerSaveData;
    char scene[64] = "";
    s.EngagedEvent = FindCareerRecord(0x04CCE3E1u);
    ASSERT_TRUE(s.GetEndSceneName(false, scene));
    EXPECT_STREQ(scene, "Scene16");
    // The same event gives a different scene once its entry is completed: Scene16 before and
    // Scene15 after, with the first argument false both times.
    s.FindOrAddEventEntry(0x04CCE3E1u)->ProgressState = CAREER_PROGRESS_COMPLETED;
    ASSERT_TRUE(s.GetEndSceneName(false, scene));
    EXPECT_STREQ(scene, "Scene15");
    s.EngagedEvent = Event("PLAIN_EVENT");
    EXPECT_FALSE(s.GetEndSceneName(false, scene));
    s.CurrentStage = 2;
    // The plain event has no end scene with the first argument false. With true, the current stage
    // supplies one, and stage 2 gives Scene07.
    ASSERT_TRUE(s.GetEndSceneName(true, scene));
    EXPECT_STREQ(scene, "Scene07");
    s.EngagedEvent = Event("SCENE_EVENT");
    EXPECT_TRUE(s.GetEndSceneName(true, scene)) << "not completed: the stage's scene";
    EXPECT_STREQ(scene, "Scene07");
    // Completion decides between the two sources: the event's own Scene42 replaces the stage's
    // Scene07 only when its entry is completed.
    s.FindOrAddEventEntry(bStringHash("SCENE_EVENT"))->ProgressState = CAREER_PROGRESS_COMPLETED;
    ASSERT_TRUE(s.GetEndSceneName(true, scene));
    EXPECT_STREQ(scene, "Scene42");
    // The flag for a start from the map comes before everything else, so even this completed event
    // with a scene of its own now gives none.
    s.Entrants.Flags[CAREER_ENTRANTS_FROM_MAP] = 1;
    EXPECT_FALSE(s.GetEndSceneName(true, scene)) << "started from the map";
}

TEST_F(CareerMarkersTest, TaskTextsFollowTheMessageKindAndTheUniquesStateVisitsTheUniquesShop)
{
    Data.AddShop("THE_UNIQUES_SHOP", 0).Kind = CAREER_SHOP_UNIQUE_PARTS;
    Data.AddShop("OTHER_SHOP", 0);
    Data.AddTask("TASK_K", 0, 0, 0).MessageKind = 0;
    Load();
    CareerSaveData &s = TheCareerSaveData;
    // The text functions take the task from the saved selection, so setting PreviousSelection is
    // enough and no task has to be engaged.
    s.PreviousSelection.Task = &Data.Tasks[0];
    char buffer[32] = "keep";
    // The two functions treat kind 0 differently: the subject leaves the buffer as it was, while
    // the body empties it. A caller that shows the subject has to fill the buffer beforehand.
    GetEngagedTaskSubject(buffer, sizeof(buffer));
    EXPECT_STREQ(buffer, "keep") << "kind 0 has no subject";
    GetEngagedTaskBody(buffer, sizeof(buffer));
    EXPECT_STREQ(buffer, "") << "kind 0 has no body";

    s.VisitedShop = FindShopByKey(bStringHash("OTHER_SHOP"));
    EXPECT_EQ(GetVisitedShop(), s.VisitedShop);
    // In this state GetVisitedShop answers with the uniques shop although VisitedShop still points
    // at the other one, so reading the field directly can give a different shop.
    s.Engage.State = ENGAGE_IN_UNIQUES;
    EXPECT_EQ(GetVisitedShop(), FindShopByKey(bStringHash("THE_UNIQUES_SHOP")));
}

TEST_F(CareerMarkersTest, TheVisitedShopsPackageIsItsOwnForPaintPartsAndAudioElseTheCarLot)
{
    struct Case
    {
        int Kind;
        const char *Package;
    } cases[] = {
        {CAREER_SHOP_PAINT, "UI_ChoosePaintCategory.fng"},  {CAREER_SHOP_PARTS, "UI_GenericParts_Browser.fng"},
        {CAREER_SHOP_AUDIO, "UI_ICEMAIN.fng"},              {CAREER_SHOP_GENERIC_PARTS, "UI_CareerCarLot.fng"},
        {CAREER_SHOP_PERFORMANCE, "UI_CareerCarLot.fng"},   {CAREER_SHOP_CAR_DEALERSHIP, "UI_CareerCarLot.fng"},
    };
    for (const Case &c : cases)
        Data.AddShop(("SHOP_KIND_" + std::to_string(c.Kind)).c_str(), 0).Kind = (uint8_t)c.Kind;
    Load();
    // Copied into a string because GetShopPackage changes the start package. The copy serves for
    // the unchanged check and for putting the package back at the end.
    const std::string before = FEngGetStartPackage();
    EXPECT_EQ(GetShopPackage(), nullptr) << "no shop visited";
    EXPECT_EQ(before, FEngGetStartPackage());
    for (const Case &c : cases)
    {
        TheCareerSaveData.VisitedShop = FindShopByKey(bStringHash(("SHOP_KIND_" + std::to_string(c.Kind)).c_str()));
        // GetShopPackage returns the name and also makes it the start package. With no visited
        // shop it does neither.
        EXPECT_STREQ(GetShopPackage(), c.Package) << c.Kind;
        EXPECT_STREQ(FEngGetStartPackage(), c.Package) << c.Kind;
    }
    FEngSetStartPackage(before.c_str());
}

TEST_F(CareerMarkersTest, EachShopKindWithAShopSceneNamesItsPlatformFile)
{
    const struct
    {
        int Kind;
        const char *File;
    } cases[] = {
        {CAREER_SHOP_GENERIC_PARTS, "PARTSSHOP01.BIN"}, {CAREER_SHOP_PAINT, "PAINTSHOP01.BIN"},
        {CAREER_SHOP_PARTS, "PARTSSHOP01.BIN"},         {CAREER_SHOP_PERFORMANCE, "MEGALOSHOP01.BIN"},
        {CAREER_SHOP_CAR_DEALERSHIP, "CARLOT01.BIN"},   {CAREER_SHOP_AUDIO, "AUDIOSHOP01.BIN"},
        {CAREER_SHOP_UNIQUE_PARTS, nullptr},            {7, nullptr},
        {255, nullptr},
    };
    for (const auto &c : cases)
    {
        CareerShopRecord shop = {};
        shop.Kind = (uint8_t)c.Kind;
        const char *file = GetShopPlatformFileName(&shop);
        // A null name is turned into "(none)" on both sides, so a kind without a file matches only
        // another null and a failure prints readable text.
        EXPECT_STREQ(file != nullptr ? file : "(none)", c.File != nullptr ? c.File : "(none)") << c.Kind;
    }
    EXPECT_EQ(GetShopPlatformFileName(nullptr), nullptr);
}

TEST_F(CareerMarkersTest, ShowcaseItemsOpenWhileTheReputationReachesTheirRatingAndTheNotifierKeepsTheHighestNeeded)
{
    // Without a career car the reputation is 0: only the items needing 0 are reached.
    CareerShowcaseItem &reached = Data.AddItem("REACHED", 0, 2);
    reached.SubjectKey = 0xABCu;
    // The notifier keeps the highest rating still needed as a whole number, with the fraction
    // dropped: 5.5 becomes 5, and the 3.2 added after it does not lower that.
    Data.AddItem("OUT_OF_REACH", 0, 4).Rating = 5.5f;
    Data.AddItem("ALSO_OUT_OF_REACH", 0, 4).Rating = 3.2f;
    // A NaN compares false with every number, so it neither counts as reached nor replaces the
    // highest needed rating, which stays 5.
    Data.AddItem("NO_NUMBER", 0, 2).Rating = std::numeric_limits<float>::quiet_NaN();
    Data.AddItem("MAGAZINE", 0, 1);
    Data.AddItem("LATER_STAGE", 1, 2);
    Data.AddMessage("SMS_RATING_0", SMS_TRIGGER_KEY, 0, 0);
    Load();
    CareerSaveData &s = TheCareerSaveData;
    TheCareerNotifier.ShowcaseEnabled = 1;
    // This item starts out open although its rating is not reached, so the refresh has to withdraw
    // the offer. The other item out of reach has no entry and must not gain one.
    s.FindOrAddEventEntry(bStringHash("OUT_OF_REACH"))->OfferState = CAREER_OFFER_OPEN;
    s.RefreshShowcaseRatings();
    ASSERT_NE(s.FindEventEntry(bStringHash("REACHED")), nullptr);
    EXPECT_EQ(s.FindEventEntry(bStringHash("REACHED"))->OfferState, CAREER_OFFER_OPEN);
    EXPECT_EQ(s.Mailbox.Count, 1) << "the key messages of rating 0";
    EXPECT_TRUE(TheCareerNotifier.IsSubjectKnown(0xABCu));
    EXPECT_EQ(s.FindEventEntry(bStringHash("OUT_OF_REACH"))->OfferState, CAREER_OFFER_NONE);
    EXPECT_EQ(s.FindEventEntry(bStringHash("ALSO_OUT_OF_REACH")), nullptr) << "an entry is made only once reached";
    EXPECT_EQ(s.FindEventEntry(bStringHash("MAGAZINE")), nullptr);
    EXPECT_EQ(s.FindEventEntry(bStringHash("LATER_STAGE")), nullptr);
    EXPECT_EQ(TheCareerNotifier.NeededRating, 5);
}

TEST_F(CareerMarkersTest, AQuitLeavesTheCareerRaceOnlyInCareerMode)
{
    Data.AddEvent("RACE_Q", 0, CAREER_EVENT_REGULAR, CAREER_RACE_SPRINT);
    Load();
    const RaceCareerLinks saved = gRaceCareerLinks;
    const int32_t gameMode = TheFEDatabase.GameMode;
    InstallCareerRaceLinks();
    CareerSaveData &s = TheCareerSaveData;
    // The order matters for the check after the loop: the career round comes last, so the entry's
    // lost state is the result of that quit. The event and the flags are set anew in each round
    // because a career quit clears them.
    for (const bool career : {false, true})
    {
        TheFEDatabase.GameMode = career ? GAME_MODE_CAREER : 0;
        s.EngagedEvent = Event("RACE_Q");
        s.Entrants.Flags[CAREER_ENTRANTS_RACE_RUNNING] = 1;
        s.RaceAborted = 0;
        EXPECT_EQ(gRaceCareerLinks.IsActive(), career);
        // Outside career mode the quit changes nothing: the event stays engaged, the race still
        // counts as running and RaceAborted stays 0.
        gRaceCareerLinks.RaceQuit();
        EXPECT_EQ(s.EngagedEvent == nullptr, career);
        EXPECT_EQ(s.RaceAborted, career ? 1 : 0);
        EXPECT_EQ(s.Entrants.IsRaceRunning(), !career);
    }
    EXPECT_EQ(s.FindEventEntry(bStringHash("RACE_Q"))->ProgressState, CAREER_PROGRESS_LOST) << "left unwon";
    TheFEDatabase.GameMode = gameMode;
    gRaceCareerLinks = saved;
}

TEST_F(CareerMarkersTest, TheInstalledMapLinksTargetTheStoryEventsObjectiveShopAndRebuildTheMarkers)
{
    CareerShopRecord &shop = Data.AddShop("STORY_SHOP", 0);
    shop.Kind = CAREER_SHOP_PARTS;
    shop.ZoneKey = bStringHash("STORY_ZONE");
    CareerEventRecord &a = Data.AddEvent("DDAY_EVENT_A", 0, CAREER_EVENT_REGULAR, CAREER_RACE_CIRCUIT);
    a.ObjectiveKind = 4;
    a.ObjectiveKey = bStringHash("STORY_SHOP");
    LoadTrack({Zone(ZONE_SHOP_TRIGGER, "STORY_ZONE", 40)});
    Load();
    const CareerMapLinks saved = gCareerMapLinks;
    InstallCareerControllerLinks();
    CareerSaveData &s = TheCareerSaveData;
    s.BeginStoryEvent(Event("DDAY_EVENT_A"));
    // Cleared after the story event has begun, so the target checked below can come only from the
    // call through the link.
    TheNavigationTarget.Clear();
    gCareerMapLinks.SetNavigationTarget(bStringHash("DDAY_EVENT_A"));
    EXPECT_EQ(TheNavigationTarget.Active, 1);
    // The zone starts at x = 40 and its placement lies 5 further on, which gives 45.
    EXPECT_FLOAT_EQ(TheNavigationTarget.Position[0], 45.0f) << "the objective shop's marker zone";
    // The markers are emptied first, so a count above 0 can come only from the rebuild made
    // through the link.
    for (WorldMapMarker &m : s.Markers) m = WorldMapMarker{};
    gCareerMapLinks.RebuildMarkers();
    EXPECT_GT(CountMarkers(), 0) << "the career's own rebuild, not the neutral link";
    gCareerMapLinks = saved;
}

TEST_F(CareerMarkersTest, DrivingIntoAZoneMessageZoneDeliversItsMessageAndCashOnceToTheFirstPlayer)
{
    // The message is tied to its zone by the hash of the zone's name. The parameter is signed, so
    // the cast passes the hash's 32 bits through unchanged.
    Data.AddMessage("SMS_TIP", SMS_TRIGGER_ZONE, (int32_t)bStringHash("TIP_ZONE"), 250);
    Load();
    LoadTrack({Zone(ZONE_SMS_TRIGGER, "TIP_ZONE", 0)});
    const TrackPathZone *zone = TheTrackPathManager.FindNextZone(nullptr, ZONE_SMS_TRIGGER, nullptr);
    ASSERT_NE(zone, nullptr);
    const PlayerZoneLinks saved = gPlayerZoneLinks;
    const int32_t gameMode = TheFEDatabase.GameMode;
    InstallCareerControllerLinks();
    CareerSaveData &s = TheCareerSaveData;
    s.Cash = 100;
    TheFEDatabase.GameMode = GAME_MODE_CAREER;
    gPlayerZoneLinks.SetPlaceZones(1, zone, nullptr);
    EXPECT_EQ(s.Mailbox.Count, 0) << "the second player's zones are not the career's";
    gPlayerZoneLinks.SetPlaceZones(0, zone, nullptr);
    // Repeats the call with the same zone, as for a car that has not left it. The cash goes from
    // 100 to 350 and not to 600, and the mailbox still holds one message.
    gPlayerZoneLinks.SetPlaceZones(0, zone, nullptr);
    EXPECT_EQ(s.Mailbox.Count, 1);
    EXPECT_EQ(s.Cash, 350) << "paid once while the car stays in the zone";
    TheFEDatabase.GameMode = gameMode;
    gPlayerZoneLinks = saved;
}

TEST_F(CareerMarkersTest, ADiscoveredShopGetsAMarkerOnceAndOnlyFromItsStage)
{
    CareerShopRecord &later = Data.AddShop("SHOP_LATER", 2);
    // With this flag set the shop waits to be discovered. SHOP_LATER belongs to stage 2 while the
    // career is at stage 0, so discovering it makes neither an entry nor a marker.
    later.NeedsEventEntry = 1;
    Data.AddShop("SHOP_NOW", 0).NeedsEventEntry = 1;
    Data.AddEvent("AUTO_RACE", 0, CAREER_EVENT_REGULAR, CAREER_RACE_SPRINT).IsAutomatic = 1;
    Data.AddEvent("PLAIN_RACE", 0, CAREER_EVENT_REGULAR, CAREER_RACE_SPRINT);
    Load();
    CareerSaveData &s = TheCareerSaveData;
    const TrackPathZone zone = {};
    DiscoverShop(&zone, FindShopByKey(bStringHash("SHOP_LATER")));
    EXPECT_EQ(s.FindEventEntry(bStringHash("SHOP_LATER")), nullptr) << "before its stage";
    DiscoverShop(&zone, FindShopByKey(bStringHash("SHOP_NOW")));
    DiscoverShop(&zone, FindShopByKey(bStringHash("SHOP_NOW")));
    EXPECT_EQ(CountMarkers(), 1) << "once";
    EXPECT_EQ(s.FindEventEntry(bStringHash("SHOP_NOW"))->OfferState, CAREER_OFFER_OFFERED);
    DiscoverEvent(&zone, Event("PLAIN_RACE"));
    EXPECT_EQ(CountMarkers(), 1) << "only an automatic event gets a marker";
    // The automatic event adds one marker to the shop's, which makes 2, and the second call adds
    // none. The plain event above got only its offered entry.
    DiscoverEvent(&zone, Event("AUTO_RACE"));
    DiscoverEvent(&zone, Event("AUTO_RACE"));
    EXPECT_EQ(CountMarkers(), 2);
    EXPECT_EQ(s.FindEventEntry(bStringHash("PLAIN_RACE"))->OfferState, CAREER_OFFER_OFFERED);
}

TEST(CareerRaceResultTest, TrackFlagBitsGiveTheResultKinds)
{
    struct Case
    {
        uint32_t Flags;
        int Kind;
    } cases[] = {{1, 3}, {2, 1}, {4, 0}, {8, 2}, {0, 255}, {16, 255}, {6, 1}, {12, 0}, {0xF, 3}};
    // The lowest set bit among the first four decides: 6 is 2 and 4 and gives the kind of 2, 12 is
    // 4 and 8 and gives that of 4, and 0xF gives that of 1. With none of the four set, as for 0 or
    // 16, the kind is 255.
    for (const Case &c : cases)
        EXPECT_EQ(GetRaceResultKind(c.Flags), c.Kind) << c.Flags;
}

TEST_F(CareerMarkersTest, AShowcaseShootRunsItsClockAndAsksForTheResultOnlyTheFirstTime)
{
    CareerShowcaseItem &timed = Data.AddItem("ITEM_T", 0, 2);
    timed.TimeLimit = 5.0f;
    Load();
    RaceCoordinator coordinator;
    TheRaceCoordinator = &coordinator;
    ShowcaseContext &c = TheCareerSaveData.Showcase;
    const CareerShowcaseItem *item = FindShowcaseItem(bStringHash("ITEM_T"));
    Open(item->Key);
    c.StartShoot(nullptr, item);
    EXPECT_EQ(c.Timed, 1);
    EXPECT_FLOAT_EQ(c.TimeLeft, 5.0f);
    EXPECT_TRUE(TheCareerSaveData.IsResultPending());
    ASSERT_EQ(coordinator.CountQueued(), 1);
    EXPECT_EQ(coordinator.Queue.GetHead()->Kind, 17);
    // Two updates of 3 seconds against a limit of 5 would leave -1, so the clock is held at 0.
    // Running out queues no message either, as the count checked after the second start is still
    // 1.
    c.Update(3.0f);
    c.Update(3.0f);
    EXPECT_FLOAT_EQ(c.TimeLeft, 0.0f) << "not below 0";

    // The pending mark is taken away so that a second start could be seen raising it again. It
    // does not, and it queues nothing.
    TheCareerSaveData.SetResultPending(false);
    c.StartShoot(nullptr, item);
    EXPECT_FALSE(TheCareerSaveData.IsResultPending()) << "only the first shoot of an item";
    EXPECT_EQ(coordinator.CountQueued(), 1);

    c.Complete();
    EXPECT_TRUE(TheCareerSaveData.TestEventEntry(item->Key));
    EXPECT_FALSE(IsShowcaseItemOpen(item));

    c.End();
    EXPECT_EQ(coordinator.Queue.GetTail()->Kind, RCMSG_CAR_CHANGE);
    TheRaceCoordinator = nullptr;
}

TEST_F(CareerMarkersTest, EnteringTheEngagedTasksShopPutsItInTheUniquesState)
{
    Data.AddShop("SHOP_T", 0);
    Data.AddTask("TASK_T", 0, 0, 0).ShowcaseKey = bStringHash("SHOP_T");
    // An item with trigger 0 is tied to no particular shop, so entering SHOP_T opens it along with
    // changing the task's state.
    Data.AddItem("ITEM_ANY_SHOP", 0, 2).Trigger = 0;
    Load();
    CareerSaveData &s = TheCareerSaveData;
    s.Engage.Task = &Data.Tasks[0];
    s.Engage.State = ENGAGE_RUNNING;
    s.EngagedEvent = nullptr;
    s.PositionValid = 0;
    s.OnShopEntered(FindShopByKey(bStringHash("SHOP_T")));
    EXPECT_EQ(s.Engage.State, ENGAGE_IN_UNIQUES);
    EXPECT_EQ(s.FindEventEntry(bStringHash("ITEM_ANY_SHOP"))->OfferState, CAREER_OFFER_OPEN);
    EXPECT_EQ(s.PositionValid, 0) << "no player car: nothing kept";
}

// The engaged shop's scene is its key, read from the selected shop's marker, so that a race
// launched from the shop asks for that shop's start-line scene.
TEST_F(CareerMarkersTest, TheSelectedShopsMarkerGivesTheEngagedScene)
{
    Data.AddShop("SHOP_A", 0).ZoneKey = bStringHash("ZONE_A");
    Data.AddShop("SHOP_B", 0).ZoneKey = bStringHash("ZONE_B");
    LoadTrack({Zone(ZONE_SHOP_TRIGGER, "ZONE_A", 0), Zone(ZONE_SHOP_TRIGGER, "ZONE_B", 20)});
    Load();
    CareerSaveData &s = TheCareerSaveData;
    s.SelectedShop = nullptr;
    s.RebuildMarkers();
    ASSERT_EQ(CountMarkers(), 2);
    uint32_t scene = 0;
    EXPECT_FALSE(GetEngagedShopScene(&scene)) << "nothing selected";

    // The selection is taken from the marker itself, so it points at the same shop record that the
    // marker holds.
    for (const WorldMapMarker &m : s.Markers)
        if (m.Shop != nullptr && m.Shop->Key == bStringHash("SHOP_B"))
            s.SelectedShop = m.Shop;
    ASSERT_NE(s.SelectedShop, nullptr);
    EXPECT_TRUE(GetEngagedShopScene(&scene));
    EXPECT_EQ(scene, bStringHash("SHOP_B"));
    // The selected shop is still set here, but the scene is read through its marker, so without
    // the marker there is no scene to give.
    s.ClearMarkers();
    EXPECT_FALSE(GetEngagedShopScene(&scene)) << "its marker gone";
    s.SelectedShop = nullptr;
}

// The installed links switch the first player's controls, and the HUD reads the mailbox (unread
// count, the newest unread sender's icon) and whether the navigation target is still ahead; outside
// career mode the HUD reads none.
TEST_F(CareerMarkersTest, TheInstalledLinksSwitchControlsAndAnswerTheHudsCareerQuestions)
{
    // The sender's colour kind picks the icon, so the two messages get different kinds to show
    // which one the HUD has chosen.
    Data.AddMessage("MSG_OLD", SMS_TRIGGER_REQUEST, 0, 0).ColourKind = 4;
    Data.AddMessage("MSG_NEW", SMS_TRIGGER_REQUEST, 0, 0).ColourKind = 2;
    Load();
    const CareerMapLinks savedMap = gCareerMapLinks;
    const HudServiceLinks savedHud = gHudServiceLinks;
    const int savedMode = TheFEDatabase.GameMode;
    InstallCareerControllerLinks();
    {
        // The player lives only inside this block. The same call after the block therefore runs
        // with no player and has to cope with that.
        Player player(0, 0);
        player.mode = PLAYER_MODE_NONE;
        gCareerMapLinks.SetControlMode(PLAYER_MODE_CAR_RACING);
        EXPECT_EQ(player.mode, PLAYER_MODE_CAR_RACING);
    }
    gCareerMapLinks.SetControlMode(PLAYER_MODE_CAR_RACING); // no player: nothing to switch

    TheFEDatabase.GameMode = GAME_MODE_CAREER;
    SMSMailbox &mail = TheCareerSaveData.Mailbox;
    uint32_t texture = 0, tint = 0;
    ASSERT_TRUE(HudNewestSenderIcon(&texture, &tint));
    EXPECT_EQ(texture, 0x4B9B8F5Au) << "no unread message: the shared icon";
    ASSERT_NE(mail.AddByName(bStringHash("MSG_OLD")), nullptr);
    ASSERT_TRUE(HudNewestSenderIcon(&texture, &tint));
    EXPECT_EQ(texture, 0xA9DFE648u) << "the oldest entry counts too";
    EXPECT_EQ(tint, 0xFFCF3030u);
    ASSERT_NE(mail.AddByName(bStringHash("MSG_NEW")), nullptr);
    EXPECT_EQ(HudUnreadMessages(), 2);
    ASSERT_TRUE(HudNewestSenderIcon(&texture, &tint));
    EXPECT_EQ(texture, 0x8B2F36EEu);
    // Entries are numbered from 0 in order of arrival, so entry 1 is MSG_NEW. Once it is read, the
    // HUD falls back to the icon of MSG_OLD, which is still unread.
    mail.MarkRead(mail.GetEntry(1));
    EXPECT_EQ(HudUnreadMessages(), 1);
    ASSERT_TRUE(HudNewestSenderIcon(&texture, &tint));
    EXPECT_EQ(texture, 0xA9DFE648u) << "the newest still unread";

    TheNavigationTarget.Clear();
    EXPECT_FALSE(HudMarkerPending());
    TheNavigationTarget.Active = 1;
    EXPECT_TRUE(HudMarkerPending());
    TheNavigationTarget.Reached = 1;
    EXPECT_FALSE(HudMarkerPending());
    // The target is pending again and one message is still unread, so the change of game mode
    // below is the only reason for the HUD to answer that there is nothing.
    TheNavigationTarget.Reached = 0;

    TheFEDatabase.GameMode = GAME_MODE_QUICK_RACE;
    EXPECT_EQ(HudUnreadMessages(), 0);
    EXPECT_FALSE(HudNewestSenderIcon(&texture, &tint));
    EXPECT_FALSE(HudMarkerPending());
    TheFEDatabase.GameMode = savedMode;
    gCareerMapLinks = savedMap;
    gHudServiceLinks = savedHud;
}

} // namespace

// The engage key at a marker: the marker standing on the player's zone becomes the selection and is
// saved for the engage dialog; a zone without a marker, a marker that cannot be picked, or a
// selection the pending career result makes unavailable engage nothing and leave no selection.
TEST_F(CareerMarkersTest, TheEngageKeySelectsTheMarkerOnThePlayersZone)
{
    TrackPathZone zones[3] = {};
    zones[0].Key = bStringHash("AT_THE_RACE");
    zones[1].Key = bStringHash("AT_THE_AUTOMATIC");
    zones[2].Key = bStringHash("NO_MARKER");
    const CareerEventRecord race = EventOf(CAREER_EVENT_REGULAR, CAREER_RACE_CIRCUIT, 0);
    CareerEventRecord automatic = EventOf(CAREER_EVENT_REGULAR, CAREER_RACE_CIRCUIT, 0);
    automatic.IsAutomatic = 1;
    const struct
    {
        const TrackPathZone *Zone;
        bool ResultPending;
        const CareerEventRecord *Engaged; // null: nothing engaged
    } cases[] = {
        {&zones[0], false, &race},
        {&zones[0], true, nullptr},
        {&zones[1], false, nullptr},
        {&zones[2], false, nullptr},
        {nullptr, false, nullptr},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(testing::Message() << "zone " << (c.Zone != nullptr ? c.Zone - zones : -1) << " result pending "
                                        << c.ResultPending);
        CareerSaveData &s = TheCareerSaveData;
        // The selection and its saved copy are both cleared before each row, so a row that expects
        // nothing cannot pass or fail on what the row before it left.
        s.ClearMarkers();
        s.ClearSelection();
        s.ClearSelectionCopy();
        // The markers stand in the opposite order to the zones: slot 0 is on zone 1 and slot 1 on
        // zone 0. Only a search by zone, not by index, finds the right event.
        s.Markers[0] = WorldMapMarker{&zones[1], &automatic, nullptr, nullptr, nullptr, 1};
        s.Markers[1] = WorldMapMarker{&zones[0], &race, nullptr, nullptr, nullptr, 1};
        s.SetResultPending(c.ResultPending);
        // The first two rows use the same zone and marker and differ only in the pending result,
        // which alone turns the engaged race into no selection. The automatic event's marker is
        // found but cannot be picked.
        EXPECT_EQ(s.SelectMarkerAtZone(c.Zone), c.Engaged != nullptr);
        EXPECT_EQ(s.PreviousSelection.Event, c.Engaged);
        EXPECT_EQ(s.PreviousSelection.Zone, c.Engaged != nullptr ? c.Zone : nullptr);
        EXPECT_EQ(s.SelectedEvent, c.Engaged);
    }
    TheCareerSaveData.SetResultPending(false);
    // The markers point at zones and events that are locals of this test, so they are removed from
    // the global save before those go out of scope.
    TheCareerSaveData.ClearMarkers();
    TheCareerSaveData.ClearSelection();
}
