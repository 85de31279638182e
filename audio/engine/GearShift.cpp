// The gear-change sequence and the acceleration transition (launch and
// throttle blips) that the engine controller follows while they run.
#include "audio/AudioManager.h"
#include "audio/AudioRandom.h"
#include "audio/cars/CarSoundStates.h"
#include "audio/cars/EngineTables.h"
#include "audio/cars/MasterVolume.h"
#include "audio/engine/EngineControllers.h"
#include "race/rules/RaceParameters.h"
#include "race/world/Car.h"

#include <cmath>

namespace
{

// Takes over the engine sound's speed and load while a gear change or a throttle transition runs.
// SFXCTL_Shifting starts when the physics controller's Gear and PreviousGear differ, so those must
// be set beforehand; an up shift walks through modes 1 to 3 and a down shift through 4 to 7, then
// back to 0. SFXCTL_AccelTrans starts a launch or a blip on a sharp press of the throttle, but not
// during a shift. Both work with timed curves whose ends are often moved to the live value, so the
// sound rejoins the engine without a jump.
float Clamp(float v, float lo, float hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

float ClampSpeed(float v)
{
    return Clamp(v, (float)SOUND_SPEED_MIN, (float)SOUND_SPEED_MAX);
}

// Goes through the link that SFXCTL_Physics::SetOwner stores in the car state. A null state or
// link gives null, which callers test for.
SFXCTL_Physics *PhysicsOf(const CSTATE_Base *state)
{
    const ZJXCar *car = static_cast<const ZJXCar *>(state);
    return car != nullptr ? (SFXCTL_Physics *)car->PhysicsLink : nullptr;
}

} // namespace

// ---------------------------------------------------------------------------
// SFXCTL_Shifting

SFXCTL_Physics *SFXCTL_Shifting::Physics() const
{
    return PhysicsOf(CarState);
}

// Picks the shift profile once per owner. Without a car state it falls back to profile 0.
void SFXCTL_Shifting::SetOwner(CSTATE_Base *state)
{
    SFXCTL::SetOwner(state);
    const ZJXCar *car = static_cast<const ZJXCar *>(CarState);
    if (car == nullptr)
    {
        Profile = GetShiftProfile(0);
        return;
    }
    if (car->Kind == SND_KIND_PLAYER_CAR)
    {
        // Four rows per engine, one for each upgrade level: engine 5 at level 2 reads row 22.
        const EngineRow *row = GetEngineRow(car->EngineId * 4 + car->UpgradeLevels[3]);
        Profile = GetShiftProfile(row != nullptr ? row->ShiftProfileIndex : 0);
    }
    else
    {
        // Turns PostUpdate off for cars other than the player's.
        OptionOutputs = 0;
        Profile = GetShiftProfile(car->EngineTier >= 2 ? 1 : 0);
    }
}

void SFXCTL_Shifting::Reset()
{
    for (float &w : Wobble)
        w = 0.0f;
    WobbleActive = 0;
    Mode = 0;
    EnteredMode = 0;
}

// Begins an up shift, or leaves everything as it was if the sound speed is below 3000 or a needed
// object is missing.
void SFXCTL_Shifting::StartUpShift()
{
    SFXCTL_Physics *p = Physics();
    SFXCTL_Engine *e = Engine();
    if (p == nullptr || e == nullptr || Profile == nullptr || p->SoundSpeed < 3000.0f) return;
    for (float &w : Wobble)
        w = 0.0f;
    WobbleActive = 0;
    Mode = EnteredMode = 1;
    ShiftStart = RunTime;
    ShiftSpeed = e->PreviousSoundSpeed;
    // Swaps the engine's current and previous speeds, so this update still sounds at the speed
    // from before the change and the curves start from there.
    const float current = e->SoundSpeed;
    e->SoundSpeed = e->PreviousSoundSpeed;
    e->PreviousSoundSpeed = current;
    Load.Init(p->GetThrottle(), 0.0f, 100.0f, SND_CURVE_LINEAR);
    Speed.Init(ShiftSpeed, ShiftSpeed - (float)Profile->UpDrop, (float)Profile->UpDropTime, SND_CURVE_LINEAR);
    Swell.Init(0.0f, 0.0f, 1.0f, SND_CURVE_LINEAR);
    // Covers the drop and the rebound together. The 1200 is only a first target, since Step moves
    // the end to the live speed before advancing.
    Fall.Init(ShiftSpeed, ShiftSpeed - 1200.0f, (float)(Profile->UpDropTime + Profile->UpReboundTime),
              SND_CURVE_MIX_RESPONSE);
    DisengageFlag = 1;
    SoundArmed = 1;
    UpShift = 1;
    // The shift sound waits for the profile's delay; Step raises its flag once RunTime reaches
    // this.
    SoundDue = RunTime + Profile->UpDelay;
}

// Mirrors the up shift with modes 4 to 7, but has no minimum speed and is refused when the new
// gear is 1.
void SFXCTL_Shifting::StartDownShift()
{
    SFXCTL_Physics *p = Physics();
    SFXCTL_Engine *e = Engine();
    if (p == nullptr || e == nullptr || Profile == nullptr || p->Gear == 1) return;
    Mode = EnteredMode = 4;
    ShiftStart = RunTime;
    ShiftSpeed = e->PreviousSoundSpeed;
    const float current = e->SoundSpeed;
    e->SoundSpeed = e->PreviousSoundSpeed;
    e->PreviousSoundSpeed = current;
    Load.Init(p->GetThrottle(), 0.0f, 50.0f, SND_CURVE_LINEAR);
    // Clamped because a drop from a low speed could end below the sound range.
    Speed.Init(ShiftSpeed, ClampSpeed(ShiftSpeed - (float)Profile->DownDrop), (float)Profile->DownDropTime,
               SND_CURVE_LINEAR);
    Swell.Init(0.0f, 0.0f, 1.0f, SND_CURVE_LINEAR);
    SoundArmed = 1;
    UpShift = 0;
    SoundDue = RunTime + Profile->DownDelay;
}

void SFXCTL_Shifting::Update(float dt)
{
    SFXCTL::Update(dt);
    // These flags last a single update, so they are cleared before a shift or Step can set them.
    ShiftSoundFlag = DisengageFlag = EngageFlag = 0;
    EnteredMode = 0;
    SFXCTL_Physics *p = Physics();
    if (p == nullptr) return;
    if (p->Gear > p->PreviousGear) StartUpShift();
    else if (p->Gear < p->PreviousGear) StartDownShift();
    // Also runs in the update that started the shift. A new gear change during a running one
    // restarts the sequence from its first mode.
    if (Mode != 0) Step(dt);
}

void SFXCTL_Shifting::Step(float dt)
{
    SFXCTL_Physics *p = Physics();
    SFXCTL_Engine *e = Engine();
    if (p == nullptr || e == nullptr || Profile == nullptr) return;
    const float speed = p->SoundSpeed;
    const float throttle = p->GetThrottle();
    if (SoundArmed != 0 && RunTime >= SoundDue)
    {
        ShiftSoundFlag = 1;
        SoundArmed = 0;
    }
    // While running, the curve chases the live speed; once done, its output simply equals it.
    if (Fall.Done == 0)
    {
        Fall.End = speed;
        Fall.Advance(dt);
    }
    else Fall.Output = speed;
    // These modes lead back to the live engine, so their ends follow it. The others run to the
    // fixed targets set when they began.
    const bool follows = Mode == 2 || Mode == 3 || Mode == 7;
    if (follows) Speed.End = speed;
    Speed.Advance(dt);
    if (follows) Load.End = throttle;
    Load.Advance(dt);
    Swell.Advance(dt);
    if (WobbleActive != 0)
    {
        WobbleA.Advance(dt);
        WobbleC.Advance(dt);
        // The end of the first wobble finishes the whole shift, whatever the mode.
        if (WobbleA.Done != 0)
        {
            Reset();
            return;
        }
        Wobble[4] = WobbleA.Output;
        Wobble[5] = (float)Profile->WobbleAPeriod;
        Wobble[0] = WobbleC.Output;
        Wobble[1] = (float)Profile->WobbleCPeriod;
    }
    // Modes change only when the speed curve has run out; until then the curves just advance.
    if (Speed.Done == 0) return;
    const int gear = p->Gear;
    switch (Mode)
    {
    case 1: {
        // Starts above the live speed by the rebound and settles onto it, as the clutch takes hold
        // and EngageFlag is raised.
        Speed.Init(ClampSpeed(speed + (float)Profile->UpRebound), speed, (float)Profile->UpReboundTime, SND_CURVE_LINEAR);
        Load.Init(throttle, throttle, 0.0f, SND_CURVE_LINEAR);
        Swell.Init(Profile->SwellStart, 0.0f, (float)Profile->SwellTime, SND_CURVE_LINEAR);
        if (gear <= 4)
        {
            // The wobble weakens with the gear: full up to gear 2, 0.85 in gear 3, 0.7 in gear 4
            // and none above. Only the first wobble's amplitude is scaled.
            const float f = gear == 4 ? 0.7f : (gear == 3 ? 0.85f : 1.0f);
            WobbleA.Init((float)Profile->WobbleAAmplitude * f, 0.0f, (float)Profile->WobbleADuration, SND_CURVE_LINEAR);
            WobbleC.Init((float)Profile->WobbleCAmplitude, 0.0f, (float)Profile->WobbleCDuration, SND_CURVE_LINEAR);
            WobbleActive = 1;
        }
        EngageFlag = 1;
        Mode = EnteredMode = 2;
        break;
    }
    case 2: Mode = EnteredMode = 3; break;
    case 3:
        // Mode 3 only waits for the wobble; without one the shift ends here.
        if (WobbleActive == 0 || (WobbleA.Done != 0 && WobbleC.Done != 0)) Reset();
        break;
    // The blip of a down shift: speed rises from the engine's present value to above the live one
    // while load goes to 100. Gears below 3 take 0.7 of the time, so 100 becomes 70.
    case 4: {
        const float time = (float)Profile->DownBlipTime * (gear < 3 ? 0.7f : 1.0f);
        Speed.Init(e->SoundSpeed, ClampSpeed(speed + (float)Profile->DownBlip), time, SND_CURVE_MIX_RESPONSE);
        Load.Init(e->GetLoad(), 100.0f, 215.0f, SND_CURVE_LINEAR);
        Mode = EnteredMode = 5;
        break;
    }
    case 5: {
        const float time = (float)Profile->DownFallTime * (gear < 3 && Variant <= 1 ? 0.7f : 1.0f);
        Speed.Init(e->SoundSpeed, e->SoundSpeed - (float)Profile->DownFall, time, SND_CURVE_LINEAR);
        Load.Init(100.0f, 0.0f, 215.0f, SND_CURVE_LINEAR);
        Mode = EnteredMode = 6;
        break;
    }
    case 6: {
        // The time grows with the gap still to close, up to 800: a gap of 2000 with a factor of
        // 0.5 would give 1000 and is cut to 800.
        const float time = Clamp(std::fabs(speed - e->SoundSpeed) * Profile->SettleFactor, 0.0f, 800.0f);
        Speed.Init(e->SoundSpeed, speed, time, SND_CURVE_MIX_RESPONSE);
        Load.Init(0.0f, throttle, 60.0f, SND_CURVE_LINEAR);
        Mode = EnteredMode = 7;
        break;
    }
    default: Reset(); break;
    }
}

void SFXCTL_Shifting::PostUpdate()
{
    if (OptionOutputs == 0) return;
    // The option volumes: master x option levels 1, 2, 4, 5 and 6.
    const float *o = TheAudioManager != nullptr ? (const float *)TheAudioManager->Options : nullptr;
    // Slots 2 and 6 are skipped because the engine level and its remainder fill them below.
    // Without an audio manager the five slots are at full level.
    static const int kSlots[5] = {0, 1, 3, 4, 5};
    for (int i = 0; i < 5; i++)
    {
        const int element = i < 2 ? i + 1 : i + 2;
        Outputs[kSlots[i]] = o == nullptr ? 32767 : (int32_t)(32767.0f * o[0] * o[element]);
    }
    Outputs[2] = gSndEngineLevel;
    // What the engine level leaves over: a level of 20000 gives 12767.
    const int32_t rest = 32767 - gSndEngineLevel;
    Outputs[6] = rest < 0 ? 0 : (rest > 32767 ? 32767 : rest);
}

// ---------------------------------------------------------------------------
// SFXCTL_AccelTrans

int SFXCTL_AccelTrans::GetRequiredController(int i) const
{
    return i == 0 ? SFXCTL_INDEX_ENGINE : (i == 1 ? SFXCTL_INDEX_SHIFTING : -1);
}

// The player's car takes its launch record from its engine set. Other cars, or a player without a
// set, get record 3 or 6 at random.
void SFXCTL_AccelTrans::SetOwner(CSTATE_Base *state)
{
    SFXCTL::SetOwner(state);
    const ZJXCar *car = static_cast<const ZJXCar *>(CarState);
    if (car != nullptr && car->Kind == SND_KIND_PLAYER_CAR && car->EngineSet != nullptr)
        Launch = GetLaunchRecord(car->EngineSet->LaunchIndex);
    else
        Launch = GetLaunchRecord(AudioRandom(2) != 0 ? 6 : 3);
}

// Acts on the moment the throttle flag changes, then advances the running curves. Mode 1 is a
// blip, 2 a launch, 3 its settling and 4 the release; a new transition can start only from 0.
void SFXCTL_AccelTrans::Update(float dt)
{
    SFXCTL::Update(dt);
    ZJXCar *s = static_cast<ZJXCar *>(CarState);
    SFXCTL_Physics *p = PhysicsOf(CarState);
    SFXCTL_Engine *e = Engine();
    SFXCTL_Shifting *sh = Shifter();
    if (s == nullptr || p == nullptr || e == nullptr || Launch == nullptr) return;
    WasOnThrottle = OnThrottle;
    OnThrottle = s->OnThrottle;
    // Raised for one update when the throttle is let go at a sound speed of 6000 or more in gear 3
    // or higher, with no transition or shift running.
    ReleasePulse = 0;
    const bool shifting = sh != nullptr && sh->Shifting();
    const float speed = s->SoundSpeed;
    Car *car = (Car *)s->Emitter;
    const float mph = car != nullptr ? car->Body.speed * 2.237f : 0.0f;
    // The raw throttle must jump by 30 points in one update, so a slow press starts nothing.
    const bool rose = p->RawThrottle - p->PreviousRawThrottle >= 30.0f;
    if (OnThrottle != 0 && WasOnThrottle == 0)
    {
        // A launch needs a nearly standing car in gear 2 with the engine close to idle; otherwise
        // the blip below is tried.
        if (mph <= 15.0f && rose && p->Scripted == 0 && Mode == 0 && !shifting && s->Gear == 2 &&
            TheRaceParameters.GameMode != 8 && speed <= 1500.0f)
        {
            Mode = 2;
            LastStart = RunTime;
            Speed.Init(speed, speed + (float)Launch->SpeedOffset, (float)Launch->LaunchTime, SND_CURVE_MIX_RESPONSE);
            Swell.Init(0.0f, Launch->SwellLevel, (float)Launch->LaunchTime, SND_CURVE_LINEAR);
            Load.Init(s->SmoothedThrottle, s->SmoothedThrottle, 10.0f, SND_CURVE_LINEAR);
        }
        else if (rose && Mode == 0 && !shifting && car != nullptr && car->GetEngineValue(s->Gear) - 250.0f >= speed &&
                 speed >= 3000.0f && RunTime - LastStart >= 2.0f && (car->GetDriverKind() == 2 || s->Gear > 2))
        {
            // The blip needs a speed of at least 3000 that is also 250 or more below the car's
            // engine value for the gear. LastStart, which launches set too, keeps it at least 2
            // apart from the last transition.
            Mode = 1;
            LastStart = RunTime;
            Speed.Init(speed, speed + 1000.0f, 500.0f, SND_CURVE_MIX_RESPONSE);
            Swell.Init(0.8f, 0.0f, 200.0f, SND_CURVE_LINEAR);
            Load.Init(100.0f, 100.0f, 10.0f, SND_CURVE_LINEAR);
        }
    }
    else if (OnThrottle == 0 && WasOnThrottle != 0 && Mode == 0 && !shifting && speed >= 6000.0f && s->Gear >= 3)
        ReleasePulse = 1;

    if (Mode == 0) return;
    Swell.Advance(dt);
    // Only the launch, mode 2, keeps the end it was given; the other modes aim at the live speed.
    if (Mode == 4) Speed.End = p->SoundSpeed;
    else if (Mode == 1 || Mode == 3) Speed.End = speed;
    Speed.Advance(dt);
    Load.End = s->SmoothedThrottle;
    Load.Advance(dt);
    // Restarted whenever it finishes, so the load goes on following the throttle for as long as
    // the transition lasts.
    if (Load.Done != 0) Load.Init(s->SmoothedThrottle, s->SmoothedThrottle, 10.0f, SND_CURVE_LINEAR);

    const float release = (float)Launch->ReleaseTime;
    // Letting go of the throttle ends any mode early. The curves start from the present speed and
    // swell to avoid a step, and the test for mode 4 keeps the release from restarting each
    // update.
    if (Mode != 4 && OnThrottle == 0)
    {
        Speed.Init(e->SoundSpeed, speed, release, SND_CURVE_MIX_RESPONSE);
        Swell.Init(Swell.Output, 0.0f, release, SND_CURVE_MIX_RESPONSE);
        Mode = 4;
    }
    else if (Speed.Done != 0)
    {
        if (Mode == 2)
        {
            // The launch ends above the live speed, so a second curve brings it back and fades the
            // swell. Every other mode simply ends.
            Speed.Init(Speed.Output, speed, (float)Launch->SettleTime, SND_CURVE_MIX_RESPONSE);
            Swell.Init(Swell.Output, 0.0f, (float)Launch->SettleTime, SND_CURVE_MIX_RESPONSE);
            Mode = 3;
        }
        else
            Mode = 0;
    }
}
