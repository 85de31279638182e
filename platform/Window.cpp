/*
 * Keeps windows, their classes and a message queue in fixed static arrays, so creating or posting
 * allocates nothing here and simply fails when an array is full. PlatformPollEvents runs once per
 * frame and puts close requests on the queue; PlatformPeekMessage takes messages off in order, and
 * PlatformDispatchMessage passes each to the procedure stored in its window. Termination signals
 * and the frame limit only set state that the next poll turns into messages. The arrays and
 * counters have no lock, so calls must not overlap between threads.
 */
#include "platform/Window.h"
#include "platform/Process.h"
#include "platform/WindowInput.h"
#include "platform/WindowSdl.h"

#include <csignal>
#include <cstdlib>
#include <cstring>

// A window handle is the address of one of these slots, so a window made later in the same slot
// has the same handle value.
struct PlatformWindowRecord
{
    char ClassName[32];
    char Title[64];
    int Width;
    int Height;
    PlatformWindowProc Proc;
    bool Live;
};

enum
{
    kMaxClasses = 8,
    kMaxWindows = 4,
    kQueueSize = 64,
    kCloseRepeatFrames = 60,
};

struct WindowClassRecord
{
    char Name[32];
    uint32_t Style;
    PlatformWindowProc Proc;
    bool Registered;
};

static WindowClassRecord sClasses[kMaxClasses];
static PlatformWindowRecord sWindows[kMaxWindows];
static PlatformMessage sQueue[kQueueSize];
// Ring buffer: the oldest message is at sQueueHead and the next free place is (sQueueHead +
// sQueueCount) % kQueueSize. With head 60 and count 10, the next message goes to slot 70 % 64 = 6.
static int sQueueHead;
static int sQueueCount;
static bool sQuitQueued;

static uint32_t sPolledFrames;
static bool sExitFramesRead;
static long sExitAfterFrames;       // 0: no scripted close
// 0 means no close was posted yet; polls count from 1, so it is never mistaken for a real frame
// until the counter wraps.
static uint32_t sLastCloseFrame;
// Stays set once raised, which is what keeps the close repeating.
static bool sCloseDue;
static bool sFrameLimitReached;

static volatile std::sig_atomic_t sSignalCount;
static bool sSignalsInstalled;

// The first signal asks the windows to close; a second one while that is under
// way restores the default action so that a third ends the process at once.
static void OnTerminateSignal(int signal)
{
    sSignalCount = sSignalCount + 1;
    PlatformNoteTerminationRequest();
    if (sSignalCount >= 2) std::signal(signal, SIG_DFL);
}

static void InstallSignalHandlers()
{
    if (sSignalsInstalled) return;
    sSignalsInstalled = true;
    std::signal(SIGINT, OnTerminateSignal);
    std::signal(SIGTERM, OnTerminateSignal);
}

static void ReadExitAfterFrames()
{
    if (sExitFramesRead) return;
    sExitFramesRead = true;
    const char *value = std::getenv("VX_EXIT_AFTER_FRAMES");
    if (value == nullptr || value[0] == '\0') return;
    char *end = nullptr;
    long frames = std::strtol(value, &end, 10);
    // The whole value must be a positive number: "120" is taken, while "120x" stops at the x and
    // leaves the limit off.
    if (end != value && *end == '\0' && frames > 0) sExitAfterFrames = frames;
}

static bool Enqueue(PlatformWindow window, uint32_t message, uint64_t param1, int64_t param2)
{
    if (sQueueCount >= kQueueSize) return false;
    PlatformMessage &m = sQueue[(sQueueHead + sQueueCount) % kQueueSize];
    m.Window = window;
    m.Message = message;
    m.Param1 = param1;
    m.Param2 = param2;
    sQueueCount++;
    return true;
}

static WindowClassRecord *FindClass(const char *name)
{
    // Only the 31 characters a record can hold are compared, so longer names that agree that far
    // count as the same class.
    for (WindowClassRecord &c : sClasses)
        if (c.Registered && name && std::strncmp(c.Name, name, sizeof(c.Name) - 1) == 0) return &c;
    return nullptr;
}

bool PlatformRegisterWindowClass(const char *name, uint32_t style, PlatformWindowProc proc)
{
    if (name == nullptr || name[0] == '\0' || FindClass(name)) return false;
    for (WindowClassRecord &c : sClasses)
    {
        if (c.Registered) continue;
        std::memset(&c, 0, sizeof(c));
        std::strncpy(c.Name, name, sizeof(c.Name) - 1);
        c.Style = style;
        c.Proc = proc ? proc : PlatformDefaultWindowProc;
        c.Registered = true;
        return true;
    }
    return false;
}

bool PlatformUnregisterWindowClass(const char *name)
{
    WindowClassRecord *c = FindClass(name);
    if (c == nullptr || PlatformFindWindow(name, nullptr) != nullptr) return false;
    c->Registered = false;
    return true;
}

bool PlatformIsWindowClassRegistered(const char *name) { return FindClass(name) != nullptr; }

PlatformWindow PlatformFindWindow(const char *className, const char *title)
{
    for (PlatformWindowRecord &w : sWindows)
    {
        if (!w.Live || className == nullptr || std::strncmp(w.ClassName, className, sizeof(w.ClassName) - 1) != 0)
            continue;
        if (title == nullptr || std::strncmp(w.Title, title, sizeof(w.Title) - 1) == 0) return &w;
    }
    return nullptr;
}

PlatformWindow PlatformCreateWindow(const char *className, const char *title, int width, int height,
                                    PlatformWindowProc proc)
{
    if (proc == nullptr)
    {
        const WindowClassRecord *c = FindClass(className);
        if (c) proc = c->Proc;
    }
    for (int i = 0; i < kMaxWindows; i++)
    {
        PlatformWindowRecord &w = sWindows[i];
        if (w.Live) continue;
        std::memset(&w, 0, sizeof(w));
        std::strncpy(w.ClassName, className ? className : "", sizeof(w.ClassName) - 1);
        std::strncpy(w.Title, title ? title : "", sizeof(w.Title) - 1);
        w.Width = width;
        w.Height = height;
        w.Proc = proc ? proc : PlatformDefaultWindowProc;
        w.Live = true;
        // Done only once a window exists; until then SIGINT and SIGTERM keep the action they had.
        InstallSignalHandlers();
        ReadExitAfterFrames();
        return &w;
    }
    return nullptr;
}

void PlatformDestroyWindow(PlatformWindow window)
{
    if (window == nullptr || !window->Live) return;
    // Called directly, not queued, while the window is still live; anything the procedure posts to
    // it here is dropped by the loop below.
    window->Proc(window, PLATFORM_MSG_DESTROY, 0, 0);
    // Drop what was still queued for it, keeping the order of the rest.
    int kept = 0;
    // Compacts in place: kept never passes i, so no unread message is overwritten. Destroying A
    // with A, B, A, C queued leaves B, C. A quit message has a null window and survives.
    for (int i = 0; i < sQueueCount; i++)
    {
        PlatformMessage m = sQueue[(sQueueHead + i) % kQueueSize];
        if (m.Window == window) continue;
        sQueue[(sQueueHead + kept) % kQueueSize] = m;
        kept++;
    }
    sQueueCount = kept;
    // The slot is reused by the next window made: its focus, size and capture
    // state must not carry over.
    PlatformForgetWindowInput(window);
    PlatformSdlForgetWindow(window);
    window->Live = false;
}

void PlatformPollEvents()
{
    PlatformSdlPollEvents();
    sPolledFrames++;
    ReadExitAfterFrames();
    if (sSignalCount > 0) sCloseDue = true;
    if (sExitAfterFrames > 0 && sPolledFrames >= (uint32_t)sExitAfterFrames) sCloseDue = sFrameLimitReached = true;
    if (!sCloseDue) return;
    // With a limit of 100 the close goes out at frames 100, 160, 220 and so on. The unsigned
    // difference stays right when the counter wraps.
    if (sLastCloseFrame != 0 && sPolledFrames - sLastCloseFrame < kCloseRepeatFrames) return;
    sLastCloseFrame = sPolledFrames;
    for (int i = 0; i < kMaxWindows; i++)
        if (sWindows[i].Live) Enqueue(&sWindows[i], PLATFORM_MSG_CLOSE, 0, 0);
}

bool PlatformPeekMessage(PlatformMessage *out, bool remove)
{
    if (sQueueCount == 0) return false;
    if (out != nullptr) *out = sQueue[sQueueHead];
    if (remove)
    {
        // Lets PlatformPostQuitMessage queue a new quit once this one is taken.
        if (sQueue[sQueueHead].Message == PLATFORM_MSG_QUIT) sQuitQueued = false;
        sQueueHead = (sQueueHead + 1) % kQueueSize;
        sQueueCount--;
    }
    return true;
}

int64_t PlatformDispatchMessage(const PlatformMessage *message)
{
    // The quit message has no window and ends here with 0, so the loop must recognise it from the
    // peeked message.
    if (message == nullptr || message->Window == nullptr || !message->Window->Live) return 0;
    return message->Window->Proc(message->Window, message->Message, message->Param1, message->Param2);
}

bool PlatformPostMessage(PlatformWindow window, uint32_t message, uint64_t param1, int64_t param2)
{
    if (window == nullptr || !window->Live) return false;
    return Enqueue(window, message, param1, param2);
}

void PlatformPostQuitMessage(int exitCode)
{
    if (sQuitQueued) return;
    // Stays false when the queue is full, so a later call can try again. The exit code is
    // sign-extended: -1 is stored as all ones and converts back to -1.
    sQuitQueued = Enqueue(nullptr, PLATFORM_MSG_QUIT, (uint64_t)(int64_t)exitCode, 0);
}

int64_t PlatformDefaultWindowProc(PlatformWindow, uint32_t, uint64_t, int64_t) { return 0; }

void PlatformShowCursor(bool show) { PlatformSdlShowCursor(show); }

const char *PlatformWindowTitle(PlatformWindow window) { return window ? window->Title : ""; }

uint32_t PlatformPolledFrames() { return sPolledFrames; }

bool PlatformFrameLimitReached() { return sFrameLimitReached; }
