#pragma once
// The in-game camera editor (a development tool): a state machine driven from
// the pad on port 1 that edits camera tracks through the camera database. It
// runs before the world step, so its input is recorded with the run.
#include <cstdint>

struct CameraEditor
{
    // Per-frame update at the frame's time step; does nothing while closed.
    static void Update();
    static void Update(float dt);
    static void Open();
    static void Close();
    static bool IsOpen();
    // Leaves the old state and enters the new one (states 0..15).
    static void SetState(int state);
    // A pad event on port 1: value 0 is a release.
    static void OnEvent(int port, int event, int value);
};

// The editor is asked open (the debug-camera cycle sets it), and is open this frame.
extern int32_t gCameraEditorOpen;
extern int32_t gCameraEditorActive;
// The scrub speed factor (1..20, 3 at start) and which end a copy takes.
extern float gCameraShuttleSpeed;
extern int32_t gCameraCopyEnd;
// The stick curve: 0 within 16 of the centre, 0.1 at 48, 0.3 at 80, full from 112.
float EditorStickCurve(float x);
float EditorStick(int event);
void CameraEditorEventCallback(int port, int event, int value, void *argument);
