#pragma once
// The program's window and its message queue.
//
// A window is created with a window procedure that receives its messages. The
// queue holds messages posted to a window and the quit message; the main loop
// takes them one at a time (PlatformPeekMessage) and hands each to its window's
// procedure (PlatformDispatchMessage). Once a frame PlatformPollEvents lets the
// backend turn what the system reports into queued messages.
//
// A window is a record without a screen until the OpenGL render device is
// created on it: then it gets an SDL2 window (platform/WindowSdl.h) whose
// events (close, focus, minimise, keys, characters, mouse) become its
// messages. Either way the close message is posted to each window when the
// process receives SIGINT or SIGTERM, or after the number of polled frames
// given by the environment variable VX_EXIT_AFTER_FRAMES, and repeated every
// 60 frames while the window lives (a close may be ignored while a loading
// screen shows).

#include <cstdint>

enum PlatformMessageId : uint32_t
{
    PLATFORM_MSG_NULL = 0,
    PLATFORM_MSG_CLOSE = 1,    // the user asks to close the window
    PLATFORM_MSG_DESTROY = 2,  // sent by PlatformDestroyWindow before the window goes
    PLATFORM_MSG_QUIT = 3,     // posted by PlatformPostQuitMessage; param1 is the exit code
    PLATFORM_MSG_PAINT = 4,
    PLATFORM_MSG_FIRST_USER = 0x400,
};

struct PlatformWindowRecord;
typedef PlatformWindowRecord *PlatformWindow;

typedef int64_t (*PlatformWindowProc)(PlatformWindow window, uint32_t message, uint64_t param1, int64_t param2);

struct PlatformMessage
{
    PlatformWindow Window;  // null for the quit message
    uint32_t Message;
    uint64_t Param1;
    int64_t Param2;
};

// Creates a window of the given class and title; null when it cannot be made.
// Without a procedure the window takes its class's (when the class is
// registered) or the default one.
PlatformWindow PlatformCreateWindow(const char *className, const char *title, int width, int height,
                                    PlatformWindowProc proc);

// Window classes: a name with its style and procedure. Registering a name
// twice, or more than eight names, fails; unregistering fails for a name
// that is not registered or while a window of the class lives. Windows of
// classes never registered can be made too (the program's own window is).
bool PlatformRegisterWindowClass(const char *name, uint32_t style, PlatformWindowProc proc);
bool PlatformUnregisterWindowClass(const char *name);
bool PlatformIsWindowClassRegistered(const char *name);

// The live window of a class (with that title too, when one is given), or null.
PlatformWindow PlatformFindWindow(const char *className, const char *title);

// Sends PLATFORM_MSG_DESTROY to the window's procedure, drops its queued
// messages and frees it. A null window is ignored.
void PlatformDestroyWindow(PlatformWindow window);

// Lets the backend queue the messages of what happened since the last call;
// called once a frame before the queue is read.
void PlatformPollEvents();

// Copies the next queued message into out; with remove it is taken off the
// queue. False when the queue is empty.
bool PlatformPeekMessage(PlatformMessage *out, bool remove);

// Hands a message to its window's procedure; returns the procedure's result
// (0 for messages without a live window).
int64_t PlatformDispatchMessage(const PlatformMessage *message);

// Queues a message for a window; false when the queue is full or the window is null.
bool PlatformPostMessage(PlatformWindow window, uint32_t message, uint64_t param1, int64_t param2);

// Queues the quit message (once; later calls while it waits are ignored).
void PlatformPostQuitMessage(int exitCode);

// The default handling of a message: nothing, result 0.
int64_t PlatformDefaultWindowProc(PlatformWindow window, uint32_t message, uint64_t param1, int64_t param2);

// Shows or hides the mouse cursor (over SDL windows; nothing to show without).
void PlatformShowCursor(bool show);

// Frames polled since the process started (PlatformPollEvents calls).
uint32_t PlatformPolledFrames();

// Whether the frame count given by VX_EXIT_AFTER_FRAMES was reached (the
// windows were asked to close for it).
bool PlatformFrameLimitReached();

// Whether a window the OpenGL device is created on appears on a screen: a
// display is named (DISPLAY or WAYLAND_DISPLAY) and SDL_VIDEODRIVER asks for
// no driver that draws off screen ("offscreen" or "dummy"). Otherwise the
// window draws off screen, the same frames, seen only in screenshots.
bool PlatformHasScreen();
