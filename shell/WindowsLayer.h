#pragma once
// The Windows layer: the "GameFrame" window's message handling, the message
// step at the end of every frame, the keyboard action-map choice, the mouse
// as a 640 x 480 pointer, the front end's mouse-over help, and a few system
// queries (screen sizes, text-entry characters, processor clock).

#include "platform/Input.h"
#include "platform/Window.h"
#include "render/engine/RenderOptions.h"
#include "shell/WindowsLayerLinks.h"

#include <cstdint>

struct FEObject;

// Non-zero while the window is not minimised and the application is active.
extern int32_t gWindowActive;

struct WindowKeyState
{
    uint8_t ControlHeld;
    uint8_t LastCharacter;
    uint8_t ScreenshotRequest;  // set by F12; the frame render takes it
};
extern WindowKeyState gWindowKeys;

// A development value stepped with Home, End, Left and Right (nothing
// enables it in the shipped game).
struct DevValueStepper
{
    int32_t Value;
    int32_t Maximum;
    int32_t PageStep;
    int32_t Enabled;
};
extern DevValueStepper gDevValueStepper;

// A typed character for the front end: the open text entry when it takes keys, else the quit
// key; the unlock codes hear it either way. The joystick pump hands recorded characters here.
void DeliverFrontEndCharacter(int character);

extern int32_t gLastActionMapSelection;  // 1 to 4
extern uint8_t gRaceInputBlocked;        // set by the dyno and tuning screens

struct MouseState
{
    InputDevice *Device;
    int32_t X, Y;              // in a virtual 640 x 480 screen
    int32_t PreviousX, PreviousY;
    int32_t DeltaX, DeltaY;
    int32_t WheelDelta;
    uint8_t LeftHeld, LeftPressed, LeftReleased;
    uint8_t RightHeld, RightPressed, RightReleased;
    uint8_t MiddleHeld, MiddlePressed, MiddleReleased;
    uint8_t Swapped;

    MouseState();
    // Opens the system mouse (the render start-up does it with the window).
    bool Open();
    void Close();
    // One poll of the mouse device.
    void Update();
    void UpdatePosition();
    bool HasActivity() const;
};
extern MouseState TheMouseState;
// Hands one frame of the mouse to the front end's mouse record (position, wheel, buttons held
// and pressed, and whether anything changed); the next front-end tick announces the news.
void PublishFrontEndMouse(const MouseState &m);

// The window procedure of "GameFrame".
int64_t WindowsLayerProc(PlatformWindow window, uint32_t message, uint64_t param1, int64_t param2);
// One message step at the end of a frame; returns the message's first
// parameter.
int64_t WindowsLayerPumpMessages();
// One step of the window inside a wait of the network layer (its linger):
// handles one waiting message and never waits for one, so the wait keeps its
// own time bound whether or not the game counts as online.
void PumpMessagesOnce();
// Once a frame from the frame render: chooses the keyboard's action map.
void SelectInputActionMap();
// Once a frame from the frame render while a help package is set.
void ShowMouseHelp();
void SetMouseHelpPackage(const char *package);
// Where the PC help text of the given size goes for a mouse at (x, y) of the
// 640 x 480 screen, in screen-centred coordinates: just right of and above
// the pointer, pushed back inside the right and bottom edges, never above
// the top.
void PositionPCHelpText(int32_t x, int32_t y, float width, float height, float *left, float *top);
// The front end's PC help text object, which ShowPCHelpText labels and places (null: none).
void SetPCHelpTextObject(FEObject *object);
// Shows the help text with the given language label at the mouse position (x, y) of the
// 640 x 480 screen, placed by PositionPCHelpText. The default of the ShowHelpText link.
void ShowPCHelpText(int32_t x, int32_t y, uint32_t label);

// IsWindows9x comes with the render options (render/engine/RenderOptions.h).
bool GetScreenSize(int index, int32_t *width, int32_t *height);
bool IsTextEntryCharacter(int character);
// The processor clock measured over the given milliseconds; 0 milliseconds
// returns the last measurement (0 when none).
int64_t GetCpuClockMHz(uint32_t milliseconds);
void SetPrefetchThreadRunning(bool running);
void StepDevValue(int32_t amount);
