// The links of the input code to the game's own state.

#include "shell/InputGameLinks.h"

#include "feng/input/FEInput.h"
#include "feng/input/FEPadMap.h"
#include "feng/text/LocalisedText.h"
#include "race/coordinator/RaceCoordinator.h"
#include "race/replay/ReplayManager.h"
#include "race/world/World.h"
#include "render/passes/RenderFrameLinks.h"
#include "shell/GameFlowManager.h"
#include "shell/InstallSettings.h"
#include "shell/UnlockCodes.h"
#include "shell/WindowsLayer.h"
#include "input/InputDevices.h"
#include "input/InputLinks.h"
#include "runstate/FrameClock.h"

static int LinkGameFlowState() { return TheGameFlowManager.State; }
// A null coordinator reads as -1, so a caller can tell "no coordinator" from state 0. The pointer
// is tested at each call because the links outlive any one race.
static int LinkRaceCoordinatorState() { return TheRaceCoordinator ? TheRaceCoordinator->State : -1; }
// The race keeps no state of its own yet: the coordinator's stands for it
// (4 racing, 6 paused, 7 after the race).
static int LinkRaceState() { return TheRaceCoordinator ? TheRaceCoordinator->State : -1; }
static bool LinkReplayPlaying() { return TheReplayManager && TheReplayManager->Playing; }
static bool LinkApplicationActive() { return gWindowActive != 0; }
// Acts as a gate rather than a scale: 1 while a world exists, 0 without one.
static float LinkWorldShakeFactor() { return TheWorld ? 1.0f : 0.0f; }
static uint32_t LinkRealTicks() { return (uint32_t)TheFrameClock.RealTime4000; }
static uint32_t LinkFixedTicks() { return (uint32_t)TheFrameClock.FixedTickCount; }
static int LinkLanguage() { return GetCurrentLanguage(); }
static int LinkTerritory() { return GetTerritory(); }

// Stores functions, not values, so every later call through a link reads the state of that moment.
void InstallInputGameLinks()
{
    gInputLinks.GetGameFlowState = LinkGameFlowState;
    gInputLinks.GetRaceCoordinatorState = LinkRaceCoordinatorState;
    gInputLinks.GetRaceState = LinkRaceState;
    gInputLinks.IsInstantReplayPlaying = LinkReplayPlaying;
    gInputLinks.IsApplicationActive = LinkApplicationActive;
    gInputLinks.GetWorldShakeFactor = LinkWorldShakeFactor;
    gInputLinks.GetRealTimeTicks = LinkRealTicks;
    gInputLinks.GetFixedTicks = LinkFixedTicks;
    gInputLinks.GetLanguage = LinkLanguage;
    gInputLinks.ResetPortPadState = FEngClearPort;
    gUnlockCodeLinks.GetTerritory = LinkTerritory;
    // ApplyTerritory takes no argument, so the territory link goes in first.
    TheUnlockCodeManager.ApplyTerritory();
    gRenderFrameLinks.ServiceFrameInput = ServiceFrameInput;
}

// Installed as a render hook above.
void ServiceFrameInput()
{
    // Closed devices give up their records before new channels are assigned theirs.
    ReleaseClosedDeviceRecords();
    AssignNewChannels();
    SelectInputActionMap();
    // The mouse is polled before the steps below, so they work on this frame's position and
    // buttons.
    TheMouseState.Update();
    // The front end reads the mouse as a 640 x 480 screen, primary and secondary as the system
    // assigns them.
    if (TheMouseState.Device != nullptr)
        FEngSetMouseRecord({(int16_t)TheMouseState.X, (int16_t)TheMouseState.Y, 0,
                            FEngMouseButtons(TheMouseState.LeftHeld, TheMouseState.RightHeld, TheMouseState.Swapped)});
    // Without a mouse device neither the record nor the published state is touched.
    if (TheMouseState.Device != nullptr)
        PublishFrontEndMouse(TheMouseState);
    ShowMouseHelp();
    // Comes last because the scan requests the poll that the next frame reads.
    ScanDevices();
}
