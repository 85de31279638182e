/*
 * Turns the place the player's car is in into reverb. Each update of the tunnel controller probes
 * ahead of the car, looks up the zone it stands in, starts a transition when the place changes and
 * then advances the level fade. Its results go into the global gSndReverb. The reverb object loads
 * the preset blocks through queued reads and builds the effect once they are in. It hands over a
 * new block on the update in which the controller reports Switched, which is the end of the
 * fade-out.
 */
#include "audio/world/Reverb.h"

#include "audio/AudioManager.h"
#include "audio/AudioMemory.h"
#include "audio/cars/PositionalControllers.h"
#include "audio/mix/MixGain.h"
#include "audio/states/SndClassRegistry.h"
#include "audio/states/SoundStates.h"
#include "base/files/QueuedFile.h"
#include "base/files/bFile.h"
#include "medialib/sound/SoundLibrary.h"
#include "medialib/sound/mix/MixFrame.h"
#include "race/rules/RacingCar.h"
#include "race/world/AttributeInstance.h"
#include "race/world/Car.h"
#include "world/paths/TrackPathManager.h"

#include <cmath>

// The index of an entry is its preset number, so the order must agree with the REVERB_PRESET
// constants and with the numbers the environment records hold: 3 is Garage.fx, 5 Simple_Tunnel.fx,
// 8 Hills.fx, 9 City_Open.fx. Levels 0 and 2 have the extra level added when they are used; 1 and
// 3 are taken as they stand.
const ReverbPreset kReverbPresets[REVERB_PRESETS] = {
    {"sound\\fxedit\\Car_Show_Sml.fx", {-1800, 0, -1800, 0}, 140, 60},
    {"sound\\fxedit\\Car_Show_Bass.fx", {-1800, 0, -1800, 0}, 140, 60},
    {"sound\\fxedit\\Car_Show_Bass2.fx", {-1800, 0, -1800, 0}, 140, 60},
    {"sound\\fxedit\\Garage.fx", {-500, 0, -500, 0}, 140, 60},
    {"sound\\fxedit\\Garage_sml.fx", {-500, 0, -500, 0}, 140, 60},
    {"sound\\fxedit\\Simple_Tunnel.fx", {0, 0, 0, 0}, 140, 60},
    {"sound\\fxedit\\Simple_Tunnel_Sml.fx", {-300, 0, -300, 0}, 120, 60},
    {"sound\\fxedit\\Hills_Close.fx", {-1800, 0, -1800, 0}, 140, 60},
    {"sound\\fxedit\\Hills.fx", {-1600, 0, -1600, 0}, 140, 60},
    {"sound\\fxedit\\City_Open.fx", {-1600, 0, -1600, 0}, 140, 60},
    {"sound\\fxedit\\City_Dense.fx", {-1200, 0, -1200, 0}, 140, 120},
    {"sound\\fxedit\\Alley.fx", {-900, 0, -900, 0}, 140, 80},
};

SndReverbState gSndReverb;

// Copies field by field from a fresh state, so the start values stay defined in the header alone.
// Assigning the whole struct would lose the pointers to the loaded blocks and the effects.
void ResetSndReverbLevels()
{
    const SndReverbState fresh;
    gSndReverb.CurrentPreset = fresh.CurrentPreset;
    gSndReverb.TargetPreset = fresh.TargetPreset;
    gSndReverb.Extra = 0.0f;
    for (int i = 0; i < 4; i++)
    {
        gSndReverb.Current[i] = fresh.Current[i];
        gSndReverb.Target[i] = fresh.Target[i];
        gSndReverb.Output[i] = fresh.Output[i];
    }
    gSndReverb.Toggle = 0;
}

namespace
{

// Walks the zones of one type by passing the last one back in. A zone with AudioValue 10 is passed
// over at height 12 and taken at height 10, so a car on a road above a tunnel is not inside it.
const void *PathZoneAt(int type, float x, float y, float height)
{
    const bVector2 p(x, y);
    for (const TrackPathZone *z = TheTrackPathManager.FindNextZone(&p, type, nullptr); z != nullptr;
         z = TheTrackPathManager.FindNextZone(&p, type, z))
        if (z->AudioValue == 0.0f || !(z->AudioValue < height)) return z;
    return nullptr;
}

AttributeInstance &ReverbAttributes()
{
    static AttributeInstance instance("Reverb");
    return instance;
}

// Leaves both outputs untouched when the records are not bound; the caller fills them beforehand.
// The position is set before the values are read. Value 0 is the preset, value 2 the extra level
// in hundredths of a decibel.
bool AttributeEnvironmentAt(float x, float y, int *preset, float *extra)
{
    AttributeInstance &a = ReverbAttributes();
    if (!a.IsBound()) return false;
    a.SetPosition(x, y);
    *preset = a.GetInt(0);
    *extra = (float)a.GetInt(2);
    return true;
}

const SndTunnelWorld kTrackWorld = {PathZoneAt, AttributeEnvironmentAt};
SndTunnelWorld sWorld = kTrackWorld;

bool InFrontEnd()
{
    return TheAudioManager != nullptr && TheAudioManager->Mode == AUDIO_MODE_FRONT_END;
}

int Clamp(int v, int low, int high)
{
    return v < low ? low : (v > high ? high : v);
}

// Maps 0..1 to 0..32767, cutting the fraction: 0.5 gives 16383.
int ToOutput(float level)
{
    return Clamp((int)(level * 32767.0f), 0, 32767);
}

Car *CarOf(const CSTATE_Base *state)
{
    return state != nullptr ? (Car *)state->Emitter : nullptr;
}

} // namespace

// The struct is copied, so the caller's may go afterwards; null brings back the track's own
// lookups.
void SetSndTunnelWorld(const SndTunnelWorld *world)
{
    sWorld = world != nullptr ? *world : kTrackWorld;
}

// The upper clamp means an extra level can never raise a preset above full level. For example
// -1800 is -18 dB, about 0.126.
float ReverbLevel(float hundredthsDb)
{
    const float mb = hundredthsDb < -10000.0f ? -10000.0f : (hundredthsDb > 0.0f ? 0.0f : hundredthsDb);
    return (float)MixDbToLinear((int32_t)mb) * (1.0f / 32767.0f);
}

// ---------------------------------------------------------------------------
// The tunnel controller

const SndClassRecord *SFXCTL_Tunnel::GetClassRecord() const
{
    static const SndClassRecord *record = SndFindClassByName("SFXCTL_Tunnel");
    return record;
}

// Only the state in slot 0 starts enabled; with a second player present, Update decides this anew
// each time.
void SFXCTL_Tunnel::Init()
{
    SFXCTL::Init();
    TimerFlag = 1;
    if (SFXCTL_3DObjPos *position = static_cast<SFXCTL_3DObjPos *>(Attached[10]))
        position->SetSourcePosition(EventPoint);
    InTunnel = WasInTunnel = 0;
    Enabled = Owner != nullptr && Owner->Slot == 0 ? 1 : 0;
}

// The first hit in the order of kTypes wins, so a point inside both a tunnel and a garage counts
// as a tunnel. The zone pointer, when asked for, is written on a miss too (null). No zone is
// REVERB_ZONE_NONE, which is 2 and not 0, so the result must not be tested as a truth value.
int SFXCTL_Tunnel::ZoneKindAt(float x, float y, float height, bool withGarage, const void **zone) const
{
    static const int kTypes[4] = {REVERB_ZONE_TUNNEL, REVERB_ZONE_OVERPASS, REVERB_ZONE_OVERPASS_SMALL, REVERB_ZONE_GARAGE};
    for (int i = 0; i < (withGarage ? 4 : 3); i++)
        if (const void *z = sWorld.ZoneAt != nullptr ? sWorld.ZoneAt(kTypes[i], x, y, height) : nullptr)
        {
            if (zone != nullptr) *zone = z;
            return kTypes[i];
        }
    if (zone != nullptr) *zone = nullptr;
    return REVERB_ZONE_NONE;
}

// Begins the first half of a change: levels 0 and 2 head for silence, 1 and 3 for full.
// CurrentPreset stays as it is until Levels finds the fade finished. A second call before that
// replaces the target preset and restarts the fade.
void SFXCTL_Tunnel::StartTransition(int preset, float extra)
{
    if (Enabled == 0) return;
    SndReverbState &r = gSndReverb;
    r.TargetPreset = preset;
    r.Extra = extra;
    Pending = 1;
    // The fade-out takes its length from the preset being left, the later fade-in from the new
    // one: City_Dense to Simple_Tunnel_Sml is 140 out and 60 in. The minimum of 10 keeps the ramp
    // from having no length.
    const int ms = kReverbPresets[r.CurrentPreset].FadeOutMs;
    Fade.Init(0.0f, 1.0f, (float)(ms < 10 ? 10 : ms), SND_CURVE_LINEAR);
    r.Target[0] = r.Target[2] = 0.0f;
    r.Target[1] = r.Target[3] = 1.0f;
}

void SFXCTL_Tunnel::SetExtraLevel(float extra)
{
    // During a transition the targets belong to the fade, so a change here would bend it midway.
    if (Pending != 0 || Running != 0) return;
    SndReverbState &r = gSndReverb;
    r.Extra = extra;
    r.Target[0] = ReverbLevel((float)kReverbPresets[r.CurrentPreset].Levels[0] + extra);
    r.Target[2] = ReverbLevel((float)kReverbPresets[r.CurrentPreset].Levels[2] + extra);
}

// Looks at the point the car reaches in 0.3 seconds at its present speed, 12 m ahead at 40 m/s,
// along its heading in the ground plane. InTunnel and ZoneKind still hold the previous update's
// answer here, and the comparison of that with the zone ahead is what makes an entry or an exit.
void SFXCTL_Tunnel::Probe(float dt)
{
    EntryHold = EntryHold - dt < 0.0f ? 0.0f : EntryHold - dt;
    ExitHold = ExitHold - dt < 0.0f ? 0.0f : ExitHold - dt;
    // Events last for one update: they are cleared before anything else, also when there is no
    // car.
    EntryEvent = ExitEvent = 0;
    Car *car = CarOf(CarState);
    if (car == nullptr) return;
    const bVector3 *p = car->GetPosition();
    const float speed = car->Body.speed;
    const bVector3 f = car->GetForwardVector();
    const float l = std::sqrt(f.x * f.x + f.y * f.y);
    const float probe[2] = {p->x + (l > 0.0f ? f.x / l : 0.0f) * 0.3f * speed,
                            p->y + (l > 0.0f ? f.y / l : 0.0f) * 0.3f * speed};
    const void *zone = nullptr;
    ProbeResult = ZoneKindAt(probe[0], probe[1], p->z, false, &zone);
    SndRamp ramp = SndMakeRangeRamp(kSndSpeedRamp);
    const float strength = ramp.Map(speed);
    // The same zone cannot raise a second entry until its 3 second hold has run out, while a
    // different zone may do so at once.
    if (InTunnel == 0 && zone != nullptr && (zone != LastEntryZone || EntryHold < 0.01f))
    {
        // A car too slow for a sound leaves the hold and LastEntryZone alone, so the entry can
        // still fire if it speeds up before the zone.
        if (strength > 0.01f)
        {
            EntryHold = 3.0f;
            EntryEvent = 1;
            LastEntryZone = zone;
            EventPoint[0] = probe[0];
            EventPoint[1] = probe[1];
            EventPoint[2] = p->z + 10.0f;
            EventStrength = strength;
        }
    }
    // Only tunnels have an exit event, and only when no tunnel or overpass lies ahead; a tunnel
    // that runs straight into an overpass raises none.
    if (InTunnel != 0 && ZoneKind == REVERB_ZONE_TUNNEL && zone == nullptr && ExitHold < 0.01f && strength > 0.01f)
    {
        ExitHold = 3.0f;
        ExitEvent = 1;
        EventPoint[0] = probe[0];
        EventPoint[1] = probe[1];
        EventPoint[2] = p->z + 10.0f;
        ExitStrength = strength;
    }
}

// Works in three phases: Pending fades the old preset out, Running fades the new one in, and with
// neither set the levels follow their targets in small steps.
void SFXCTL_Tunnel::Levels(float dt)
{
    SndReverbState &r = gSndReverb;
    Fade.Advance(dt);
    Switched = 0;
    // FadeDone is the state of the ramp at the end of the previous call. When a fade spans several
    // updates, its final levels are thus put out once before the preset changes.
    if (Pending != 0 && Fade.Done != 0 && FadeDone != 0)
    {
        Switched = 1;
        Running = 1;
        Pending = 0;
        r.CurrentPreset = r.TargetPreset;
        const ReverbPreset &p = kReverbPresets[r.CurrentPreset];
        Fade.Init(0.0f, 1.0f, (float)(p.FadeInMs < 10 ? 10 : p.FadeInMs), SND_CURVE_LINEAR);
        // The fade-in starts from where the fade-out ended, so levels 0 and 2 rise from zero.
        for (int i = 0; i < 4; i++)
            r.Current[i] = r.Target[i];
        r.Target[0] = ReverbLevel(r.Extra + (float)p.Levels[0]);
        r.Target[2] = ReverbLevel(r.Extra + (float)p.Levels[2]);
        r.Target[1] = ReverbLevel((float)p.Levels[1]);
        r.Target[3] = ReverbLevel((float)p.Levels[3]);
    }
    else if (Running != 0 && Fade.Done != 0)
    {
        // The fade-in is over: taking the targets as current leaves the stepping branch below no
        // distance to cover.
        Running = 0;
        for (int i = 0; i < 4; i++)
            r.Current[i] = r.Target[i];
    }
    for (int i = 0; i < 4; i++)
    {
        // Current stays at the start of the fade and only Output moves: from 0 to 0.126 at half
        // way gives 0.063, which is 2064.
        if (Pending != 0 || Running != 0)
            r.Output[i] = ToOutput(r.Current[i] + (r.Target[i] - r.Current[i]) * Fade.Output);
        else
        {
            // Each call moves at most 0.25, so a target change from 0 to 0.6 passes through 0.25
            // and 0.5.
            const float d = r.Target[i] - r.Current[i];
            r.Current[i] += d > 0.25f ? 0.25f : (d < -0.25f ? -0.25f : d);
            r.Output[i] = ToOutput(r.Current[i]);
        }
    }
    // On every second call outputs 0 and 2 are one higher, so they differ between calls even at a
    // steady level, except at the 32767 cap.
    r.Toggle ^= 1;
    if (r.Toggle == 0)
    {
        r.Output[0] = r.Output[0] + 1 > 32767 ? 32767 : r.Output[0] + 1;
        r.Output[2] = r.Output[2] + 1 > 32767 ? 32767 : r.Output[2] + 1;
    }
    FadeDone = Fade.Done;
}

// On a shared screen the player whose standing is not behind the other's leads.
static bool LeadsTheOtherPlayer(Car *own)
{
    Car *other = LocalListenerCar(0) == own ? LocalListenerCar(1) : LocalListenerCar(0);
    if (own == nullptr || other == nullptr || own->Racing == nullptr || other->Racing == nullptr) return true;
    // A lower Position is further ahead: own 2 against other 5 leads. Equal positions let both
    // players lead.
    return other->Racing->Position >= own->Racing->Position;
}

// The order matters: Probe needs the last update's InTunnel and ZoneKind, the zone lookup then
// renews them, and Levels comes last so that a transition begun here advances in the same update.
void SFXCTL_Tunnel::Update(float dt)
{
    SFXCTL::Update(dt);
    Car *car = CarOf(CarState);
    if (TheAudioManager != nullptr && TheAudioManager->SecondPlayerPresent != 0) Enabled = LeadsTheOtherPlayer(car) ? 1 : 0;
    Probe(dt);
    if (car != nullptr)
    {
        const bVector3 *p = car->GetPosition();
        ZoneKind = ZoneKindAt(p->x, p->y, p->z, true, nullptr);
        if (ZoneKind == REVERB_ZONE_NONE && InTunnel != 0)
        {
            // Goes back to the environment remembered while the car was inside.
            InTunnel = 0;
            StartTransition(Environment > 11 ? REVERB_PRESET_OPEN : Environment, 0.0f);
        }
        if (ZoneKind != REVERB_ZONE_NONE && InTunnel == 0)
        {
            InTunnel = 1;
            StartTransition(ZoneKind == REVERB_ZONE_TUNNEL   ? REVERB_PRESET_TUNNEL
                            : ZoneKind == REVERB_ZONE_GARAGE ? REVERB_PRESET_GARAGE
                                                             : REVERB_PRESET_OVERPASS,
                            0.0f);
        }
        // Saved before the lookup so that the comparison below sees a change of environment.
        PreviousEnvironment = Environment;
        if (Enabled != 0)
        {
            int preset = Environment;
            float extra = EnvironmentExtra;
            if (sWorld.EnvironmentAt != nullptr && sWorld.EnvironmentAt(p->x, p->y, &preset, &extra))
            {
                if (preset < 0 || preset > 11) preset = InFrontEnd() ? 0 : REVERB_PRESET_OPEN;
                Environment = preset;
                EnvironmentExtra = extra;
            }
            // Inside a zone the environment is only remembered and its extra level applied to the
            // zone's preset; no transition starts until the car is out.
            if (Environment == PreviousEnvironment || InTunnel != 0) SetExtraLevel(EnvironmentExtra);
            else StartTransition(Environment, EnvironmentExtra);
        }
    }
    Levels(dt);
    WasInTunnel = InTunnel;
}

// ---------------------------------------------------------------------------
// The reverb object

static void PresetRead(void *argument, int failed)
{
    // The argument is the preset's index, or -1 for the hold that LoadReverbPresets places on the
    // count.
    const int i = (int)(intptr_t)argument;
    SndReverbState &r = gSndReverb;
    // A preset whose read failed has no block: it is never handed to the library.
    if (failed != 0 && i >= 0 && i < REVERB_PRESETS)
    {
        AudioPoolFree(r.Buffers[i]);
        r.Buffers[i] = nullptr;
        r.Sizes[i] = 0;
    }
    if (r.ReadsPending > 0 && --r.ReadsPending == 0) r.Loaded = 1;
}

// The count starts at 1 so that reads finishing early cannot set Loaded while others are still
// being queued. With twelve reads it climbs to 13 and reaches 0 after their twelve completions and
// the final call with -1. If nothing could be queued, that final call alone sets Loaded.
void LoadReverbPresets()
{
    SndReverbState &r = gSndReverb;
    FreeReverbPresets();
    r.Loaded = 0;
    r.ApplyPending = 1;
    r.ReadsPending = 1;  // held until every read is queued
    for (int i = 0; i < REVERB_PRESETS; i++)
    {
        const int size = bFileSizeByName(kReverbPresets[i].File);
        // A preset the pool cannot hold is left out: the preset in use stays when it is asked for.
        uint8_t *buffer = size > 0 ? (uint8_t *)AudioPoolAllocNamed(size, "AUD: Reverb preset") : nullptr;
        if (buffer == nullptr) continue;
        r.Buffers[i] = buffer;
        r.Sizes[i] = size;
        r.ReadsPending++;
        // A read the queue refuses gets no completion, so it is counted off here as a failed one,
        // which also frees its block.
        if (AddQueuedFile(buffer, kReverbPresets[i].File, 0, size, PresetRead, (void *)(intptr_t)i) == 0)
            PresetRead((void *)(intptr_t)i, 1);
    }
    PresetRead((void *)(intptr_t)-1, 0);
}

void FreeReverbPresets()
{
    SndReverbState &r = gSndReverb;
    for (int i = 0; i < REVERB_PRESETS; i++)
    {
        AudioPoolFree(r.Buffers[i]);
        r.Buffers[i] = nullptr;
        r.Sizes[i] = 0;
    }
    r.Loaded = 0;
    r.ReadsPending = 0;
}

const SndClassRecord *SFXObj_Reverb::GetClassRecord() const
{
    static const SndClassRecord *record = SndFindClassByName("SFXObj_Reverb");
    return record;
}

SFXObj_Reverb::~SFXObj_Reverb()
{
    Reset();
}

// Starts the reads for slot 0 as soon as the object has its owner. Init returns early while they
// run, and UpdateParams calls it again when Loaded is set.
void SFXObj_Reverb::SetOwner(CSTATE_Base *state)
{
    SFXObj::SetOwner(state);
    if (state == nullptr || state->Slot != 0) return;
    gSndReverb.Effects[0] = gSndReverb.Effects[1] = nullptr;
    LoadReverbPresets();
}

bool SFXObj_Reverb::ApplyPreset(int preset)
{
    SndReverbState &r = gSndReverb;
    if (preset < 0 || preset >= REVERB_PRESETS || r.Buffers[preset] == nullptr || r.Effects[0] == nullptr) return false;
    return SndApplyEffectPreset(r.Effects[0], r.Buffers[preset], r.Sizes[preset]) == SND_OK;
}

void SFXObj_Reverb::Init()
{
    SndReverbState &r = gSndReverb;
    if (Owner != nullptr && Owner->Slot == 0)
    {
        if (r.Loaded == 0) return;
        r.ApplyPending = 0;
        if (r.Effects[0] != nullptr) SndDestroyEffect(r.Effects[0]);
        r.Effects[0] = nullptr;
        SndCreateEffect(0, 0, &r.Effects[0]);
        if (InFrontEnd())
        {
            // The front end's rooms: the garage's.
            ApplyPreset(REVERB_PRESET_GARAGE);
            return;
        }
        ApplyPreset(REVERB_PRESET_RACE);
    }
    if (!InFrontEnd() && Tunnel() != nullptr) Tunnel()->StartTransition(REVERB_PRESET_RACE, 0.0f);
}

// The first update after loading runs Init, which builds the effect. Later updates act only when
// the controller has just switched presets, and replace the old block with the new.
void SFXObj_Reverb::UpdateParams()
{
    SndReverbState &r = gSndReverb;
    if (r.Loaded == 0) return;
    if (r.ApplyPending != 0)
    {
        Init();
        r.ApplyPending = 0;
        return;
    }
    SFXCTL_Tunnel *t = Tunnel();
    const int mode = TheAudioManager != nullptr ? TheAudioManager->Mode : 0;
    if (t == nullptr || t->Enabled == 0 || mode == AUDIO_MODE_FRONT_END || mode == 6 || t->Switched == 0) return;
    // A preset without a block leaves the one in use playing.
    if (r.Effects[0] == nullptr || r.Buffers[r.CurrentPreset] == nullptr) return;
    SndService();
    SndRemoveEffectPreset(r.Effects[0]);
    ApplyPreset(r.CurrentPreset);
}

void SFXObj_Reverb::Reset()
{
    // The effects and blocks are global, so only the object of slot 0 may take them down; the
    // effects go before the blocks they were given.
    if (Owner == nullptr || Owner->Slot != 0) return;
    SndReverbState &r = gSndReverb;
    for (SndEffect *&e : r.Effects)
    {
        if (e != nullptr) SndDestroyEffect(e);
        e = nullptr;
    }
    FreeReverbPresets();
}
