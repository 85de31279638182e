#pragma once
// The frame render: once a frame from the main loop it sets up the 22 views,
// draws the 2D pass under the world, the world pass, the post-processing and
// the 2D pass over the world between BeginScene and EndScene, presents, and
// keeps the device alive across losses. It also owns the view mode (which
// player, mirror, reflection and headlight views are live), each view's
// matrices and frustum planes, the headlight projector and the six
// environment-cube face cameras.
#include "base/bMatrix.h"
#include "base/bVector.h"

struct eView;
struct eVisibilityEntry;

enum
{
    VIEW_MODE_NONE = 0,
    VIEW_MODE_PLAYER = 1,
    VIEW_MODE_PLAYER_MIRROR = 2,
    VIEW_MODE_SPLIT = 3,
    MAX_VISIBILITY_VIEWS = 16,
    VIEW1_FAR_PLANE = 15000,
};

// The whole frame. The input layer's end-of-frame work (gRenderFrameLinks) runs last.
void eRenderFrame();
// The frame's parts: everything before the scene, and the scene between
// BeginScene and EndScene (the frame runs the latter only on a usable device).
void ePrepareFrame();
void eDrawFrameScene();
// Frames rendered so far.
int eGetRenderedFrameCount();

// The stored view mode from the views' movers (views/eViewMode.cpp keeps it).
void eComputeViewMode();
int eGetViewMode();
void eSetViewMode(int mode);
void eUpdateViewMode();
// The mode the current frame switches its views by.
int eGetFrameViewMode();

// Cameras and targets of views 0, 1, 2, 3, 4 and 9; of views 16 to 21 and their list.
void eSetupViews();
void eSetupCubeViews();
eView **eGetCubeViewList();

void eUpdateHeadlightView(eView *view);
// Places the six cube-face cameras around the car (the cube centre) as seen from the eye,
// and switches the faces of this frame's schedule on.
void eUpdateEnvironmentCubeViews(eView **views, const bVector3 &eye, const bVector3 &centre);
// The frame the cube faces turn with (read by the car renderer).
const bMatrix4 &eGetEnvironmentFrame();

// The views whose sections are drawn this frame, with their detail flags; the count.
int eAddVisibilityViews(eVisibilityEntry *list);
// This frame's entry of a view, null when the view is not in the list.
const eVisibilityEntry *eFindVisibilityEntry(int view);
void eSetVisibilityEntryView(eView *view, eVisibilityEntry *entry);

// The depth-of-field state of the frame.
bool eIsDepthOfFieldOn();
bool eIsDepthFocusKnown();
// Reads the focus of player 1's camera and sets the depth-of-field parameters.
void eUpdateDepthOfField();
