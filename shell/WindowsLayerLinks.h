#pragma once
#include "platform/Window.h"

#include <cstdint>

// What the layer needs of the other subsystems, installed by their owners.
struct WindowsLayerLinks
{
    PlatformWindow (*GetMainWindow)();
    bool (*IsOnline)();
    bool (*IsAudioReady)();
    void (*PauseAudio)();
    void (*ResumeAudio)();
    void (*UpdateAudio)(float dt);
    bool (*IsLoadingScreenActive)();
    void (*SaveRenderOptions)();
    void (*FrontEndCharInput)(int character); // text entry and the unlock codes
    void (*DevConsoleChar)(int character);
    // Action-map choice: whether the player drives now (race coordinator,
    // pause packages, race kind) and the engage dialog's two flags.
    bool (*IsDriving)(bool raceInputBlocked);
    bool (*IsInFrontEnd)();
    void (*GetEngageDialogFlags)(bool *first, bool *second);
    // Mouse help: world time, the help object under a point of the visible
    // front-end packages (its name), showing and hiding the help text.
    float (*GetWorldTime)();
    bool (*FindHelpObjectAt)(float x, float y, char *name, int size);
    void (*ShowHelpText)(uint32_t textKey, int32_t x, int32_t y);
    void (*HideHelp)();
    void (*SuspendPrefetch)();
    void (*ResumePrefetch)();
};
extern WindowsLayerLinks gWindowsLayerLinks;
void ResetWindowsLayerLinks();
