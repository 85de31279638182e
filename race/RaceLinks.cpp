/*
 * Gives every race link a harmless function to point at, so the race can call any entry without a
 * null test while its owner has installed nothing. Small static functions ignore their arguments
 * and are shared by entries with the same signature; eight constant tables bind them to the
 * entries by name. The global link groups start as copies of those tables, owners overwrite
 * entries in the globals, and ResetRaceLinks copies the tables back. A member added to a link
 * struct needs an entry here too, since one left out of its table would be null.
 */
#include "race/RaceLinks.h"

// The neutral answers: nothing is active, nothing plays, defaults everywhere.
static void NoName(const char *) {}
static void NoSwitch(const char *, const char *) {}
static bool NotActive(const char *) { return false; }
static void NoText(const char *, const char *, int) {}
static void Nothing() {}
static bool No() { return false; }
// Answers the questions where false would report something as still pending with nobody there to
// finish it: the scene has ended, the sections are ready, the post-race scene is ready.
static bool Yes() { return true; }
static int Zero() { return 0; }
static void NoInt(int) {}
static bool NoKind(int) { return false; }
static uint8_t ZeroByte(int) { return 0; }
static int ZeroOf(int) { return 0; }
// Returns a string rather than null, so the pointer can be read as text; NoScreen below returns
// null because there null itself is the answer.
static const char *NoPlayerName(int) { return ""; }
static void NoStep(int, int, int) {}
// Leaves the 40 bytes of the record unwritten, so the caller has to check the result before
// reading them.
static bool NoHudOptions(int, uint8_t *) { return false; }
static uint8_t NoMapOption(bool) { return 0; }
// Has its own function because Zero would change the fallback: this option defaults to 2, not 0.
static int LookBackDefault() { return 2; }
// Ignores the index or port it is given, so the crash camera and rumble options read as on for
// each of them.
static bool OnFor(int) { return true; }

// The null handle made here comes back to the HUD calls below, which accept it because they never
// touch their arguments. The post-race manager, movers, car sounds, teleporter and render data
// follow the same pattern.
static void *NoHud(const char *, int) { return nullptr; }
static void NoHudCall(void *) {}
static void NoHudFeatures(void *, Player *, uint64_t) {}
static void NoHudUpdate(void *, Player *, Car *) {}
static void *NoPostRace(const CarState *) { return nullptr; }
static void NoRacerLeft(const char *, bool) {}
static void NoDistance(float) {}
static void NoFloat(float) {}

static CameraMover *NoMover(const CameraMoverArgs *) { return nullptr; }
static void NoMoverCall(CameraMover *) {}
// Minus one cannot be mistaken for a mover type numbered from 0 up.
static int NoMoverType(const CameraMover *) { return -1; }
static void NoMoverView(CameraMover *, int) {}
static void NoMoverFlag(CameraMover *, bool) {}
// A missing mover counts as not done, unlike a missing scene, which counts as ended. A caller
// cannot learn from this answer that there is no mover.
static bool MoverNotDone(const CameraMover *) { return false; }
static void *NoTrack(const float *, bool, int, int *status)
{
    // The status is written even when no track is found, so a caller's local variable does not
    // stay unset; a caller that does not want it may pass null.
    if (status != nullptr) *status = 0;
    return nullptr;
}
static const char *NoPackage() { return ""; }
static const char *NoScreen() { return nullptr; }
static void NoCarCall(Car *) {}
// False tells the caller that no block was visited; the stream is left exactly where it was.
static bool NoSnapshot(SnapshotStream *) { return false; }
static void NoStream(SnapshotStream *) {}
static void *NoCarSound(Car *) { return nullptr; }
static void NoSoundCall(void *) {}
static void NoSoundEvent(void *, int, int) {}
static void NoSoundZone(void *, const TriggerSphere *) {}
static float NoPrecipitation(float, float) { return 0.0f; }
// Writes no places and returns 0, so a loop over the returned count reads nothing from the array.
static int NoPlaces(int, TriggerPlace *, int) { return 0; }
static TrafficTeleporter *NoTeleporter() { return nullptr; }
static void NoTeleporterCall(TrafficTeleporter *) {}
static void NoTeleporterStep(TrafficTeleporter *, float) {}
static void NoTeleporterSnapshot(TrafficTeleporter *, SnapshotStream *) {}
static void NoTrafficReset(TrafficTeleporter *, Car *, bool) {}
static float NoAvoidanceRadius(CarController *) { return 0.0f; }
static bool CannotReach(const void *, const Car *, float, float) { return false; }
// The point stays unwritten on false, so it may be used only after a true result.
static bool NoRoutePoint(Car *, bVector3 *) { return false; }
static bool NoStartRoute(Car *, int) { return false; }
static void NoStartLane(Car *, bool) {}
static void *NoRenderData(Car *) { return nullptr; }
static void NoRenderRelease(Car *, void *) {}
static void NoCarEffect(Car *, int, float, int, const bVector3 *) {}

// Designated initialisers have to follow the order in which the struct declares its members, so a
// new link goes in at the same position in both places.
static const RaceFrontEndLinks kNeutralFrontEnd = {
    .PushPackage = NoName, .PopPackage = NoName, .SwitchPackage = NoSwitch, .IsPackageActive = NotActive,
    .SetPackageText = NoText, .PopLoadingScreen = Nothing, .IsLoadingScreenActive = No, .IsFreeRoamFlow = No,
    .IsOnlineFlow = No, .GetOnlineKind = Zero, .GetFrontEndRaceKind = Zero, .IsShowcaseMode = No,
    .RefusesPlayerMenus = No, .IsDialogUp = No, .GetMenuDepth = Zero, .NotifyRaceStart = Nothing, .TakeRaceResults = Nothing,
    .UpdateAfterPause = NoInt, .NotifyFreeRoamBegin = Nothing, .GetManualTransmission = ZeroByte,
    .GetCarOption = ZeroByte, .GetOptionsInt = ZeroOf, .GetPlayerName = NoPlayerName, .GetChaseView = ZeroOf,
    .StepChaseView = NoStep, .GetHudOptions = NoHudOptions, .GetTrackMapOption = NoMapOption,
    .GetLookBackCameraOption = LookBackDefault, .IsCameraEventOptionOn = Yes, .IsCrashCameraOptionOn = OnFor,
    .IsRumbleOptionOn = OnFor, .GetDynoTuningScreen = NoScreen,
};
static const RaceHudLinks kNeutralHud = {
    .CreatePlayerHud = NoHud, .DestroyPlayerHud = NoHudCall, .SetHudFeatures = NoHudFeatures,
    .UpdatePlayerHud = NoHudUpdate, .ClearPlayerFinish = NoHudCall, .CreatePostRaceManager = NoPostRace,
    .ShowPostRace = NoHudCall, .HidePostRace = NoHudCall, .DestroyPostRace = NoHudCall,
    .PrepareServices = Nothing, .ReleaseServices = Nothing, .Refresh = Nothing, .PauseEnded = Nothing,
    .DialogEnded = Nothing, .ShowRacerLeft = NoRacerLeft,
};
static void NoFlag(bool) {}
// The answers have to agree with each other: no scene is playing and the scene has ended, no event
// scene is requested or loaded, and StepEventScene returns false because true would report the
// race as over.
static const RaceSceneLinks kNeutralScene = {
    .StartPreRaceScene = Nothing, .IsScenePlaying = No, .HasSceneEnded = Yes, .StopScene = Nothing,
    .HasEventSceneRequest = NoKind, .PrepareEventScene = NoInt, .IsEventSceneLoaded = NoKind,
    .ClearEventSceneRequest = NoInt, .HasRequestedEventScene = No, .StepEventScene = No,
    .StopEventScene = Nothing, .IsEventScenePlaying = No, .IsIntroScene = No, .IsSlot1SceneOver = Yes,
    .StopSlot1Scene = Nothing, .StartPostRaceSceneLoad = Nothing, .IsPostRaceSceneReady = Yes,
    .StartPostRaceScene = Nothing, .PreRaceCameraStep = Nothing, .Step = Nothing, .ResetCameraDirector = Nothing,
    .OnlinePreRace = Nothing, .OnlineRaceStart = Nothing, .SetCameraPullBack = NoDistance,
    .CreateMover = NoMover, .DestroyMover = NoMoverCall, .GetMoverType = NoMoverType, .PauseMover = NoMoverCall,
    .ResumeMover = NoMoverCall,
    .RefreshMover = NoMoverCall, .SetMoverChaseView = NoMoverView, .SetMoverLookBack = NoMoverFlag,
    .IsMoverDone = MoverNotDone, .FindCameraTrack = NoTrack, .IsCameraEditorActive = No,
    .SetCameraEditor = NoFlag, .ResetCameraEffectInputs = Nothing, .ClearRecentCameraTracks = Nothing, .UpdateWorldAnimations = NoFloat,
    .SnapshotWorldAnimations = NoSnapshot,
};
static const RaceAudioLinks kNeutralAudio = {
    .Pause = NoInt, .Resume = NoInt, .PrepareRace = Nothing, .CarsInPlace = Nothing, .FirstState = NoInt,
    .RaceEndSettings = Nothing, .CameraEventEnded = NoCarCall, .CreateCarSound = NoCarSound,
    .RemoveCarSound = NoSoundCall, .SendCarSoundEvent = NoSoundEvent, .SetCarSoundZone = NoSoundZone,
};
// The lambda for TakeEngageInfo captures nothing, which is what lets it convert to a plain
// function pointer like the named functions.
static const RaceCareerLinks kNeutralCareer = {
    .IsActive = No, .SetMenuFlag = NoFlag, .EnterRaceInProgress = Nothing, .OpenMessageBox = NoInt,
    .CloseMessageBox = Nothing, .OpenStatus = NoInt, .CloseStatus = Nothing,
    .TakeEngageInfo = [](const TrackPathZone *) { return false; }, .RaceQuit = Nothing, .RaceEnded = Nothing,
    .ResetAfterIdle = Nothing, .IsTutorial = No, .GetTutorialPackage = NoPackage, .TutorialAsksTuning = No,
    .TutorialAsksDyno = No, .TutorialAsksCamera = No, .AdvanceTutorial = Nothing,
    .GetTriggerPlaces = NoPlaces,
};
static const RaceGameFlowLinks kNeutralGameFlow = {
    .SwitchTrack = NoInt, .UnloadTrack = Nothing, .IsRacing = No, .IsPaused = No, .IsSkippingFrontEnd = No,
    .IsSkipAllowed = Yes, .PumpLoading = Nothing, .ServiceTrackStreamer = Nothing, .AreSectionsReady = Yes,
    .ResetJoystickTypeHandlers = Nothing, .UnloadPreRaceAnimation = Nothing,
    .SetMinimumFrameRate = NoFloat, .RestoreMinimumFrameTime = Nothing,
};
static const RaceAILinks kNeutralAI = {
    .CreateTrafficTeleporter = NoTeleporter, .DestroyTrafficTeleporter = NoTeleporterCall,
    .UpdateTrafficTeleporter = NoTeleporterStep, .SnapshotTrafficTeleporter = NoTeleporterSnapshot,
    .PlaceTrafficCarOnLane = NoCarCall, .ReportTrafficReset = NoTrafficReset, .RunRouteService = Nothing,
    .CancelRouteService = Nothing,
    .SnapshotTrafficManager = NoStream,
    .RemoveTrafficCar = NoCarCall, .PlaceRaceTrafficCar = NoCarCall, .GetAvoidanceRadius = NoAvoidanceRadius, .CanReachAvoidable = CannotReach,
    .GetGpsRoutePoint = NoRoutePoint, .ResolveStartRoadPosition = NoCarCall, .StartOnRoute = NoStartRoute,
    .FindStartLane = NoStartLane,
};
// RefreshCarSkins borrows NoRenderRelease only because the signatures match; nothing is released.
static const RaceCarRenderLinks kNeutralCarRender = {
    .InitCarRenderServices = Nothing, .ReleaseCarRenderServices = Nothing, .BindCarRender = NoRenderData,
    .ReleaseCarRender = NoRenderRelease, .RefreshCarSkins = NoRenderRelease, .EmitCarEffect = NoCarEffect, .InitPrecipitation = Nothing,
    .GetPrecipitationAt = NoPrecipitation,
};

// These are copies, so installing an entry changes the global alone and the constant tables stay
// intact for a later reset. The tables stand above them because objects in one source file are
// initialised in order of definition.
RaceFrontEndLinks gRaceFrontEndLinks = kNeutralFrontEnd;
RaceHudLinks gRaceHudLinks = kNeutralHud;
RaceSceneLinks gRaceSceneLinks = kNeutralScene;
RaceAudioLinks gRaceAudioLinks = kNeutralAudio;
RaceCareerLinks gRaceCareerLinks = kNeutralCareer;
RaceGameFlowLinks gRaceGameFlowLinks = kNeutralGameFlow;
RaceAILinks gRaceAILinks = kNeutralAI;
RaceCarRenderLinks gRaceCarRenderLinks = kNeutralCarRender;

// Replaces whole groups, so an owner has to install its entries again afterwards. It destroys
// nothing: a HUD, mover or car sound made through an installed entry should be destroyed first,
// because after the reset its destroy call reaches an empty function.
void ResetRaceLinks()
{
    gRaceFrontEndLinks = kNeutralFrontEnd;
    gRaceHudLinks = kNeutralHud;
    gRaceSceneLinks = kNeutralScene;
    gRaceAudioLinks = kNeutralAudio;
    gRaceCareerLinks = kNeutralCareer;
    gRaceGameFlowLinks = kNeutralGameFlow;
    gRaceAILinks = kNeutralAI;
    gRaceCarRenderLinks = kNeutralCarRender;
}
