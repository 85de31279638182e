#include "race/coordinator/RaceCoordinator.h"

#include <cstring>

#include "base/SlotPool.h"
#include "base/SnapshotStream.h"
#include "base/core/PrintChannels.h"
#include "cars/ride/DriverInfo.h"
#include "physics/CarState.h"
#include "race/coordinator/Player.h"
#include "race/coordinator/PlayerCarOption.h"
#include "race/rules/Race.h"
#include "race/RaceLinks.h"
#include "race/rules/RaceParameters.h"
#include "race/rules/RaceSession.h"
#include "race/replay/ReplayManager.h"
#include "race/world/World.h"
#include "render/particles/Particles.h"
#include "runstate/FrameClock.h"
#include "world/TrackInfo.h"
#include "world/sections/TrackStreamer.h"

RaceCoordinator *TheRaceCoordinator = nullptr;
int32_t gRaceHoldCounter = 0;

RaceCoordinator::RaceCoordinator()
    : State(RCSTATE_NONE), StateTime(0), NextState(0), Dispatching(0), StartState(0), StartStage(0), PauseValue(-1),
      ReturnState(0), PauseLatch(0), ReplayFlag(0), DialogReturnState(0), DialogText(0), TrackChanged(1),
      LastTrack(-1), RacingStarted(0), PostRaceManager(nullptr), PostRaceScenePending(1), PostRaceShown(0), IntroLoading(0),
      IntroRunning(0), RaceQuit(0), ResultsCopy(nullptr), PauseKind(0), ControllingPort(0), LastScreenExit(0),
      PoolGrowthReported(0)
{
    // The pool grows past its eight slots rather than lose a message: entering a state
    // alone posts three, and a handler may post more while they wait.
    MessagePool = bNewSlotPool(sizeof(RCQueuedMessage), RC_MESSAGE_POOL_SLOTS, "RCQueuedMessageSlotPool", 0);
    MessagePool->SetFlag(SLOTPOOL_FLAG_AUTO_EXPAND);
}

RaceCoordinator::~RaceCoordinator()
{
    if (State != RCSTATE_NONE) EnterState(RCSTATE_NONE);
    ::operator delete(ResultsCopy);
    ResultsCopy = nullptr;
    while (!Queue.IsEmpty()) SlotPool::Free(MessagePool, Queue.RemoveHead());
    bDeleteSlotPool(MessagePool);
    if (TheRaceCoordinator == this) TheRaceCoordinator = nullptr;
}

RCQueuedMessage *RaceCoordinator::QueueMessage(int kind, int value)
{
    if (MessagePool->CountFree() == 0 && !PoolGrowthReported)
    {
        PoolGrowthReported = 1;
        SysPrintAlert("RaceCoordinator: more than %d messages pending; the message pool grows\n",
                      MessagePool->CountTotal());
    }
    RCQueuedMessage *message = (RCQueuedMessage *)SlotPool::Malloc(MessagePool);
    if (message == nullptr)
    {
        SysPrintAlert("RaceCoordinator: no memory for message %d (%d); it is dropped\n", kind, value);
        return nullptr;
    }
    message->Kind = kind;
    message->Value = value;
    Queue.AddTail(message);
    return message;
}

void RaceCoordinator::PostMessage(int kind, int value)
{
    QueueMessage(kind, value);
    if (!Dispatching) DispatchMessages();
}

// Oldest first; what a handler posts is appended and handled in the same loop.
// An enter message sets the state before its handler runs; a leave message
// leaves the coordinator in state 0 after its handler.
void RaceCoordinator::DispatchMessages()
{
    while (!Queue.IsEmpty())
    {
        RCQueuedMessage *message = Queue.RemoveHead();
        const int kind = message->Kind;
        const int value = message->Value;
        SlotPool::Free(MessagePool, message);
        Dispatching = 1;
        if (kind == RCMSG_ENTER)
        {
            State = value;
            StateTime = TheFrameClock.RealTime4000;
        }
        if (State >= 0 && State < RCSTATE_COUNT) StateHandlers[State](this, kind, value);
        if (kind == RCMSG_LEAVE) State = RCSTATE_NONE;
        Dispatching = 0;
    }
}

int RaceCoordinator::CountQueued() const { return Queue.CountElements(); }

void RaceCoordinator::EnterState(int s)
{
    PostMessage(RCMSG_LEAVE, State);
    PostMessage(RCMSG_ENTER, s);
    PostMessage(RCMSG_UPDATE, 0);
}

void RaceCoordinator::QueueEnterState(int s)
{
    NextState = s;
    QueueMessage(RCMSG_RELOAD, 0);
}

void RaceCoordinator::QueueStart(int s) { QueueMessage(RCMSG_START, s); }

bool RaceCoordinator::IsPlayingPostRaceScene() const
{
    return State == RCSTATE_LOADING && NextState == RCSTATE_INSTANT_REPLAY && IntroRunning != 0 &&
           !gRaceSceneLinks.IsSlot1SceneOver();
}

void RaceCoordinator::BeginRacing()
{
    QueueStart(StartState);
    RaceSetStage(StartStage);
}

void RaceCoordinator::QueueScreenExit(int code)
{
    LastScreenExit = code;
    QueueMessage(RC_MESSAGE_SCREEN_EXIT, code);
}

void RaceCoordinator::ExitWith(int kind, int value)
{
    EnterState(RCSTATE_NONE);
    PostMessage(kind, value);
}

void RaceCoordinator::EndToState0AndQuit() { ExitWith(RCMSG_QUIT, 0); }

void RaceCoordinator::ExitToFrontEnd()
{
    gRaceFrontEndLinks.UpdateAfterPause(RCMSG_EXIT_9);
    ExitWith(RCMSG_EXIT_9, 0);
}

bool RaceCoordinator::IsReplayPauseState() const
{
    return State == RCSTATE_PAUSE && (PauseKind == 2 || PauseKind == 3);
}

// Chooses how the race opens: the fly-by for a new track, a requested event
// scene or the front-end-skipping test mode; straight to racing in free roam
// and on track 2000; the countdown when the same track is raced again.
static void ChooseFirstState(const RaceCoordinator *rc, int *state, int *stage)
{
    const int track = RaceTrackNumber();
    if (RaceGameMode() == 0 && !RaceIsQuickRaceGetAway())
    {
        const bool scene = gRaceSceneLinks.HasRequestedEventScene();
        *state = scene ? RCSTATE_CAMERA_FLYBY : RCSTATE_RACE_IN_PROGRESS;
        *stage = scene ? RACE_STAGE_FLYBY : RACE_STAGE_RACING;
    }
    else if (gRaceGameFlowLinks.IsSkippingFrontEnd())
    {
        *state = RCSTATE_CAMERA_FLYBY;
        *stage = RACE_STAGE_FLYBY;
    }
    else if (track == 2000)
    {
        *state = RCSTATE_RACE_IN_PROGRESS;
        *stage = RACE_STAGE_RACING;
    }
    else if (rc->TrackChanged || RaceOnlineRematch())
    {
        *state = RCSTATE_CAMERA_FLYBY;
        *stage = RACE_STAGE_FLYBY;
    }
    else
    {
        *state = RCSTATE_RACE_IN_PROGRESS;
        *stage = RACE_STAGE_COUNTDOWN;
    }
}

// Makes the objects of a race once its track has loaded: replay manager,
// race, world, racers and players (the players' car option shared out over
// the cars); then chooses the opening state.
void RaceCoordinator::Begin()
{
    RaceGameFlowLinks &flow = gRaceGameFlowLinks;
    if (TheReplayManager == nullptr) TheReplayManager = new ReplayManager();
    flow.PumpLoading();
    RaceSessionCreate();
    flow.PumpLoading();
    if (TheWorld == nullptr) new World;
    flow.PumpLoading();
    const bool freeRoam = RaceGameMode() == 0;
    if (!freeRoam && !RaceIsTutorial()) gRaceFrontEndLinks.NotifyRaceStart();
    gRaceAudioLinks.PrepareRace();
    gRaceHudLinks.PrepareServices();
    flow.PumpLoading();
    SpawnRacers();
    if (freeRoam) gRaceFrontEndLinks.NotifyFreeRoamBegin();
    flow.PumpLoading();
    SpawnPlayers();
    ApplyPlayerCarOption();
    gRaceAudioLinks.CarsInPlace();
    AssignStartRoutes();

    PauseLatch = 0;
    ReplayFlag = 0;
    const int track = RaceTrackNumber();
    if (!TrackChanged) TrackChanged = track != LastTrack ? 1 : 0;
    LastTrack = track;

    int state, stage;
    ChooseFirstState(this, &state, &stage);
    PostRaceScenePending = 1;
    PostRaceShown = 0;
    StartStage = stage;
    RaceStart(RACE_STAGE_NONE);
    gRaceAudioLinks.FirstState(state);
    TheRaceCoordinator = this;
    TrackChanged = 0;
    RacingStarted = 0;

    StartState = state;
    if (RaceIsReplayStart())
    {
        if (TheReplayManager != nullptr) TheReplayManager->BeginFromRecordedRace();
        gRaceFrontEndLinks.PopPackage("PC_Loading.fng");
        EnterState(RCSTATE_RACE_IN_PROGRESS);
    }
}

// A player for each human driver of the race set-up that takes a grid slot,
// then each player attached to the world's car of its driver.
void RaceCoordinator::SpawnPlayers()
{
    for (int i = 0; i < PLAYER_MAX; i++)
    {
        const int id = RacePlayerDriverId(i);
        if (id < 0) continue;
        const DriverInfo *driver = TheRaceParameters.GetPlayerDriverInfo(i);
        if (driver == nullptr || driver->GetKind() != DRIVER_KIND_HUMAN) continue;
        new Player(RacePlayerPort(i), i);
    }
    if (TheWorld == nullptr) return;
    for (int i = 0; i < gPlayerCount; i++)
    {
        Player *player = gPlayers[i];
        Car *car = TheWorld->FindCar(RacePlayerDriverId(player->index));
        if (car != nullptr) player->AttachCar(car);
    }
}

// Once the world has placed the grid: every car's road position is found
// anew, then each computer racer in play starts on the route the track names
// for its grid slot and direction, or finds a lane of its own.
void RaceCoordinator::AssignStartRoutes()
{
    if (TheWorld == nullptr) return;
    for (int i = 0; i < TheWorld->CarCount; i++)
        gRaceAILinks.ResolveStartRoadPosition(TheWorld->Cars[i]);
    const TrackInfo *info = TrackInfo::GetTrackInfo(RaceTrackNumber());
    const int direction = TheRaceParameters.Direction == 1 ? 1 : 0;
    const bool dragLanes = RaceIsDrag() || (RaceTrackNumber() == 1099 && TheRaceParameters.TrackOption != 0);
    for (int i = 0; i < TheWorld->CarCount; i++)
    {
        Car *car = TheWorld->Cars[i];
        if (car->GetDriverKind() != DRIVER_KIND_RACER || !car->IsInPlay() || car->Info == nullptr) continue;
        const int route = info != nullptr ? info->GetStartPlace(direction, car->Info->GetGridSlot()) : -1;
        if (route >= 0 && gRaceAILinks.StartOnRoute(car, route)) continue;
        gRaceAILinks.FindStartLane(car, dragLanes);
    }
}

void RaceCoordinator::GoToPostRace()
{
    gRaceSceneLinks.StopScene();
    ::operator delete(ResultsCopy);
    ResultsCopy = nullptr;
    Player *first = gPlayersByIndex[0];
    if (first != nullptr && first->car != nullptr)
    {
        ResultsCopy = (CarState *)::operator new(sizeof(CarState));
        std::memcpy((void *)ResultsCopy, (const void *)first->car->GetBody(), sizeof(CarState));
    }
    for (int i = 0; i < gPlayerCount; i++) gPlayers[i]->EndCameraEvent(false);
    if (TheReplayManager != nullptr) TheReplayManager->MarkRaceEnd();
    RaceFinishAll();
    RaceDisarmFinishTimeout();
    gRaceFrontEndLinks.TakeRaceResults();
    if (RaceIsOnline() && RaceOnlineEndsBeforePostRace())
    {
        EnterState(RCSTATE_NONE);
        QueueMessage(RCMSG_QUIT, 0);
        return;
    }

    const int mode = RaceGameMode();
    if (mode == 7 && !RaceIsOnline() && !RaceIsQuickRaceGetAway())
    {
        RaceReturnToFreeRoam();
        return;
    }
    if (mode != 8)
    {
        gRaceHudLinks.DestroyPostRace(PostRaceManager);
        PostRaceShown = 0;
        PostRaceManager = gRaceHudLinks.CreatePostRaceManager(ResultsCopy);
    }
    EnterState(RCSTATE_POSTRACE);
}

// Ends the race's objects when the track unloads.
void RaceCoordinator::End()
{
    gRaceSceneLinks.StopScene();
    gRaceAILinks.CancelRouteService();
    for (int i = 0; i < gPlayerCount; i++) gPlayers[i]->LeaveRace();
    AcidActiveGroupList::ReleaseAll();
    RaceSessionDestroy();
    delete TheWorld;
    delete TheReplayManager;
    TheReplayManager = nullptr;
    gRaceHudLinks.DestroyPostRace(PostRaceManager);
    PostRaceManager = nullptr;
    PostRaceShown = 0;
    while (gPlayerCount > 0) delete gPlayers[gPlayerCount - 1];
    gRaceHudLinks.ReleaseServices();
}

void RaceCoordinator::DoSnapshot(SnapshotStream *stream)
{
    stream->BeginBlock("RaceCoordinator");
    TheTrackStreamer.DoSnapshot(stream);
    if (TheWorld != nullptr) TheWorld->DoSnapshot(stream);
    if (TheRace != nullptr) TheRace->DoSnapshot(stream);
    for (int i = 0; i < gPlayerCount; i++) gPlayers[i]->DoSnapshot(stream);
    stream->EndBlock();
}
