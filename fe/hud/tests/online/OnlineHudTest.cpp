// The online HUD with the race linked to one other machine: name tags only over remote racers' cars in front of
// the camera and nearer than 100 m, full size within 25 m and never below half; the ticker
// showing a message 1.5 s with 4 waiting; a racer dropping out during the results going to the
// results' list.
#include "fe/hud/online/OnlineHUDSupport.h"
#include "fe/hud/owner/FEngHUD.h"
#include "fe/hud/owner/HudServices.h"
#include "fe/hud/tests/HudTestRace.h"
#include "race/online/OnlineNetLinks.h"
#include "race/online/OnlineRaceManager.h"
#include "feng/screens/FEngFunctions.h"
#include "render/passes/RenderFrame.h"
#include "render/views/eView.h"
#include "tools/LanguageWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{

// The connections the race sees: one other machine unless a test takes it away.
int sHostConnections = 0;

class OnlineHud : public HudRaceTest
{
  protected:
    LanguageTableFixture *Language = nullptr;
    FEngHUD *Hud = nullptr;
    static std::vector<std::string> sResults;

    void SetUp() override
    {
        HudRaceTest::SetUp();
        Language = new LanguageTableFixture(DemoLanguage("ENGLISH"));
        std::memset((void *)&gOnlineNetLinks, 0, sizeof(gOnlineNetLinks));
        sHostConnections = 1;
        gOnlineNetLinks.HostConnectionCount = [] { return sHostConnections; };
        TheOnlineRaceManager.Init(0, nullptr);
        TheOnlineRaceManager.State = ONLINE_STATE_RACING;
        sResults.clear();
        gHudResultsLinks.AddOnlineMessage = [](const char *text) { sResults.push_back(text); };
        gHudServiceLinks = HudServiceLinks{};
        // The camera of view 1 at (-10, 0, 2) looking along +x (its y axis down the screen).
        eSetupViews();
        bMatrix4 cameraToWorld;
        cameraToWorld.v0 = bVector4(0, -1, 0, 0);
        cameraToWorld.v1 = bVector4(0, 0, -1, 0);
        cameraToWorld.v2 = bVector4(1, 0, 0, 0);
        cameraToWorld.v3 = bVector4(-10, 0, 2, 1);
        eGetView(1)->SetCamera(cameraToWorld, 12000);
        eGetView(1)->SetupMatrices(0.0f, 0.0f);
    }
    void TearDown() override
    {
        delete Hud;
        gHudResultsLinks = HudResultsLinks{};
        for (int i = 0; i < ONLINE_MAX_RACERS; i++)
            if (TheOnlineRaceManager.Racers[i] != nullptr) TheOnlineRaceManager.Racers[i]->State = 0;
        TheOnlineRaceManager.RemoveOutRacers();
        TheOnlineRaceManager.LocalRacer = nullptr;
        TheOnlineRaceManager.State = ONLINE_STATE_OFF;
        sHostConnections = 0;
        std::memset((void *)&gOnlineNetLinks, 0, sizeof(gOnlineNetLinks));
        delete Language;
        HudRaceTest::TearDown();
    }
    // The world car index of a car.
    int IndexOf(const Car *car)
    {
        for (int i = 0; i < ONLINE_NAME_TAGS; i++)
            if (GetWorld()->GetCar(i) == car) return i;
        return -1;
    }
    FEObject *TagOf(const Car *car)
    {
        const int i = IndexOf(car);
        return i >= 0 ? Hud->Online->Tags[i] : nullptr;
    }
};
std::vector<std::string> OnlineHud::sResults;

// A String's scale along an axis (its size property).
float ScaleOf(const FEObject *o, int axis)
{
    const float *size = o->PropFloats(FE_PROP_SIZE, 3);
    return size != nullptr ? size[axis] : 0.0f;
}

TEST_F(OnlineHud, TagsOnlyOverNearRemoteCarsInFrontOfTheCameraAndNeverBelowHalfSize)
{
    TheOnlineRaceManager.AddOrUpdateRacer(1, true, "ME");
    // Car id (= the racer's slot; the local racer has slot 1), where it stands, and the tag expected: -1 none, else its scale.
    const struct
    {
        int Id;
        float X, Y;
        float Scale;
    } cars[] = {{2, 10.0f, 0.0f, 1.0f}, {3, 40.0f, 0.0f, 0.5f}, {4, -30.0f, 0.0f, -1.0f},
                {5, 92.0f, 0.0f, -1.0f}, {0, 20.0f, 3.0f, 25.0f / 30.15f}};
    std::vector<Car *> made;
    for (const auto &c : cars)
    {
        made.push_back(AddCar(c.Id, DRIVER_KIND_HUMAN, c.X, c.Y, CONTROLLER_KIND_NULL));
        ASSERT_NE(made.back(), nullptr);
        char name[8];
        std::snprintf(name, sizeof(name), "P%d", c.Id);
        TheOnlineRaceManager.AddOrUpdateRacer(c.Id, false, name);
    }
    GetWorld()->RebuildCarArray();
    Hud = new FEngHUD(HudTestPackage::kName, 0);
    ASSERT_NE(Hud->Online, nullptr);
    Hud->Update(P1, Car1);
    FEObject *own = TagOf(Car1);
    ASSERT_NE(own, nullptr);
    EXPECT_FALSE(FEngIsObjectVisible(own)) << "the local racer has no tag";
    for (size_t i = 0; i < made.size(); i++)
    {
        FEObject *tag = TagOf(made[i]);
        ASSERT_NE(tag, nullptr) << cars[i].Id;
        EXPECT_EQ(FEngIsObjectVisible(tag), cars[i].Scale > 0.0f) << cars[i].Id;
        if (cars[i].Scale < 0.0f) continue;
        char name[8];
        std::snprintf(name, sizeof(name), "P%d", cars[i].Id);
        EXPECT_EQ(Text(tag), name);
        EXPECT_NEAR(ScaleOf(tag, 0), cars[i].Scale, 0.01f) << cars[i].Id;
        EXPECT_NEAR(ScaleOf(tag, 1), cars[i].Scale, 0.01f) << cars[i].Id;
    }
    // The tags hide while the online race waits, and when the option is off.
    TheOnlineRaceManager.State = ONLINE_STATE_WAITING;
    Hud->Update(P1, Car1);
    for (Car *car : made) EXPECT_FALSE(FEngIsObjectVisible(TagOf(car)));
    TheOnlineRaceManager.State = ONLINE_STATE_RACING;
    gHudServiceLinks.OnlineNameTags = [] { return false; };
    Hud->Update(P1, Car1);
    for (Car *car : made) EXPECT_FALSE(FEngIsObjectVisible(TagOf(car)));
}

TEST_F(OnlineHud, TagScaleIsFullWithinTwentyFiveMetresAndAtLeastHalf)
{
    const struct
    {
        float Distance, Scale;
    } cases[] = {{1.0f, 1.0f}, {25.0f, 1.0f}, {40.0f, 0.625f}, {50.0f, 0.5f}, {99.0f, 0.5f}};
    for (const auto &c : cases) EXPECT_FLOAT_EQ(OnlineTagScale(c.Distance), c.Scale) << c.Distance;
}

TEST_F(OnlineHud, TheTickerShowsAMessageForOnePointFiveSecondsWithFourWaiting)
{
    TheOnlineRaceManager.AddOrUpdateRacer(1, true, "ME");
    Hud = new FEngHUD(HudTestPackage::kName, 0);
    P1->hud = Hud;
    ASSERT_NE(Hud->Online, nullptr);
    FEObject *ticker = Object("Online_DATA_01");
    const char *const names[5] = {"ANN", "BOB", "CID", "DOT", "EVE"};
    for (const char *n : names) HUDPostRacerName(n);
    EXPECT_EQ(Hud->Online->Messages.Count, 4) << "four wait at most";
    // The fifth pushed the oldest on show at once; the rest follow 1.5 s apart.
    const char *const shown[4] = {"BOB LEFT THE RACE", "CID LEFT THE RACE", "DOT LEFT THE RACE", "EVE LEFT THE RACE"};
    gWorldTime.TimeStep = 0.1f;
    std::vector<std::string> seen;
    for (int frame = 0; frame < 80; frame++)
    {
        Hud->Update(P1, Car1);
        gWorldTime.Ticks4000 += 400;
        const std::string now = Text(ticker);
        if (FEngIsObjectVisible(ticker) && (seen.empty() || seen.back() != now)) seen.push_back(now);
    }
    ASSERT_GE(seen.size(), 4u);
    for (int i = 0; i < 4; i++) EXPECT_EQ(seen[seen.size() - 4 + i], shown[i]) << i;
    EXPECT_TRUE(sResults.empty());
    HUDPostLagWarning();
    EXPECT_EQ(Hud->Online->Messages.Count, 1);
    P1->hud = nullptr;
}

TEST_F(OnlineHud, ARacerDroppingOutDuringTheResultsGoesToTheResultsList)
{
    TheOnlineRaceManager.AddOrUpdateRacer(1, true, "ME");
    OnlineRacer *other = TheOnlineRaceManager.AddOrUpdateRacer(2, false, "RIVAL");
    Hud = new FEngHUD(HudTestPackage::kName, 0);
    P1->hud = Hud;
    const struct
    {
        int State;
        bool ToResults;
    } cases[] = {{ONLINE_STATE_RACING, false}, {ONLINE_STATE_OVER, true}, {ONLINE_STATE_WAITING, false}};
    for (const auto &c : cases)
    {
        TheOnlineRaceManager.State = c.State;
        const size_t results = sResults.size();
        const int waiting = Hud->Online->Messages.Count;
        HUDPostRacerMessage(other);
        EXPECT_EQ(sResults.size() - results, c.ToResults ? 1u : 0u) << c.State;
        EXPECT_EQ(Hud->Online->Messages.Count - waiting, c.ToResults ? 0 : 1) << c.State;
        if (c.ToResults)
        {
            EXPECT_EQ(sResults.back(), "RIVAL LEFT THE RACE");
        }
    }
    P1->hud = nullptr;
}

// The leader board, the results and the race report name every racer of an online race by the
// name its game gave it: the other machines' cars have driver records with no name of their own.
TEST_F(OnlineHud, EveryRacerOfAnOnlineRaceGoesByItsOnlineName)
{
    Car *remote = AddCar(2, DRIVER_KIND_HUMAN, 10.0f, 0.0f, CONTROLLER_KIND_NULL);
    ASSERT_NE(remote, nullptr);
    GetWorld()->RebuildCarArray();
    const std::string offlineOwn = HudRacerName(Car1), offlineRemote = HudRacerName(remote);
    TheOnlineRaceManager.AddOrUpdateRacer(Car1->CarId, true, "ME");
    // A name as long as the field fills it with no terminator.
    TheOnlineRaceManager.AddOrUpdateRacer(remote->CarId, false, "SIXTEENCHARNAME!");
    EXPECT_STREQ(HudRacerName(Car1), "ME");
    EXPECT_STREQ(HudRacerName(remote), "SIXTEENCHARNAME!");
    // Once the race is no longer online the driver records name them again.
    sHostConnections = 0;
    TheOnlineRaceManager.Online = false;
    EXPECT_EQ(HudRacerName(Car1), offlineOwn);
    EXPECT_EQ(HudRacerName(remote), offlineRemote);
}

TEST_F(OnlineHud, AnOfflineRaceHasNoOnlineElement)
{
    sHostConnections = 0;
    Hud = new FEngHUD(HudTestPackage::kName, 0);
    EXPECT_EQ(Hud->Online, nullptr);
    EXPECT_FALSE(FEngIsObjectVisible(Object("Online_DATA_01")));
    HUDPostLagWarning();   // no online HUD: nothing happens
}

} // namespace
