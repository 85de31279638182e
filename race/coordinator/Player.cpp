/*
 * Registers the human players of a race, ties them to a car, a HUD and camera views, and works out
 * their mode, finish, crash and trail state. The constructor enters a player in gPlayers and
 * gPlayersByIndex and the destructor takes it out; AttachCar and DetachCar bind and free the car
 * in between. UpdateMode turns the coordinator's state, camera events and finishFrame into a mode,
 * and CrossFinishLine sets the finishFrame that the finish tests read. Zero in finishFrame,
 * crashTime or crashCameraStart means none. DoSnapshot passes the saved part of this state through
 * one stream for both writing and reading.
 */
#include "race/coordinator/Player.h"

#include <cstdio>
#include <cstring>

#include "control/CarController.h"
#include "control/CarDriver.h"
#include "base/StringHash.h"
#include "base/Average.h"
#include "base/SnapshotStream.h"
#include "base/WorldTime.h"
#include "base/bAngle.h"
#include "physics/CarState.h"
#include "race/world/Car.h"
#include "race/online/OnlineRaceManager.h"
#include "race/coordinator/RaceCoordinator.h"
#include "race/RaceLinks.h"
#include "race/rules/RaceSession.h"
#include "race/rules/RacingCar.h"
#include "race/replay/ReplayManager.h"
#include "race/world/World.h"
#include "render/packs/ModelPool.h"
#include "input/JoystickPort.h"
#include "runstate/FrameClock.h"
#include "world/surfaces/WorldCollider.h"

// The first gPlayerCount entries are non-null and in creation order, which the loops below rely
// on; gPlayersByIndex may have gaps.
Player *gPlayers[PLAYER_MAX];
int gPlayerCount;
Player *gPlayersByIndex[PLAYER_MAX];
bool gPlayersChanged;
bool gPlaybackRace;
bool gDebugCameraSwitch;

static const int kDebugCameraPort = 1;

// Metres per second to miles per hour: 26.8 m/s is about 60 mph.
static const float kMph = 2.237f;

static void InitFollower(AimFollower *f)
{
    // Clears the padding as well, since DoSnapshot streams the whole struct as raw bytes.
    std::memset(f, 0, sizeof(*f));
    f->Gain = 10.0f;
    f->Damping = 0.5f;
}

// With two players, drag outranks drift and both outrank the front end's race kind 8. With one
// player, flag 5 suppresses the short-track HUD even if flag 3 is set. Other player counts, or a
// split-screen index other than 0 and 1, fall back to the single-race package.
const char *ChoosePlayerHudPackage(int index, int humanPlayers)
{
    const bool drag = RaceIsDrag();
    const bool drift = RaceIsDrift();
    if (humanPlayers == 2)
    {
        static const char *const kTop[4] = {"2PHudTop_DRAG.fng", "2PHudTop_DRIFT.fng", "2PHudTop_BREAKAWAY.fng",
                                            "2PHudTop.fng"};
        static const char *const kBottom[4] = {"2PHudBot_DRAG.fng", "2PHudBot_DRIFT.fng", "2PHudBot_BREAKAWAY.fng",
                                               "2PHudBot.fng"};
        const int kind = drag ? 0 : drift ? 1 : gRaceFrontEndLinks.GetFrontEndRaceKind() == 8 ? 2 : 3;
        if (index == 0) return kTop[kind];
        if (index == 1) return kBottom[kind];
        return "HUD_SingleRace.fng";
    }
    if (humanPlayers == 1)
    {
        if (drag) return "HUD_Drag.fng";
        if (drift || RaceKindFlag(2)) return "HUD_Drift.fng";
        if (!RaceKindFlag(5) && RaceKindFlag(3)) return "HUD_Short_Track.fng";
    }
    return "HUD_SingleRace.fng";
}

// Registers the player, reads its settings and name from the profile, sets
// its views (one player: 1 and mirror 3; two: 1 and 2, no mirror), and makes
// its HUD and camera buffers.
Player::Player(int port_, int index_)
{
    // Must come before the assignments: fields not named below start at zero or null through this.
    std::memset((void *)this, 0, sizeof(*this));
    port = port_;
    index = index_;
    catchUpRating = 1.0f;
    if (gPlayerCount < PLAYER_MAX) gPlayers[gPlayerCount++] = this;
    if (index >= 0 && index < PLAYER_MAX) gPlayersByIndex[index] = this;
    if (gPlayerCount == 2)
    {
        gPlayers[0]->partner = gPlayers[1];
        gPlayers[1]->partner = gPlayers[0];
    }
    // Runs after registration so that it covers the new player, and rewrites the first player's
    // views when a second one joins.
    for (int i = 0; i < gPlayerCount; i++)
    {
        gPlayers[i]->mainView = gPlayerCount == 2 ? gPlayers[i]->index + 1 : 1;
        gPlayers[i]->mirrorView = gPlayerCount == 2 ? 0 : 3;
    }

    RaceFrontEndLinks &fe = gRaceFrontEndLinks;
    settings.ManualTransmission = fe.GetManualTransmission(index);
    settings.CarOption = fe.GetCarOption(index);
    settings.ProfileInt = fe.GetOptionsInt(index);
    settings.Bytes[0] = settings.Bytes[1] = settings.Bytes[2] = 0;
    settings.CameraOption = 1;
    settings.Number = 1877;
    // Six letters, at most 15 of the profile's name and the terminator fill exactly the 22 bytes
    // of Name.
    std::snprintf(settings.Name, sizeof(settings.Name), "PLAYER%.15s", fe.GetPlayerName(index));
    settings.Ints[2] = 1;

    hud = gRaceHudLinks.CreatePlayerHud(ChoosePlayerHudPackage(index, RacePlayerCount()), index);
    speedAverage = new Average(10);
    trackCamKeys = new float[PLAYER_TRACK_CAM_KEYS * 4]();
    lookFov = 13020;
    lookHeadingRate = 5.0f;
    lookPitchRate = 1.0f;
    InitFollower(&eyeFollower);
    InitFollower(&targetFollower);
    stretchFirst = stretchLast = -1;
    eventBudget = 1.0f;
    if (index == 0 && gDebugCameraSwitch)
        AddJoystickEventHandler(kDebugCameraPort, JOY_EVENT_CHANGE_DEBUG_CAMERA, Player::OnJoystickEvent, this);
    mode = PLAYER_MODE_NONE;
    requestedMode = PLAYER_MODE_CAR_RACING;
}

Player::~Player()
{
    // Asks for the handler itself rather than gDebugCameraSwitch, which may have changed since the
    // constructor ran.
    if (index == 0 && HasJoystickEventHandler(kDebugCameraPort, JOY_EVENT_CHANGE_DEBUG_CAMERA))
        RemoveJoystickEventHandler(kDebugCameraPort, JOY_EVENT_CHANGE_DEBUG_CAMERA);
    LeaveRace();
    gRaceHudLinks.DestroyPlayerHud(hud);
    hud = nullptr;
    delete speedAverage;
    delete[] trackCamKeys;
    delete cameraCollider;
    for (int i = 0; i < gPlayerCount; i++)
    {
        if (gPlayers[i] != this) continue;
        // Closes the gap so the array stays packed. If the first of two players goes, the other
        // moves to slot 0 but keeps its own index.
        for (int j = i; j + 1 < gPlayerCount; j++) gPlayers[j] = gPlayers[j + 1];
        gPlayers[--gPlayerCount] = nullptr;
        break;
    }
    if (index >= 0 && index < PLAYER_MAX && gPlayersByIndex[index] == this) gPlayersByIndex[index] = nullptr;
    if (partner != nullptr) partner->partner = nullptr;
    gPlayersChanged = true;
}

// Binds the car: it takes the player's car option and transmission, and the
// player makes its aid markers and an empty cookie trail.
void Player::AttachCar(Car *newCar)
{
    // newCar must not be null. Its driver may be, and then no transmission mode is passed on.
    car = newCar;
    car->PlayerOwner = this;
    car->CarOption = settings.CarOption;
    if (car->Driver != nullptr) car->Driver->SetTransmissionMode(IsManualTransmission() ? 1 : 0);
    // A null from the pool is allowed: the player then has no such marker, and DetachCar skips it.
    directionAidMarker = ModelPool::Take();
    if (directionAidMarker != nullptr) directionAidMarker->Bind(bStringHash("MARKER_DIRECTION_AID"));
    gpsAidMarker = ModelPool::Take();
    if (gpsAidMarker != nullptr) gpsAidMarker->Bind(bStringHash("MARKER_GPS_AID"));
    delete cookieTrail;
    cookieTrail = new PlayerCookieTrail();
    safePositionIndex = 0;
}

void Player::DetachCar()
{
    // Clears the owner only while it is still this player, so a car since given to another keeps
    // its new owner.
    if (car != nullptr && car->PlayerOwner == this) car->PlayerOwner = nullptr;
    car = nullptr;
    if (directionAidMarker != nullptr) ModelPool::Release(directionAidMarker);
    if (gpsAidMarker != nullptr) ModelPool::Release(gpsAidMarker);
    directionAidMarker = gpsAidMarker = nullptr;
    delete cookieTrail;
    cookieTrail = nullptr;
}

// The player mode the race calls for now (a PLAYER_MODE_* value or 10).
int Player::ComputeMode() const
{
    // The coordinator's state gives a first value, which later tests may replace, so the last
    // match wins. In a paused race of non-zero game mode, a finished player outside the tutorial's
    // camera and with no freeze or preview gets PLAYER_MODE_FINISH_RACE, not the pause mode.
    const int state = TheRaceCoordinator != nullptr ? TheRaceCoordinator->State : RCSTATE_NONE;
    int value = PLAYER_MODE_NONE;
    switch (state)
    {
    case RCSTATE_CAMERA_FLYBY:
    case RCSTATE_PRERACE:
        value = PLAYER_MODE_PRERACE;
        break;
    case RCSTATE_PAUSE:
        value = PLAYER_MODE_PAUSEMENU;
        break;
    case RCSTATE_RACE_IN_PROGRESS:
    case RCSTATE_INSTANT_REPLAY:
    case RCSTATE_POSTRACE:
        // requestedMode applies only when the car has both a driver and a controller.
        value = car != nullptr && car->Driver != nullptr && car->Controller != nullptr ? requestedMode
                                                                                       : PLAYER_MODE_NONE;
        break;
    }
    if (RaceGameMode() != 0)
    {
        if (RaceIsTutorial() && gRaceCareerLinks.TutorialAsksCamera())
        {
            value = gRaceSceneLinks.IsIntroScene()          ? PLAYER_MODE_PRERACE
                    : !gRaceSceneLinks.IsSlot1SceneOver() ? PLAYER_MODE_FINISH_RACE
                                                            : PLAYER_MODE_PAUSEMENU;
        }
        else
        {
            if (RaceRollingStart() > 0.0f && RaceGetStage() == RACE_STAGE_COUNTDOWN) value = PLAYER_MODE_AUTO_PILOT;
            // Freeze and preview come before the finish, so a player who finishes during one keeps
            // the frozen-zone mode until it ends.
            if (cameraEvent == CAMERA_EVENT_FREEZE || cameraEvent == CAMERA_EVENT_PREVIEW)
                value = PLAYER_MODE_FROZEN_ZONE;
            else if (finishFrame != 0)
                value = PLAYER_MODE_FINISH_RACE;
        }
    }
    else if (gRaceSceneLinks.IsEventScenePlaying())
        value = PLAYER_MODE_PRERACE;
    return value;
}

// Calls SetMode only on a change, so it can run once a frame without entering the current mode
// again.
void Player::UpdateMode()
{
    const int value = ComputeMode();
    if (value != mode) SetMode(value);
}

// Only the first crossing counts; the delay before the post-race screens
// lets a jump view or the finish play out.
void Player::CrossFinishLine()
{
    if (finishFrame != 0) return;
    finishFrame = gWorldTime.Ticks60;
    // Zero means not finished, so a crossing at tick 0 is moved to 1.
    if (finishFrame == 0) finishFrame = 1;
    // The winner's finish is a highlight, the more so with cars close by.
    if (car != nullptr && car->Racing != nullptr && car->Racing->Place == 1 && TheWorld != nullptr &&
        TheReplayManager != nullptr)
    {
        int near = 0;
        for (int i = 0; i < TheWorld->CarCount; i++)
            if (bDistBetween(*TheWorld->Cars[i]->GetPosition(), *car->GetPosition()) <= 30.0f) near++;
        // near counts the player's own car too, hence the minus one. Two rivals within 30 units
        // give near = 3 and a score of 2 * 7.5 + 10 = 25.
        TheReplayManager->AddHighlightScore((near - 1) * 7.5f + 10.0f, "CrossFinishLine");
    }
    if (cameraEvent == CAMERA_EVENT_JUMPVIEW || cameraEvent == CAMERA_EVENT_JUMPVIEW2)
        postFinishDelay = 360;
    else if (RaceGameMode() == 8 || (RaceGameMode() == 7 && !RaceIsQuickRaceGetAway()))
        postFinishDelay = 0;
    else
        postFinishDelay = 180;
}

void Player::ClearFinish()
{
    gRaceHudLinks.ClearPlayerFinish(hud);
    // With this back at zero, CrossFinishLine accepts a new crossing.
    finishFrame = 0;
}

void Player::UpdateCookieTrail()
{
    if (cookieTrail == nullptr || car == nullptr) return;
    PlayerCookieTrail &t = *cookieTrail;
    const bVector3 &p = car->Body.position;
    if (t.Count > 0)
    {
        // Next counts the points stored, so Next + 3 modulo 4 is the slot written last. With Next
        // = 5 that is slot 0, and the new point goes to slot 1, over the oldest.
        const float *newest = t.Points[((uint32_t)t.Next + 3u) % 4u];
        const float dx = p.x - newest[0], dy = p.y - newest[1];
        // Compares with 8 squared to avoid a square root. Height is left out, so only movement in
        // x and y earns a new point.
        if (dx * dx + dy * dy < 64.0f) return;
    }
    t.Points[(uint32_t)t.Next % 4u][0] = p.x;
    t.Points[(uint32_t)t.Next % 4u][1] = p.y;
    // Adds as unsigned because signed overflow is undefined.
    t.Next = (int32_t)((uint32_t)t.Next + 1u);
    t.Count = t.Count + 1 < 4 ? t.Count + 1 : 4;
}

// The heading through the last three trail points: the direction from the
// oldest of them through the newest, bent toward the middle one.
uint16_t Player::GetCookieTrailHeading() const
{
    // A real heading can also be zero, so callers cannot tell it from a trail that is still too
    // short.
    if (cookieTrail == nullptr || cookieTrail->Count < 3) return 0;
    const PlayerCookieTrail &t = *cookieTrail;
    const float *a = t.Points[((uint32_t)t.Next + 1u) % 4u];
    const float *b = t.Points[((uint32_t)t.Next + 2u) % 4u];
    const float *c = t.Points[((uint32_t)t.Next + 3u) % 4u];
    // The tangent of the curve at the newest point of a parabola through the three points.
    const float x = 3.0f * c[0] - 4.0f * b[0] + a[0];
    // For the points (0,0), (8,0) and (14,6) the result is (10,18), which turns further than the
    // last step of (6,6): the bend is carried on at the newest point.
    const float y = 3.0f * c[1] - 4.0f * b[1] + a[1];
    // Scaled by 256 before the cast so that fractions of a unit still count in the integer
    // arctangent.
    return (uint16_t)bATan2Int((int)(x * 256.0f), (int)(y * 256.0f));
}

bool Player::IsManualTransmission() const
{
    // A live drag race is manual whatever the setting says; in playback the setting decides.
    if (RaceIsDrag()) return !gPlaybackRace ? true : settings.ManualTransmission != 0;
    return settings.ManualTransmission != 0;
}

int Player::GetChaseView() const { return gRaceFrontEndLinks.GetChaseView(index); }

bool Player::HasNitrous() const { return car != nullptr && car->Body.GetNitrousLevel() != 0; }

const char *Player::GetNameForDisplay() const { return settings.Name; }

float Player::GetCameraTime() const
{
    if (cameraChangeRealTime == 0) return 0.0f;
    // Ticks are 1/4000 s, so 6000 ticks since the camera change give 1.5 s.
    return (TheFrameClock.RealTime4000 - cameraChangeRealTime) * 0.00025f;
}

Car *Player::GetFocusCar() const { return car; }

bool Player::IsAimCentred() const
{
    return aimEnabled && aimX >= -0.3f && aimX <= 0.3f && aimY >= -0.3f && aimY <= 0.3f;
}

void Player::CycleHudState(int step)
{
    static const uint8_t kOne[] = {PLAYER_HUD_STATE_ALL_ON, PLAYER_HUD_STATE_TRACKMAP_ONLY,
                                   PLAYER_HUD_STATE_GAUGES_ONLY, PLAYER_HUD_STATE_OFF};
    static const uint8_t kTwo[] = {PLAYER_HUD_STATE_ALL_ON, PLAYER_HUD_STATE_GAUGES_ONLY, PLAYER_HUD_STATE_OFF};
    const bool two = gPlayerCount == 2;
    const uint8_t *cycle = two ? kTwo : kOne;
    const int n = two ? 3 : 4;
    // A state outside the cycle counts as position 0. With two players, TRACKMAP_ONLY and a step
    // of 1 therefore give GAUGES_ONLY.
    int at = 0;
    for (int i = 0; i < n; i++)
        if (cycle[i] == hudState) at = i;
    at += step;
    // Overshooting either end lands on the opposite end whatever the size of the step, so larger
    // steps do not wrap by the remainder.
    if (at < 0) at = n - 1;
    if (at >= n) at = 0;
    hudState = cycle[at];
}

// Crashes noted from slides, hard stops and roll-overs; a noted crash may
// start the crash camera, which ends 3 s after it started.
void Player::UpdateCrashDetection()
{
    if (car == nullptr) return;
    const int32_t now = gWorldTime.Ticks4000;
    const CarState &body = car->Body;
    const float mph = body.speed * kMph;
    const int32_t lastHit = car->CrashTime;
    // World ticks run at 4000 a second. CrashTime values of 0 and 0x7FFFFFFF do not count as a
    // hit.
    const bool recentHit = lastHit != 0 && lastHit != 0x7FFFFFFF && now - lastHit < 3 * 4000;
    // The factor turns 50 degrees into radians.
    if (recentHit && mph > 60.0f && bAbs(body.GetSlipAngle()) > 50.0f * 0.017453292f) crashTime = now;
    // Speed is compared over at least half a second. Falling from 100 to 60 mph in 0.5 s is a loss
    // of 80 mph per second and counts as a hard stop; falling to 70 is 60 per second and does not.
    if (now - lastSpeedTime >= 2000)
    {
        const float seconds = (now - lastSpeedTime) * 0.00025f;
        if (recentHit && lastSpeedMph > 60.0f && seconds > 0.0f && (lastSpeedMph - mph) / seconds > 70.0f)
            crashTime = now;
        lastSpeedMph = mph;
        lastSpeedTime = now;
    }
    // An up axis pointing down marks a rolled car once it is nearly still; unlike the tests above,
    // this needs no recent hit.
    if (body.matrix.v2.z < 0.0f && mph < 10.0f) crashTime = now;
    // A noted crash lapses after 5 s unless one of the tests above notes it again.
    if (crashTime != 0 && now - crashTime > 5 * 4000) crashTime = 0;
    if (crashTime != 0 && CanShowCrashCamera())
    {
        if (crashCameraStart == 0) crashTime = 0;
    }
    else if (crashCameraStart != 0 && now - crashCameraStart > 3 * 4000)
        crashCameraStart = 0;
}

// A crash can be noted at high speed but shown only at 60 mph or less, so the note in crashTime
// waits for the car to slow. The 3 s guard after the start does not apply in game mode 7.
bool Player::CanShowCrashCamera() const
{
    if (cameraEvent == CAMERA_EVENT_SLOMO || cameraEvent == CAMERA_EVENT_SLOMO2 || cameraEvent == CAMERA_EVENT_WARP)
        return false;
    if (car == nullptr || car->Body.speed * kMph > 60.0f) return false;
    if (RaceGameMode() != 7 && RaceGetStage() == RACE_STAGE_RACING && RaceSecondsSinceGo() < 3.0f) return false;
    return !car->IsSpawnFadeRunning();
}

// True while the wait after the finish goes on. False covers several cases, among them a player
// who has not finished, so it does not by itself mean the wait is over.
bool Player::CheckFinishWait()
{
    if (finishFrame == 0) return false;
    const float since = (gWorldTime.Ticks60 - finishFrame) / 60.0f;
    if (RaceGameMode() == 0)
    {
        if (gRaceGameFlowLinks.IsPaused()) return false;
        // The wait lasts 3 s. After it, or if the world clock has gone back behind finishFrame,
        // the racers are reset.
        if (since >= 0.0f && since <= 3.0f) return true;
        RaceResetRacers();
        return false;
    }
    if (RaceGameMode() != 7 || RaceIsOnline())
    {
        if (RaceIsTutorial() && !RaceIsDrag()) return false;
        // There is no time limit here: the wait lasts until the coordinator leaves
        // RCSTATE_RACE_IN_PROGRESS.
        return TheRaceCoordinator != nullptr && TheRaceCoordinator->State == RCSTATE_RACE_IN_PROGRESS;
    }
    // Ends early once everyone has finished, so a lone player outside a networked race stops
    // waiting at the first check.
    if (since <= 4.0f && !AllPlayersFinished()) return true;
    finishWaiting = 1;
    return false;
}

Player *GetLastFinisher()
{
    Player *last = nullptr;
    // Only a strictly later finish replaces the one held, so on a tie the earlier entry in
    // gPlayers is returned.
    for (int i = 0; i < gPlayerCount; i++)
        if (gPlayers[i]->finishFrame != 0 && (last == nullptr || gPlayers[i]->finishFrame > last->finishFrame))
            last = gPlayers[i];
    return last;
}

bool AllPlayersFinished()
{
    if (RaceIsOnlineOrNetworked()) return RaceOnlineAllRacersDone();
    // Without this the loop would find nobody unfinished and report true for no players.
    if (gPlayerCount == 0) return false;
    for (int i = 0; i < gPlayerCount; i++)
        if (gPlayers[i]->finishFrame == 0) return false;
    return true;
}

void UpdatePlayerModes()
{
    for (int i = 0; i < gPlayerCount; i++) gPlayers[i]->UpdateMode();
}

// After the world step: each player's race camera and HUD.
void UpdatePlayers()
{
    for (int i = 0; i < gPlayerCount; i++)
    {
        gPlayers[i]->UpdateRaceCamera();
        gPlayers[i]->UpdateHudFeatures();
    }
}

// A car reference travels as its id in one byte; after reading the player
// leaves every mode so its handlers match the restored state.
void Player::DoSnapshot(SnapshotStream *s)
{
    // The order and sizes of these calls are the stream's layout, and the same calls serve writing
    // and reading, so a change here alters both.
    s->BeginBlock("Player");
    s->BeginBlock("cPlayerSettings");
    s->Value8(&settings.ManualTransmission);
    // The one-byte option goes through a signed 32-bit local to match the size of 4 given below. A
    // stored 255 becomes -1 here and 255 again when cast back.
    int32_t carOption = (int8_t)settings.CarOption;
    s->Bytes(&carOption, 1, 4, true);
    settings.CarOption = (uint8_t)carOption;
    s->Value32(&settings.ProfileInt);
    s->EndBlock();
    s->Value32(&finishFrame);
    s->Bytes(&postFinishDelay, 2, 4, true);
    s->Bytes(&cameraEvent, 1, 4, true);
    s->Bytes(eventBytes, CAMERA_EVENT_COUNT);
    s->Bytes(eventStartTime, 4 * CAMERA_EVENT_COUNT);
    s->Bytes(&previousCameraEvent, 1, 4, true);
    speedAverage->Serialize(s, speedAverage->Samples);
    s->Value32(&crashTime);
    s->Value32(&crashCameraStart);
    s->Value32(&lastSpeedMph);
    s->Value32(&lastSpeedTime);
    s->Value32(&speedPeak);
    s->Value32(&speedSampleCountdown);
    s->BeginBlock("PlayerCookieTrail");
    // Stands in when there is no trail, so the block keeps its layout; on reading, the values land
    // in this local and are dropped.
    PlayerCookieTrail empty = {};
    PlayerCookieTrail *trail = cookieTrail != nullptr ? cookieTrail : &empty;
    s->Value32(&trail->Next);
    s->Value32(&trail->Count);
    s->Bytes(trail->Points, 32);
    // Count and Next steer the ring arithmetic, so values read outside their ranges fail the
    // stream and leave an empty trail.
    if (s->IsReading() && (trail->Count < 0 || trail->Count > 4 || trail->Next < 0))
    {
        s->Fail();
        *trail = PlayerCookieTrail{};
    }
    s->EndBlock();
    s->Value32(&safePositionIndex);
    for (int i = 0; i < PLAYER_SAFE_POSITIONS; i++)
    {
        s->Vector3(&safePositions[i]);
        s->Value16(&safeHeadings[i]);
    }
    // Keeps the index within the four safe positions: 6 becomes 2, and -1 becomes 3.
    if (s->IsReading()) safePositionIndex &= 3;
    s->Value32(&flagWord);
    s->Value8(&wrongWay);
    s->Value8(&lookBack);
    s->Value8(&eventActive);
    s->Value16(&lookHeading);
    s->Value16(&lookPitch);
    s->Value32(&lookHeadingRate);
    s->Value32(&lookPitchRate);
    s->Bytes(&eyeFollower, sizeof(AimFollower));
    s->Bytes(&targetFollower, sizeof(AimFollower));
    World::SnapshotCarRef(s, &aimedCar);
    s->Bytes(&requestedMode, 1, 4, true);
    s->Value32(&pendingEffectDelay);
    World::SnapshotCarRef(s, &previewTarget);
    s->EndBlock();
    // requestedMode has been restored by now, so the next UpdateMode enters whatever mode the
    // restored state calls for.
    if (s->IsReading()) SetMode(PLAYER_MODE_NONE);
}
