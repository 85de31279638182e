/*
 * Supplies the garage's camera views and turns orbit input into camera movement. Set 0 of the
 * views is written out as a table; set 1 is derived from it on first use by widening its rows and
 * overriding a few. FindGarageCameraView leads from a view id, and for vinyls from the part's kit
 * number, to one of these rows. GarageOrbitControl receives joystick events between Init and
 * Shutdown, keeps the latest yaw and pitch speeds, and passes changes on to its camera mover when
 * Apply is called.
 */
#include "fe/garage/GarageCamera.h"

#include "anim/cameras/CameraMovers.h"
#include "carrender/CarRenderShowcaseLinks.h"
#include "cars/parts/CarPart.h"
#include "input/JoystickEvent.h"
#include "input/JoystickPort.h"
#include "render/passes/RenderFrame.h"

#include <cmath>

GarageCameraIdle gGarageCameraIdle = {0, 0.0, 0.0, 0, GARAGE_CAMERA_ROWS - 1, eGetRenderedFrameCount};

namespace
{
// Set 0, row by row: the values of the telling rows are the design's, the others this garage's own.
#define ROW(label, id, spin, steer, fov, lx, ly, lz, ex, ey, ez) \
    {0, label, id, spin, steer, fov, {lx, ly, lz}, {ex, ey, ez}, {0.0f, 0.0f}, 20.0f}
// Differs from ROW only in the leading 1. Both macros fix the last two members, so a row that
// needs another final value than 20 is written out in full, as the front bumper is with 170.
#define CYCLE(label, id, spin, steer, fov, lx, ly, lz, ex, ey, ez) \
    {1, label, id, spin, steer, fov, {lx, ly, lz}, {ex, ey, ez}, {0.0f, 0.0f}, 20.0f}
// GetGarageCameraRow hands out rows by position, and the search by id stops at the first match, so
// keep the order and use each id once. GARAGE_CAMERA_ROWS must equal the number of rows: if it
// were larger, the rest would be zeroed and view id 0 would find one of them.
const GarageCameraView kSet0[GARAGE_CAMERA_ROWS] = {
    ROW("Front Brake           ", 27, 322.76f, 26.0f, 15.0f, 0.6f, 4.482f, 0.599f, -0.06f, -4.0f, 1.299f),
    {0, "Front Bumper          ", 1, 270.0f, 0.0f, 28.0f, {0.0f, 4.2f, 0.6f}, {0.0f, -4.0f, 1.2f}, {0.0f, 0.0f}, 170.0f},
    ROW("Rear Bumper           ", 2, 90.0f, 0.0f, 28.0f, 0.0f, 4.2f, 0.7f, 0.0f, -4.0f, 1.3f),
    ROW("Skirt                 ", 11, 0.0f, 10.0f, 30.0f, 0.0f, 4.4f, 0.5f, 0.0f, -4.0f, 1.0f),
    ROW("Spoiler               ", 12, 120.0f, 0.0f, 24.0f, 0.0f, 4.6f, 1.3f, 0.0f, -4.0f, 2.6f),
    ROW("Wide Body             ", 6, 320.0f, 16.0f, 34.0f, 0.0f, 4.2f, 0.8f, 0.0f, -4.0f, 1.6f),
    ROW("Hood                  ", 9, 285.0f, 10.0f, 24.0f, 0.0f, 4.0f, 1.0f, 0.0f, -4.0f, 3.0f),
    ROW("Roof                  ", 7, 330.0f, 0.0f, 26.0f, 0.0f, 4.6f, 1.4f, 0.0f, -4.0f, 4.2f),
    ROW("Front Wheel           ", 29, 330.0f, 28.0f, 16.0f, 0.5f, 4.4f, 0.5f, 0.0f, -4.0f, 1.1f),
    ROW("Engine                ", 13, 254.811f, 22.0f, 21.0f, -0.196f, 4.161f, 1.222f, 0.0f, -4.0f, 3.099f),
    ROW("Exhaust               ", 16, 110.0f, 0.0f, 18.0f, 0.3f, 4.6f, 0.5f, 0.0f, -4.0f, 1.0f),
    ROW("Audio                 ", 34, 90.0f, 1.0f, 20.0f, 0.0f, 4.482f, 0.899f, -0.06f, -2.0f, 3.999f),
    ROW("Neon                  ", 154, 300.0f, 0.0f, 34.0f, 0.0f, 4.2f, 0.3f, 0.0f, -4.0f, 0.8f),
    ROW("Neon Engine           ", 155, 254.811f, 22.0f, 21.0f, -0.196f, 4.161f, 1.222f, 0.0f, -4.0f, 3.099f),
    ROW("Neon Cabin            ", 156, 0.0f, 0.0f, 28.0f, 0.0f, 4.4f, 1.0f, 0.0f, -4.0f, 1.8f),
    ROW("Neon Trunk            ", 157, 100.0f, 0.0f, 24.0f, 0.0f, 4.4f, 1.0f, 0.0f, -4.0f, 2.8f),
    ROW("Window Tint           ", 153, 340.0f, 0.0f, 26.0f, 0.0f, 4.4f, 1.1f, 0.0f, -4.0f, 1.6f),
    ROW("Headlight             ", 14, 290.0f, 16.0f, 20.0f, 0.4f, 4.0f, 0.8f, 0.0f, -4.0f, 1.3f),
    ROW("Brakelight            ", 15, 110.0f, 0.0f, 22.0f, -0.3f, 4.4f, 0.9f, 0.0f, -4.0f, 1.4f),
    ROW("Front Window Decal    ", 53, 290.0f, 0.0f, 22.0f, 0.0f, 4.2f, 1.2f, 0.0f, -4.0f, 2.2f),
    ROW("Rear Window Decal     ", 54, 110.0f, 0.0f, 22.0f, 0.0f, 4.6f, 1.2f, 0.0f, -4.0f, 2.2f),
    ROW("Left Door Decal       ", 55, 180.0f, 0.0f, 26.0f, 0.0f, 4.4f, 0.8f, 0.0f, -4.0f, 1.3f),
    ROW("Right Door Decal      ", 56, 0.0f, 0.0f, 26.0f, 0.0f, 4.4f, 0.8f, 0.0f, -4.0f, 1.3f),
    ROW("Left Quarter Decal    ", 57, 150.0f, 0.0f, 24.0f, 0.0f, 4.4f, 0.8f, 0.0f, -4.0f, 1.3f),
    ROW("Right Quarter Decal   ", 58, 30.0f, 0.0f, 24.0f, 0.0f, 4.4f, 0.8f, 0.0f, -4.0f, 1.3f),
    ROW("Hood Decal            ", 52, 285.0f, 0.0f, 22.0f, 0.0f, 4.0f, 1.0f, 0.0f, -4.0f, 3.2f),
    ROW("Base Paint            ", 63, 305.7729f, 30.0f, 32.0f, 0.0f, 4.0f, 1.3f, 0.0f, -4.0f, 1.4f),
    ROW("Spoiler Paint         ", 69, 120.0f, 0.0f, 24.0f, 0.0f, 4.6f, 1.3f, 0.0f, -4.0f, 2.6f),
    ROW("Rim Paint             ", 73, 330.0f, 28.0f, 16.0f, 0.5f, 4.4f, 0.5f, 0.0f, -4.0f, 1.1f),
    ROW("Exhaust Paint         ", 71, 110.0f, 0.0f, 18.0f, 0.3f, 4.6f, 0.5f, 0.0f, -4.0f, 1.0f),
    ROW("Engine Paint          ", 68, 254.811f, 22.0f, 21.0f, -0.196f, 4.161f, 1.222f, 0.0f, -4.0f, 3.099f),
    ROW("Brake Paint           ", 70, 322.76f, 26.0f, 15.0f, 0.6f, 4.482f, 0.599f, -0.06f, -4.0f, 1.299f),
    ROW("Vinyl Layer0          ", 64, 320.0f, 10.0f, 34.0f, 0.0f, 4.2f, 1.0f, 0.0f, -4.0f, 2.0f),
    ROW("Kit Carbon Fibre      ", 93, 320.0f, 16.0f, 34.0f, 0.0f, 4.2f, 0.8f, 0.0f, -4.0f, 1.6f),
    ROW("Hood Carbon Fibre     ", 94, 285.0f, 10.0f, 24.0f, 0.0f, 4.0f, 1.0f, 0.0f, -4.0f, 3.0f),
    ROW("Door Carbon Fibre     ", 95, 0.0f, 0.0f, 26.0f, 0.0f, 4.4f, 0.8f, 0.0f, -4.0f, 1.3f),
    ROW("Trunk Carbon Fibre    ", 96, 110.0f, 0.0f, 24.0f, 0.0f, 4.4f, 1.0f, 0.0f, -4.0f, 2.8f),
    ROW("Headlight Bulb        ", 159, 290.0f, 16.0f, 20.0f, 0.4f, 4.0f, 0.8f, 0.0f, -4.0f, 1.3f),
    ROW("Door Style            ", 160, 330.0f, 20.0f, 30.0f, 0.0f, 4.2f, 1.2f, 0.0f, -4.0f, 2.0f),
    ROW("Hydraulics            ", 161, 305.773f, 0.0f, 32.0f, 0.03f, 4.0f, 1.2f, 0.0f, -4.0f, 1.4f),
    ROW("Nos Purge             ", 162, 280.0f, 0.0f, 26.0f, 0.0f, 4.2f, 0.7f, 0.0f, -4.0f, 1.4f),
    ROW("Side Mirror           ", 32, 320.0f, 20.0f, 18.0f, 0.3f, 4.2f, 1.0f, 0.0f, -4.0f, 1.4f),
    CYCLE("Animate Camera1       ", 0x40302010u, 125.288f, 24.0f, 30.0f, 0.2f, 4.0f, 1.36f, -0.3f, -4.0f, 1.23f),
    CYCLE("Animate Camera2       ", 0x40302011u, 200.0f, -20.0f, 28.0f, 0.0f, 4.2f, 1.0f, 0.2f, -4.0f, 1.8f),
    CYCLE("Animate Camera3       ", 0x40302012u, 275.0f, 24.0f, 32.0f, 0.0f, 4.0f, 0.9f, 0.0f, -4.0f, 1.2f),
    CYCLE("Animate Camera4       ", 0x40302013u, 20.0f, 0.0f, 34.0f, 0.0f, 4.4f, 1.2f, 0.0f, -4.0f, 3.0f),
    CYCLE("Animate Camera5       ", 0x40302014u, 160.0f, -16.0f, 30.0f, -0.2f, 4.2f, 1.1f, 0.0f, -4.0f, 2.2f),
    CYCLE("Animate Camera6       ", 0x40302015u, 240.0f, 20.0f, 26.0f, 0.1f, 4.0f, 0.8f, 0.0f, -4.0f, 1.3f),
    CYCLE("Animate Camera7       ", 0x40302016u, 340.0f, 12.0f, 36.0f, 0.0f, 4.2f, 1.3f, 0.0f, -4.0f, 2.6f),
};

// The vinyl rows of set 0 by the vinyl's kind (20, 22 .. 27).
const uint8_t kVinylKinds[7] = {20, 22, 23, 24, 25, 26, 27};
// Runs parallel to kVinylKinds: entry k is the view for kind kVinylKinds[k], so kind 23, at k = 2,
// gets the "vinyl body" row. Change both arrays together, along with the count of 7 in WideSet and
// in the search.
const GarageCameraView kVinyl0[7] = {
    ROW("vinyl hoods           ", 64, 254.811f, 22.0f, 21.0f, -0.196f, 4.161f, 1.099f, 0.0f, -4.0f, 5.497f),
    ROW("vinyl manufacturer    ", 64, 320.0f, 10.0f, 30.0f, 0.0f, 4.2f, 1.0f, 0.0f, -4.0f, 2.0f),
    ROW("vinyl body            ", 64, 0.0f, 0.0f, 34.0f, 0.0f, 4.2f, 1.0f, 0.0f, -4.0f, 2.0f),
    ROW("vinyl unique          ", 64, 300.0f, 10.0f, 34.0f, 0.0f, 4.2f, 1.0f, 0.0f, -4.0f, 2.0f),
    ROW("vinyl toplayer        ", 64, 330.0f, 0.0f, 34.0f, 0.0f, 4.2f, 1.0f, 0.0f, -4.0f, 2.4f),
    ROW("vinyl artfactory      ", 64, 30.0f, 0.0f, 34.0f, 0.0f, 4.2f, 1.0f, 0.0f, -4.0f, 2.0f),
    ROW("vinyl contest         ", 64, 150.0f, 0.0f, 34.0f, 0.0f, 4.2f, 1.0f, 0.0f, -4.0f, 2.0f),
};

// Returned for set 1 alone and already holding that set's final values, so it does not go through
// Widened.
const GarageCameraView kSpecialEngine =
    ROW("Engine                ", 13, 199.572f, -22.0f, 15.0f, -1.335f, 4.607f, 1.55f, -0.134f, -4.0f, 5.0f);

// One view per set. The second has the values Widened would give the first, field of view 32 to 37
// and look-at height 1.3 to 1.5, but its steer is 26 instead of 30.
const GarageCameraView kInitial[2] = {
    ROW("Initial               ", 0, 305.7729f, 30.0f, 32.0f, 0.0f, 4.0f, 1.3f, 0.0f, -4.0f, 1.4f),
    ROW("Initial               ", 0, 305.7729f, 26.0f, 37.0f, 0.0f, 4.0f, 1.5f, 0.0f, -4.0f, 1.4f),
};
#undef ROW
#undef CYCLE

// Set 1: set 0 with a wider field of view and a higher look-at point, except the rows the design
// gives for it (the front brake's as set 0's, the engine's and the hydraulics' own).
struct WideSet
{
    GarageCameraView Rows[GARAGE_CAMERA_ROWS];
    GarageCameraView Vinyl[7];

    // Works on a copy, so the set 0 row stays as it is: the skirt's field of view 30 and look-at
    // height 0.5 become 35 and 0.7.
    static GarageCameraView Widened(GarageCameraView v)
    {
        v.Fov += 5.0f;
        v.Look[2] += 0.2f;
        return v;
    }

    WideSet()
    {
        for (int i = 0; i < GARAGE_CAMERA_ROWS; i++)
        {
            Rows[i] = Widened(kSet0[i]);
            // Runs after the widening, so a case replaces final values, and members it does not
            // name keep the widened copy.
            switch (kSet0[i].ViewId)
            {
            case 27: Rows[i] = kSet0[i]; break;
            case 13:
            case 155:
            case 68:
                // The three engine views are framed alike in set 0 and stay alike here. The field
                // of view is 25 where widening gave 26, and the look-at height returns to 1.222;
                // the spin is still set 0's.
                Rows[i].Steer = -22.0f;
                Rows[i].Fov = 25.0f;
                Rows[i].Look[0] = -0.296f;
                Rows[i].Look[2] = 1.222f;
                Rows[i].Eye[2] = 3.699f;
                break;
            case 161:
                // The field of view equals the widened 32 + 5; only the look-at height really
                // changes, to 1.5 instead of 1.4.
                Rows[i].Fov = 37.0f;
                Rows[i].Look[2] = 1.5f;
                break;
            default: break;
            }
        }
        for (int k = 0; k < 7; k++) Vinyl[k] = Widened(kVinyl0[k]);
    }
};

const WideSet &Set1()
{
    // Built on the first call and kept until the program ends, so pointers to its rows stay valid
    // for callers that hold on to them.
    static const WideSet set;
    return set;
}

// Set numbers other than 1 fall back to set 0.
const GarageCameraView *Rows(int set) { return set == 1 ? Set1().Rows : kSet0; }

float Wrap(float degrees)
{
    // fmod keeps the sign of its input, so a negative remainder is raised by a full turn: 750
    // gives 30, and -30 gives 330.
    degrees = std::fmod(degrees, 360.0f);
    return degrees < 0.0f ? degrees + 360.0f : degrees;
}

void OnOrbitEvent(int port, int eventType, int value, void *argument)
{
    // The argument is the control that Init registered, so that object must stay alive until
    // Shutdown has removed the handlers.
    static_cast<GarageOrbitControl *>(argument)->HandleEvent(port, eventType, value);
}
} // namespace

const GarageCameraView *GetGarageCameraRow(int set, int index)
{
    return index >= 0 && index < GARAGE_CAMERA_ROWS ? &Rows(set)[index] : nullptr;
}

const GarageCameraView *GetGarageInitialCamera(int set) { return &kInitial[set == 1 ? 1 : 0]; }

const GarageCameraView *FindGarageCameraView(uint32_t viewId, int set, bool specialEngine, const CarPart *part)
{
    // Tested before the table search, because the ordinary engine rows carry the same ids and
    // would match. In set 0 the flag has no effect.
    if (set == 1 && specialEngine && (viewId == 13 || viewId == 68 || viewId == 155)) return &kSpecialEngine;
    // Ids 35 to 46 have no rows of their own and share the audio view.
    if (viewId >= 35 && viewId <= 46) viewId = GARAGE_CAMERA_AUDIO_ID;
    // Ids 64 to 67 share the vinyl views, and the part's kit number selects one: kit 22 matches at
    // k = 1, the "vinyl manufacturer" row. Without a part, or with an unlisted number such as 21,
    // the general vinyl row from the main table is used.
    if (viewId >= 64 && viewId <= 67)
    {
        if (part != nullptr)
        {
            const int kind = part->GetKitNumber();
            for (int k = 0; k < 7; k++)
                if (kVinylKinds[k] == kind) return set == 1 ? &Set1().Vinyl[k] : &kVinyl0[k];
        }
        viewId = GARAGE_CAMERA_VINYL_ID;
    }
    const GarageCameraView *rows = Rows(set);
    for (int i = 0; i < GARAGE_CAMERA_ROWS; i++)
        if (rows[i].ViewId == viewId) return &rows[i];
    // An id without a row gives null, which the caller has to handle.
    return nullptr;
}

// Measures the turn in both directions and returns the shorter one, signed. From 350 to 10, up is
// 20 and down is 340, so the result is 20; from 10 to 350 it is -20. Exactly opposite angles turn
// downwards, by -180.
float GarageSpinDelta(float current, float target)
{
    current = Wrap(current);
    target = Wrap(target);
    const float up = Wrap(target - current), down = Wrap(current - target);
    return down > up ? up : -down;
}

// The loop relies on the event codes from CHANGE_MODE to ORBIT_INOUT being consecutive. Codes in
// that range without a case in HandleEvent still arrive there and update LastPort.
void GarageOrbitControl::Init()
{
    for (int port = 0; port < JOYSTICK_PORT_COUNT; port++)
        for (int code = JOY_EVENT_CARSEL_CHANGE_MODE; code <= JOY_EVENT_CARSEL_ORBIT_INOUT; code++)
            AddJoystickEventHandler(port, code, OnOrbitEvent, this);
}

// Has to cover the same ports and codes as Init, since a handler left behind would still hold this
// object's address.
void GarageOrbitControl::Shutdown()
{
    for (int port = 0; port < JOYSTICK_PORT_COUNT; port++)
        for (int code = JOY_EVENT_CARSEL_CHANGE_MODE; code <= JOY_EVENT_CARSEL_ORBIT_INOUT; code++)
            RemoveJoystickEventHandler(port, code);
}

void GarageOrbitControl::HandleEvent(int port, int eventType, int value)
{
    // While a showcase is up or the control is disabled, events are dropped rather than queued,
    // and LastPort is left alone too.
    if (GetShowcaseKind() != 0 || !Enabled) return;
    LastPort = port;
    switch (eventType)
    {
    // One-sided inputs scale 0 to 255 onto 0 to 1, with the sign giving the direction: 255 to the
    // left is -1, and a value of 0 stops the motion.
    case JOY_EVENT_CARSEL_ORBIT_LEFT: YawSpeed = -(float)value / 255.0f; break;
    case JOY_EVENT_CARSEL_ORBIT_RIGHT: YawSpeed = (float)value / 255.0f; break;
    case JOY_EVENT_CARSEL_ORBIT_UP: PitchSpeed = (float)value / 255.0f; break;
    case JOY_EVENT_CARSEL_ORBIT_DOWN: PitchSpeed = -(float)value / 255.0f; break;
    // Two-way axes rest at 128 and are inverted: 0 gives 1, 128 gives 0 and 255 gives about -0.99,
    // the same direction as the left input.
    case JOY_EVENT_CARSEL_ORBIT_LEFTRIGHT: YawSpeed = -((float)value - 128.0f) / 128.0f; break;
    case JOY_EVENT_CARSEL_ORBIT_UPDOWN: PitchSpeed = -((float)value - 128.0f) / 128.0f; break;
    default: break;
    }
}

// Compares the current speeds with those of the last call, so that the mover hears about yaw and
// zoom only when they change. Returns whether either speed is still non-zero.
bool GarageOrbitControl::Apply()
{
    if (Mover != nullptr)
    {
        // A yaw change during a running move does not call ResumeManual, so the move is not cut
        // short.
        if (YawSpeed != AppliedYaw && Mover->moveState != SHOWROOM_MOVING) Mover->ResumeManual();
        if (PitchSpeed != AppliedPitch) Mover->SetZoomInput(PitchSpeed);
        // Checked on every call, not just on a change, so input that is already held also leaves a
        // temporary view.
        if (Mover->temporaryMove && (YawSpeed != 0.0f || PitchSpeed != 0.0f)) Mover->ReturnFromPreset(true);
    }
    AppliedYaw = YawSpeed;
    AppliedPitch = PitchSpeed;
    // A pad that is pulled out may send no release, and its last speed would go on turning the
    // camera. The applied speeds are cleared with the current ones so that the next call sees no
    // change, and LastPort becomes -1 so that this runs once per disconnection.
    if (LastPort >= 0 && !IsJoystickConnected(LastPort))
    {
        YawSpeed = PitchSpeed = AppliedYaw = AppliedPitch = 0.0f;
        if (Mover != nullptr) Mover->SetZoomInput(0.0f);
        LastPort = -1;
    }
    return YawSpeed != 0.0f || PitchSpeed != 0.0f;
}
