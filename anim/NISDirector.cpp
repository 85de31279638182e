/*
 * Runs the animated scenes around a race in three slots: 0 for the intro, 1 for the ending and 2
 * for the event scenes (shop and day event). A slot goes from a chosen scene hash to a pending
 * load to a playing scene id, and the calls that move it along are meant to be repeated until they
 * succeed. Starting a scene pauses traffic, a state the slots share, and the countdown or the
 * stopping of a slot resumes it. The code also points the track streamer at the place where the
 * next scene or the race will be seen.
 */
#include "anim/NISDirector.h"

#include "anim/scenes/AnimSceneManager.h"
#include "anim/scenes/SceneLoader.h"
#include "ai/traffic/TrafficCars.h"
#include "anim/scenes/SceneData.h"
#include "audio/AudioMemory.h"
#include "audio/SceneAudio.h"
#include "platform/Input.h"
#include "base/StringHash.h"
#include "base/files/ReadWait.h"
#include "base/files/ResourceFile.h"
#include "cars/ride/DriverInfo.h"
#include "race/RaceLinks.h"
#include "race/coordinator/Player.h"
#include "race/rules/RaceParameters.h"
#include "race/world/Car.h"
#include "race/world/World.h"
#include "render/engine/RenderOptions.h"
#include "race/rules/Race.h"
#include "race/rules/RacingCar.h"
#include "race/rules/RaceSession.h"
#include "race/style/StylePoints.h"
#include "base/MemoryPool.h"
#include "cars/ride/CarPartDamage.h"
#include "control/CarDriver.h"
#include "world/paths/TrackMarkers.h"
#include "world/sections/TrackStreamer.h"

#include <cstring>

static void NoLink() {}
// The links start as functions that do nothing, so the event scene code can call them without a
// null check.
NISDirectorLinks gNISDirectorLinks = {NoLink, NoLink, NoLink};

// Traffic starts out as running; otherwise the first PauseTraffic would take it as already paused
// and return early.
NISDirector TheNISDirector = [] {
    NISDirector d{};
    d.TrafficActive = 1;
    d.TrafficRunning = 1;
    return d;
}();

bool NISDirector::IsSceneSlot1Finished() const
{
    const NISSceneSlot &slot = Slots[1];
    if (slot.SceneId == 0) return true;
    // A scene that is gone waits for nothing.
    const CAnimScene *scene = FindScene(slot.SceneId);
    // The time must pass the length: a scene standing exactly at its length still counts as
    // running here.
    return scene == nullptr || scene->Length < scene->Time;
}

// Chooses a scene once and then keeps asking for its load. The hash stays in the slot, so a
// repeated call skips the selector and can't switch to another scene halfway through loading. The
// result tells whether a load is pending, including one requested by an earlier call, not whether
// the files are in.
bool NISDirector::RequestSlotScene(int index, const SceneChoiceTables &tables, const SceneChoiceSituation &s, int kind,
                                   int directionCode)
{
    if (index < 0 || index >= NIS_SCENE_SLOTS) return false;
    NISSceneSlot &slot = Slots[index];
    if (slot.SceneHash == 0)
    {
        SceneChoice c;
        if (NISSelector::ChooseScene(tables, s, kind, directionCode, DynoSceneRequested,
                                     StartLineSceneRequested, &c))
        {
            slot.SceneHash = c.Hash;
            slot.Param = c.Param;
            slot.ChoiceSource = c.Source;
            slot.ChoiceIndex = c.Index;
        }
    }
    // When the load request is refused, the hash remains and the next call tries again with the
    // same scene.
    if (slot.SceneHash != 0 && RequestSceneLoad(slot.SceneHash, slot.Param)) slot.Pending = 1;
    return slot.Pending != 0;
}

// The first player's camera films the scene with its own track (camera mode 18) while the scene
// holds the cars; the scene gives the race camera back at its countdown.
static void FilmWithSceneCamera(int sceneId)
{
    Player *player = gPlayerCount > 0 ? gPlayers[0] : nullptr;
    // The player's sceneCamera must already name this scene, so this has to run after
    // CreateAndPlayScene has returned the id.
    if (sceneId == 0 || player == nullptr || player->car == nullptr || player->sceneCamera != sceneId) return;
    int status = 0;
    void *track = gRaceSceneLinks.FindCameraTrack(&player->car->GetPosition()->x, false, 0, &status);
    // A status below 2 is treated like a missing track, and the player keeps the current camera
    // mode.
    if (track == nullptr || status < 2) return;
    player->cameraTrack = track;
    player->SetCameraMode(18, false);
}

bool NISDirector::StartSlotSceneWhenLoaded(int index)
{
    if (index < 0 || index >= NIS_SCENE_SLOTS) return false;
    NISSceneSlot &slot = Slots[index];
    // An idle loader alone isn't enough, as it may have finished another scene's files; the slot's
    // own hash must be reported as finished too.
    if (!slot.Pending || IsSceneLoading() || !IsSceneLoadFinished(slot.SceneHash)) return false;
    // Cleared before the scene is created, so a scene that can't be created isn't tried again on
    // the next call.
    slot.Pending = 0;
    PauseTraffic();
    slot.SceneId = CreateAndPlayScene(slot.SceneHash, slot.Param, slot.ChoiceSource, slot.ChoiceIndex);
    FilmWithSceneCamera(slot.SceneId);
    // Scripted runs time their shots from the ending's start.
    if (index == 1 && slot.SceneId != 0) InputScriptSignal("ending");
    return slot.SceneId != 0;
}

// The wait ends when both the scene loader and the resource loader are idle, as the scene's files
// pass through both.
static bool IsSceneFileLoadOver(void *) { return !IsSceneLoading() && IsResourceLoadingIdle(); }

void NISDirector::StopSlot(int index)
{
    if (index < 0 || index >= NIS_SCENE_SLOTS) return;
    NISSceneSlot &slot = Slots[index];
    // A slot stopped while its files still load waits for them, so that they are released now
    // and the next race can load its scene again (a stalled read leaves them held).
    if (slot.Pending && IsSceneLoading()) bWaitForReads(IsSceneFileLoadOver, nullptr, READ_WAIT_BUNDLES, "the scene's files");
    // A slot that holds just a hash has no files to release and is simply cleared. A pending slot
    // may not have paused traffic yet, but ResumeTraffic returns early in that case.
    if (slot.Pending || slot.SceneId != 0)
    {
        if (slot.SceneId != 0) StopScene(slot.SceneId, true);
        ReleaseSceneFiles();
        ResumeTraffic();
    }
    // Clearing the whole slot drops the hash too, so the next request makes a fresh choice.
    slot = NISSceneSlot{};
}

// Polled while the race waits for the intro, but not a pure query: when a scene flagged for a
// countdown reaches its StartCountdown event, this call also lets traffic go. A scene without that
// flag holds the race until it stops playing.
bool NISDirector::IsIntroHoldingRace()
{
    const NISSceneSlot &slot = Slots[0];
    const CAnimScene *scene = slot.SceneId != 0 ? FindScene(slot.SceneId) : nullptr;
    if (scene == nullptr || !scene->IsPlaying()) return false;
    if (scene->GetFlag(SCENE_FLAG_COUNTDOWN_FOLLOWS) != 0 && HasSceneReachedEvent(slot.SceneId, bStringHash("StartCountdown")))
    {
        ResumeTraffic();
        return false;
    }
    return true;
}

void NISDirector::PauseTraffic()
{
    // Pauses aren't counted. A second pause does nothing, and a single ResumeTraffic undoes them
    // both.
    if (!TrafficRunning) return;
    TrafficActive = 0;
    SuspendTrafficCars();
    TrafficRunning = 0;
    TrafficStopped = true;
}

void NISDirector::ResumeTraffic()
{
    if (TrafficRunning) return;
    TrafficActive = 1;
    ResumeTrafficCars();
    TrafficRunning = 1;
    TrafficStopped = false;
}

void NISDirector::HideTraffic() { HideTrafficCars(); }

bool NISDirector::StartIntroAtCountdown()
{
    StartIntroSceneWhenLoaded();
    CAnimScene *scene = Slots[0].SceneId != 0 ? FindScene(Slots[0].SceneId) : nullptr;
    if (scene == nullptr) return false;
    float time;
    const bool hasEvent = scene->GetEventTime(bStringHash("StartCountdown"), &time);
    // A scene already past its countdown is left where it is, since seeking would rewind it: with
    // the event at 8 and the scene at 9, nothing moves.
    if (hasEvent && time < scene->Time) return true;
    if (hasEvent) scene->Seek(time);
    ResumeTraffic();
    return true;
}

// The forward speed above which EndIntroWhenDone takes the first player as having driven off;
// exactly 40 doesn't end the intro.
static const float INTRO_END_SPEED = 40.0f;

// The race as a choice sees it. The track record names no start kind the choice tables use: 0.
static SceneChoiceSituation RaceSituation()
{
    SceneChoiceSituation s{};
    s.EventId = TheRaceParameters.EventId;
    s.CrowdEnable = TheRenderOptions.CrowdEnable != 0;
    s.TwoPlayer = TheRaceParameters.NumPlayers == 2;
    s.Online = TheRaceParameters.Online != 0;
    // The racers are the first cars in the world's list. Both counts bound the loop, and without a
    // world the situation keeps zero racers.
    for (int i = 0; TheWorld != nullptr && i < TheWorld->RacerCount && i < TheWorld->CarCount; i++)
    {
        const Car *car = TheWorld->Cars[i];
        s.Racers++;
        if (car == nullptr || !car->IsHuman()) continue;
        s.Humans++;
        const int grid = car->Info != nullptr ? car->Info->GetGridSlot() : 0;
        // Grid slots 1 to 8 become bits 0 to 7, so slot 3 sets 0x4. A grid of 0 means none is
        // known and sets no bit.
        if (grid >= 1 && grid <= 8) s.HumanGridMask |= 1u << (grid - 1);
        if (s.LocalHumanGrid == 0) s.LocalHumanGrid = grid;
    }
    const Player *p1 = gPlayerCount > 0 ? gPlayers[0] : nullptr;
    if (p1 != nullptr && p1->car != nullptr && p1->car->Info != nullptr) s.Player1Grid = p1->car->Info->GetGridSlot();
    return s;
}

static int RaceDirectionCode() { return TheRaceParameters.Direction == 0 ? 1 : 2; }

// The scene choice tables, when the global bundle brought them.
static bool ReadChoiceTables(SceneChoiceTables *tables)
{
    uint32_t size = 0;
    const uint8_t *payload = GetSceneChoiceTables(&size);
    return payload != nullptr && tables->Read(payload, size);
}

bool NISDirector::RequestIntroScene()
{
    SceneChoiceTables tables = {};
    // Missing tables matter only while the slot has no scene; once a hash is there, the selector
    // isn't asked and the load can go on without them.
    if (!ReadChoiceTables(&tables) && Slots[0].SceneHash == 0) return false;
    // A start-line request takes precedence over an online race, and the plain intro is what
    // remains.
    const int kind = StartLineSceneRequested ? SCENE_CHOICE_SHOP
                     : TheRaceParameters.Online != 0 ? SCENE_CHOICE_ONLINE_START
                                                     : SCENE_CHOICE_INTRO;
    return RequestSlotScene(0, tables, RaceSituation(), kind, RaceDirectionCode());
}

bool NISDirector::IsIntroPlaying() const
{
    const CAnimScene *scene = Slots[0].SceneId != 0 ? FindScene(Slots[0].SceneId) : nullptr;
    return scene != nullptr && scene->IsPlaying();
}

void NISDirector::SkipIntroToCountdown()
{
    CAnimScene *scene = Slots[0].SceneId != 0 ? FindScene(Slots[0].SceneId) : nullptr;
    if (scene == nullptr) return;
    if (AudioEnabledSetting != 0) SkipSceneAudio();
    float time;
    if (scene->GetEventTime(bStringHash("StartCountdown"), &time)) scene->Seek(time);
    // Traffic resumes even when the scene has no StartCountdown event and so wasn't moved.
    ResumeTraffic();
}

void NISDirector::EndIntroWhenDone()
{
    NISSceneSlot &slot = Slots[0];
    if (slot.SceneId == 0 || !IsIntroPlaying()) return;
    const Player *p1 = gPlayerCount > 0 ? gPlayers[0] : nullptr;
    const bool drivenOff = p1 != nullptr && p1->car != nullptr && p1->car->GetForwardSpeed() > INTRO_END_SPEED;
    if (!IsSceneFinished(slot.SceneId) && !drivenOff) return;
    StopScene(slot.SceneId, true);
    ReleaseSceneFiles();
    slot.SceneId = 0;
    // The hash goes together with the id; if it stayed, the next RequestIntroScene would load this
    // same scene again instead of choosing one.
    slot.SceneHash = 0;
}

// The car heading the style ranking; null when nobody is ranked or the head is an opponent
// that only exists in the ranking.
static const Car *StyleRankingWinner()
{
    bTList<StyleRankingEntry> *ranking = StylePoints::GetRanking();
    if (ranking == nullptr || ranking->IsEmpty()) return nullptr;
    const StyleRankingEntry *head = ranking->GetHead();
    return head->CarId >= 0 ? World::FindCarById(head->CarId) : nullptr;
}

// The winner of a finished race as the ending choice sees it: the first car of the result order;
// in a two-player race of the style events, the first of the style ranking.
static void AddEndingSituation(SceneChoiceSituation *s)
{
    s->FreeMemoryPool1 = (uint32_t)bCountFreeMemory(1);
    const RacingCar *first = TheRace != nullptr ? TheRace->GetRacer(0) : nullptr;
    const Car *winner = first != nullptr ? first->TheCar : nullptr;
    // The style ranking replaces the result order outright. If it yields no car, the winner stays
    // unknown rather than falling back to the first finisher.
    if (s->TwoPlayer && s->EventId >= 4174 && s->EventId <= 4179) winner = StyleRankingWinner();
    if (winner == nullptr) return;
    s->WinnerIsLocalHuman = winner->IsLocalHuman();
    for (int i = 0; i < gPlayerCount; i++)
        if (gPlayers[i] != nullptr && gPlayers[i]->car == winner) s->WinnerIsPlayerCar = true;
}

// Can be called until it returns true. The situation is gathered on every call, but it affects the
// outcome only until the slot has a scene.
bool NISDirector::RequestSceneSlot1()
{
    SceneChoiceTables tables = {};
    if (!ReadChoiceTables(&tables) && Slots[1].SceneHash == 0) return false;
    SceneChoiceSituation s = RaceSituation();
    AddEndingSituation(&s);
    return RequestSlotScene(1, tables, s, SCENE_CHOICE_ENDING, RaceDirectionCode());
}

bool NISDirector::IsSceneSlot1Ready() const
{
    const NISSceneSlot &slot = Slots[1];
    // A slot with nothing pending counts as ready, so a race for which no ending was chosen
    // doesn't keep its caller waiting.
    return !slot.Pending || (!IsSceneLoading() && IsSceneLoadFinished(slot.SceneHash));
}

void NISDirector::SkipSceneSlot1ToCountdown()
{
    CAnimScene *scene = Slots[1].SceneId != 0 ? FindScene(Slots[1].SceneId) : nullptr;
    float time;
    if (scene != nullptr && scene->GetEventTime(bStringHash("StartCountdown"), &time)) scene->Seek(time);
}

void NISDirector::EndSceneSlot1WhenDone()
{
    if (Slots[1].SceneId != 0 && IsSceneFinished(Slots[1].SceneId)) StopSceneSlot1();
}

// A marker's place on the ground plan, else the first car's; false with neither.
static bool MarkerOrFirstCarPlace(const TrackMarker *marker, bVector2 *place)
{
    const Car *first = TheWorld != nullptr ? TheWorld->GetCar(0) : nullptr;
    if (marker != nullptr)
        *place = bVector2(marker->X, marker->Y);
    else if (first != nullptr)
        *place = bVector2(first->GetPosition()->x, first->GetPosition()->y);
    // On false the place has not been written, so callers must test the result before using it.
    return marker != nullptr || first != nullptr;
}

static const TrackMarker *StartLineMarker()
{
    return GetTrackMarkerByName(TheRaceParameters.Direction != 0 ? "BackwardStartLine" : "ForwardStartLine", 0);
}

// The place of an event scene: its marker (the dyno's or the start line's) when the track has it,
// else the first car.
static bool EventScenePlace(const NISDirector &d, bVector2 *place)
{
    // When both scenes are requested, the dyno's marker wins.
    const uint32_t markerHash = d.DynoSceneRequested ? d.DynoRequestParameter : d.StartLineRequestParameter;
    return MarkerOrFirstCarPlace(GetTrackMarker(markerHash, 0), place);
}

// Chooses the event scene and moves streaming to its place, but doesn't start the load;
// CheckEventSceneLoaded must be called after it for that. Unlike RequestSlotScene it chooses anew
// each time and overwrites the hash in the slot.
bool NISDirector::PrepareEventScene()
{
    SceneChoiceTables tables = {};
    if (!ReadChoiceTables(&tables)) return false;
    SceneChoiceSituation s = RaceSituation();
    SceneChoice c;
    if (!NISSelector::ChooseScene(tables, s, SCENE_CHOICE_SHOP, RaceDirectionCode(), DynoSceneRequested,
                                  StartLineSceneRequested, &c))
        return false;
    NISSceneSlot &slot = Slots[2];
    slot.SceneHash = c.Hash;
    slot.Param = c.Param;
    slot.ChoiceSource = c.Source;
    slot.ChoiceIndex = c.Index;
    WorldAnimWakeTime = DynoSceneRequested ? 0.0f : 10.0f;
    bVector2 place;
    if (EventScenePlace(*this, &place)) TheTrackStreamer.SetStreamingPosition(0, place);
    return true;
}

// Returns true once the load has been requested, not when it is complete; UpdateEventScene does
// the waiting. With no scene chosen it stays false.
bool NISDirector::CheckEventSceneLoaded()
{
    NISSceneSlot &slot = Slots[2];
    if (slot.SceneHash != 0 && RequestSceneLoad(slot.SceneHash, slot.Param)) slot.Pending = 1;
    return slot.Pending != 0;
}

static const int SCENE_TYPE_SHOP_ENGAGE = 3;
static const int SCENE_TYPE_DAY_EVENT = 4;

bool NISDirector::UpdateEventScene()
{
    NISSceneSlot &slot = Slots[2];
    bool hudShows = true;
    if (slot.Pending && !IsSceneLoading() && IsSceneLoadFinished(slot.SceneHash)) StartSlotSceneWhenLoaded(2);
    if (slot.SceneId == 0 || !IsSceneFinished(slot.SceneId)) return hudShows;
    const CAnimScene *scene = FindScene(slot.SceneId);
    // The type is read before StopEventScene, as the scene must not be used after that. A scene
    // that is already gone gives -1, which matches neither branch.
    const int type = scene != nullptr ? scene->GetType() : -1;
    if (type == SCENE_TYPE_SHOP_ENGAGE)
    {
        StopEventScene();
        gNISDirectorLinks.FinishShopEngageScene();
    }
    else if (type == SCENE_TYPE_DAY_EVENT)
    {
        StopEventScene();
        const Player *p1 = gPlayerCount > 0 ? gPlayers[0] : nullptr;
        if (p1 != nullptr && p1->car != nullptr && p1->car->Driver != nullptr) p1->car->Driver->DetachInput();
        gNISDirectorLinks.CompleteDayEventStep();
    }
    return hudShows;
}

void NISDirector::SkipEventScene()
{
    CAnimScene *scene = Slots[2].SceneId != 0 ? FindScene(Slots[2].SceneId) : nullptr;
    // A skip in the first half second of the scene is ignored.
    if (scene == nullptr || !(scene->Time > 0.5f)) return;
    float time;
    if (scene->GetEventTime(bStringHash("StartCountdown"), &time)) scene->Seek(time);
    if (scene->GetType() != SCENE_TYPE_SHOP_ENGAGE) return;
    gNISDirectorLinks.PushLoadingScreen();
    // Runs straight away, so that if the seek has finished the scene, it is stopped and the shop
    // link called within this same call, behind the loading screen just pushed.
    UpdateEventScene();
}

// A race entered from the front end starts streaming at its start line; free roam and a race
// booted straight from the command line at the first car.
bool NISDirector::GetStreamingStartPosition(bVector2 *out) const
{
    const bool fromFrontEnd = RaceGameMode() != 0 && !gRaceGameFlowLinks.IsSkippingFrontEnd();
    return MarkerOrFirstCarPlace(fromFrontEnd ? StartLineMarker() : nullptr, out);
}

void NISDirector::StreamAroundStartLine()
{
    // A dyno or start-line scene has a place of its own, which PrepareEventScene gives to the
    // streamer; streaming at the start line here would replace it.
    if (DynoSceneRequested || StartLineSceneRequested || FinishSceneRequested || TheRaceParameters.SkipsIntroScene())
        return;
    bVector2 place;
    if (GetStreamingStartPosition(&place)) TheTrackStreamer.SetStreamingPosition(0, place);
}

// Readies the world for the ending: cars are repaired, the players' cameras return to mode 0 and
// streaming moves to where the scene will stand.
void NISDirector::PrepareEnding()
{
    for (int i = 0; TheWorld != nullptr && i < TheWorld->CarCount; i++)
    {
        Car *car = TheWorld->GetCar(i);
        if (car == nullptr || car->Damage == nullptr) continue;
        car->Damage->RepairAll();
        // Damage is switched off after the repair, so that the cars stay whole until the ending
        // shows them.
        car->Damage->SetEnabled(false);
    }
    for (int i = 0; i < gPlayerCount; i++)
        if (gPlayers[i] != nullptr) gPlayers[i]->SetCameraMode(0, false);
    // The ending stands at the finish line of a point-to-point race, else at the start line.
    const TrackMarker *marker = nullptr;
    if (TheRaceParameters.PointToPoint)
        marker = GetTrackMarkerByName(TheRaceParameters.Direction != 0 ? "BackwardFinishLine" : "ForwardFinishLine", 0);
    // A point-to-point track without a finish marker falls back to its start line, and without
    // that marker to the first car.
    if (marker == nullptr) marker = StartLineMarker();
    bVector2 place;
    if (MarkerOrFirstCarPlace(marker, &place)) TheTrackStreamer.SetStreamingPosition(0, place);
}

void NISDirector::PrepareIntroScene() { IntroPrepared = true; }
// The result is dropped, but a refused load isn't lost: the slot keeps its hash, and calling this
// again repeats the request.
void NISDirector::StartIntroSceneLoad() { RequestIntroScene(); }
bool NISDirector::IsLoaderActive() const { return IsSceneLoading(); }
void NISDirector::ServiceLoader() {}
bool NISDirector::HasLoadToStart() const { return false; }
void NISDirector::StartLoad() {}

// Forgets the scene requests of the track being left, whichever arguments come in. The slots are
// not touched, so a scene still loading or playing has to be ended through StopSlot.
void NISDirector::OnTrackSwitch(bool, bool)
{
    FinishSceneRequested = false;
    StartLineSceneRequested = false;
    DynoSceneRequested = false;
    IntroPrepared = false;
}
