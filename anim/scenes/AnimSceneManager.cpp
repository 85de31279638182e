/*
 * Creates scripted scenes, places them in the world, and moves the race cars along animated clips
 * until control goes back to the race. CreateScene builds a scene and runs Init, which finds the
 * placement, casts cars into the slots, makes their controllers and calls Start. PlayScene then
 * lets UpdateScenes advance the clock, cars, actors and event track. ReleaseHeldCars gives the
 * cameras back and HandCarsBack the cars, either at the countdown or when StopScene calls End. The
 * car slots are one global array shared by all scenes, so creating or destroying any scene clears
 * them.
 */
#include "anim/scenes/AnimSceneManager.h"

#include "ai/traffic/TrafficCars.h"
#include "anim/NISDirector.h"
#include "anim/WorldAnimations.h"
#include "anim/banks/AnimBanks.h"
#include "anim/controllers/AnimCtrl.h"
#include "anim/scenes/SceneActors.h"
#include "anim/scenes/SceneData.h"
#include "anim/scenes/SceneEffects.h"
#include "audio/AudioMemory.h"
#include "audio/SceneAudio.h"
#include "base/StringHash.h"
#include "base/bAngle.h"
#include "control/CarController.h"
#include "control/CarMover.h"
#include "physics/collision/CarCollisionBody.h"
#include "physics/movers/NISMover.h"
#include "race/RaceLinks.h"
#include "race/coordinator/Player.h"
#include "race/rules/Race.h"
#include "race/rules/RaceParameters.h"
#include "race/rules/RacingCar.h"
#include "race/world/Car.h"
#include "race/world/SpaceNode.h"
#include "race/world/World.h"
#include "render/engine/eMatrices.h"
#include "runstate/FrameClock.h"
#include "world/paths/TrackMarkers.h"
#include "world/surfaces/WorldCollider.h"
#include "cars/ride/DriverInfo.h"

#include <cstdio>
#include <cstring>
#include <new>

AnimSceneManager TheAnimSceneManager = {{}, bStringHash("StartCountdown"), 0, 0};
SceneCarSlot gSceneCarSlots[SCENE_CAR_SLOTS];
bool gSceneRaceIntro;
int32_t gSceneParameter;

// The last id handed out. CreateScene advances it before use, so the first scene gets 1 and 0
// stays free to mean "no scene".
static int sLastSceneId;

static const int SCENE_TYPE_INTRO = 0;
static const int SCENE_TYPE_ENDING = 1;
static const int SCENE_TYPE_START_LINE = 2;
static const int SCENE_TYPE_DYNO = 3;
static const int SCENE_TYPE_EVENT = 4;
static const int CHOICE_SOURCE_ENDING = 2;
static const int DYNO_EVENT_ID = 4706;
static const uint32_t ENDING_ENTRIES_OFFSET = 604;
static const uint32_t ENDING_ENTRY_SIZE = 8;
static const uint8_t ENDING_HUMAN_WINNER = 0x80;
static const float SCENE_CAR_RATE = 0.5f;
static const uint16_t HALF_TURN = 0x8000;

uint32_t CAnimScene::GetNameHash() const
{
    return Header->Descriptor->NameHash;
}

int CAnimScene::GetType() const
{
    return Header->Descriptor->Type;
}

// An absent key reads the same as a flag set to 0, so callers need not set a flag before testing
// it.
uint8_t CAnimScene::GetFlag(int key) const
{
    for (int i = 0; i < FlagCount; i++)
    {
        if (Flags[i].Key == key)
            return Flags[i].Value;
    }
    return 0;
}

// An unknown key is appended yet still returns false. With all eight entries taken a new key is
// dropped, also with false, so false does not tell whether the value was stored.
bool CAnimScene::SetFlag(int key, uint8_t value)
{
    for (int i = 0; i < FlagCount; i++)
    {
        if (Flags[i].Key == key)
        {
            Flags[i].Value = value;
            return true;
        }
    }
    if (FlagCount < SCENE_MAX_FLAGS)
        Flags[FlagCount++] = SceneFlag{key, value};
    return false;
}

// The first entry with the key wins, and *time is left untouched when the result is false.
bool CAnimScene::GetEventTime(uint32_t key, float *time) const
{
    for (int i = 0; i < EventTimeCount; i++)
    {
        if (EventTimes[i].Key == key)
        {
            *time = EventTimes[i].Time;
            return true;
        }
    }
    return false;
}

static Car *SlotCar(const SceneCarSlot &slot)
{
    return TheWorld != nullptr ? TheWorld->GetCar(slot.CarIndex) : nullptr;
}

Car *GetSceneSlotCar(int slot)
{
    return slot >= 0 && slot < SCENE_CAR_SLOTS ? SlotCar(gSceneCarSlots[slot]) : nullptr;
}

// Compares pointers, since the slots store positions in the world's car array rather than the cars
// themselves.
static int WorldIndexOf(const Car *car)
{
    if (TheWorld == nullptr || car == nullptr)
        return -1;
    for (int i = 0; i < TheWorld->CarCount; i++)
    {
        if (TheWorld->Cars[i] == car)
            return i;
    }
    return -1;
}

// Frees the controllers as well as emptying the slots. Init runs it before AssignCars, so
// controllers left by an earlier scene are not leaked when the slots are filled again.
static void ClearCarSlots()
{
    for (SceneCarSlot &slot : gSceneCarSlots)
    {
        AnimCtrl::Destroy(slot.Ctrl);
        slot = SceneCarSlot{nullptr, 0.0f, 0.0f, 0, -1};
    }
}

// Moves a car to a slot (1-based) by swapping the whole slot with the one that holds it; a car no
// slot holds, or a slot number outside 1..8, moves nothing.
static void MoveCarToSlot(const Car *car, int slotNumber)
{
    if (slotNumber < 1 || slotNumber > SCENE_CAR_SLOTS)
        return;
    const int index = WorldIndexOf(car);
    if (index < 0)
        return;
    for (SceneCarSlot &held : gSceneCarSlots)
    {
        if (held.CarIndex != index)
            continue;
        // Swapping keeps every car in one slot only: moving the car of slot 3 to slot 1 puts the
        // former occupant of slot 1 into slot 3. This runs from AssignCars, before controllers
        // exist, so no controller ends up under another slot's clip name.
        SceneCarSlot swap = gSceneCarSlots[slotNumber - 1];
        gSceneCarSlots[slotNumber - 1] = held;
        held = swap;
        return;
    }
}

// Null for a missing player. MoveCarToSlot accepts that, because WorldIndexOf turns null into -1
// and nothing moves.
static Car *PlayerCar(int player)
{
    return player < gPlayerCount && gPlayers[player] != nullptr ? gPlayers[player]->car : nullptr;
}

// The ending choice entry's casting of the winner and the players into the slots its bytes name.
static void CastEndingCars(int choiceIndex)
{
    uint32_t size = 0;
    const uint8_t *tables = GetSceneChoiceTables(&size);
    // Entry 3, for example, starts at 604 + 3 * 8 = 628 and needs a table of at least 636 bytes. A
    // negative index wraps in this unsigned sum, but the test below rejects it before the offset
    // is used.
    const uint32_t at = ENDING_ENTRIES_OFFSET + (uint32_t)choiceIndex * ENDING_ENTRY_SIZE;
    if (tables == nullptr || choiceIndex < 0 || at + ENDING_ENTRY_SIZE > size || TheRace == nullptr)
        return;
    const uint8_t *entry = tables + at;
    const bool humanWinnerScene = (entry[5] & ENDING_HUMAN_WINNER) != 0;
    // With one player the chosen scene alone decides: the player takes the slot in byte 6 if the
    // scene shows a human winner, otherwise the slot in byte 7. The race result is not consulted.
    if (TheRaceParameters.NumPlayers <= 1)
    {
        MoveCarToSlot(PlayerCar(0), humanWinnerScene ? entry[6] : entry[7]);
        return;
    }
    const RacingCar *first = TheRace->GetRacer(0);
    Car *winner = first != nullptr ? first->TheCar : nullptr;
    if (winner == nullptr)
        return;
    // With more players the cast is changed only when the scene's kind agrees with the winner's.
    // On a mismatch the slots keep the racer order that AssignCars gave them.
    if (winner->IsHuman() && humanWinnerScene)
    {
        MoveCarToSlot(winner, entry[6]);
        // The other slot goes to whichever of the first two players did not win.
        MoveCarToSlot(winner == PlayerCar(0) ? PlayerCar(1) : PlayerCar(0), entry[7]);
    }
    else if (!winner->IsHuman() && !humanWinnerScene)
    {
        MoveCarToSlot(winner, entry[6]);
        MoveCarToSlot(PlayerCar(0), entry[7]);
    }
}

static void AssignCars(const CAnimScene &scene)
{
    for (SceneCarSlot &slot : gSceneCarSlots)
        slot.CarIndex = -1;
    if (TheWorld == nullptr)
        return;
    // Endings fill the slots in racer order, so slot 1 holds racer 0. Other types fill them by
    // grid position.
    const int type = scene.GetType();
    if (type == SCENE_TYPE_ENDING)
    {
        for (int i = 0; TheRace != nullptr && i < SCENE_CAR_SLOTS; i++)
        {
            const RacingCar *racer = TheRace->GetRacer(i);
            gSceneCarSlots[i].CarIndex = racer != nullptr ? WorldIndexOf(racer->TheCar) : -1;
        }
        if (scene.ChoiceSource == CHOICE_SOURCE_ENDING)
            CastEndingCars(scene.ChoiceIndex);
    }
    else
    {
        // The racers lead the world's car array.
        for (int i = 0; i < TheWorld->RacerCount && i < TheWorld->CarCount; i++)
        {
            const Car *car = TheWorld->Cars[i];
            // Grid slots count from 1. A car without driver info gets 0 and so no slot, as does
            // one placed beyond the eighth; if two cars share a grid slot, the later one in the
            // array keeps it.
            const int p = car->Info != nullptr ? car->Info->GetGridSlot() : 0;
            if (p >= 1 && p <= SCENE_CAR_SLOTS)
                gSceneCarSlots[p - 1].CarIndex = i;
        }
    }
    // Runs last, so it overrides both the grid order and the ending cast. The first player's car
    // must already hold some slot, otherwise the swap finds nothing to move.
    if (type == SCENE_TYPE_START_LINE || type == SCENE_TYPE_DYNO || type == SCENE_TYPE_EVENT ||
        (type == SCENE_TYPE_ENDING && TheRaceParameters.EventId == DYNO_EVENT_ID))
        MoveCarToSlot(PlayerCar(0), 1);
}

// A controller per driven car, playing "ZPM_Car<n>_t" and "_q" on "ROOT"; only for scenes that
// place the race cars.
static void MakeCarControllers(CAnimScene *scene)
{
    CAnimSkeleton *root = FindSkeletonByHash(bStringHash("ROOT"));
    // Leaving here also leaves SCENE_FLAG_DRIVES_CARS unset, so Start does not take the cars and
    // UpdateCars does nothing.
    if (scene->Header->Descriptor->DrivesCars == 0 || root == nullptr)
        return;
    for (int i = 0; i < SCENE_CAR_SLOTS; i++)
    {
        if (SlotCar(gSceneCarSlots[i]) == nullptr)
            continue;
        AnimCtrl *ctrl = AnimCtrl::Create();
        if (ctrl == nullptr)
            continue;
        ctrl->Rate = SCENE_CAR_RATE;
        ctrl->Flags = ANIMCTRL_FORWARD;
        ctrl->BindSkeleton(root);
        char name[32];
        std::snprintf(name, sizeof(name), "ZPM_Car%d_t", i + 1);
        ctrl->SetChannel(bStringHash(name), ANIM_SLOT_TRANSLATION);
        std::snprintf(name, sizeof(name), "ZPM_Car%d_q", i + 1);
        ctrl->SetChannel(bStringHash(name), ANIM_SLOT_ROTATION);
        // UpdateCars reads bone matrix 1, so a controller is kept only if its pose has at least
        // two bones and a clip was found.
        if (ctrl->HasClip && ctrl->Pose.BoneCount >= 2)
            gSceneCarSlots[i].Ctrl = ctrl;
        else
            AnimCtrl::Destroy(ctrl);
    }
    // Must be set before Start, which reads it to decide whether to take the cars from the race.
    scene->SetFlag(SCENE_FLAG_DRIVES_CARS, 1);
}

// The marker the scene stands on: its position on the ground below it when ground is there.
static const TrackMarker *PlacementMarker(int type, uint16_t *heading)
{
    const bool backward = TheRaceParameters.Direction != 0;
    const TrackMarker *marker = nullptr;
    uint16_t turn = 0;
    switch (type)
    {
    case SCENE_TYPE_INTRO:
    case SCENE_TYPE_START_LINE:
        marker = GetTrackMarkerByName(backward ? "BackwardStartLine" : "ForwardStartLine", 0);
        break;
    case SCENE_TYPE_ENDING:
        // A race that is not point to point has no separate finish, so its ending stands at the
        // start line. The same marker is the fallback when the finish marker is missing.
        if (TheRaceParameters.PointToPoint)
            marker = GetTrackMarkerByName(backward ? "BackwardFinishLine" : "ForwardFinishLine", 0);
        if (marker == nullptr)
            marker = GetTrackMarkerByName(backward ? "BackwardStartLine" : "ForwardStartLine", 0);
        turn = HALF_TURN;
        break;
    case SCENE_TYPE_DYNO:
        marker = GetTrackMarker(TheNISDirector.DynoRequestParameter, 0);
        break;
    case SCENE_TYPE_EVENT:
        marker = GetTrackMarker(TheNISDirector.StartLineRequestParameter, 0);
        break;
    default:
        break;
    }
    // The cast wraps the sum to 16 bits, where 0x10000 is a full turn: 0xC000 plus a half turn
    // gives 0x4000. Without a marker the heading is not written, so the caller must initialise it.
    if (marker != nullptr)
        *heading = (uint16_t)(marker->Heading + turn);
    return marker;
}

// The order matters: actors need the root, controllers need the cast slots, and Start needs the
// flags. At the end the cars are already at their first pose, though the scene is not yet playing.
void CAnimScene::Init()
{
    const int type = GetType();
    gSceneRaceIntro = type == SCENE_TYPE_INTRO;
    bIdentity(&Rotation);
    bIdentity(&Translation);
    uint16_t heading = 0;
    const TrackMarker *marker = PlacementMarker(type, &heading);
    // Without a marker both matrices stay identity and the scene plays around the world origin.
    if (marker != nullptr)
    {
        bVector3 position(marker->X, marker->Y, marker->Z);
        WorldCollider collider;
        int surface = 0, found = 0;
        bVector3 normal;
        // Only the height is replaced, and only when ground was found; otherwise the marker's own
        // height stands.
        const float ground = collider.GetWorldHeight(position, &surface, &normal, &found);
        if (found)
            position.z = ground;
        eRotateZ(&Rotation, Rotation, heading);
        eTranslate(&Translation, Translation, position);
    }
    bMatrix4Multiply(&Placement, Rotation, Translation);
    Root = SpaceNode::Create(nullptr);
    if (Root != nullptr)
    {
        Root->Local = Placement;
        Root->MarkDirty();
    }
    char name[64];
    GetSceneName(GetNameHash(), name, (int)sizeof(name));
    EventTrack.LoadSceneEventTrack(name);
    ClearCarSlots();
    AssignCars(*this);
    MakeCarControllers(this);
    CreateActors();
    // Set before Start, which derives the race's countdown step from the first flag. The second
    // makes UpdateCars return the cars once the countdown begins.
    if (type == SCENE_TYPE_INTRO || type == SCENE_TYPE_START_LINE)
    {
        SetFlag(SCENE_FLAG_COUNTDOWN_FOLLOWS, 1);
        SetFlag(SCENE_FLAG_HAND_BACK_AT_COUNTDOWN, 1);
    }
    Start();
    // Zero placements make the UpdateCars call below teleport each car to the start of its clip
    // instead of steering it there.
    for (SceneCarSlot &slot : gSceneCarSlots)
    {
        slot.LastX = slot.LastY = 0.0f;
        slot.Placements = 0;
        if (slot.Ctrl != nullptr)
            slot.Ctrl->ClipTime = 0.0f;
    }
    UpdateCars(0.0f);
    CreateSceneEffects();
}

// An actor for every record that makes one; a record that fails to initialise is dropped.
void CAnimScene::CreateActors()
{
    bTList<SceneActorRecord> &records = Header->Actors;
    for (SceneActorRecord *r = records.GetHead(); r != records.EndOfList(); r = r->GetNext())
    {
        // Too short a record is skipped, because the copy below always reads a full
        // SceneActorFileRecord.
        if (r->Size < sizeof(SceneActorFileRecord)) continue;
        SceneActorFileRecord record;
        std::memcpy(&record, r->Address, sizeof(record));
        CAnimSceneActor *actor = CreateSceneActor(record.Kind);
        if (actor == nullptr) continue;
        if (actor->Init(record, Root))
            Actors.AddTail(actor);
        else
        {
            // An actor whose Init failed was never listed, so DestroyActors would not reach it and
            // it has to be released here.
            actor->Release();
            delete actor;
        }
    }
}

// Calls visit on each actor, the last first.
template <typename Visit> static void ForEachActorLastFirst(bTList<CAnimSceneActor> &actors, Visit visit)
{
    // The previous node is read after the visit, so visit must not remove or delete the actor it
    // is given.
    for (bNode *n = actors.HeadNode.Prev; n != &actors.HeadNode; n = n->Prev)
        visit(SceneActorOfNode(n));
}

void CAnimScene::DestroyActors()
{
    while (!Actors.IsEmpty())
    {
        CAnimSceneActor *actor = Actors.GetHead();
        actor->Remove();
        actor->Release();
        delete actor;
    }
}

void CAnimScene::RenderActors(eView *view, bool skip)
{
    ForEachActorLastFirst(Actors, [&](CAnimSceneActor *a) { a->DrawShadow(view, skip); });
}

// The scene holds the car: no controller, the scripted mover when it can have one, no collisions.
static void TakeCar(Car *car)
{
    // A negative kind means nothing is remembered yet. The test stops a second take from
    // overwriting the race controller with the null one the scene installed.
    if (car->SceneReturnControllerKind < 0)
        car->SceneReturnControllerKind = car->ControllerKind;
    if (car->ControllerKind != CONTROLLER_KIND_NULL || car->Controller != nullptr)
        car->SetController(CONTROLLER_KIND_NULL);
    if (car->Tuning != nullptr)
        car->SetMover(MOVER_KIND_NIS);
}

// The scene the first player's camera follows (0: none).
static void SetFirstPlayerScene(int id)
{
    if (gPlayerCount > 0 && gPlayers[0] != nullptr) gPlayers[0]->sceneCamera = id;
}

void CAnimScene::Start()
{
    // Init has already started a new scene, so the call made on first play returns here. Only End
    // allows another start.
    if (Started)
        return;
    TheAnimSceneManager.PlayerSceneId = Id;
    SetFirstPlayerScene(Id);
    CarsHeld = 1;
    const SceneDescriptor *d = Header->Descriptor;
    Length = (float)d->LengthFrames / ANIM_FRAMES_PER_SECOND;
    CountdownStart = (float)d->CountdownStartFrame / ANIM_FRAMES_PER_SECOND;
    // Lets HasSceneReachedEvent answer for the countdown key like any other event time.
    if (EventTimeCount < SCENE_MAX_EVENT_TIMES)
        EventTimes[EventTimeCount++] = SceneEventTime{TheAnimSceneManager.StartCountdownKey, CountdownStart};
    // The countdown has three equal steps: if its start and end frames lie 3 seconds apart, each
    // step lasts 1 second.
    if (GetFlag(SCENE_FLAG_COUNTDOWN_FOLLOWS) && TheRace != nullptr)
        TheRace->CountdownStep =
            ((float)d->CountdownEndFrame / ANIM_FRAMES_PER_SECOND - CountdownStart) * 0.33333334f;
    if (GetFlag(SCENE_FLAG_DRIVES_CARS))
    {
        for (const SceneCarSlot &slot : gSceneCarSlots)
        {
            Car *car = SlotCar(slot);
            if (car == nullptr)
                continue;
            TakeCar(car);
            if (car->CarBody != nullptr)
                car->CarBody->Suspend();
        }
        // Stays in force until HandCarsBack resets the frame time.
        SetMaxFrameRate(ANIM_FRAMES_PER_SECOND);
    }
    Started = 1;
}

void CAnimScene::HandCarsBack()
{
    if (!GetFlag(SCENE_FLAG_DRIVES_CARS))
        return;
    // Cleared first, so that UpdateCars stops driving and a later call from End returns at once.
    SetFlag(SCENE_FLAG_DRIVES_CARS, 0);
    for (const SceneCarSlot &slot : gSceneCarSlots)
    {
        Car *car = SlotCar(slot);
        if (car != nullptr)
            car->ReturnFromScene();
    }
    ReattachCarsToRoad();
    ResetMinFrameTime();
}

void CAnimScene::UpdateCars(float dt)
{
    // Tested before any placement, so the update that passes the countdown start returns the cars
    // without moving them again. At exactly CountdownStart the scene still drives.
    if (GetFlag(SCENE_FLAG_DRIVES_CARS) && GetFlag(SCENE_FLAG_HAND_BACK_AT_COUNTDOWN) && Time > CountdownStart)
    {
        HandCarsBack();
        return;
    }
    if (!GetFlag(SCENE_FLAG_DRIVES_CARS))
        return;
    for (SceneCarSlot &slot : gSceneCarSlots)
    {
        Car *car = SlotCar(slot);
        if (slot.Ctrl == nullptr || car == nullptr)
            continue;
        slot.Ctrl->Advance(dt);
        slot.Ctrl->Evaluate(true);
        bMatrix4 target;
        // Bone 1 is in scene space; turning it first and then shifting it brings it to the scene's
        // place in the world. The other order would rotate the shift as well.
        bMatrix4Multiply(&target, *slot.Ctrl->GetBoneMatrix(1), Rotation);
        bMatrix4Multiply(&target, target, Translation);
        // The clip steers only x and y. The height stays the car's own.
        const bVector3 position(target.v3.x, target.v3.y, car->Body.position.z);
        // The mask maps a negative angle into the 16-bit range: -0x4000 becomes 0xC000.
        const int heading = bATan(target.v0.x, target.v0.y) & 0xFFFF;
        if (slot.Placements == 0)
            car->Teleport(position, 0.0f, heading, false);
        // Takes the car again if something gave it a controller since the last update.
        if (car->ControllerKind != CONTROLLER_KIND_NULL || car->Controller != nullptr)
            TakeCar(car);
        // The cast below is valid only for this mover kind. A car that lacks it gets the mover now
        // and follows its target from the next update on.
        if (car->MoverKind != MOVER_KIND_NIS)
        {
            if (car->Tuning != nullptr)
                car->SetMover(MOVER_KIND_NIS);
        }
        else
            static_cast<NISMover *>(car->Mover)->FollowSceneTarget(position, heading, slot.Placements);
        slot.LastX = position.x;
        slot.LastY = position.y;
        slot.Placements++;
    }
}

// The traffic back, the players' race cameras back: the scene holds the cars no more.
void CAnimScene::ReleaseHeldCars()
{
    // The first player's camera follows the scene's cameras no longer.
    if (gPlayerCount > 0 && gPlayers[0] != nullptr && gPlayers[0]->sceneCamera == Id) SetFirstPlayerScene(0);
    if (GetType() == SCENE_TYPE_INTRO && TheNISDirector.TrafficStopped) TheNISDirector.ResumeTraffic();
    // Players whose camera mover is already of type 1 are passed over; the rest get their race
    // camera back and are counted.
    for (int i = 0; i < gPlayerCount; i++)
    {
        Player *player = gPlayers[i];
        if (player == nullptr || (player->cameraMover != nullptr && gRaceSceneLinks.GetMoverType(player->cameraMover) == 1))
            continue;
        player->RestoreCamera(true);
        TheAnimSceneManager.CameraRestores++;
    }
    // Keeps Update and End from releasing twice. The cars themselves may still be driven, as that
    // ends in HandCarsBack.
    CarsHeld = 0;
}

void CAnimScene::Update(float dt)
{
    if (PlayState != SCENE_PLAYING)
        return;
    // Advanced before UpdateCars, so the countdown test there sees the new time.
    Time += dt;
    UpdateCars(dt);
    ForEachActorLastFirst(Actors, [&](CAnimSceneActor *a) { a->Update(dt); });
    EventTrack.UpdateEventTrack(dt);
    // An intro lets go at the countdown, or at its end if that comes first. Other types hold the
    // cameras until End.
    if (GetType() == SCENE_TYPE_INTRO && CarsHeld && (Time >= CountdownStart || Time > Length))
        ReleaseHeldCars();
}

void CAnimScene::Play()
{
    // Only a stopped scene starts from zero; a paused one continues at its current time.
    if (PlayState == SCENE_STOPPED)
    {
        Time = 0.0f;
        Start();
    }
    PlayState = SCENE_PLAYING;
    if (AudioEnabledSetting != 0)
        SceneStreamResume();
}

void CAnimScene::Pause()
{
    if (PlayState == SCENE_PLAYING)
        PlayState = SCENE_PAUSED;
    if (AudioEnabledSetting != 0)
        SceneStreamPause();
}

void CAnimScene::Seek(float time)
{
    ForEachActorLastFirst(Actors, [&](CAnimSceneActor *a) { a->Seek(time); });
    // Clips go back to zero because UpdateCars advances them by the amount it is given, so
    // advancing by the target time lands on it from any earlier position. Zero placements make the
    // cars jump there.
    for (SceneCarSlot &slot : gSceneCarSlots)
    {
        slot.LastX = slot.LastY = 0.0f;
        slot.Placements = 0;
        if (slot.Ctrl != nullptr)
            slot.Ctrl->ClipTime = 0.0f;
    }
    UpdateCars(time);
    Time = time;
    // The events up to the new time play again.
    EventTrack.Restart();
    EventTrack.UpdateEventTrack(time);
}

void CAnimScene::End()
{
    if (!Started)
        return;
    if (CarsHeld)
        ReleaseHeldCars();
    HandCarsBack();
    TheAnimSceneManager.PlayerSceneId = 0;
    if (gPlayerCount > 0 && gPlayers[0] != nullptr && gPlayers[0]->sceneCamera == Id) SetFirstPlayerScene(0);
    Started = 0;
}

int CreateScene(SceneHeader *header, int param, int choiceSource, int choiceIndex)
{
    if (header == nullptr)
        return 0;
    // The parentheses matter: the class declares no constructor, so they zero its plain members,
    // and the counts, Started and PlayState (SCENE_STOPPED) rely on that.
    CAnimScene *scene = new (std::nothrow) CAnimScene();
    if (scene == nullptr)
        return 0;
    // Ids run from 1 to 65535 and then begin again at 1, never giving 0, the failure value.
    sLastSceneId = sLastSceneId >= SCENE_MAX_ID ? 1 : sLastSceneId + 1;
    scene->Id = sLastSceneId;
    scene->Header = header;
    scene->Param = param;
    gSceneParameter = param;
    scene->ChoiceSource = choiceSource;
    scene->ChoiceIndex = choiceIndex;
    // Runs before the scene is listed, so FindScene cannot return it during Init.
    scene->Init();
    TheAnimSceneManager.Scenes.AddTail(scene);
    return scene->Id;
}

int CreateAndPlayScene(uint32_t sceneHash, int param, int choiceSource, int choiceIndex)
{
    SceneHeader *header = FindSceneHeader(sceneHash);
    if (header == nullptr)
        return 0;
    const int id = CreateScene(header, param, choiceSource, choiceIndex);
    PlayScene(id);
    return id;
}

CAnimScene *FindScene(int id)
{
    bTList<CAnimScene> &list = TheAnimSceneManager.Scenes;
    for (CAnimScene *s = list.GetHead(); s != list.EndOfList(); s = s->GetNext())
    {
        if (s->Id == id)
            return s;
    }
    return nullptr;
}

int FirstSceneId()
{
    bTList<CAnimScene> &list = TheAnimSceneManager.Scenes;
    return list.IsEmpty() ? 0 : list.GetHead()->Id;
}

bool PlayScene(int id)
{
    CAnimScene *scene = FindScene(id);
    if (scene == nullptr)
        return false;
    if (AudioEnabledSetting != 0)
        SetSceneAudioReady();
    if (scene->PlayState == SCENE_STOPPED)
    {
        scene->Time = 0.0f;
        scene->Start();
    }
    scene->PlayState = SCENE_PLAYING;
    return true;
}

bool PauseAllScenes()
{
    bTList<CAnimScene> &list = TheAnimSceneManager.Scenes;
    for (CAnimScene *s = list.GetHead(); s != list.EndOfList(); s = s->GetNext())
        s->Pause();
    // Tells whether any scene exists, not whether one was playing.
    return !list.IsEmpty();
}

bool PlayAllScenes()
{
    bTList<CAnimScene> &list = TheAnimSceneManager.Scenes;
    for (CAnimScene *s = list.GetHead(); s != list.EndOfList(); s = s->GetNext())
        s->Play();
    return !list.IsEmpty();
}

bool StopScene(int id, bool destroy)
{
    CAnimScene *scene = FindScene(id);
    if (scene == nullptr)
        return false;
    if (AudioEnabledSetting != 0)
        StopSceneAudio(0);
    if (scene->PlayState != SCENE_STOPPED)
    {
        scene->PlayState = SCENE_STOPPED;
        // Has to come before DestroyScene, which empties the slots that HandCarsBack walks to find
        // the cars.
        scene->End();
        scene->Time = 0.0f;
    }
    if (destroy)
        DestroyScene(id);
    return true;
}

bool StopAllScenes(bool destroy)
{
    bTList<CAnimScene> &list = TheAnimSceneManager.Scenes;
    const bool any = !list.IsEmpty();
    CAnimScene *s = list.GetHead();
    while (s != list.EndOfList())
    {
        // Fetched first, because StopScene may delete the current scene.
        CAnimScene *next = s->GetNext();
        StopScene(s->Id, destroy);
        s = next;
    }
    return any;
}

void DestroyScene(int id)
{
    CAnimScene *scene = FindScene(id);
    if (scene == nullptr)
        return;
    // The actors were initialised with the root node, so they go before it is released.
    scene->DestroyActors();
    ClearCarSlots();
    if (scene->Root != nullptr)
        scene->Root->Release();
    DestroySceneEffects();
    scene->Remove();
    delete scene;
}

bool IsSceneFinished(int id)
{
    const CAnimScene *scene = FindScene(id);
    // Strictly past the end: a scene standing exactly at its length is not finished. An unknown id
    // also gives false.
    return scene != nullptr && scene->Length < scene->Time;
}

bool HasSceneReachedEvent(int id, uint32_t key)
{
    const CAnimScene *scene = FindScene(id);
    float time;
    // The order of the tests keeps time from being read before GetEventTime has filled it.
    return scene != nullptr && scene->GetEventTime(key, &time) && time < scene->Time;
}

bool SetSceneFlag(int id, int key, uint8_t value)
{
    CAnimScene *scene = FindScene(id);
    return scene != nullptr && scene->SetFlag(key, value);
}

bool IsAnySceneHoldingCars()
{
    bTList<CAnimScene> &list = TheAnimSceneManager.Scenes;
    for (CAnimScene *s = list.GetHead(); s != list.EndOfList(); s = s->GetNext())
    {
        if (s->CarsHeld)
            return true;
    }
    return false;
}

void UpdateScenes(float dt)
{
    bTList<CAnimScene> &list = TheAnimSceneManager.Scenes;
    // The next link is read after the update, so a scene must not be destroyed from within its own
    // Update.
    for (CAnimScene *s = list.GetHead(); s != list.EndOfList(); s = s->GetNext())
        s->Update(dt);
    UpdateWorldAnimations(dt);
}

void DestroyAllScenes()
{
    // Ends because each DestroyScene unlinks the scene at the head.
    while (!TheAnimSceneManager.Scenes.IsEmpty())
        DestroyScene(TheAnimSceneManager.Scenes.GetHead()->Id);
    TheAnimSceneManager.PlayerSceneId = 0;
}

void SetLastSceneId(int id)
{
    sLastSceneId = id;
}
