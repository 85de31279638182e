/*
 * Measures a source's distance and pan against the nearer listener, then derives a Doppler factor
 * from how the car or camera distance changes between updates. Update runs Compute first because
 * the Doppler step reads the distances it stores; DopplerPitch later scales the averaged factor
 * for one channel. A distance of -1 means unmeasured and yields a neutral factor. The free
 * functions find the local players' cars through the player-car sound states and zero the unity
 * pitch during halts.
 */
#include "audio/cars/PositionalControllers.h"

#include "audio/AudioManager.h"
#include "audio/AudioMemory.h"
#include "audio/Listener.h"
#include "audio/states/SoundStates.h"
#include "base/bAngle.h"
#include "race/world/Car.h"

#include <cmath>

// How strongly the mean Doppler factor bends each channel's pitch: a mean of 1.1 gives 1.035 on
// channel 0 and 1.06 on channel 2.
static const float kDopplerScale[POS_CHANNELS] = {0.35f, 0.33f, 0.6f, 0.3f, 0.3f, 0.3f};

static float Distance2(const float a[2], const float b[2])
{
    const float dx = b[0] - a[0];
    const float dy = b[1] - a[1];
    return std::sqrt(dx * dx + dy * dy);
}

int SndPan(const float reference[2], const float facing[2], const float source[2])
{
    float v[2] = {source[0] - reference[0], source[1] - reference[1]};
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1]);
    if (length > 0.0f)
    {
        v[0] /= length;
        v[1] /= length;
    }
    else
    {
        // A source exactly on the reference point has no direction; using +x avoids a division by
        // zero.
        v[0] = 1.0f;
        v[1] = 0.0f;
    }
    const int c = bASin(v[0] * facing[0] + v[1] * facing[1]) & 0xFFFF;
    const float side = v[0] * facing[1] - v[1] * facing[0];
    // Straight ahead c is 0x4000, giving 0. Directly behind c is 0xC000, and the masked difference
    // is 0x8000. At right angles c is 0, giving 0x4000 on the first side and, through the extra 1,
    // 0xBFFF on the other.
    const int pan = side >= 0.0f ? 0x4000 - c : c - 0x4001;
    return pan & 0xFFFF;
}

float SndDopplerFactor(float previous, float current, float dt)
{
    // The negated comparisons make a NaN return 1 as well.
    if (!(previous >= 0.0f) || !(current >= 0.0f) || !(dt > 0.0f)) return 1.0f;
    const float denominator = (current - previous) / dt + SND_SPEED_OF_SOUND;
    // A source leaving at the speed of sound or faster has no finite factor.
    if (!(denominator > 0.0f)) return 1.0f;
    // Approaching raises the factor: going from 100 to 90 in 0.1 s makes the denominator 243 and
    // the result about 1.41.
    return SND_SPEED_OF_SOUND / denominator;
}

int SFXCTL_3DObjPos::Compute()
{
    if (Source == nullptr) return 0;
    const bool split = TheAudioManager != nullptr && TheAudioManager->SecondPlayerPresent != 0;
    ListenerIndex = 0;
    // A tie goes to the second listener here, whereas NearestListenerCar gives it to the first.
    if (split && Distance2(Source, gListeners[1].CarPosition) <= Distance2(Source, gListeners[0].CarPosition))
        ListenerIndex = 1;
    const ListenerRecord &l = gListeners[ListenerIndex];
    if (l.CameraCar == nullptr && gListeners[0].CameraCar == nullptr)
    {
        Outputs[POS_OUT_CAR_DISTANCE] = Outputs[POS_OUT_CAMERA_DISTANCE] = -1;
        Outputs[POS_OUT_CAR_PAN] = Outputs[POS_OUT_CAMERA_PAN] = 0;
        // The negative distances make the next Doppler step return 1 instead of treating the lost
        // listener as a sudden movement.
        CarDistanceValue = CameraDistanceValue = -1.0f;
        return 0;
    }
    SourceCopy[0] = Source[0];
    SourceCopy[1] = Source[1];
    CameraDistanceValue = Distance2(l.CameraPosition, SourceCopy);
    Outputs[POS_OUT_CAMERA_DISTANCE] = (int32_t)CameraDistanceValue;
    Outputs[POS_OUT_CAMERA_PAN] = SndPan(l.CameraPosition, l.Facing, SourceCopy);
    CarDistanceValue = Distance2(l.CarPosition, SourceCopy);
    Outputs[POS_OUT_CAR_DISTANCE] = (int32_t)CarDistanceValue;
    Outputs[POS_OUT_CAR_PAN] = SndPan(l.CarPosition, l.CarFacing, SourceCopy);
    if (Keep == 0) Outputs[5] = Outputs[6] = Outputs[10] = 0;
    return 1;
}

void SFXCTL_3DObjPos::Update(float dt)
{
    if (Running != 0)
    {
        RunTime += dt;
        LastDt = dt;
    }
    Compute();
    // Distances and pans stay current during a pause, but the factor history and PreviousDistance
    // are left untouched.
    if (SndIsAudioPaused()) return;
    CurrentDistance = DopplerSource == POS_DOPPLER_CAMERA ? CameraDistanceValue : CarDistanceValue;
    DopplerFactors.Record(SndDopplerFactor(PreviousDistance, CurrentDistance, dt));
    DopplerFactors.Recompute();
    // Must follow the factor computation; stored earlier, the change in distance would always be
    // 0.
    PreviousDistance = CurrentDistance;
}

float SFXCTL_3DObjPos::DopplerPitch(int channel) const
{
    if (channel < 0 || channel >= POS_CHANNELS) return 1.0f;
    if (SndIsAudioPaused()) return 0.0f;
    const float mean = DopplerFactors.Count > 0 ? DopplerFactors.GetMean() : 1.0f;
    const float pitch = (mean - 1.0f) * kDopplerScale[channel] + 1.0f;
    // A mean of 1.41 on channel 2 works out at about 1.25 and is held at 1.2.
    return pitch < 0.8f ? 0.8f : (pitch > 1.2f ? 1.2f : pitch);
}

void SFXCTL_3DObjPos::KeepMaximum(int channel, int value)
{
    if (channel < 0 || channel >= POS_CHANNELS) return;
    // The maxima start at 5000, so a smaller value has no effect.
    if (value > ChannelMaximum[channel]) ChannelMaximum[channel] = value;
}

Car *LocalListenerCar(int index)
{
    SndStateManager *m = TheAudioManager != nullptr ? TheAudioManager->StateManagers[SND_KIND_PLAYER_CAR] : nullptr;
    if (m == nullptr) return nullptr;
    int n = 0;
    for (CSTATE_Base *s = m->States; s != nullptr; s = s->NextState)
    {
        // States without an emitter do not use up an index: index 1 is the second state that has a
        // car.
        if (s->Emitter == nullptr) continue;
        if (n++ == index) return (Car *)s->Emitter;
    }
    return nullptr;
}

static float Distance3(const bVector3 *a, const float b[3])
{
    const float dx = a->x - b[0];
    const float dy = a->y - b[1];
    const float dz = a->z - b[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

Car *NearestListenerCar(const float point[3])
{
    Car *first = LocalListenerCar(0);
    Car *second = LocalListenerCar(1);
    // With fewer than two cars, or no point, there is nothing to compare; the result is the first
    // car, which may be null.
    if (first == nullptr || second == nullptr || point == nullptr) return first;
    return Distance3(second->GetPosition(), point) < Distance3(first->GetPosition(), point) ? second : first;
}

Player *NearestListenerPlayer(const float point[3])
{
    Car *car = NearestListenerCar(point);
    return car != nullptr ? car->PlayerOwner : nullptr;
}

int SndGatePitch(int pitch)
{
    if (pitch != 4096) return pitch;
    const AudioManager *m = TheAudioManager;
    if (m == nullptr) return pitch;
    // The manager's frame stands still while a track is switched.
    const bool halted = AudioTrackSwitching != 0;
    // A pause of one second or less still lets 4096 through.
    const bool longPause = m->Paused != 0 && m->RunTime - m->TimeAtPause > 1.0f;
    return halted || longPause ? 0 : pitch;
}

SndBase *CreatePositionalController(const SndClassRecord *record)
{
    SFXCTL_3DObjPos *c = AudioNew<SFXCTL_3DObjPos>();
    if (c == nullptr) return nullptr;
    c->Record = record;
    return c;
}
