#include "shell/RaceScreenLinks.h"

#include "anim/NISDirector.h"
#include "anim/SceneDirector.h"
#include "audio/AudioRaceLinks.h"
#include "fe/career/CareerEncounters.h"
#include "fe/career/CareerControllerLinks.h"
#include "fe/career/CareerRaceLinks.h"
#include "fe/career/CareerSaveData.h"
#include "fe/race/launch/CareerEventLaunch.h"
#include "fe/race/launch/RaceLaunch.h"
#include "race/coordinator/RaceCoordinator.h"
#include "race/rules/RaceParameters.h"
#include "fe/career/screens/InGameCareerScreens.h"
#include "feng/FEDatabase.h"
#include "feng/FEngine.h"
#include "fe/hud/HudRaceLinks.h"
#include "fe/hud/owner/FEngHUD.h"
#include "fe/hud/HudStyleDisplay.h"
#include "fe/race/postrace/PostRaceLinks.h"
#include "fe/shell/LoadingScreen.h"
#include "race/RaceLinks.h"
#include "race/style/RaceStyleLinks.h"
#include "shell/GameFlowManager.h"
#include "input/JoystickPort.h"
#include "runstate/JoylogConfig.h"
#include "world/sections/TrackStreamer.h"

static void PushPackage(const char *name) { FEngPushPackageWithJoy(name, nullptr); }
static void PopPackage(const char *name) { FEngPopPackageWithJoy(name); }

static void SwitchPackage(const char *from, const char *to)
{
    FEngPopPackageWithJoy(from);
    FEngPushPackageWithJoy(to, nullptr);
}

static bool IsOnlineFlow()
{
    return TheFEDatabase.GameMode == GAME_MODE_ONLINE || TheFEDatabase.GameMode == GAME_MODE_ONLINE_LOBBY;
}

// The exits of a race run as game-flow steps after the coordinator's dispatch.
// Exit 16 from career free roam is the engage dialog's race: the career's next-event launch sets
// the engaged event's race up once free roam's cars are gone (they read their drivers' records to
// the end), so that the switch loads the event's track instead of free roam's again.
static const CareerEventRecord *sNextCareerEvent;

static void SwitchTrack(int reason)
{
    const CareerEventRecord *engaged = TheCareerSaveData.EngagedEvent;
    sNextCareerEvent = reason == RCMSG_EXIT_16 && TheFEDatabase.IsCareerMode() &&
                               TheRaceParameters.GameMode == RACE_MODE_FREE_ROAM
                           ? engaged
                           : nullptr;
    TheGameFlowManager.BeginSwitchTrack();
}

// In the career's world a track switch without an event to race (the explore after a career
// race) goes back to free roam, where the career keeps the player's place; elsewhere the race
// parameters' event is loaded again.
void LaunchNextCareerEvent()
{
    if (sNextCareerEvent != nullptr)
        SetUpEngagedCareerRace(sNextCareerEvent);
    else if (TheFEDatabase.GameMode == GAME_MODE_CAREER && TheRaceParameters.PerformanceTuning == 0)
        RelaunchTestTrack();
    sNextCareerEvent = nullptr;
}
static void UnloadTrack() { TheGameFlowManager.BeginUnloadTrack(); }

void InstallRaceScreenLinks()
{
    RaceFrontEndLinks &fe = gRaceFrontEndLinks;
    fe.PushPackage = PushPackage;
    fe.PopPackage = PopPackage;
    fe.SwitchPackage = SwitchPackage;
    fe.IsPackageActive = FEngIsPackageActive;
    fe.PopLoadingScreen = PopLoadingScreen;
    fe.IsLoadingScreenActive = IsLoadingScreenActive;
    fe.IsFreeRoamFlow = [] { return TheFEDatabase.IsFreeRoamMode(); };
    fe.IsOnlineFlow = IsOnlineFlow;
    // The chase view of the player's drive camera in the profile, and its step.
    fe.GetChaseView = [](int index) { return TheFEDatabase.GetPlayerChaseView(index); };
    fe.StepChaseView = [](int index, int direction, int last) {
        TheFEDatabase.StepPlayerChaseView(index, direction, last);
    };

    RaceGameFlowLinks &flow = gRaceGameFlowLinks;
    flow.SwitchTrack = SwitchTrack;
    flow.UnloadTrack = UnloadTrack;
    flow.IsRacing = [] { return TheGameFlowManager.State == GAMEFLOW_STATE_RACING; };
    flow.IsPaused = [] { return TheGameFlowManager.IsGamePaused(); };
    flow.IsSkippingFrontEnd = [] { return TheJoylogConfig.BootToRace != 0; };
    flow.ResetJoystickTypeHandlers = ReinstallJoystickTypeHandlers;

    InstallHudRaceLinks();
    InstallPostRaceLinks();
    InstallHudStyleDisplayLinks();
    InstallRaceStyleLinks();
    InstallAnimRaceLinks();
    // A skipped shop scene goes back to the shop's screens behind the loading screen.
    gNISDirectorLinks.PushLoadingScreen = [] { PushLoadingScreen(); };
    InstallAudioRaceLinks();
    InstallCareerRaceLinks();
    InstallInGameCareerLinks();
    InstallCareerControllerLinks();
    gCareerHudLinks.ShowInvitationPopup = HUDShowPopup9;
}
