// The engine speed sources: the player's physics controller and the computer
// car's simulated one, and the scripted speed sequences of scenes.
#include "audio/AudioManager.h"
#include "audio/EventStreams.h"
#include "audio/AudioRandom.h"
#include "audio/Listener.h"
#include "audio/cars/CarSoundStates.h"
#include "audio/engine/EngineControllers.h"
#include "base/StringHash.h"
#include "control/CarDriver.h"
#include "performance/TuningRecord.h"
#include "race/RaceLinks.h"
#include "race/coordinator/Player.h"
#include "race/rules/RaceParameters.h"
#include "race/rules/RacingCarStats.h"
#include "race/world/Car.h"

#include <cfloat>
#include <cmath>

// Feeds the sound side of each car with an engine speed on the sound scale, a throttle from 0 to
// 100 and a gear. The player's controller maps the real engine speed, while the computer car's
// controller builds one from a driving state, wheel slip and a virtual gear. Both hand over to
// RunSequence while ScriptedMode holds, which plays stored keys or message-driven blips instead.
// Results stay in the controller and are copied to the ZJXCar state; PreviousGear must be set
// before Gear changes, because the shift controller starts a gear change from the difference.
int32_t gSndScriptedAudioCount = 0;
// The value 100 means no override. Any other value replaces the car's rpm in
// SFXCTL_Physics::Update and is still mapped through Idle and Top.
float gSndEngineSpeedOverride = 100.0f;

namespace
{

// Metres per second to miles per hour.
const float kMph = 2.237f;
// Keys in each of the first 14 sequences, 477 in total. Together with the default sequence they
// must fit in Keys, and each count must be at least 2 because the builder divides by n - 1.
const int kSequenceKeys[14] = {39, 26, 30, 27, 22, 19, 67, 56, 34, 30, 29, 47, 27, 24};

// The scripted sequences: revs and throttle of an engine blipped and held in
// a pattern of each sequence's own.
struct Sequences
{
    ScriptedKey Keys[SCRIPTED_SEQUENCE_DEFAULT_KEYS * 15];
    // Points into Keys of this same object, so a copied Sequences would still refer to the
    // original's keys.
    const ScriptedKey *First[15];
    int Count[15];

    Sequences()
    {
        int at = 0;
        for (int s = 0; s < 15; s++)
        {
            const int n = s < 14 ? kSequenceKeys[s] : SCRIPTED_SEQUENCE_DEFAULT_KEYS;
            First[s] = &Keys[at];
            Count[s] = n;
            // Between 2 and 5 whole blips; a whole number makes the wave start and end at zero.
            const float blips = 2.0f + (float)(s % 4);
            for (int k = 0; k < n; k++)
            {
                const float f = (float)k / (float)(n - 1);
                const float wave = 0.5f - 0.5f * std::cos(6.2831853f * blips * f);
                // Later crests are lower, down to 60 percent at the end. For s = 0, a crest at f =
                // 0.25 gives 1000 + 5500 * 0.9 = 5950. The highest possible value stays below
                // 8000, so it fits the 16-bit key.
                const float speed = 1000.0f + (5500.0f + 250.0f * (float)(s % 7)) * wave * (1.0f - 0.4f * f);
                ScriptedKey &key = Keys[at++];
                key.Speed = (uint16_t)speed;
                // Full throttle above a wave of 0.3, proportional below it: a wave of 0.25 gives
                // 25.
                key.Throttle = (uint8_t)(wave > 0.3f ? 100 : (int)(wave * 100.0f));
                key.Spare = 0;
            }
        }
    }
};

// Built on the first call and kept for the rest of the program, so key pointers handed out by
// ScriptedSequence stay valid.
const Sequences &TheSequences()
{
    static const Sequences s;
    return s;
}

float Clamp(float v, float lo, float hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

// Steps by at most the given amount and lands exactly on the target, so it never swings past it:
// 20 toward 100 by 30 gives 50, and 80 gives 100. The step must not be negative.
float MoveToward(float value, float target, float most)
{
    if (value < target) return value + most < target ? value + most : target;
    return value - most > target ? value - most : target;
}

int CoordinatorState()
{
    return SndRaceCoordinatorState();
}

} // namespace

// Numbers 2 to 15 select sequences 0 to 13; any other number falls back to the default one at
// index 14. The count may be null.
const ScriptedKey *ScriptedSequence(int m, int *count)
{
    const Sequences &s = TheSequences();
    const int i = m >= 2 && m <= 15 ? m - 2 : 14;
    if (count != nullptr) *count = s.Count[i];
    return s.First[i];
}

// Maps idle to 1000 and top to 10000 in a straight line, then clamps. With idle 1000 and top 7000,
// an engine speed of 4000 gives 3000 / 6000 * 9000 + 1000 = 5500. The negated test also catches a
// NaN range.
float SoundSpeedOfEngineSpeed(float engineSpeed, float idle, float top)
{
    // Equal idle and top speeds give no range: the engine idles.
    if (!(std::fabs(top - idle) > 0.0f)) return (float)SOUND_SPEED_MIN;
    const float s = (engineSpeed - idle) / (top - idle) * 9000.0f + 1000.0f;
    return Clamp(s, (float)SOUND_SPEED_MIN, (float)SOUND_SPEED_MAX);
}

// ---------------------------------------------------------------------------
// SFXCTL_Physics

ZJXCar *SFXCTL_Physics::CarSound() const
{
    return static_cast<ZJXCar *>(CarState);
}

Car *SFXCTL_Physics::TheCar() const
{
    return CarState != nullptr ? (Car *)CarState->Emitter : nullptr;
}

// The base call comes first because CarState is read after it. PhysicsLink is how the shift and
// acceleration controllers find this object.
void SFXCTL_Physics::SetOwner(CSTATE_Base *state)
{
    SFXCTL::SetOwner(state);
    if (CarState != nullptr) CarSound()->PhysicsLink = this;
}

void SFXCTL_Physics::Init()
{
    SFXCTL::Init();
    Car *car = TheCar();
    const TuningRecord *t = car != nullptr ? car->Tuning : nullptr;
    if (t == nullptr) return;  // idle 1000, top 10000
    Idle = t->Engine.IdleRpm;
    Top = t->Engine.MaxRpm;
    ShiftUp = t->Engine.RedlineRpm;
    // The redline as a share of Top on a 0 to 10000 scale, without subtracting idle: 6500 of 7000
    // gives about 9286. A Top of zero would divide by zero, hence the fallback.
    MappedShiftUp = Top > 0.0f ? ShiftUp / Top * 10000.0f : 10000.0f;
}

// Each scene hook is optional, and a null one counts as no scene. The slot 1 hook is read the
// other way round: scripted mode lasts until it reports the scene over.
bool SFXCTL_Physics::ScriptedMode()
{
    if (gSndScriptedAudioCount > 0) return true;
    const RaceSceneLinks &l = gRaceSceneLinks;
    if (l.IsEventScenePlaying != nullptr && l.IsEventScenePlaying()) return true;
    if (l.IsSlot1SceneOver != nullptr && !l.IsSlot1SceneOver()) return true;
    if (l.IsScenePlaying != nullptr && l.IsScenePlaying() && l.IsIntroScene != nullptr && l.IsIntroScene())
    {
        const int c = CoordinatorState();
        // During an intro scene, coordinator states 2 to 4 give the sound back to the real engine.
        return c < 2 || c > 4;
    }
    return false;
}

void SFXCTL_Physics::WriteCarState()
{
    ZJXCar *s = CarSound();
    if (s == nullptr) return;
    s->SmoothedThrottle = SmoothedThrottle;
    s->SoundSpeed = SoundSpeed;
    s->OnThrottle = OnThrottle;
    s->Gear = Gear;
    s->RawThrottle = RawThrottle;
}

// Advances the scripted sound by one step per call, whatever the frame time. SequenceMode 1 lets
// the speed and throttle fall, 2 raises them for a counted number of calls, and 3 plays stored
// keys. Message flags on the car state are cleared once taken.
void SFXCTL_Physics::RunSequence()
{
    ZJXCar *s = CarSound();
    // Message 8 is taken only in mode 1; otherwise its flag stays set and waits. Message 7 below
    // interrupts whatever mode is running.
    if (s != nullptr && SequenceMode == 1 && s->Msg8Flag != 0)
    {
        s->Msg8Flag = 0;
        SequenceMode = 2;
        // The first step runs in this same call, so a value of 3 gives four rising steps in all.
        Countdown = (int)s->Msg8Value + 1;
        Rate = s->Msg8Time;
    }
    if (s != nullptr && s->Msg7Flag != 0)
    {
        s->Msg7Flag = 0;
        SequenceMode = 3;
        Sequence = ScriptedSequence(s->Msg7Value, &KeysLeft);
        Step = 0;
    }
    if (SequenceMode == 2)
    {
        if (Countdown > 0)
        {
            Countdown--;
            // Each step adds nine times Rate: a Rate of 50 raises the speed by 450.
            SequenceSpeed += Rate * 900.0f * 0.01f;
            SequenceThrottle += 15.0f;
        }
        if (Countdown <= 0) SequenceMode = 1;
    }
    else if (SequenceMode == 3)
    {
        // Interpolation needs a pair of keys. The last single key is output for one call, then the
        // mode returns to 1 and the sound falls away.
        if (Sequence == nullptr || KeysLeft < 2)
        {
            if (Sequence != nullptr && KeysLeft == 1)
            {
                SequenceSpeed = Sequence[0].Speed;
                SequenceThrottle = Sequence[0].Throttle;
            }
            SequenceMode = 1;
        }
        else
        {
            // Four calls per pair of keys, at 0, 0.25, 0.5 and 0.75 of the way. A sequence of 39
            // keys therefore takes 38 * 4 + 1 = 153 calls.
            const float f = (float)Step / 4.0f;
            SequenceSpeed = Sequence[0].Speed + f * ((float)Sequence[1].Speed - (float)Sequence[0].Speed);
            SequenceThrottle = Sequence[0].Throttle + f * ((float)Sequence[1].Throttle - (float)Sequence[0].Throttle);
            if (++Step > 3)
            {
                Step = 0;
                Sequence++;
                KeysLeft--;
            }
        }
    }
    else
    {
        SequenceSpeed -= 500.0f;
        SequenceThrottle -= 15.0f;
    }
    // The branches above add and subtract freely; this clamp is what stops the falling mode at the
    // bottom and the rising mode at the top.
    SequenceSpeed = Clamp(SequenceSpeed, (float)SOUND_SPEED_MIN, (float)SOUND_SPEED_MAX);
    SequenceThrottle = Clamp(SequenceThrottle, 0.0f, 100.0f);
    SoundSpeed = SequenceSpeed;
    SmoothedThrottle = RawThrottle = SequenceThrottle;
    OnThrottle = SequenceThrottle > 30.0f ? 1 : 0;
    if (s != nullptr)
    {
        s->SoundSpeed = SoundSpeed;
        s->SmoothedThrottle = s->RawThrottle = SequenceThrottle;
        s->OnThrottle = OnThrottle;
    }
}

// Scripted mode is settled first and works without a car. Otherwise the gear, throttle and engine
// speed are read from the car and published through WriteCarState.
void SFXCTL_Physics::Update(float dt)
{
    SFXCTL::Update(dt);
    Scripted = ScriptedMode() ? 1 : 0;
    if (Scripted != 0)
    {
        RunSequence();
        return;
    }
    Car *car = TheCar();
    if (car == nullptr) return;
    // Saved before Gear is overwritten; a difference between the two lasts one live update and
    // starts one gear change.
    PreviousGear = Gear;
    Gear = car->Body.gear;
    PreviousRawThrottle = RawThrottle;
    RawThrottle = Clamp((car->Driver != nullptr ? car->Driver->Gas : 0.0f) * 100.0f, 0.0f, 100.0f);
    OnThrottle = RawThrottle > 30.0f ? 1 : 0;
    // At most 30 points per call, so a full press from zero takes four calls: 30, 60, 90, 100.
    SmoothedThrottle = MoveToward(SmoothedThrottle, RawThrottle, 30.0f);
    const float engine = gSndEngineSpeedOverride != 100.0f ? gSndEngineSpeedOverride : car->Body.rpm;
    SoundSpeed = SoundSpeedOfEngineSpeed(engine, Idle, Top);
    // Keeps the scripted values level with the live ones, so a scene starts from the sound now
    // heard instead of jumping.
    SequenceSpeed = SoundSpeed;
    SequenceThrottle = SmoothedThrottle;
    WriteCarState();

    const int c = CoordinatorState();
    // Reported once per controller. The latch is set only when the event is really played, so a
    // busy channel or a barred coordinator state just delays it to a later update.
    if (BlownReported == 0 && c != 2 && c != 3 && c != 7 && CarState->Kind == 1 && car->IsEngineBlown() &&
        !EventStreamChannelBusy())
    {
        BlownReported = 1;
        EventStreamPlay(8, bStringHash("BLOWNENGINE"), 0);
    }
}

static int32_t Level(float v)
{
    const float c = Clamp(v, 0.0f, 32767.0f);
    return c < 1.0f ? 0 : (int32_t)c;
}

// Derives the mixer-style outputs from values set in Update. The first four are speed ramps that
// reach full level at 30, 60, 100 and 140 mph, so 15 mph gives 16383 in the first.
void SFXCTL_Physics::PostUpdate()
{
    Car *car = TheCar();
    ZJXCar *s = CarSound();
    if (car == nullptr || s == nullptr) return;
    const float mph = car->Body.speed * kMph;
    Outputs[0] = Level(mph / 30.0f * 32767.0f);
    Outputs[1] = Level(mph / 60.0f * 32767.0f);
    Outputs[2] = Level(mph / 100.0f * 32767.0f);
    Outputs[3] = Level(mph / 140.0f * 32767.0f);
    // Runs against the engine speed: full level at 1000, 16383 at 5500 and zero at 10000.
    Outputs[4] = Level((10000.0f - SoundSpeed) / 9000.0f * 32767.0f);
    Outputs[5] = car->GetFlagFraction() < 1.0f ? 1 : 0;
    const int view = s->ViewValue;
    const float target = view == 0 || view == 1 || view == 5 ? 32000.0f : (view == 4 ? 4000.0f : 0.0f);
    // Eased over calls to avoid a sudden change: from 0 to 32000 takes two.
    Outputs[6] = (int32_t)MoveToward((float)Outputs[6], target, 16383.0f);
    // Cleared first, so a missing hook or a failed camera query leaves both at zero.
    Outputs[7] = Outputs[8] = 0;
    ListenerCameraView v;
    if (gAudioCameraLinks.GetCarCameraView != nullptr && gAudioCameraLinks.GetCarCameraView(car, &v) &&
        (v.CameraKind == 6 || v.CameraKind == 7))
        Outputs[7] = 1;
    // STAND-IN: the place level comes with the racers' records; until then the
    // value eases toward 0.
    Outputs[9] = (int32_t)MoveToward((float)Outputs[9], 0.0f, 491.0f);
}

// ---------------------------------------------------------------------------
// The computer car's driving state

void SndHysteresis::Update(float input, float dt)
{
    // The newest input overwrites the oldest in a ring, and decisions use the average. The switch
    // goes on at once past B, or after OnHold seconds past A, and off after OffHold seconds back
    // at or behind A. A Scale of -1 turns the comparisons round for channels that trigger on low
    // values.
    History[Next] = input;
    Next = (Next + 1) % Samples;
    if (Count < Samples) Count++;
    const float avg = Average();
    if (On == 0)
    {
        if (Scale * avg > Scale * B) On = 1;
        else if (Scale * avg > Scale * A)
        {
            AboveTime += dt;
            if (AboveTime >= OnHold) On = 1;
        }
        else AboveTime = 0.0f;
        // The off timer starts from zero each time the switch goes on.
        if (On != 0) BelowTime = 0.0f;
    }
    else
    {
        if (Scale * avg <= Scale * A)
        {
            BelowTime += dt;
            if (BelowTime >= OffHold)
            {
                On = 0;
                AboveTime = 0.0f;
            }
        }
        else BelowTime = 0.0f;
    }
}

// Divides by the samples received so far, so the first updates aren't pulled toward zero by empty
// slots.
float SndHysteresis::Average() const
{
    if (Count == 0) return 0.0f;
    float sum = 0.0f;
    for (int i = 0; i < Count; i++)
        sum += History[i];
    return sum / (float)Count;
}

// The braces zero the history, timers and On, so a channel starts off and empty. Samples must not
// exceed the length of History.
static SndHysteresis Channel(float a, float b, float onHold, float offHold, float scale, int samples)
{
    SndHysteresis h{};
    h.A = a;
    h.B = b;
    h.OnHold = onHold;
    h.OffHold = offHold;
    h.Scale = scale;
    h.Samples = samples;
    return h;
}

// With Scale -1, LockUp goes on at once when the average slip drops below -1, or after 0.1 seconds
// below -0.1. It goes off after 0.5 seconds at -0.1 or above.
SndDrivingState::SndDrivingState()
    : AngleRight(Channel(1.0f, 3.0f, 0.5f, 0.5f, 1.0f, 15)), AngleLeft(Channel(-1.0f, -3.0f, 0.5f, 0.5f, -1.0f, 15)),
      Wheelspin(Channel(1.0f, 0.4f, 0.5f, 1.0f, 1.0f, 3)), LockUp(Channel(-0.1f, -1.0f, 0.1f, 0.5f, -1.0f, 3)),
      Throttle(Channel(80.0f, 30.0f, 0.2f, 0.5f, -1.0f, 2))
{
}

// The channels are fed before the early return, so their averages and timers keep running while a
// state serves its minimum time: one second for states 0 to 3, half a second for the others.
void SndDrivingState::Update(float angle, float wheelspin, float throttle, bool f1, float mph, float dt)
{
    AngleRight.Update(angle, dt);
    AngleLeft.Update(angle, dt);
    Wheelspin.Update(wheelspin, dt);
    LockUp.Update(wheelspin, dt);
    Throttle.Update(throttle, dt);
    TimeInState += dt;
    const float minimum = State <= 3 ? 1.0f : 0.5f;
    if (TimeInState < minimum) return;
    const bool f2 = mph < 5.0f;
    const bool f3 = Wheelspin.On != 0;
    const bool f4 = LockUp.On != 0;
    const bool f5 = f4 && AngleRight.On != 0;
    const bool f6 = f4 && AngleLeft.On != 0;
    int next = State;
    switch (State)
    {
    case 0: next = f1 ? 1 : 3; break;
    case 1: next = f1 ? 1 : 3; break;
    case 2: next = f3 ? 3 : 2; break;
    // The order sets priority: lock-up with a slip angle wins over plain lock-up, and that wins
    // over the low-speed state.
    case 3: next = f5 ? 5 : (f6 ? 6 : (f4 ? 4 : (f2 ? 2 : 3))); break;
    case 4: next = f5 ? 5 : (f6 ? 6 : (f3 && !f4 ? 3 : 4)); break;
    default: next = f4 ? 4 : (f3 && !f4 ? 3 : State); break;
    }
    if (next != State)
    {
        State = next;
        TimeInState = 0.0f;
    }
}

// ---------------------------------------------------------------------------
// SFXCTL_AIPhysics

int SFXCTL_AIPhysics::GetRequiredController(int i) const
{
    static const int kRequired[2] = {SFXCTL_INDEX_SHIFTING, 2};
    return i >= 0 && i < 2 ? kRequired[i] : -1;
}

// Rows are race, drift and drag; columns are the virtual gear from 0 to 8. From gear 2 up the
// rates shrink, so the engine climbs more slowly in high gears.
static const float kGearRates[3][9] = {
    {40.0f, 40.0f, 40.5f, 21.0f, 12.0f, 6.5f, 3.6f, 2.0f, 1.0f},
    {40.0f, 40.0f, 40.5f, 21.0f, 12.0f, 7.5f, 3.6f, 2.0f, 1.0f},
    {40.0f, 40.0f, 30.5f, 12.5f, 6.0f, 3.5f, 2.6f, 1.5f, 1.0f},
};
// Below this sound speed the virtual gear shifts down. The same table gives the speed held during
// an up shift.
static const float kShiftDownSpeeds[9] = {6000, 6000, 5700, 6200, 6650, 7000, 7300, 7400, 7500};

// Invents the engine sound of a computer car: the driving state decides the throttle, the throttle
// moves the sound speed, and the sound speed and road speed choose the virtual gear. RawThrottle
// passed to Driving is still the value of the previous update.
void SFXCTL_AIPhysics::Update(float dt)
{
    SFXCTL::Update(dt);
    Car *car = TheCar();
    const int c = CoordinatorState();
    const bool preRace = TheAudioManager != nullptr && TheAudioManager->RaceAudio == 0;
    // Tested before scripted mode, so here the car idles in gear 2 even if a scene is playing.
    if (c == 1 || (c == 7 && preRace))
    {
        Gear = VirtualGear = 2;
        SoundSpeed = 1000.0f;
        OnThrottle = 0;
        SmoothedThrottle = RawThrottle = 0.0f;
        WriteCarState();
        return;
    }
    Scripted = ScriptedMode() ? 1 : 0;
    if (Scripted != 0)
    {
        RunSequence();
        return;
    }
    if (car == nullptr) return;
    const ::CarState &b = car->Body;
    const float mph = b.speed * kMph;
    float slip = 0.0f;
    for (int w = 0; w < CAR_WHEELS; w++)
        slip += b.wheelSlip[w][0];
    slip *= 0.25f;
    const bool f1 = c == 0 || c == 2 || c == 3;
    Driving.Update(b.CalcSlipAngle() * 57.29578f, slip, RawThrottle, f1, mph, dt);
    Sliding = Driving.State == 5 || Driving.State == 6 ? 1 : 0;
    PreviousRawThrottle = RawThrottle;

    const int mode = TheAudioManager != nullptr ? TheAudioManager->Mode : AUDIO_MODE_RACE;
    const int kind = mode == AUDIO_MODE_DRIFT ? 1 : (mode == AUDIO_MODE_DRAG ? 2 : 0);
    SFXCTL_Shifting *shifter = (SFXCTL_Shifting *)Attached[SFXCTL_INDEX_SHIFTING];
    const bool shifting = shifter != nullptr && shifter->Shifting();
    // An average slip of 0.09 gives 0.5. The floor of 0.1 keeps low gears from stalling when there
    // is no slip.
    SlipFactor = Clamp(std::fabs(Driving.Wheelspin.Average()) / 0.18f, 0.1f, 1.0f);
    const bool racing = c != 0 && c != 2 && c != 3;
    OnThrottle = b.IsNitrousRunning() || (Driving.State == 3 && racing && !shifting) ? 1 : 0;
    const int g = VirtualGear < 0 ? 0 : (VirtualGear > 8 ? 8 : VirtualGear);
    float r = kGearRates[kind][g] * (kind == 1 ? 3.0f : (kind == 2 ? 4.0f : 3.02f));
    r *= OnThrottle != 0 ? 1.0f : (kind != 0 ? 1.5f : 2.5f);
    if (VirtualGear <= 4) r *= SlipFactor;
    // Rates are per step of about 0.03 seconds, scaled by dt. In a race, gear 3 on throttle with
    // full slip gives 21 * 3.02 = 63.4 for such a step.
    GearRate = r * dt * 33.33f;

    const int shiftMode = shifter != nullptr ? shifter->Mode : 0;
    // A down shift holds 8000, between all the down-shift speeds and the 9300 up-shift point, so
    // it can't set off another shift. On throttle near standstill without much wheelspin the
    // target is 9000, which also stays short of 9300.
    if (shiftMode >= 4 && shiftMode <= 7) SoundSpeed = 8000.0f;
    else if (shiftMode != 0) SoundSpeed = kShiftDownSpeeds[g] + 100.0f + ShiftBonus;
    else if (OnThrottle != 0)
        SoundSpeed = MoveToward(SoundSpeed, Driving.Wheelspin.Average() < 1.0f && mph < 5.0f ? 9000.0f : 10000.0f, GearRate);
    else if (mph < 3.0f) SoundSpeed = MoveToward(SoundSpeed, 1000.0f, 50.0f);
    else SoundSpeed = MoveToward(SoundSpeed, 4000.0f, GearRate);
    SoundSpeed = Clamp(SoundSpeed, (float)SOUND_SPEED_MIN, (float)SOUND_SPEED_MAX);
    RawThrottle = MoveToward(RawThrottle, OnThrottle != 0 ? 100.0f : 0.0f, 50.0f);
    SmoothedThrottle = RawThrottle;

    // Equal gears mean no shift; the branches below set them apart when one is due.
    PreviousGear = VirtualGear;
    if (racing)
    {
        if (b.gear == 0) VirtualGear = 2;
        const TuningRecord *t = car->Tuning;
        const int gears = t != nullptr ? t->Drivetrain.GearCount : 6;
        float top = t != nullptr ? EngineTopSpeedInGear(*t, gears + 1) : 60.0f;
        // Falls back to 60 when the tuning gives no usable top speed, including NaN, since the
        // next step divides by it.
        if (!(top > 1.0f) || top == FLT_MAX) top = 60.0f;
        const float f = kind == 2 ? 1.25f : (kind == 1 ? 1.65f : 1.22f);
        // Splits the speed range into gears: 30 of 60 in a race gives 0.5 * 1.22 * 8 = 4.88, so
        // gear 4, then held between 2 and gears + 1.
        int computed = (int)(b.speed / top * f * 8.0f);
        computed = computed < 2 ? 2 : (computed > gears + 1 ? gears + 1 : computed);
        // A difference of one gear is left to the sound speed tests below; only a larger gap is
        // corrected at once.
        if (computed > VirtualGear + 1 || computed < VirtualGear - 1) VirtualGear = computed;
        if (SoundSpeed > 9300.0f)
        {
            VirtualGear = computed < 3 ? 3 : (computed > 7 ? 7 : computed);
            ShiftBonus = AudioRandomFloat(700.0f);
            // Forced one lower so the shift controller sees an up shift even when the computed
            // gear equals the old one. The down shift below does the reverse.
            PreviousGear = VirtualGear - 1;
        }
        else if (VirtualGear >= 3 && SoundSpeed < kShiftDownSpeeds[VirtualGear > 8 ? 8 : VirtualGear])
        {
            VirtualGear = computed == 2 && mph > 10.0f ? 3 : computed;
            PreviousGear = VirtualGear + 1;
        }
    }
    Gear = VirtualGear;
    WriteCarState();
}
