// The players: registry and views, the finish, the cookie trail, the
// transmission answer, the cameras, the camera events, the per-frame checks,
// the car race step, the HUD feature mask, the aid arrows and the "Player"
// and "RaceCoordinator" blocks.
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "anim/cameras/CameraMovers.h"
#include "anim/SceneDirector.h"
#include "base/FrameMalloc.h"
#include "base/bRandom.h"
#include "base/SnapshotStream.h"
#include "fe/hud/HudRaceLinks.h"
#include "fe/hud/owner/FEngHUD.h"
#include "input/JoystickPort.h"
#include "race/RaceLinks.h"
#include "race/coordinator/Player.h"
#include "race/online/OnlineRaceManager.h"
#include "race/coordinator/PlayerHudFeatures.h"
#include "fe/hud/PlayerHudOptions.h"
#include "feng/FEDatabase.h"
#include "race/coordinator/RaceCoordinator.h"
#include "race/RaceLinks.h"
#include "race/rules/RaceParameters.h"
#include "race/rules/RaceRuleLinks.h"
#include "race/rules/RaceSession.h"
#include "race/rules/Race.h"
#include "race/tests/PlayerTestSupport.h"
#include "render/packs/ModelPool.h"
#include "render/views/eView.h"
#include "world/paths/TrackPathManager.h"

namespace
{
// Fixture for one human-driven car with a player attached. Each test works on that car and player
// and on process-wide globals such as TheRaceParameters and gWorldTime, so some tests put back the
// globals they change.
class PlayerTest : public racetest::PlayerRaceTest
{
  protected:
    void SetUp() override
    {
        PlayerRaceTest::SetUp();
        // The game mode is set before AttachPlayer, so the player is built under mode 1. A test
        // that needs another mode writes TheRaceParameters.GameMode itself afterwards.
        TheRaceParameters.GameMode = 1;
        Car *car = AddCar(1, DRIVER_KIND_HUMAN, 0, 0, CONTROLLER_KIND_REAL);
        GetWorld()->RebuildCarArray();
        AttachPlayer(car);
    }

    // Puts the race stage and the coordinator state into racing together, since the code under
    // test may look at either. The state is written directly, so no state handler receives an
    // enter message.
    void Racing()
    {
        RaceSetStage(RACE_STAGE_RACING);
        Rc->State = RCSTATE_RACE_IN_PROGRESS;
    }
};

TEST_F(PlayerTest, OnePlayerHasViewsOneAndThreeTwoArePartners)
{
    EXPECT_EQ(P1->mainView, 1);
    EXPECT_EQ(P1->mirrorView, 3);
    EXPECT_EQ(P1->partner, nullptr);
    EXPECT_STREQ(((FEngHUD *)P1->hud)->Package, "HUD_SingleRace.fng");
    // Constructing a player is enough to register it: the partner links and both players' views
    // change with no further call. The first player keeps main view 1, the second gets 2, and both
    // lose their mirror view (0).
    Player *p2 = new Player(1, 1);
    EXPECT_EQ(P1->partner, p2);
    EXPECT_EQ(p2->partner, P1);
    EXPECT_EQ(P1->mainView, 1);
    EXPECT_EQ(p2->mainView, 2);
    EXPECT_EQ(P1->mirrorView, 0);
    EXPECT_EQ(p2->mirrorView, 0);
    // Deleting the second player must undo the registration, otherwise P1 would keep a partner
    // pointer to a dead object.
    delete p2;
    EXPECT_EQ(gPlayerCount, 1);
    EXPECT_EQ(P1->partner, nullptr);
    EXPECT_STREQ(ChoosePlayerHudPackage(1, 2), "2PHudBot.fng");
}

TEST_F(PlayerTest, TheFirstFinishCountsAndSetsTheDelay)
{
    gWorldTime.Ticks60 = 1000;
    P1->CrossFinishLine();
    // The second crossing, at tick 1200, must leave finishFrame at 1000. The delay is in sixtieths
    // of a second, so 180 is three seconds.
    gWorldTime.Ticks60 = 1200;
    P1->CrossFinishLine();
    EXPECT_EQ(P1->finishFrame, 1000);
    EXPECT_EQ(P1->postFinishDelay, 180);
    struct Case
    {
        // Each row is a mode, a running camera event, the quick get-away answer and the expected
        // delay. A jump view in progress gives 360 in modes 1 and 8. With no event, mode 8 gives
        // 0, and mode 7 gives 0 unless the race is a quick get-away, when it gives 180.
        int Mode, Event;
        bool QuickGetAway;
        int Delay;
    } cases[] = {{1, CAMERA_EVENT_JUMPVIEW, false, 360}, {8, CAMERA_EVENT_JUMPVIEW2, false, 360},
                 {8, 0, false, 0},   {7, 0, false, 0},  {7, 0, true, 180},  {3, 0, false, 180}};
    for (const Case &c : cases)
    {
        TheRaceParameters.GameMode = c.Mode;
        // Cleared for each row so that an answer installed by an earlier one does not leak into
        // the next. The unset link has to count as "no": the first mode 7 row expects 0 with it
        // null.
        gRaceRuleLinks.IsQuickRaceGetAway = nullptr;
        if (c.QuickGetAway) gRaceRuleLinks.IsQuickRaceGetAway = [] { return true; };
        P1->cameraEvent = c.Event;
        // A nonzero finishFrame marks the player as finished. Without this reset the first-finish
        // rule would ignore the call, and the delay of the previous row would remain.
        P1->finishFrame = 0;
        P1->CrossFinishLine();
        EXPECT_EQ(P1->postFinishDelay, c.Delay) << c.Mode << " " << c.Event << " " << c.QuickGetAway;
    }
    gRaceRuleLinks.IsQuickRaceGetAway = nullptr;
}

TEST_F(PlayerTest, TheCookieTrailKeepsFourPointsEightMetresApart)
{
    EXPECT_EQ(P1->GetCookieTrailHeading(), 0);
    // A point is kept only if it lies more than eight metres from the last one kept. From 0, the
    // car at 5 is too near and 9 is taken; 20 is 11 further on and is taken, 21 is skipped, then
    // 40 and 60 are taken.
    const float xs[] = {0, 5, 9, 20, 21, 40, 60};
    for (float x : xs)
    {
        Car1->Body.position = bVector3(x, 0, 0);
        P1->UpdateCookieTrail();
    }
    // Next counts every point ever stored and is not wrapped to the array, while Count stops at
    // the four that are held. Five stored points therefore give 5 and 4.
    EXPECT_EQ(P1->cookieTrail->Next, 5);  // 0, 9, 20, 40, 60
    EXPECT_EQ(P1->cookieTrail->Count, 4);
    EXPECT_EQ(P1->GetCookieTrailHeading(), 0);  // along +x
    // Two points along +y. Zero is both the heading of +x and the answer for a trail that is too
    // short, so a line in another direction is needed to show that no heading was computed.
    PlayerCookieTrail two = {2, 2, {{0, 0}, {0, 10}}};
    *P1->cookieTrail = two;
    EXPECT_EQ(P1->GetCookieTrailHeading(), 0) << "fewer than three points";
}

TEST_F(PlayerTest, ADragRaceForcesManualUnlessPlayingBack)
{
    P1->settings.ManualTransmission = 0;
    EXPECT_FALSE(P1->IsManualTransmission());
    TheRaceParameters.DragRace = 1;
    EXPECT_TRUE(P1->IsManualTransmission());
    // Playback outranks the drag rule: with both set, the answer falls back to the player's own
    // setting, which is automatic here.
    gPlaybackRace = true;
    EXPECT_FALSE(P1->IsManualTransmission());
    gPlaybackRace = false;
}

TEST_F(PlayerTest, CameraTypesBuildTheirMoversOnlyWhenTheTypeChanges)
{
    const int made = gCameraMoversMade;
    P1->SetCameraMode(1, false);
    CameraMover *chase = P1->cameraMover;
    P1->SetCameraMode(1, false);
    EXPECT_EQ(P1->cameraMover, chase);
    EXPECT_EQ(gCameraMoversMade, made + 1);
    // Unlike type 1 above, types 13 and 15 build a new mover on every request, even when the same
    // type is asked for twice running.
    for (int type : {13, 13, 15, 15})
    {
        const int before = gCameraMoversMade;
        P1->SetCameraMode(type, false);
        EXPECT_EQ(gCameraMoversMade, before + 1) << type;
    }
    // No road stretch: the track-side type makes a chase camera instead.
    EXPECT_EQ(P1->GetCameraType(), 1);
    EXPECT_EQ(P1->cameraMover->kind, CAMERA_MOVER_CHASE);
    // During an instant replay the request for type 17 is turned down: the call hands back the
    // mover already in use and the camera type does not change.
    Rc->State = RCSTATE_INSTANT_REPLAY;
    CameraMover *kept = P1->cameraMover;
    EXPECT_EQ(P1->SetCameraMode(17, false), kept);
    EXPECT_EQ(P1->GetCameraType(), 1);
    Rc->State = RCSTATE_NONE;
    // Keeping the old mover pauses it and switching back restores it.
    P1->SetCameraMode(1, false);
    chase = P1->cameraMover;
    // The second argument asks for the old mover to be kept. That is why chase can still be read
    // afterwards and why SwitchBackCamera has something to return to.
    P1->SetCameraMode(13, true);
    EXPECT_EQ(chase->attached, 0) << "a kept mover leaves its view";
    P1->SwitchBackCamera();
    EXPECT_EQ(P1->cameraMover, chase);
    EXPECT_EQ(chase->attached, 1) << "and comes back to it";
}

TEST_F(PlayerTest, NoTrackSideStretchOnlineOrWithoutRoad)
{
    EXPECT_FALSE(P1->ChooseRoadStretch()) << "the flat track has no road";
    // -1 marks that no stretch is chosen.
    EXPECT_EQ(P1->stretchFirst, -1);
    TheOnlineRaceManager.Online = true;
    EXPECT_FALSE(P1->ChooseRoadStretch());
    TheOnlineRaceManager.Online = false;
}

TEST_F(PlayerTest, CyclingTheReplayViewFromFiveReturnsToAutomaticUntouched)
{
    P1->SetCameraMode(1, false);
    // Each call moves replayView up by one, so five calls go from 0 to 5 and the sixth, below,
    // wraps to 0, the automatic view.
    for (int i = 0; i < 5; i++) P1->CycleReplayView();
    EXPECT_EQ(P1->replayView, 5);
    auto *before = static_cast<CubicCameraMover *>(P1->cameraMover);
    ASSERT_EQ(before->kind, CAMERA_MOVER_CHASE);
    // A refresh snaps the blends onto their targets: one held off its target shows none came.
    const float heldFov = before->fovBlend.Target + 1000.0f;
    before->fovBlend.Position = heldFov;
    // The requested type is noted together with the mover pointer, because the same mover could be
    // kept and still be told to show another view.
    const int view = before->requestedType;
    P1->CycleReplayView();
    EXPECT_EQ(P1->replayView, 0);
    EXPECT_EQ(P1->cameraMover, before);
    EXPECT_EQ(before->requestedType, view);
    EXPECT_EQ(before->fovBlend.Position, heldFov) << "no refresh";
}

// The replay director's cuts draw from a generator of their own: directing a
// replay leaves the world's and the global random sequences where they were.
TEST_F(PlayerTest, TheReplayDirectorDrawsWithoutMovingTheSimulationsGenerators)
{
    // Static because the link is a plain function pointer: the lambda may capture nothing and can
    // only reach objects with static storage. It outlives a run of the test, hence the clear.
    static std::vector<int> sDraws;
    sDraws.clear();
    // Reporting no track every time makes the director fall back to a chase view and search again
    // on the next update, so each of the 20 updates records one draw.
    gRaceSceneLinks.FindCameraTrack = [](const float *, bool, int draw, int *status) -> void * {
        sDraws.push_back(draw);
        *status = 0;
        return nullptr;
    };
    P1->SetCameraMode(1, false);
    Rc->State = RCSTATE_INSTANT_REPLAY;
    // Both seeds are read after the camera is set up and just before the loop, so a later
    // difference can come only from the director's updates.
    const unsigned int global = bGetRandomSeed();
    const uint32_t world = GetWorld()->RandomSeed;
    std::set<int> views;
    for (int i = 0; i < 20; i++)
    {
        P1->UpdateReplayDirector();
        views.insert(static_cast<CubicCameraMover *>(P1->cameraMover)->requestedType);
    }
    Rc->State = RCSTATE_NONE;
    ASSERT_EQ(sDraws.size(), 20u) << "no camera track: every update looks for one";
    // More than one distinct draw, and below more than one view, show that random choices were
    // really made. Without that, unchanged seeds would prove nothing.
    EXPECT_GT(std::set<int>(sDraws.begin(), sDraws.end()).size(), 1u);
    EXPECT_GT(views.size(), 1u) << "the chase views are drawn too";
    EXPECT_EQ(bGetRandomSeed(), global);
    EXPECT_EQ(GetWorld()->RandomSeed, world);
}

TEST_F(PlayerTest, CameraEventsAreRefusedTooSoonAgain)
{
    Racing();
    EXPECT_TRUE(P1->StartCameraEvent(CAMERA_EVENT_SLOMO, false, 0));
    // Slow motion works by scaling the world's time, so ending the event has to bring the scale
    // back to 1 or the race would go on at a third of its speed.
    EXPECT_FLOAT_EQ(GetWorld()->TimeScale, 0.333f);
    P1->EndCameraEvent(false);
    EXPECT_FLOAT_EQ(GetWorld()->TimeScale, 1.0f);
    // 240 steps of 1/60 s make 4 s, still inside the five-second spacing for the same event. The
    // 1.1 s added after the refusal brings it to 5.1 s, and the event is accepted.
    for (int i = 0; i < 60 * 4; i++) racetest::AdvanceWorldClock(1.0f / 60.0f);
    EXPECT_FALSE(P1->StartCameraEvent(CAMERA_EVENT_SLOMO, false, 0)) << "within 5 s";
    racetest::AdvanceWorldClock(1.1f);
    EXPECT_TRUE(P1->StartCameraEvent(CAMERA_EVENT_SLOMO, false, 0));
    P1->EndCameraEvent(false);

    // An instant start right after an event's end.
    P1->lastEventEndTime = gWorldTime.Ticks4000 - 200;  // 0.05 s ago
    EXPECT_FALSE(P1->StartCameraEvent(CAMERA_EVENT_WARP, true, 0));
    // Ticks4000 runs at 4000 a second, so 800 ticks are 0.2 s. The instant start was refused at
    // 0.05 s and is accepted here, so the limit lies between the two.
    P1->lastEventEndTime = gWorldTime.Ticks4000 - 800;
    EXPECT_TRUE(P1->StartCameraEvent(CAMERA_EVENT_WARP, true, 0));
    P1->EndCameraEvent(false);

    // Never a jump view in a drift race or a two-player race.
    TheRaceParameters.DriftTypeRace = 1;
    EXPECT_FALSE(P1->StartCameraEvent(CAMERA_EVENT_JUMPVIEW, false, 1));
    TheRaceParameters.DriftTypeRace = 0;
    Player *p2 = new Player(1, 1);
    EXPECT_FALSE(P1->StartCameraEvent(CAMERA_EVENT_JUMPVIEW, false, 1));
    delete p2;
    // The same call succeeds once the drift flag is cleared and the second player is gone. This
    // shows that the two refusals came from those conditions and not from the spacing between
    // events.
    EXPECT_TRUE(P1->StartCameraEvent(CAMERA_EVENT_JUMPVIEW, false, 1)) << "one player, no drift";
    P1->EndCameraEvent(false);
}

TEST_F(PlayerTest, ThePauseAndMenuRequestsWaitWhileTheFrontEndHoldsTheCar)
{
    TheRaceParameters.GameMode = 0;
    static bool holds = false;
    gRaceFrontEndLinks.RefusesPlayerMenus = [] { return holds; };
    // Each row pairs a joystick event with the coordinator message it should queue.
    const int requests[][2] = {{JOY_EVENT_PAUSE, RCMSG_PAUSE},
                               {JOY_EVENT_REQUEST_WORLD_MAP, RCMSG_OPEN_WORLD_MAP},
                               {JOY_EVENT_REQUEST_LEGEND, RCMSG_OPEN_STATUS_MASTER}};
    for (const auto &r : requests)
        for (bool held : {true, false})
        {
            holds = held;
            while (!Rc->Queue.IsEmpty()) Rc->Queue.RemoveHead();
            P1->HandleJoystickEvent(r[0], 1);
            int queued = 0;
            // The list is circular and ends at its own HeadNode, not at null. Only messages of the
            // expected kind are counted, so anything else the event might queue does not disturb
            // the result.
            for (const RCQueuedMessage *m = Rc->Queue.GetHead(); m != &Rc->Queue.HeadNode; m = m->GetNext())
                queued += m->Kind == r[1] ? 1 : 0;
            EXPECT_EQ(queued, held ? 0 : 1) << r[0] << (held ? " refused while the car is held" : " taken");
        }
}

TEST_F(PlayerTest, TheWorldMapAndStatusRequestsAreTakenWhileRacingUnderAShallowMenu)
{
    // Entering a racing mode in a race in progress takes the world map's and the career status's
    // requests while the front end's menus are less than two deep; leaving the mode drops them.
    InitJoysticks();
    static int depth = 0;
    // Only the menu depth is changed, and only it is put back: the fixture's links (the HUD's and
    // the cameras') must stay until its player is gone, or the player's HUD and camera outlive it.
    const auto savedMenuDepth = gRaceFrontEndLinks.GetMenuDepth;
    // The lambda reads the static depth at each call, so changing the variable in the loop is
    // enough and the link is installed once.
    gRaceFrontEndLinks.GetMenuDepth = [] { return depth; };
    const struct
    {
        int Depth;
        bool Taken;
    } cases[] = {{0, true}, {1, true}, {2, false}};
    for (const auto &c : cases)
    {
        depth = c.Depth;
        Racing();
        // Leaving to no mode first makes the next SetMode a real mode change, so the handlers are
        // chosen afresh for the current menu depth instead of staying as the previous row left
        // them.
        P1->SetMode(PLAYER_MODE_NONE);
        P1->SetMode(PLAYER_MODE_CAR_RACING);
        for (int e : {JOY_EVENT_REQUEST_WORLD_MAP, JOY_EVENT_REQUEST_LEGEND})
            EXPECT_EQ(HasJoystickEventHandler(P1->port, e), c.Taken) << "event " << e << ", menu depth " << c.Depth;
        P1->SetMode(PLAYER_MODE_NONE);
        for (int e : {JOY_EVENT_REQUEST_WORLD_MAP, JOY_EVENT_REQUEST_LEGEND})
            EXPECT_FALSE(HasJoystickEventHandler(P1->port, e)) << "event " << e << " after the racing mode";
    }
    gRaceFrontEndLinks.GetMenuDepth = savedMenuDepth;
    ShutdownJoysticks();
}

TEST_F(PlayerTest, TheHudCyclesByThePlayerCount)
{
    // Starting from state 0, one player goes through 1, 3, 2 and back to 0. The order is a fixed
    // sequence and not a count upwards.
    const int one[] = {1, 3, 2, 0};
    for (int s : one)
    {
        P1->CycleHudState(1);
        EXPECT_EQ(P1->hudState, s);
    }
    Player *p2 = new Player(1, 1);
    // With two players state 1 is left out, so the cycle is 3, 2, 0. Stepping backwards from 0
    // then lands on 2, the last entry before the wrap.
    const int two[] = {3, 2, 0};
    for (int s : two)
    {
        P1->CycleHudState(1);
        EXPECT_EQ(P1->hudState, s);
    }
    P1->CycleHudState(-1);
    EXPECT_EQ(P1->hudState, 2);
    delete p2;
}

TEST_F(PlayerTest, WrongWayTakesTenDegreesOfHysteresis)
{
    TheTrackPathManager.RaceRouteActive = 1;
    Car1->RoadPosition.Direction = bVector2(1, 0);
    struct Case
    {
        // The angle is measured from the road direction, which is +x here. 115 turns the warning
        // on and 99 turns it off, while 105 gives whatever the previous answer was. The band
        // between keeps the warning from flickering when a car points close to the limit.
        float Degrees;
        bool Was, Expected;
    } cases[] = {{105, false, false}, {115, false, true}, {105, true, true}, {100.5f, true, true}, {99, true, false}};
    for (const Case &c : cases)
    {
        const float r = c.Degrees * 3.14159265f / 180.0f;
        Car1->Body.matrix.v0 = bVector4(cosf(r), sinf(r), 0, 0);
        // 2.237 converts metres per second to miles per hour, so the car does 20 mph, about 8.94
        // m/s. Velocity, speed and wheel contact are the same in each row, leaving the angle and
        // the previous answer to decide.
        Car1->Body.velocity = bVector3(cosf(r), sinf(r), 0) * (20.0f / 2.237f);
        Car1->Body.speed = 20.0f / 2.237f;
        Car1->Body.wheelsOnGround = 4;
        EXPECT_EQ(P1->CheckWrongWay(c.Was), c.Expected) << c.Degrees << " " << c.Was;
    }
    TheTrackPathManager.RaceRouteActive = 0;
}

TEST_F(PlayerTest, FarFromTheDragLaneResetsOnlyInTheLaneEvents)
{
    TheRaceParameters.DragRace = 1;
    Car1->RoadPosition.CurvePoint = bVector2(0, 0);
    // 31 units to the side of the lane's curve point in both rows, so the event number alone makes
    // the difference.
    Car1->Body.position = bVector3(0, 31, 0);
    for (const auto &c : {std::pair<int, bool>{4402, true}, {4405, false}})
    {
        TheRaceParameters.EventId = c.first;
        EXPECT_EQ(P1->IsFarFromDragLane(), c.second) << c.first;
        // Cleared before the update, so a nonzero request afterwards was made by this Update call
        // and not left from the row before.
        Car1->ResetRequest = 0;
        P1->Update(1.0f / 60.0f);
        EXPECT_EQ(Car1->ResetRequest != 0, c.second) << "the player's update asks for the reset in " << c.first;
    }
}

TEST_F(PlayerTest, AResetFarFromAnySegmentGoesToTheOldestSafePosition)
{
    for (int i = 0; i < 4; i++)
    {
        // Entry i stands at x = 100 * i, so the x the car ends at tells which entry was used: 200
        // is entry 2, while the latest, entry 1, would give 100.
        P1->safePositions[i] = bVector3(100.0f * i, 0, 0);
        P1->safeHeadings[i] = (uint16_t)(1000 * i);
    }
    P1->safePositionIndex = 2;  // the latest is entry 1, the oldest entry 2
    Car1->Body.position = bVector3(900, 900, 0);
    P1->ResetCar();
    EXPECT_FLOAT_EQ(Car1->Body.position.x, 200.0f);
    EXPECT_FLOAT_EQ(Car1->Body.position.y, 0.0f);
}

TEST_F(PlayerTest, TwoCrashCamerasWithinFiveSecondsStartOnce)
{
    Racing();
    racetest::AdvanceWorldClock(10.0f);
    // The delay of 0.01 s is shorter than one step of 1/60 s (about 0.0167), so a single update
    // runs it out and starts the freeze event.
    P1->pendingEffectDelay = 0.01f;
    P1->UpdateCrashCamera(1.0f / 60.0f);
    EXPECT_EQ(P1->cameraEvent, CAMERA_EVENT_FREEZE);
    EXPECT_EQ(P1->GetCameraType(), 4);
    // The event has to be ended, or cameraEvent would still read as the freeze and hide whether
    // the second crash started one.
    P1->EndCameraEvent(true);
    racetest::AdvanceWorldClock(3.0f);
    P1->pendingEffectDelay = 0.01f;
    P1->UpdateCrashCamera(1.0f / 60.0f);
    EXPECT_EQ(P1->cameraEvent, CAMERA_EVENT_NONE);
}

TEST_F(PlayerTest, TheRaceStepFlagsLostCarsAndReResolvesFarOnes)
{
    Car1->RoadPosition.Threshold = 1.0e9f;  // no resolving on the way
    Car1->RoadPosition.Distance = 1.0f;
    Car1->RoadPosition.CurvePoint = bVector2(0, 0);
    Car1->RoadPosition.LastPosition = bVector2(0, 0);
    Car1->Body.position = bVector3(5001, 0, 0);
    Car1->ResetRequest = 0;
    // 61 is not a multiple of 60, so the reset request for the car 5001 units from its curve point
    // shows that this check does not wait for the sixtieth frame.
    gWorldTime.FrameCounter = 61;
    Car1->CheckRoadPosition();
    EXPECT_EQ(Car1->ResetRequest, 1);

    Car1->ResetRequest = 0;
    // 301 units off is far enough to look the road up again but not to ask for a reset.
    // LastPosition moves only when that lookup runs, so it stays at 0 on frame 61 and becomes 301
    // on frame 120.
    Car1->Body.position = bVector3(301, 0, 0);
    Car1->CheckRoadPosition();
    EXPECT_EQ(Car1->RoadPosition.LastPosition.x, 0.0f) << "not on frame 61";
    gWorldTime.FrameCounter = 120;
    Car1->CheckRoadPosition();
    EXPECT_EQ(Car1->ResetRequest, 0);
    EXPECT_EQ(Car1->RoadPosition.LastPosition.x, 301.0f) << "re-resolved on a multiple of 60";
}

TEST_F(PlayerTest, ComputerRacersWaitAtTheStartByTheirId)
{
    Racing();
    Car *c100 = AddCar(100, DRIVER_KIND_RACER, 10, 0, CONTROLLER_KIND_NULL);
    Car *c105 = AddCar(105, DRIVER_KIND_RACER, 20, 0, CONTROLLER_KIND_NULL);
    // The wait at the start depends on CarId, so the ids are set explicitly. The higher id leaves
    // earlier: 105 is released between 9.5 and 9.55 s, and 100 between 11.95 and 12.05 s.
    c100->CarId = 100;
    c105->CarId = 105;
    // The race clock moves in the race's own step.
    auto advance = [](float seconds) {
        // The world clock has to move before TheRace->Update, which carries the new time over into
        // the race clock.
        racetest::AdvanceWorldClock(seconds);
        TheRace->Update();
    };
    advance(9.5f);
    EXPECT_TRUE(IsRacerHeldAtStart(c105));
    advance(0.05f);
    EXPECT_FALSE(IsRacerHeldAtStart(c105));
    EXPECT_TRUE(IsRacerHeldAtStart(c100));
    advance(2.4f);
    EXPECT_TRUE(IsRacerHeldAtStart(c100)) << "11.95 s";
    advance(0.1f);
    EXPECT_FALSE(IsRacerHeldAtStart(c100));
    TheRaceParameters.DragRace = 1;
    // Takes the clock back from 12.05 to 7.05 s, a time at which this racer would be held in an
    // ordinary race. It is not held, so the drag flag alone switches the wait off.
    advance(-5.0f);
    EXPECT_FALSE(IsRacerHeldAtStart(c100));
}

// The HUD links, counting the masks and updates they pass on.
RaceHudLinks gRealHudLinks;
int gHudMasksSent, gHudUpdates;

TEST_F(PlayerTest, TheHudMaskFollowsModeAndStateAndIsSentOnChange)
{
    const FEngHUD *hud = (FEngHUD *)P1->hud;
    // The links are copied before the counting versions go in. Copied afterwards, each wrapper
    // would forward to itself without end.
    gRealHudLinks = gRaceHudLinks;
    gHudMasksSent = gHudUpdates = 0;
    gRaceHudLinks.SetHudFeatures = [](void *h, Player *p, uint64_t mask) {
        gHudMasksSent++;
        gRealHudLinks.SetHudFeatures(h, p, mask);
    };
    gRaceHudLinks.UpdatePlayerHud = [](void *h, Player *p, Car *car) {
        gHudUpdates++;
        gRealHudLinks.UpdatePlayerHud(h, p, car);
    };
    P1->mode = PLAYER_MODE_PAUSEMENU;
    Rc->State = RCSTATE_PAUSE;
    EXPECT_EQ(P1->ComputeHudFeatures(), 0u);

    P1->mode = PLAYER_MODE_NONE;
    Rc->State = RCSTATE_CAMERA_FLYBY;
    for (int stage : {RACE_STAGE_FLYBY, RACE_STAGE_PRERACE})
    {
        RaceSetStage(stage);
        EXPECT_EQ(P1->ComputeHudFeatures(), HudBit(HUD_FEATURE_LETTERBOX) | HudBit(HUD_FEATURE_49));
        // With the pre-race flag set and the race in progress the letterbox stays but feature 49
        // goes, in both stages. The flag and the state are put back so that the next stage starts
        // from the same position.
        P1->preRaceFlag = 1;
        Rc->State = RCSTATE_RACE_IN_PROGRESS;
        EXPECT_EQ(P1->ComputeHudFeatures(), HudBit(HUD_FEATURE_LETTERBOX));
        P1->preRaceFlag = 0;
        Rc->State = RCSTATE_CAMERA_FLYBY;
    }

    // The mask goes to the HUD only when it changes.
    P1->UpdateHudFeatures();
    // The second call computes the same mask, so it sends nothing but still updates the HUD: one
    // mask sent, two updates.
    P1->UpdateHudFeatures();
    EXPECT_EQ(gHudMasksSent, 1);
    EXPECT_EQ(gHudUpdates, 2);
    P1->mode = PLAYER_MODE_PAUSEMENU;
    P1->UpdateHudFeatures();
    EXPECT_EQ(gHudMasksSent, 2);
    // The HUD holds the 64-bit mask as two halves. OR-ing them checks in one go that both were
    // cleared.
    EXPECT_EQ(hud->FeaturesLow | hud->FeaturesHigh, 0u);

    // The track map never for the second of two players.
    gRaceFrontEndLinks.GetTrackMapOption = [](bool) -> uint8_t { return 1; };
    Player *p2 = new Player(1, 1);
    // The option stub grants the map to whoever asks, so the difference between the two players
    // comes from the player's place and not from the settings.
    EXPECT_TRUE(P1->GetMapFeatures() & HudBit(HUD_FEATURE_TRACK_MAP));
    EXPECT_FALSE(p2->GetMapFeatures() & HudBit(HUD_FEATURE_TRACK_MAP));
    delete p2;
}

// The race position shows when the race set-up's counts of players,
// opponents and remote drivers sum to other than one; the live split while
// the target time is unset (0 or 0x7FFFFFFF).
TEST_F(PlayerTest, PositionAndLiveSplitFollowTheRaceSetUp)
{
    // Stands in for the profile: all 40 option bytes are zero except 0 and 4, so in each row the
    // result varies only with the race set-up.
    gRaceFrontEndLinks.GetHudOptions = [](int, uint8_t out[40]) {
        memset(out, 0, 40);
        out[0] = out[4] = 1;
        return true;
    };
    RaceParameters &p = TheRaceParameters;
    p.GameMode = 1;
    p.LapCount = 2;
    const struct
    {
        // Drivers is there to show it plays no part. The first row has three drivers but a sum of
        // 1 and hides the position, while rows with one driver and a sum of 2 show it.
        int Players, Opponents, RemoteHumans, RemoteComputers, Drivers;
        bool Position;
    } counts[] = {{1, 0, 0, 0, 3, false}, {1, 1, 0, 0, 1, true}, {1, 0, 1, 0, 1, true},
                  {1, 0, 0, 1, 1, true},  {2, 0, 0, 0, 2, true}};
    for (const auto &c : counts)
    {
        p.NumPlayers = c.Players;
        p.OpponentCount = c.Opponents;
        p.RemoteHumanCount = c.RemoteHumans;
        p.RemoteComputerCount = c.RemoteComputers;
        p.NumDrivers = c.Drivers;
        EXPECT_EQ((P1->GetHudFeatures() & HudBit(HUD_FEATURE_RACE_POSITION)) != 0, c.Position)
            << c.Players << c.Opponents << c.RemoteHumans << c.RemoteComputers << " drivers " << c.Drivers;
    }
    // 60000 is a real target time and hides the live split; the other two values both mean that
    // none is set.
    for (int target : {0, 0x7FFFFFFF, 60000})
    {
        p.TargetTime = target;
        EXPECT_EQ((P1->GetHudFeatures() & HudBit(HUD_FEATURE_LIVE_SPLIT)) != 0, target != 60000) << target;
    }
    p.NumDrivers = 0;
}

// With a fresh profile's HUD choices, a player driving in the race (ordinary or drag mode) sees
// the race's elements; a finished player sees the race-over message and nothing of the race's
// elements; any other mode shows the music label alone.
TEST_F(PlayerTest, ARacingPlayerSeesTheRaceHudAndAFinishedOneTheRaceOverMessage)
{
    const auto installed = gRaceFrontEndLinks.GetHudOptions;
    gRaceFrontEndLinks.GetHudOptions = GetPlayerHudOptions;
    RaceParameters &p = TheRaceParameters;
    p.LapCount = 2;
    p.NumPlayers = 1;
    p.OpponentCount = 5;
    Racing();
    const uint64_t music = HudBit(HUD_FEATURE_MUSICLABEL), countdown = HudBit(HUD_FEATURE_49);
    const uint64_t raceOver = HudBit(HUD_FEATURE_RACE_OVER);
    const uint64_t race = HudBit(HUD_FEATURE_CURR_LAP) | HudBit(HUD_FEATURE_BEST_LAP) | HudBit(HUD_FEATURE_LAP_NUM) |
                          HudBit(HUD_FEATURE_SPLIT_TIME) | HudBit(HUD_FEATURE_RACE_POSITION) |
                          HudBit(HUD_FEATURE_WRONG_WAY);
    for (int mode : {PLAYER_MODE_NONE, PLAYER_MODE_CAR_RACING, PLAYER_MODE_DRAG_RACING})
    {
        // The mode is written directly instead of through SetMode, so only the mask calculation is
        // exercised and no mode change runs.
        P1->mode = mode;
        const uint64_t mask = P1->ComputeHudFeatures();
        // Only the listed bits have to be present here, so further features may be on. The modes
        // in the table below are compared for equality and allow nothing extra.
        EXPECT_EQ(mask & race, race) << "mode " << mode;
        EXPECT_EQ(mask & raceOver, 0u) << "mode " << mode;
    }
    const struct
    {
        int Mode;
        uint64_t Mask;
    } alone[] = {{PLAYER_MODE_FINISH_RACE, music | raceOver | countdown},
                 {PLAYER_MODE_AUTO_PILOT, music | countdown},
                 {PLAYER_MODE_PRERACE, music | countdown},
                 {PLAYER_MODE_SPECTATOR_MENU, music | countdown}};
    for (const auto &c : alone)
    {
        P1->mode = c.Mode;
        EXPECT_EQ(P1->ComputeHudFeatures(), c.Mask) << "mode " << c.Mode;
    }
    // Split times off (mode 4 in byte 20, after the drive camera's word) and no lap information
    // (byte 1) drop their bits.
    gRaceFrontEndLinks.GetHudOptions = [](int index, uint8_t out[40]) {
        // The profile's options are filled in first and then two bytes are changed. In the
        // opposite order the profile would overwrite them.
        GetPlayerHudOptions(index, out);
        out[1] = 0;
        out[20] = 4;
        return true;
    };
    P1->mode = PLAYER_MODE_CAR_RACING;
    // Of the six race bits the current lap, best lap, lap number and split time are gone. The race
    // position and the wrong-way sign depend on neither byte and stay.
    EXPECT_EQ(P1->ComputeHudFeatures() & race, HudBit(HUD_FEATURE_RACE_POSITION) | HudBit(HUD_FEATURE_WRONG_WAY));
    uint8_t none[40];
    EXPECT_FALSE(GetPlayerHudOptions(2, none)) << "two players at most";
    gRaceFrontEndLinks.GetHudOptions = installed;
}

// A finished player's HUD shows the race-over message over the finish and the post-race scene;
// once the post-race screens open over the race it leaves, and it comes back when they go.
TEST_F(PlayerTest, TheRaceOverMessageLeavesTheHudWhileThePostRaceScreensAreUp)
{
    Racing();
    // Goes up when the screens are shown and down when they are hidden, so 1 means shown once and
    // 0 means hidden again. An extra show or hide would upset the balance.
    static int shown;
    shown = 0;
    gRaceHudLinks.ShowPostRace = [](void *) { shown++; };
    gRaceHudLinks.HidePostRace = [](void *) { shown--; };
    // Only its address matters: the coordinator must have a non-null post-race manager. The links
    // above ignore their argument, so the int is never used as a real object.
    static int manager;
    Rc->PostRaceManager = &manager;
    Rc->PostRaceScenePending = 0;   // the post-race scene has played
    P1->mode = PLAYER_MODE_FINISH_RACE;
    const uint64_t raceOver = HudBit(HUD_FEATURE_RACE_OVER);
    EXPECT_EQ(P1->ComputeHudFeatures() & raceOver, raceOver);
    Rc->State = RCSTATE_POSTRACE;
    // The handler is called by hand because the state was assigned directly, so nothing else
    // delivers the enter message that opens the screens.
    RaceCoordinator::StateHandlers[RCSTATE_POSTRACE](Rc, RCMSG_ENTER, 0);
    ASSERT_EQ(shown, 1);
    EXPECT_EQ(P1->ComputeHudFeatures() & raceOver, 0u) << "the screens are drawn without it";
    Rc->NextState = RCSTATE_PAUSE;
    RaceCoordinator::StateHandlers[RCSTATE_POSTRACE](Rc, RCMSG_LEAVE, 0);
    ASSERT_EQ(shown, 0);
    EXPECT_EQ(P1->ComputeHudFeatures() & raceOver, raceOver);
    // The pointer refers to a plain int, so it is cleared before the fixture's clean-up could
    // treat it as a manager.
    Rc->PostRaceManager = nullptr;
}

// The profile's drive camera decides the mirror: the bumper and hood views (drive cameras 0 and 1)
// ask for it, and the HUD's switch makes the mirror's mover on view 3 for the player's car; the chase
// views behind the car (2, 3 and the drift camera 4) have none.
TEST_F(PlayerTest, TheMirrorComesWithTheMountedDriveCameras)
{
    const auto installed = gRaceFrontEndLinks.GetHudOptions;
    gRaceFrontEndLinks.GetHudOptions = GetPlayerHudOptions;
    TheRaceParameters.LapCount = 2;
    TheRaceParameters.OpponentCount = 5;
    Racing();
    P1->mode = PLAYER_MODE_CAR_RACING;
    const int32_t kept = TheFEDatabase.PlayerSettings[0].CameraMode;
    const struct
    {
        // Mounted and chase cameras are mixed, and 0 comes up twice, so the mirror is created,
        // removed and created again. A mover left over from an earlier camera would fail the next
        // chase row.
        int32_t Camera;
        bool Mirror;
    } cases[] = {{0, true}, {3, false}, {1, true}, {2, false}, {4, false}, {0, true}};
    for (const auto &c : cases)
    {
        TheFEDatabase.PlayerSettings[0].CameraMode = c.Camera;
        EXPECT_EQ((P1->ComputeHudFeatures() & HudBit(HUD_FEATURE_RVM)) != 0, c.Mirror) << c.Camera;
        // ComputeHudFeatures only works out the mask. UpdateHudFeatures passes it to the HUD, and
        // that is what creates or removes the mirror's mover.
        P1->UpdateHudFeatures();
        // An ASSERT, because the checks below read through mirrorMover and must not run if it is
        // null.
        ASSERT_EQ(P1->mirrorMover != nullptr, c.Mirror) << c.Camera;
        if (c.Mirror)
        {
            EXPECT_EQ(P1->mirrorMover->kind, CAMERA_MOVER_REAR_VIEW_MIRROR) << c.Camera;
            EXPECT_EQ(P1->mirrorMover->viewIndex, 3) << c.Camera;
            EXPECT_EQ(P1->mirrorMover->GetTargetCar(), Car1) << c.Camera;
        }
    }
    TheFEDatabase.PlayerSettings[0].CameraMode = kept;
    gRaceFrontEndLinks.GetHudOptions = installed;
}

TEST_F(PlayerTest, AnArrowNeedsAMatrixFromTheFrameArena)
{
    ModelInstance model = {};
    eView view;
    bMatrix4 camera;
    bIdentity(&camera);
    view.SetCamera(camera, 0x2000);
    static char arena[64 * 2];
    FrameMallocReset(arena, (int)sizeof(arena));
    EXPECT_TRUE(P1->DrawAidArrow(&view, &model, bVector3(0, 100, 0)));
    EXPECT_EQ(view.ModelsDrawn, 1);
    // The arrow's rows are unit axes and its z axis points away from the target.
    const bMatrix4 &m = view.LastMatrix;
    EXPECT_NEAR(bLength(m.v2.Vec3()), 1.0f, 1e-5f);
    EXPECT_LT(bDot(m.v2.Vec3(), bVector3(0, 100, 0) - m.v3.Vec3()), 0.0f);
    // A matrix of four rows of four floats takes 64 bytes, yet an arena of exactly 64 is refused.
    // The arrow is then not drawn: the call returns false, the arena records the overflow and the
    // model count stays at 1.
    FrameMallocReset(arena, 64);
    EXPECT_FALSE(P1->DrawAidArrow(&view, &model, bVector3(0, 100, 0)));
    EXPECT_TRUE(bFrameArena.Overflow);
    EXPECT_EQ(view.ModelsDrawn, 1);
}

TEST_F(PlayerTest, TheGetAwayArrowPointsAtTheLeaderOnlyBeyondSixtyMetres)
{
    TheRaceParameters.GameMode = RACE_MODE_GET_AWAY;
    Car *leaderCar = AddCar(2, DRIVER_KIND_RACER, 10, 0, CONTROLLER_KIND_NULL);
    GetWorld()->RebuildCarArray();
    // Starting the race creates the racers from the cars in the world, so the leader's car has to
    // be added and the car array rebuilt beforehand, or FindRacer could come back with null.
    TheRace->Start(RACE_STAGE_RACING);
    RacingCar *chaser = TheRace->FindRacer(Car1);
    RacingCar *leader = TheRace->FindRacer(leaderCar);
    ASSERT_NE(chaser, nullptr);
    ASSERT_NE(leader, nullptr);
    // The order is set by hand with the leader in place 0 and the player's car behind it, so the
    // arrow has a leader other than the player to point at.
    TheRace->Order[0] = leader;
    TheRace->Order[1] = chaser;
    P1->SetCameraMode(1, false);  // the chase camera
    ASSERT_EQ(P1->GetCameraType(), 1);
    eView view;
    bMatrix4 camera;
    bIdentity(&camera);
    view.SetCamera(camera, 0x2000);
    static char arena[64 * 4];
    // The limit is exclusive: a gap of exactly 60.0 draws nothing and 60.1 draws one arrow.
    for (const auto &c : {std::pair<float, int>{59.9f, 0}, {60.0f, 0}, {60.1f, 1}})
    {
        // Reset for each gap, so an arrow is not refused because earlier rows used up the arena.
        FrameMallocReset(arena, (int)sizeof(arena));
        chaser->Gap = c.first;
        // ModelsDrawn only grows while the view lives, so each row compares against the count
        // before its own call.
        const int before = view.ModelsDrawn;
        P1->DrawGetAwayAids(&view);
        EXPECT_EQ(view.ModelsDrawn - before, c.second) << c.first;
    }
}

// The GPS arrow aims at the AI's route point; while the route gives none the
// last point stands in; outside free roam the point is forgotten.
TEST_F(PlayerTest, TheGpsArrowFollowsTheRoutePointAndKeepsTheLastOne)
{
    static bool sHasPoint;
    gRaceAILinks.GetGpsRoutePoint = [](Car *, bVector3 *p) {
        *p = bVector3(0, 200, 0);
        // The stub fills in the point even when it answers false. The first call still draws
        // nothing, which shows that the return value decides and the output is not trusted on its
        // own.
        return sHasPoint;
    };
    TheRaceParameters.GameMode = 0;
    P1->SetCameraMode(1, false);
    eView view;
    bMatrix4 camera;
    bIdentity(&camera);
    view.SetCamera(camera, 0x2000);
    static char arena[64 * 8];
    FrameMallocReset(arena, (int)sizeof(arena));
    sHasPoint = false;
    P1->DrawGpsAid(&view);
    EXPECT_EQ(view.ModelsDrawn, 0) << "no route point yet";
    sHasPoint = true;
    P1->DrawGpsAid(&view);
    EXPECT_EQ(view.ModelsDrawn, 1);
    EXPECT_LT(bDot(view.LastMatrix.v2.Vec3(), bVector3(0, 200, 0) - view.LastMatrix.v3.Vec3()), 0.0f);
    sHasPoint = false;
    P1->DrawGpsAid(&view);
    EXPECT_EQ(view.ModelsDrawn, 2) << "the remembered point";
    // The call made in another mode is what drops the remembered point. Back in mode 0 the route
    // still gives none, so the second call has nothing to draw and the count stays at 2.
    TheRaceParameters.GameMode = 1;
    P1->DrawGpsAid(&view);
    TheRaceParameters.GameMode = 0;
    P1->DrawGpsAid(&view);
    EXPECT_EQ(view.ModelsDrawn, 2) << "forgotten outside free roam";
    gRaceAILinks.GetGpsRoutePoint = nullptr;
}

TEST_F(PlayerTest, PlayerAndCoordinatorBlocksRoundTrip)
{
    P1->finishFrame = 1234;
    P1->postFinishDelay = 180;
    P1->cameraEvent = CAMERA_EVENT_WARP;
    P1->eventStartTime[3] = 777;
    P1->safePositions[2] = bVector3(1, 2, 3);
    P1->safeHeadings[2] = 0x1234;
    P1->wrongWay = 1;
    P1->requestedMode = PLAYER_MODE_DRAG_RACING;
    // A pointer cannot be stored as it is, so the check after reading is that it leads to the same
    // car again.
    P1->aimedCar = Car1;
    Car1->Body.position = bVector3(50, 0, 0);
    P1->UpdateCookieTrail();
    // Static to keep three buffers of 64 KB each, 192 KB in all, off the stack.
    static uint8_t image[65536], hashA[65536], hashB[65536];
    SnapshotStream w, h1, r, h2;
    w.Init("WRITE");
    w.SetBuffer(image, (int)sizeof(image));
    w.Start(SNAPSHOT_WRITE);
    Rc->DoSnapshot(&w);
    w.Finish();
    ASSERT_FALSE(w.IsOverflowed());
    // The hash pass runs while the original values are still in place. Compared with the pass
    // after reading, it also covers fields that have no check of their own, such as the safe
    // position wiped below.
    h1.SetBuffer(hashA, (int)sizeof(hashA));
    h1.Start(SNAPSHOT_HASH);
    Rc->DoSnapshot(&h1);
    h1.Finish();

    // These fields are wiped so that matching values afterwards must have come out of the image
    // and not simply have stayed in memory.
    P1->finishFrame = 0;
    P1->cameraEvent = 0;
    P1->safePositions[2] = bVector3(0, 0, 0);
    P1->aimedCar = nullptr;
    P1->cookieTrail->Count = 0;
    r.SetBuffer(image, (int)sizeof(image));
    // The reader is told how much was written, since the buffer's 65536 bytes are only its
    // capacity and the rest holds no data.
    r.Size = w.Size;
    r.Start(SNAPSHOT_READ);
    Rc->DoSnapshot(&r);
    ASSERT_FALSE(r.Failed);
    EXPECT_EQ(P1->finishFrame, 1234);
    EXPECT_EQ(P1->cameraEvent, CAMERA_EVENT_WARP);
    EXPECT_EQ(P1->aimedCar, Car1);
    EXPECT_EQ(P1->cookieTrail->Count, 1);
    h2.SetBuffer(hashB, (int)sizeof(hashB));
    h2.Start(SNAPSHOT_HASH);
    Rc->DoSnapshot(&h2);
    h2.Finish();
    // The lengths must agree before the bytes are compared, because memcmp uses the first length
    // for both buffers.
    ASSERT_EQ(h1.Size, h2.Size);
    EXPECT_EQ(memcmp(hashA, hashB, (size_t)h1.Size), 0);
}

TEST_F(PlayerTest, ABlockWhoseCookieTrailStandsBeforeItsStartIsRefused)
{
    // An image whose trail position is negative (it only ever counts up).
    P1->cookieTrail->Next = -3;
    P1->cookieTrail->Count = 2;
    static uint8_t image[65536];
    SnapshotStream w, r;
    w.Init("WRITE");
    w.SetBuffer(image, (int)sizeof(image));
    w.Start(SNAPSHOT_WRITE);
    // Writing does not reject the negative position, so a bad image can be made with the ordinary
    // writer. Only the read below refuses it.
    P1->DoSnapshot(&w);
    w.Finish();
    r.SetBuffer(image, (int)sizeof(image));
    r.Size = w.Size;
    r.Start(SNAPSHOT_READ);
    P1->DoSnapshot(&r);
    EXPECT_TRUE(r.Failed);
    // A refused block leaves an empty trail instead of the values it carried, so the player stays
    // usable after the failed read.
    EXPECT_EQ(P1->cookieTrail->Next, 0);
    EXPECT_EQ(P1->cookieTrail->Count, 0);
    // The next point goes into slot 0 and Next becomes 1. Had -3 been kept, the slot worked out
    // from it would lie before the start of Points.
    Car1->Body.position = bVector3(5, 0, 0);
    P1->UpdateCookieTrail();
    EXPECT_EQ(P1->cookieTrail->Next, 1);
    EXPECT_EQ(P1->cookieTrail->Points[0][0], 5.0f);
}
} // namespace
