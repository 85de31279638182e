/*
 * Fills one listener record per local player from that player's camera and car, then derives the
 * blended facing and camera position. ListenerUpdater::Update finds the player car states,
 * FillListener copies the raw values, and BlendListeners or a plain copy sets the blended ones.
 * The camera side is reached through gAudioCameraLinks, whose default functions report no view, so
 * the records keep their values until real links are installed.
 */
#include "audio/Listener.h"

#include "audio/AudioManager.h"
#include "audio/states/SndBase.h"
#include "audio/states/SoundStates.h"
#include "race/world/Car.h"

#include <cmath>

ListenerRecord gListeners[2];

static bool NoCameraView(Car *, ListenerCameraView *) { return false; }
static bool NoOverride() { return false; }
static int NoSceneCameras() { return 0; }

AudioCameraLinks gAudioCameraLinks = {NoCameraView, NoOverride, NoSceneCameras};

void ResetAudioCameraLinks()
{
    gAudioCameraLinks = {NoCameraView, NoOverride, NoSceneCameras};
}

static void Normalise2(float x, float y, float out[2])
{
    const float length = std::sqrt(x * x + y * y);
    // A zero-length vector, such as a camera facing straight down, gives (0, 0) instead of a
    // division by zero.
    out[0] = length > 0.0f ? x / length : 0.0f;
    out[1] = length > 0.0f ? y / length : 0.0f;
}

// Copies a player's camera and car into its listener; false when the car's
// camera has no view (the listener keeps its values).
static bool FillListener(ListenerRecord *l, Car *car, bool firstPlayer)
{
    ListenerCameraView view;
    // Tested before the first write, so a failed call leaves the whole record as it was.
    if (car == nullptr || !gAudioCameraLinks.GetCarCameraView(car, &view)) return false;
    l->CameraCar = car;
    for (int i = 0; i < 3; i++)
    {
        l->CameraPosition[i] = view.Position[i];
        l->CameraFacing3[i] = view.Facing[i];
        l->CameraUp[i] = view.Up[i];
    }
    Normalise2(view.Facing[0], view.Facing[1], l->Facing);
    const bVector3 *p = car->GetPosition();
    l->CarPosition[0] = p->x;
    l->CarPosition[1] = p->y;
    l->CameraToCar[0] = p->x - view.Position[0];
    l->CameraToCar[1] = p->y - view.Position[1];
    const bVector3 forward = car->GetForwardVector();
    Normalise2(forward.x, forward.y, l->CarFacing);
    l->CameraXZ[0] = view.Position[0];
    l->CameraXZ[1] = view.Position[1];
    // Saved before the new value is chosen, so that a change can be seen by comparing the two.
    l->PreviousEnvironment = l->Environment;
    const int coordinator = SndRaceCoordinatorState();
    // The override functions count only while the coordinator state is not negative and is neither
    // 3 nor 4.
    const bool special = coordinator >= 0 && coordinator != 3 && coordinator != 4 && gAudioCameraLinks.AnyCameraOverride();
    // The order sets the priority: 4 wins over the camera kinds, which win over 5. Only the first
    // player can get 4 or 5.
    if (firstPlayer && (special || gAudioCameraLinks.SceneCameraCount() > 0)) l->Environment = 4;
    else if (view.CameraKind == 6 || view.CameraKind == 7) l->Environment = 3;
    else if (firstPlayer && coordinator == 5) l->Environment = 5;
    // STAND-IN: the player-car state's tunnel values (environments 1 and 2) come with the car states.
    else l->Environment = 0;
    return true;
}

static void Blend2(const float own[2], const float other[2], float k, float out[2])
{
    for (int i = 0; i < 2; i++)
        out[i] = own[i] + k * (other[i] - own[i]);
}

void BlendListeners(ListenerRecord *a, ListenerRecord *b)
{
    const float dx = a->CarPosition[0] - b->CarPosition[0];
    const float dy = a->CarPosition[1] - b->CarPosition[1];
    const float d = std::sqrt(dx * dx + dy * dy);
    // The weight falls linearly with distance: cars 12 apart give 1 - 12 / 15 = 0.2, so values of
    // 10 and 20 become 12 and 18.
    const float k = d < LISTENER_BLEND_DISTANCE ? 1.0f - d / LISTENER_BLEND_DISTANCE : 0.0f;
    // Only the blended fields are written, so the second call of each pair still reads the other
    // listener's raw values.
    Blend2(a->Facing, b->Facing, k, a->BlendedFacing);
    Blend2(b->Facing, a->Facing, k, b->BlendedFacing);
    Blend2(a->CameraXZ, b->CameraXZ, k, a->BlendedCameraXZ);
    Blend2(b->CameraXZ, a->CameraXZ, k, b->BlendedCameraXZ);
}

void ListenerUpdater::Update()
{
    AudioManager *m = TheAudioManager;
    SndStateManager *players = m != nullptr ? m->StateManagers[SND_KIND_PLAYER_CAR] : nullptr;
    if (players == nullptr) return;
    // Every player state is made with key 0, one per local player in the
    // order of the race set-up: the second player's state is the second one.
    CSTATE_Base *first = m->PlayerCarState(0);
    CSTATE_Base *second = m->PlayerCarState(1);
    const bool one = first != nullptr && FillListener(&gListeners[0], (Car *)first->Emitter, true);
    const bool two = second != nullptr && FillListener(&gListeners[1], (Car *)second->Emitter, false);
    if (one && two) BlendListeners(&gListeners[0], &gListeners[1]);
    else if (one)
    {
        // With a weight of 0 this is a plain copy, so readers of the blended fields need no case
        // for a single listener.
        Blend2(gListeners[0].Facing, gListeners[0].Facing, 0.0f, gListeners[0].BlendedFacing);
        Blend2(gListeners[0].CameraXZ, gListeners[0].CameraXZ, 0.0f, gListeners[0].BlendedCameraXZ);
    }
}
