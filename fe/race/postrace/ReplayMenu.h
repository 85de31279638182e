#pragma once
// The replay menu ("UI_ReplayControl.fng"): watches the race just driven again. It only picks the
// recording's snapshots to jump to (the first instant replay and the lap snapshots), sets the
// replay manager's pause and slow-motion flags and asks the race coordinator for its state changes;
// the replay manager and the coordinator do the replaying. The post-race menu opens it and names
// the package it returns to.
#include <cstdint>

#include "feng/screens/MenuScreen.h"

#define REPLAY_MENU_PACKAGE "UI_ReplayControl.fng"

struct SnapshotStream;

enum
{
    REPLAY_MAX_JUMP_POINTS = 32,
};

enum : uint32_t
{
    REPLAY_LOADING_OBJECT = 0xA9723345u,
    REPLAY_HIDE_CONTROLS = 0xD97360E9u,
    REPLAY_AUDIO_PAUSE_REASON = 0xFFFFFFFFu,
};

// The buttons a mouse click reaches, in the order they are tested under the pointer.
enum ReplayMouseButton
{
    REPLAY_MOUSE_SKIP_BACK,
    REPLAY_MOUSE_SLOW,
    REPLAY_MOUSE_SKIP_FORWARD,
    REPLAY_MOUSE_CAMERA,
    REPLAY_MOUSE_EXIT,
    REPLAY_MOUSE_HIDE,
    REPLAY_MOUSE_BUTTONS,
};

// The objects of those buttons.
extern const char *const gReplayMouseObjects[REPLAY_MOUSE_BUTTONS];

// A place of the recording the menu can jump to.
struct ReplayJumpPoint
{
    float Time;                // seconds
    SnapshotStream *Snapshot;
};

// A snapshot as the menu sees it: its name and its time in seconds.
struct ReplaySnapshotEntry
{
    const char *Name;
    float Time;
    SnapshotStream *Snapshot;
};

// The jump points of a recording's snapshots, in their order: the first "INSTANT_REPLAY" and the
// "LAP_SNAPSHOT"s, without a lap snapshot of the last 20 s once a point is kept. Returns the count.
int ReplayBuildJumpPoints(const ReplaySnapshotEntry *snapshots, int count, float end, ReplayJumpPoint *out,
                          int max);
// Skip back: the latest point more than 1 s before now, else the first; -1 without points.
int ReplaySkipBack(const ReplayJumpPoint *points, int count, float now);
// Skip forward: the first point after now; -1 when none.
int ReplaySkipForward(const ReplayJumpPoint *points, int count, float now);
// The part of the recording played at a time (0..1); a recording of no duration is at its start.
float ReplayProgress(float time, float start, float duration);
// The left edge of a time marker on the scroll bar.
float ReplayMarkerX(float time, float start, float duration, float barWidth, float barLeft, float markerWidth);

// The button a click acts on: the first under the pointer; the hide button only while the mouse is
// not held from an earlier click. -1: none.
int ReplayMouseTarget(const bool under[REPLAY_MOUSE_BUTTONS], bool mouseHeld);
// The pad message a clicked button stands for.
uint32_t ReplayMouseMessage(int button);

class ReplayMenu : public MenuScreen
{
  public:
    explicit ReplayMenu(const FEScreenCreateData *data);
    ~ReplayMenu() override;
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;

    void JumpTo(SnapshotStream *snapshot, float time);
    void Update();
    void Exit();
    void LeaveReplay();
    // The playing time: the pending target's, else the replay clock's.
    float CurrentTime() const;

    ReplayJumpPoint Points[REPLAY_MAX_JUMP_POINTS];
    int32_t PointCount = 0;
    SnapshotStream *Target = nullptr;
    float TargetTime = 0.0f;
    uint8_t LoadRequested = 0;
    float JumpRequestTime = 0.0f;
    uint8_t FirstJump = 1;
    uint8_t FromRace = 0;
    uint8_t Exiting = 0;
    uint8_t Opening = 1;
    uint8_t Left = 0;
    float Start = 0.0f;
    float Duration = 0.0f;
    float BarWidth = 0.0f;
    float BarLeft = 0.0f;
    uint8_t ControlsHidden = 0;
    uint8_t ControlsHiddenBefore = 0;
    uint8_t HelpBarWasShown = 0;
    uint8_t MouseHeld = 0;    // a click hid or showed the controls and the button is still down
    int32_t PlayedFrames = 0;     // world frames played back in the replay state
    int32_t LastPlayedFrame = -1;

  private:
    void MouseClick();
};

MenuScreen *CreateReplayMenu(const FEScreenCreateData *data);

// Once a frame from the main loop while the menu exists.
void ReplayUpdate();
// Leaves the replay; nothing without a menu.
void ReplayExit();
bool IsReplayMenuActive();
void SetReplayReturnPackage(const char *package);
const char *GetReplayReturnPackage();
// The replay menu's entries of the replay manager's links: the menu returns to the present.
void InstallReplayMenuLinks();
