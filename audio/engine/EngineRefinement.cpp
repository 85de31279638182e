// The engine controller (refined sound speed, volume, load, distance cutoff
// and rev limiter) and the hybrid motor (the blend of the recorded layers).
#include "audio/AudioManager.h"
#include "audio/AudioRandom.h"
#include "audio/Listener.h"
#include "audio/cars/CarSoundStates.h"
#include "audio/cars/EngineTables.h"
#include "audio/cars/PositionalControllers.h"
#include "audio/engine/EngineControllers.h"
#include "audio/mix/MixGain.h"
#include "base/Graph.h"
#include "race/world/Car.h"

#include <cmath>

namespace
{

float Clamp(float v, float lo, float hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

float MoveToward(float value, float target, float most)
{
    if (value < target) return value + most < target ? value + most : target;
    return value - most > target ? value - most : target;
}

ZJXCar *CarOf(CSTATE_Base *state)
{
    return static_cast<ZJXCar *>(state);
}

Car *EmitterOf(CSTATE_Base *state)
{
    return state != nullptr ? (Car *)state->Emitter : nullptr;
}

// False also when there is no car, the camera hook is not set or the hook reports no view.
bool InCarView(Car *car)
{
    ListenerCameraView v;
    return car != nullptr && gAudioCameraLinks.GetCarCameraView != nullptr &&
           gAudioCameraLinks.GetCarCameraView(car, &v) && (v.CameraKind == 6 || v.CameraKind == 7);
}

} // namespace

int SndDistanceCutoff(float distance, float span)
{
    // Distances up to 6.5 count as no distance. A span of 22 reaches the end of the curve at 28.5,
    // a span of 90 at 96.5. The span must not be 0.
    const float x = Clamp((distance - 6.5f) / span, 0.0f, 1.0f);
    const int32_t xi = (int32_t)(x * 32766.0f);
    // Unity on the curve is full level (the level law rounds it to -1 mB).
    int32_t c = MixCurve(4, xi, false) >= MIX_UNITY ? 0 : MixCurve(4, xi, true) * 2;
    // Values under -9601 drop to the floor of -10000 before the conversion to a linear level.
    if (c < -9601) c = -10000;
    const float f = (float)MixDbToLinear(c) / 32767.0f;
    // The linear factor runs between the two ends: 1 gives 24000 and 0 gives 725, so a distant
    // engine is dulled but not shut off by the filter.
    const int cutoff = (int)(725.0f + f * 23275.0f);
    return cutoff < 0 ? 0 : (cutoff > 32767 ? 32767 : cutoff);
}

// ---------------------------------------------------------------------------
// SFXCTL_Engine

int SFXCTL_Engine::GetRequiredController(int i) const
{
    static const int kRequired[4] = {SFXCTL_INDEX_SHIFTING, SFXCTL_INDEX_ACCEL_TRANS, SFXCTL_INDEX_PHYSICS,
                                     SFXCTL_INDEX_CAR_POS};
    return i >= 0 && i < 4 ? kRequired[i] : -1;
}

void SFXCTL_Engine::SetOwner(CSTATE_Base *state)
{
    SFXCTL::SetOwner(state);
    // The base call comes first because it is relied on to set CarState.
    if (CarState != nullptr) Variant = CarOf(CarState)->GetEngineTier();
}

bool SFXCTL_Engine::InShift() const
{
    // The null test here lets callers use Shifter() without a test of their own once InShift is
    // true; InTransition does the same for Transition().
    return Shifter() != nullptr && Shifter()->Shifting();
}

bool SFXCTL_Engine::InTransition() const
{
    return Transition() != nullptr && Transition()->Active();
}

void SFXCTL_Engine::Init()
{
    SFXCTL::Init();
    EngineLevel = 150.0f;
    LoadAverage.Fill(0.0f);
    SpeedAverage.Fill(0.0f);
    Cutoff = 24000.0f;
    // Both curves begin as finished, layers at 1 and reference at 0, which is the state with the
    // limiter off. They hold these values until RevLimiter starts a fade.
    LayerLevel.Init(1.0f, 1.0f, 1.0f, SND_CURVE_LINEAR);
    LayerLevel.Done = 1;
    ReferenceLevel.Init(0.0f, 0.0f, 1.0f, SND_CURVE_LINEAR);
    ReferenceLevel.Done = 1;
    // Makes the first Update play a blip.
    BlipRequest = 1;
    if (SFXCTL_3DObjPos *p = Position())
    {
        p->SetSourcePosition(SoundPosition);
        p->SetKeepFlag(true);
    }
    const int tier = CarState != nullptr ? CarOf(CarState)->GetEngineTier() : 0;
    static const int32_t kTierOutputs[4] = {0, 10922, 21844, 32767};
    // A tier outside 0..3 takes the nearest end of the table.
    Outputs[0] = kTierOutputs[tier < 0 ? 0 : (tier > 3 ? 3 : tier)];
}

// Runs three sine oscillators during a shift, each with an amplitude and a period in milliseconds
// from the shifter. Number 0 is added to the volume and number 2, doubled, to the speed.
void SFXCTL_Engine::Wobble(float dt)
{
    SFXCTL_Shifting *s = Shifter();
    if (s == nullptr || !s->Shifting())
    {
        for (int i = 0; i < 3; i++)
        {
            Wobbles[i] = 0.0f;
            // About a quarter turn of the 65536 steps, so the next shift starts its wobble near
            // the sine's peak rather than at zero.
            Phases[i] = 16535;
        }
        return;
    }
    for (int i = 0; i < 3; i++)
    {
        const float amplitude = s->Wobble[i * 2];
        // The lower bound keeps a period of 0 out of the division below.
        const float period = Clamp(s->Wobble[i * 2 + 1], 1.0f, 10000.0f);
        // A dt of 0.02 s with a period of 100 ms is a fifth of a turn, about 13107 steps.
        const int32_t step = (int32_t)(dt / (period * 0.001f) * 65535.0f);
        Phases[i] = (uint16_t)(((int32_t)Phases[i] + step) % 65535);
        Wobbles[i] = std::sin((float)Phases[i] / 65536.0f * 6.2831853f) * amplitude;
    }
}

// Derives two speeds. SoundSpeed carries the wobble and blip; the other, range, leaves them out,
// is averaged, and becomes the car's EngineSpeed in its physical range.
void SFXCTL_Engine::ComputeSpeed()
{
    ZJXCar *car = CarOf(CarState);
    SFXCTL_Shifting *s = Shifter();
    SFXCTL_AccelTrans *t = Transition();
    const bool shifting = InShift();
    float source = shifting ? s->Speed.Output : (InTransition() ? t->Speed.Output : car->SoundSpeed);
    // At idle the source may fall at most 60 below or rise at most 999 above PreviousSoundSpeed.
    // The limit must be taken before the next line replaces that reference.
    if (Idle != 0 && !shifting) source = Clamp(source, PreviousSoundSpeed - 60.0f, PreviousSoundSpeed + 999.0f);
    PreviousSoundSpeed = SoundSpeed;
    SoundSpeed = source + 2.0f * Wobbles[2] + Blip.Output;

    float range;
    if (shifting && (s->Mode == 1 || s->Mode == 2)) range = s->Fall.Output;
    else if (t != nullptr && t->Mode == 1) range = car->SoundSpeed;
    else if (LimiterEngaged != 0)
    {
        // While the limiter is engaged the speed dips in a triangle of 50 per update: 50, 100,
        // 150, 200, then back to 0, eight updates a round. The step does not depend on dt.
        BounceOffset += BounceUp != 0 ? 50.0f : -50.0f;
        if (BounceOffset >= 200.0f)
        {
            BounceOffset = 200.0f;
            BounceUp = 0;
        }
        else if (BounceOffset <= 0.0f)
        {
            BounceOffset = 0.0f;
            BounceUp = 1;
        }
        range = source - BounceOffset;
    }
    else range = source;
    SpeedAverage.Record(range);
    const float m = SpeedAverage.Mean();
    SFXCTL_Physics *p = Physics();
    const float idle = p != nullptr ? p->Idle : 1000.0f;
    const float top = p != nullptr ? p->Top : 10000.0f;
    // Maps 1000..10000 onto idle..top: with idle 800 and top 8000, a mean of 5500 gives 4400.
    // Without a physics controller the defaults leave the mean as it is.
    car->EngineSpeed = idle + (m - 1000.0f) / 9000.0f * (top - idle);
}

// Records one load sample per update into LoadAverage, from the same source order as ComputeSpeed:
// shift, then transition, then the car's throttle.
void SFXCTL_Engine::AverageSpeed()
{
    if (InShift()) LoadAverage.Record(Shifter()->Load.Output);
    else if (InTransition()) LoadAverage.Record(Transition()->Load.Output);
    else LoadAverage.Record(CarOf(CarState)->SmoothedThrottle);
}

void SFXCTL_Engine::ComputeVolume()
{
    float v = 32767.0f;
    // The swell comes on top of full level, so Volume can exceed 32767: a swell of 0.25 gives
    // 40958 before the wobble. Code using Volume must allow for that.
    if (InShift()) v += (float)(int32_t)(Shifter()->Swell.Output * 32767.0f);
    Volume = v + Wobbles[0];
}

void SFXCTL_Engine::ComputeCutoff()
{
    SFXCTL_3DObjPos *p = Position();
    Car *car = EmitterOf(CarState);
    // Without a position controller the distance is 0, which gives the least muffled sound.
    const float distance = p != nullptr ? p->CameraDistance() : 0.0f;
    const float span = car != nullptr && car->IsLocalHuman() && InCarView(car) ? 90.0f : 22.0f;
    Cutoff = (float)SndDistanceCutoff(distance, span);
}

void SFXCTL_Engine::RevLimiter()
{
    // Opponents skip the limiter, so their two level curves stay as Init left them.
    if (CarState == nullptr || CarState->Kind == SND_KIND_AI_CAR) return;
    const bool shifting = InShift();
    if (LimiterEngaged == 0)
    {
        // Engages above 9800 and lets go below it or when a shift starts; at exactly 9800 the
        // present state is kept.
        if (!shifting && GetSpeed() > 9800.0f)
        {
            LimiterEngaged = 1;
            BounceUp = 1;
            BounceOffset = 0.0f;
            const int gear = CarOf(CarState)->Gear;
            // 1 for gear 1 and above, 5 for reverse.
            const float k = gear >= 1 ? 1.0f : 5.0f;
            // The present outputs are read before Init restarts the curves, so a limiter that
            // engages in the middle of a fade goes on from there without a jump.
            const float layer = LayerLevel.Output;
            const float reference = ReferenceLevel.Output;
            // Lengths shrink with the distance left to go. From the resting levels in a forward
            // gear, the layers get 450 to fall to 0.15 and the reference 120 to rise to 0.85; with
            // k at 5 these are 2250 and 600.
            LayerLevel.Init(layer, 0.15f, layer * 450.0f * k, SND_CURVE_LINEAR);
            ReferenceLevel.Init(reference, 0.85f, k * (1.0f - reference) * 120.0f, SND_CURVE_LINEAR);
        }
    }
    else if (GetSpeed() < 9800.0f || shifting)
    {
        LimiterEngaged = 0;
        const float layer = LayerLevel.Output;
        const float reference = ReferenceLevel.Output;
        // The way back is quick: from 0.15 and 0.85 both curves get a length of 42.5.
        LayerLevel.Init(layer, 1.0f, (1.0f - layer) * 50.0f, SND_CURVE_LINEAR);
        ReferenceLevel.Init(reference, 0.0f, reference * 50.0f, SND_CURVE_LINEAR);
    }
    // Advanced whether or not the limiter is engaged, so that the return fades also run out.
    LayerLevel.Advance(LastDt);
    ReferenceLevel.Advance(LastDt);
}

void SFXCTL_Engine::Update(float dt)
{
    SFXCTL::Update(dt);
    ZJXCar *s = CarOf(CarState);
    Car *car = EmitterOf(CarState);
    if (s == nullptr) return;
    if (car != nullptr)
    {
        const bVector3 *p = car->GetPosition();
        const bVector3 f = car->GetForwardVector();
        const float len = std::sqrt(f.x * f.x + f.y * f.y + f.z * f.z);
        // Places the sound 0.2 ahead of the car's position along its normalised forward vector; a
        // zero vector leaves it at the position itself.
        const float k = len > 0.0f ? 0.2f / len : 0.0f;
        SoundPosition[0] = p->x + f.x * k;
        SoundPosition[1] = p->y + f.y * k;
        SoundPosition[2] = p->z + f.z * k;
    }
    if (SFXCTL_3DObjPos *p = Position()) p->SetKeepFlag(true);
    // Set before ComputeSpeed, which uses it to limit how fast the idle speed may move.
    Idle = car != nullptr && car->IsLocalHuman() && !InTransition() && GetSpeed() <= 2500.0f ? 1 : 0;
    Wobble(dt);
    // Stays 1 for a single update, the one in which a blip starts.
    Outputs[1] = 0;
    Blip.Advance(dt);
    if (BlipRequest != 0)
    {
        BlipRequest = 0;
        Blip.Reset();
        const float level = 25.0f + (float)AudioRandom(101);
        Blip.AddSegment(0.0f, level, 25.0f + (float)AudioRandom(100), SND_CURVE_MIX_RESPONSE);
        Blip.AddSegment(level, 0.0f, 25.0f + (float)AudioRandom(100), SND_CURVE_MIX_RESPONSE);
        Outputs[1] = 1;
    }
    // Wobble and Blip have already advanced, because this adds their outputs. RevLimiter runs last
    // to test the new speed, so the bounce it starts is first applied in the next update.
    ComputeSpeed();
    AverageSpeed();
    ComputeVolume();
    ComputeCutoff();
    RevLimiter();
}

// ---------------------------------------------------------------------------
// SFXCTL_HybridMotor

int SFXCTL_HybridMotor::GetRequiredController(int i) const
{
    static const int kRequired[3] = {SFXCTL_INDEX_ENGINE, SFXCTL_INDEX_SHIFTING, SFXCTL_INDEX_ACCEL_TRANS};
    return i >= 0 && i < 3 ? kRequired[i] : -1;
}

// A count of 2 guarantees that EngineExtra is present; AddBanks and the hybrid motor's Update read
// it on that promise.
int EngineLayerCount(const ZJXCar *s)
{
    const bool four = TheAudioManager != nullptr && TheAudioManager->Mode == AUDIO_MODE_SPECIAL;
    return s != nullptr && s->AlternateBank != 0 && s->EngineExtra != nullptr && !four ? 2 : 1;
}

bool SFXCTL_HybridMotor::TwoLayers() const
{
    return EngineLayerCount(CarOf(CarState)) == 2;
}

void SFXCTL_HybridMotor::SetOwner(CSTATE_Base *state)
{
    SFXCTL::SetOwner(state);
    const ZJXCar *s = CarOf(CarState);
    const EngineExtraRecord *x = s != nullptr ? s->EngineExtra : nullptr;
    if (x == nullptr) return;
    const float g0 = (float)x->GraphStart;
    const float g1 = (float)x->GraphEnd;
    // A trapezoid: with start 2000, end 8000 and rise and fall of 0.25, the x values are 0, 2000,
    // 3500, 6500 and 8000. Rise and fall together must not exceed 1, or the points stop ascending.
    const float xs[5] = {0.0f, g0, g0 + (g1 - g0) * x->GraphRise, g1 - (g1 - g0) * x->GraphFall, g1};
    const float ys[5] = {0.0f, 0.0f, 1.0f, 1.0f, 0.0f};
    for (int i = 0; i < 5; i++)
    {
        GraphX[i] = xs[i];
        GraphY[i] = ys[i];
    }
}

float SFXCTL_HybridMotor::GraphValue(float speed) const
{
    GraphPoint points[5];
    for (int i = 0; i < 5; i++)
        points[i] = {GraphX[i], GraphY[i]};
    return Graph(points, 5).GetValue(speed);
}

void SFXCTL_HybridMotor::Init()
{
    SFXCTL::Init();
    RegistryVolume = Layer0Volume = Layer1Volume = 0;
}

// Turns the change of engine speed into a pair of blend levels, smooths them, and derives from
// them the registry, layer and reference volumes and the voice cutoff that UpdateEngine reads.
void SFXCTL_HybridMotor::Update(float dt)
{
    SFXCTL::Update(dt);
    ZJXCar *s = CarOf(CarState);
    SFXCTL_Engine *e = Engine();
    if (s == nullptr || e == nullptr || s->EngineSet == nullptr) return;
    const EngineSetRecord &set = *s->EngineSet;
    SFXCTL_Shifting *sh = Shifter();
    SFXCTL_AccelTrans *t = Transition();
    SFXCTL_Physics *p = e->Physics();
    const bool scripted = p != nullptr && p->Scripted != 0;
    const bool shifting = sh != nullptr && sh->Shifting();
    const bool transition = t != nullptr && t->Active();
    const int shiftMode = shifting ? sh->Mode : 0;

    // 1. The speed delta.
    const float d1 = s->SoundSpeed - LastCarSpeed;
    const float d2 = e->SoundSpeed - e->PreviousSoundSpeed;
    LastCarSpeed = s->SoundSpeed;
    // Record adds one sample to the average, so the blend follows gradually; Fill replaces the
    // whole window, so the average takes the new delta at once.
    if (scripted) Delta.Record(d2);
    else if (transition)
    {
        if (t->Mode == 1) Delta.Fill(d1);
        else Delta.Record(d2);
    }
    else if (!shifting) Delta.Record(d1);
    else if (shiftMode == 5) Delta.Fill(d2);
    else if (sh->EnteredMode == 2) Delta.Fill(0.2f * d1);
    else Delta.Record(d1);
    const float average = Delta.Mean();

    // 2. The recording speed.
    const float speed = Clamp(e->GetSpeed(), 1000.0f, 10000.0f);
    RecordingSpeed = set.BottomSpeed + (speed - 1000.0f) / 9000.0f * (set.TopSpeed - set.BottomSpeed);

    // 3 and 4. The target pair.
    const bool two = TwoLayers();
    const EngineExtraRecord *x = s->EngineExtra;
    // Two layers blend on the size of the change, one layer on its sign as well. With a LoadRange
    // of 100, an average of -50 gives 0.5 for two layers and 0 for one.
    const float b = two ? Clamp(std::fabs(average) / set.LoadRange, 0.0f, 1.0f) : Clamp(average / set.LoadRange, 0.0f, 1.0f);
    const float blend0 = set.ZeroBlendL0 + b * (set.FullBlendL0 - set.ZeroBlendL0);
    const float blend1 = set.ZeroBlendL1 + b * (set.FullBlendL1 - set.ZeroBlendL1);
    float other0 = set.OffLoadL0, other1 = set.OffLoadL1;
    if (two)
    {
        // With two layers the off-load pair is itself a blend, scaled by DecelRange; with one it
        // is the fixed pair from the set.
        const float b2 = Clamp(std::fabs(average) / x->DecelRange, 0.0f, 1.0f);
        other0 = x->DecelZeroL0 + b2 * (x->DecelFullL0 - x->DecelZeroL0);
        other1 = x->DecelZeroL1 + b2 * (x->DecelFullL1 - x->DecelZeroL1);
    }
    Blend = b;
    bool useBlend = true;
    bool smoothed = true;
    Car *car = EmitterOf(CarState);
    // The car's body flag: not every wheel on the ground.
    const bool bodyFlag = car != nullptr && car->GetFlagFraction() < 1.0f;
    // A scripted car keeps the defaults above: the blend pair, smoothed.
    if (scripted) {}
    else if (bodyFlag || shifting)
    {
        // With the body flag set and no shift, the mode is 0 and takes the default branch: the
        // off-load pair, smoothed.
        switch (shiftMode)
        {
        case 2: smoothed = false; break;
        case 3:
        case 5: break;
        case 7:
            // Two layers stay on the blend pair and jump to it on throttle. One layer jumps to the
            // blend pair on throttle and otherwise glides to the off-load pair.
            if (two) smoothed = s->OnThrottle == 0;
            else if (s->OnThrottle != 0) smoothed = false;
            else useBlend = false;
            break;
        default: useBlend = false; break;
        }
    }
    else if (transition) smoothed = t->Mode != 1;
    else useBlend = two ? s->OnThrottle != 0 : s->RawThrottle > 5.0f;
    const float target0 = useBlend ? blend0 : other0;
    const float target1 = useBlend ? blend1 : other1;

    // 5. Smoothing and the voice cutoff.
    if (smoothed)
    {
        // At 0.2 per update a full change from 0 to 1 takes five updates.
        L0 = MoveToward(L0, target0, 0.2f);
        L1 = MoveToward(L1, target1, 0.2f);
    }
    else
    {
        L0 = target0;
        L1 = target1;
    }
    const float load = e->GetLoad();
    if (two) VoiceCutoff = e->Cutoff;
    else
    {
        const float bottom = (float)set.BottomCutoff;
        // One layer brightens with load: a bottom of 4000 and load 50 give 14000. The distance
        // cutoff then caps the result, so a far car stays muffled under full load.
        float h = bottom + load * (24000.0f - bottom) / 100.0f;
        h = h < bottom ? bottom : h;
        h = h > 24000.0f ? 24000.0f : h;
        h = h > e->Cutoff ? e->Cutoff : h;
        VoiceCutoff = smoothed ? MoveToward(VoiceCutoff, h, 6000.0f) : h;
    }

    // 6. The two layers' speed graph.
    float l0 = L0, l1 = L1;
    if (two)
    {
        // Full load gives 1 and ignores the graph; no load gives the graph value. With load 50 and
        // graph 0.5, o is 0.75, which moves l0 from 0.6 to 0.7 and l1 from 0.8 to 0.6.
        const float o = load * 0.01f + (1.0f - load * 0.01f) * GraphValue(RecordingSpeed);
        l0 = o * l0 + (1.0f - o);
        l1 = o * l1;
    }

    // 7 and 8. Volumes, then the rev limiter's levels.
    const float layer = e->LayerLevel.Output;
    const float reference = e->ReferenceLevel.Output;
    if (!two)
    {
        const float v = e->Volume / 32000.0f;
        RegistryVolume = (int32_t)(v * (float)set.Volume0 * l0 * layer);
        Layer0Volume = (int32_t)(v * (float)set.Volume1 * l1 * layer);
        Layer1Volume = 0;
        // The reference level leaves out the layer factor, so it can rise while the limiter pulls
        // the other volumes down.
        ReferenceVolume = (int32_t)(v * (float)set.Volume0 * reference);
    }
    else
    {
        const float v = e->Volume / 32767.0f;
        const float noLoad = (float)x->NoLoadVolume;
        // The registry loop runs from NoLoadVolume at load 0 to Volume0 at load 100.
        RegistryVolume = (int32_t)((noLoad + load * ((float)set.Volume0 - noLoad) / 100.0f) * l0 * v * layer);
        // The two recordings cross-fade with load: at load 75, layer 0 gets 75 percent of Volume1
        // and layer 1 gets 25 percent of DecelVolume.
        Layer0Volume = (int32_t)(v * load * (float)set.Volume1 * l1 / 100.0f * layer);
        Layer1Volume = (int32_t)(v * (1.0f - load / 100.0f) * (float)x->DecelVolume * l1 * layer);
        ReferenceVolume = (int32_t)(v * (float)set.Volume0 * reference);
    }
}

// Detects steady driving from the average that Update left in Delta, raises Outputs[0] while it
// lasts and now and then asks the engine for a blip.
void SFXCTL_HybridMotor::PostUpdate()
{
    Car *car = EmitterOf(CarState);
    SFXCTL_Engine *e = Engine();
    const float average = Delta.Mean();
    // The factor 2.237 turns metres per second into miles per hour, so the car must go faster than
    // 30 with its speed nearly constant.
    const bool steady = car != nullptr && car->Body.speed * 2.237f > 30.0f && average > -30.0f && average < 30.0f;
    bool rolling = false;
    // Any unsteady update restarts the wait of 3.0 that comes before rolling.
    if (!steady) RollingSince = RunTime;
    else if (RunTime - RollingSince > 3.0f)
    {
        rolling = true;
        // Counted in updates and just while rolling; at 0 a new random wait of at least 60 is
        // drawn and a blip requested, which the engine's Update takes up.
        if (RollingCountdown == 0)
        {
            RollingCountdown = 60 + (int32_t)AudioRandom(150);
            if (e != nullptr) e->BlipRequest = 1;
        }
        RollingCountdown--;
    }
    // Rises from 0 to full in 34 updates and falls back in 168, so a short break in steady driving
    // does not cut it off.
    Outputs[0] = (int32_t)(rolling ? MoveToward((float)Outputs[0], 32767.0f, 983.0f) : MoveToward((float)Outputs[0], 0.0f, 196.0f));
}
