/*
 * Plays short passing sounds for roadside objects, near misses, and tunnel or overpass entries and
 * exits. A trigger's name hash is turned into a drive-by record. If no attached drive-by sounds at
 * that spot and the source is fast enough, the record goes to a free state whose woosh copies it,
 * picks a sample by kind and speed, and starts it silent. UpdateParams then gives the voice its
 * mix levels, and Update detaches the state once the sound ends. Tunnel whooshes bypass those
 * states: their object keeps four voices of its own, driven by the tunnel controller's events. The
 * variant counters are shared by all instances.
 */
#include "audio/world/DriveBys.h"

#include "audio/AudioManager.h"
#include "audio/cars/PositionalControllers.h"
#include "audio/states/SndClassRegistry.h"
#include "audio/states/SndRamp.h"
#include "audio/world/CollisionSounds.h"
#include "audio/world/Reverb.h"
#include "base/StringHash.h"
#include "race/world/Car.h"
#include "world/events/SectionTriggers.h"

#include <cmath>

namespace
{

// Metres per second to miles per hour.
const float kMph = 2.237f;

// Rotating variant counters: the post-like and near-miss family (B), the
// others (A), and the tunnel whooshes.
int32_t sCounterA, sCounterB, sTunnelEntry, sOverpassEntry, sExit;

// Returns 0..n-1 in turn. The counter is stored as v + 1 without wrapping, and the next call's
// modulo wraps it: with n = 3, a stored 3 gives 0 again. n must not be zero.
int NextVariant(int32_t *counter, int n)
{
    const int v = (int)(*counter % n);
    *counter = v + 1;
    return v;
}

float Distance3(const float *a, const float *b)
{
    const float d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
}

// The source must be a state whose emitter is a car, since both casts are unchecked. A null source
// or emitter counts as speed 0, which fails the 30 mph test.
float SourceSpeed(const void *source)
{
    const CSTATE_Base *s = (const CSTATE_Base *)source;
    const Car *car = s != nullptr ? (const Car *)s->Emitter : nullptr;
    return car != nullptr ? car->Body.speed : 0.0f;
}

SFXObj_Woosh *WooshOf(const CSTATE_Base *s)
{
    for (SndBase *o = s->Objects; o != nullptr; o = o->Next)
        if (o->GetClassRecord() != nullptr && o->ClassIndex() == 0) return static_cast<SFXObj_Woosh *>(o);
    return nullptr;
}

} // namespace

// Returns null when the drive-by should not sound, which SndDriveByAttach accepts, so the two
// calls can be chained.
CSTATE_World *SndDriveByFindFreeState(SndStateManager *m, const SndDriveByRecord &record)
{
    if (m == nullptr) return nullptr;
    for (CSTATE_Base *s = m->States; s != nullptr; s = s->NextState)
    {
        const CSTATE_World *w = static_cast<const CSTATE_World *>(s);
        const SFXObj_Woosh *woosh = WooshOf(s);
        // One object sounds once at a time: a request within 0.5 units of an attached woosh is
        // dropped.
        if (w->Attached != 0 && woosh != nullptr && Distance3(woosh->Record.Position, record.Position) < 0.5f)
            return nullptr;
    }
    // Uses the source's present speed, not the record's. 13 m/s is about 29 mph and is refused; 14
    // m/s is about 31 mph and passes. Near misses skip this test.
    if (record.ObjectKind != DRIVE_BY_KIND_NEAR_MISS && SourceSpeed(record.Source) * kMph < 30.0f) return nullptr;
    return m->FindFreeState();
}

void SndDriveByAttach(CSTATE_World *state, const SndDriveByRecord &record)
{
    if (state == nullptr) return;
    state->AttachEmitter((void *)&record);
    // The state keeps its woosh's copy (the caller's record may be gone next frame).
    if (SFXObj_Woosh *woosh = WooshOf(state)) state->AttachedEmitter = state->Emitter = &woosh->Record;
}

// Clears the raw source pointer from every woosh that holds it, because a near miss reads it each
// frame. The woosh plays on at its last position.
void SndDriveByForgetSource(const void *source)
{
    SndStateManager *m = TheAudioManager != nullptr ? TheAudioManager->StateManagers[SND_KIND_DRIVE_BY] : nullptr;
    if (source == nullptr || m == nullptr) return;
    for (CSTATE_Base *s = m->States; s != nullptr; s = s->NextState)
        if (SFXObj_Woosh *woosh = WooshOf(s); woosh != nullptr && woosh->Record.Source == source)
            woosh->Record.Source = nullptr;
}

// The position and distance are stored on the state before the name is checked, so they change
// even for objects that make no sound.
void SndDriveByObjectEvent(ZJXTunerCar *state, uint32_t nameHash, const float *position, float distance)
{
    if (state == nullptr || SndRaceCoordinatorState() != 4 || position == nullptr) return;
    for (int i = 0; i < 3; i++)
        state->DriveByPosition[i] = position[i];
    state->DriveByDistance = distance;
    Car *car = (Car *)state->Emitter;
    if (car == nullptr) return;
    static const uint32_t kPosts[4] = {bStringHash("LAMPPOST"), bStringHash("PILLAR"), bStringHash("TRAFFIC_LIGHT"),
                                       bStringHash("FREEWAY_SIGN")};
    static const uint32_t kTree = bStringHash("TREE");
    int kind = 0;
    for (uint32_t h : kPosts)
        if (nameHash == h) kind = DRIVE_BY_KIND_POST;
    if (nameHash == kTree) kind = DRIVE_BY_KIND_TREE;
    if (kind == 0) return;
    const SndDriveByRecord record = {kind, state, car->Body.speed, 0, {position[0], position[1], position[2]}};
    SndStateManager *m = TheAudioManager != nullptr ? TheAudioManager->StateManagers[SND_KIND_DRIVE_BY] : nullptr;
    SndDriveByAttach(SndDriveByFindFreeState(m, record), record);
}

void SndDriveByTrigger(void *sound, const TriggerSphere *trigger)
{
    if (sound == nullptr || trigger == nullptr) return;
    CSTATE_Base *state = (CSTATE_Base *)sound;
    // The kind is checked first because the cast to the player car's state below is unchecked.
    if (state->Kind != SND_KIND_PLAYER_CAR) return;
    const float position[3] = {trigger->CentreX, trigger->CentreY, trigger->CentreZ};
    SndDriveByObjectEvent(static_cast<ZJXTunerCar *>(state), trigger->Key, position, trigger->Radius);
}

// Each family has three speed bands of six variants: samples 9..26 for family B, 27..44 for the
// others. A ramp value of 0.5 gives b = 63.5 and band floor(1.49) = 1, so family B with variant 2
// plays 9 + 2 + 6 = 17. The 0.99 cap keeps the band at 2 or below.
int SndDriveByWooshSample(int kind, float speed)
{
    SndRamp ramp = SndMakeRangeRamp(kSndSpeedRamp);
    float a = ramp.Map(speed);
    a = a < 0.0f ? 0.0f : (a > 0.99f ? 0.99f : a);
    float b = a * 127.0f;
    b = b < 0.0f ? 0.0f : (b > 127.0f ? 127.0f : b);
    const bool familyB = kind == 2 || kind == 3 || kind == 5 || kind == 6 || kind == 9;
    const int base = familyB ? 9 : 27;
    const int v = NextVariant(familyB ? &sCounterB : &sCounterA, 6);
    return base + v + 6 * (int)std::floor(b * 3.0f / 128.0f);
}

// ---------------------------------------------------------------------------
// The woosh

const SndClassRecord *SFXObj_Woosh::GetClassRecord() const
{
    static const SndClassRecord *record = SndFindClassByName("SFXObj_Woosh");
    return record;
}

SFXObj_Woosh::~SFXObj_Woosh()
{
    ReleaseVoice();
}

void SFXObj_Woosh::ReleaseVoice()
{
    if (Sound != nullptr) DestroyStitchedSound(Sound);
    Sound = nullptr;
}

// The mix slot from which UpdateParams takes volume and pan.
int SFXObj_Woosh::Channel() const
{
    switch (Record.ObjectKind)
    {
    case 2:
    case 3:
    case 5:
    case 6: return 0;
    case DRIVE_BY_KIND_NEAR_MISS: return 5;
    default: return 3;
    }
}

void SFXObj_Woosh::Init()
{
    if (Attached[0] != nullptr) static_cast<SFXCTL_3DObjPos *>(Attached[0])->SetSourcePosition(Record.Position);
}

void SFXObj_Woosh::OnEmitterAttached()
{
    const CSTATE_World *s = static_cast<const CSTATE_World *>(Owner);
    if (s == nullptr || s->AttachedEmitter == nullptr) return;
    // SndDriveByAttach points the emitter at this very record, so a copy is needed only when it
    // comes from elsewhere.
    if (s->AttachedEmitter != &Record) Record = *(const SndDriveByRecord *)s->AttachedEmitter;
    ReleaseVoice();
    const int number = SndDriveByWooshSample(Record.ObjectKind, Record.Speed);
    // The voice starts at zero volume; UpdateParams supplies the mixed one.
    Params.Volume = Params.Third = Params.Fourth = 0;
    Entry = GetStitchRegistry()->Get(1, number);
    Sound = CreateStitchedSound(Entry);
    if (Sound != nullptr) Sound->Start(Params);
    Playing = 1;
    SndRamp ramp = SndMakeRangeRamp(kSndSpeedRamp);
    float a = ramp.Map(Record.Speed);
    a = a > 0.99f ? 0.99f : a;
    // A ramp value of 0.5 gives 63, then 63 * 256 = 16128, which the effects level scales as a
    // fraction of 32768. The product is taken in 64 bits before the shift.
    const int b = (int)(a * 127.0f);
    const int level = b * 256 > 32767 ? 32767 : b * 256;
    Level = (int32_t)(((int64_t)level * SndEffectsLevel()) >> 15);
}

void SFXObj_Woosh::OnEmitterDetached()
{
    ReleaseVoice();
}

void SFXObj_Woosh::Update(float)
{
    CSTATE_World *s = static_cast<CSTATE_World *>(Owner);
    if (s == nullptr || s->Attached == 0) return;
    if (Record.ObjectKind == DRIVE_BY_KIND_NEAR_MISS)
    {
        // A near miss follows its source's car; with the source forgotten, the last position
        // stays.
        const CSTATE_Base *source = (const CSTATE_Base *)Record.Source;
        if (const Car *car = source != nullptr ? (const Car *)source->Emitter : nullptr)
        {
            const bVector3 *p = car->GetPosition();
            Record.Position[0] = p->x;
            Record.Position[1] = p->y;
            Record.Position[2] = p->z;
        }
    }
    // A drive-by whose woosh ended, or never could be made, frees its state at once.
    if (Sound == nullptr || Sound->Active == 0)
    {
        ReleaseVoice();
        s->DetachEmitter();
    }
}

void SFXObj_Woosh::UpdateParams()
{
    // Cleared before the early return, so the flag set on attaching lasts only until the next call
    // here.
    Playing = 0;
    const CSTATE_World *s = static_cast<const CSTATE_World *>(Owner);
    if (s == nullptr || s->Attached == 0 || Sound == nullptr) return;
    const int channel = Channel();
    Params.Third = SndGatePitch(4096);
    Params.Volume = GetMixVolume(channel);
    Params.Fourth = GetMixPan(channel);
    Sound->Update(&Params);
}

// ---------------------------------------------------------------------------
// Tunnel and overpass whooshes

const SndClassRecord *CARSFX_DriveBy::GetClassRecord() const
{
    static const SndClassRecord *record = SndFindClassByName("CARSFX_DriveBy");
    return record;
}

CARSFX_DriveBy::~CARSFX_DriveBy()
{
    Reset();
}

void CARSFX_DriveBy::Attach(SndBase *controller)
{
    // Only the tunnel controller is taken; others are ignored.
    if (controller != nullptr && controller->ClassIndex() == 7) Attached[7] = controller;
}

SFXCTL_Tunnel *CARSFX_DriveBy::Tunnel() const
{
    return static_cast<SFXCTL_Tunnel *>(Attached[7]);
}

// The slot must be empty, since its old pointer is overwritten without being freed.
// Params[i].First must already hold the mix channel.
void CARSFX_DriveBy::StartVoice(int i, int sample)
{
    Params[i].Volume = Params[i].Third = 0;
    Voices[i] = CreateStitchedSound(GetStitchRegistry()->Get(1, sample));
    if (Voices[i] != nullptr) Voices[i]->Start(Params[i]);
    LastStarted = i;
}

void CARSFX_DriveBy::Update(float)
{
    SFXCTL_Tunnel *t = Tunnel();
    if (t == nullptr) return;
    for (int side = 0; side < 2; side++)
    {
        const bool raised = side == 0 ? t->EntryEvent != 0 : t->ExitEvent != 0;
        if (!raised) continue;
        // Entries use slots 0 and 1, exits 2 and 3, so two whooshes of a side can overlap. With
        // both taken the event is dropped; UpdateParams frees slots whose sound has ended.
        const int first = 2 * side;
        const int i = Voices[first] == nullptr ? first : (Voices[first + 1] == nullptr ? first + 1 : -1);
        if (i < 0) continue;
        // First carries the mix channel that UpdateParams reads back: 0 for entries, 4 for exits.
        Params[i].First = side == 0 ? 0 : 4;
        int sample;
        if (side == 0)
            sample = 45 + NextVariant(t->ProbeResult == REVERB_ZONE_TUNNEL ? &sTunnelEntry : &sOverpassEntry, 3);
        else
            sample = 54 + NextVariant(&sExit, 3);
        StartVoice(i, sample);
    }
}

void CARSFX_DriveBy::UpdateParams()
{
    for (int i = 0; i < 4; i++)
    {
        // A reference, so that clearing it below empties the slot for Update to reuse.
        StitchedSound *&v = Voices[i];
        if (v == nullptr) continue;
        if (v->Active == 0)
        {
            DestroyStitchedSound(v);
            v = nullptr;
            continue;
        }
        const int channel = Params[i].First;
        Params[i].Volume = GetMixVolume(channel);
        Params[i].Third = SndGatePitch(4096);
        // Exit voices take a new pan each time, an entry voice only while it is the last one
        // started. An older entry keeps the pan it had.
        if (i >= 2 || i == LastStarted) Params[i].Fourth = GetMixPan(channel);
        v->Update(&Params[i]);
    }
}

void CARSFX_DriveBy::Reset()
{
    for (StitchedSound *&v : Voices)
    {
        if (v != nullptr) DestroyStitchedSound(v);
        v = nullptr;
    }
}
