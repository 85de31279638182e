/*
 * Plays the turbo, nitrous and hydraulics sounds of a car. In each class AddBanks lists the sample
 * bank, Update reads the car and starts or ends registry instances, and UpdateParams writes the
 * current mix values into their words and posts them. The instances are CarFxSound records owned
 * by the object. One whose reference count has fallen to 1 or less has finished and is released,
 * and the null pointer left behind is what allows the next sound to start.
 */
#include "audio/carfx/CarHardware.h"

#include "audio/AudioManager.h"
#include "audio/AudioRandom.h"
#include "audio/EventStreams.h"
#include "audio/banks/BankLoader.h"
#include "audio/cars/CarSoundStates.h"
#include "audio/frontend/CsisNames.h"
#include "audio/mix/MixGain.h"
#include "audio/states/SoundStates.h"
#include "base/StringHash.h"
#include "performance/TuningRecord.h"
#include "race/world/Car.h"

#include <cmath>

static const char kNitrousFolder[] = "sound\\NOS\\";
static const char kTurboFolder[] = "sound\\Turbo\\";

// Small to large turbos.
const TurboRecord kTurboRecords[TURBO_RECORDS] = {
    {"TURBO_SML1_0_MB.abk", 6500, 24500, 16500, 40.0f, 0.5f},
    {"TURBO_SML2_0_MB.abk", 8000, 26000, 18000, 45.0f, 0.6f},
    {"TURBO_MED1_0_MB.abk", 10000, 28000, 20000, 55.0f, 0.7f},
    {"TURBO_LRG1_0_MB.abk", 12500, 30000, 22000, 70.0f, 0.9f},
};
int32_t gTurboSpoolCount = 0;

// Gives null unless the state is of kind 1 or 2, the kinds cast to ZJXCar; callers then fall back
// to neutral values such as load 0.
static const ZJXCar *CarStateOf(const CSTATE_Base *state)
{
    return state != nullptr && (state->Kind == 1 || state->Kind == 2) ? static_cast<const ZJXCar *>(state) : nullptr;
}

// The engine's load (0..100).
static float EngineLoad(const CSTATE_Base *state)
{
    // STAND-IN: the engine controller's load replaces the car state's smoothed throttle.
    const ZJXCar *car = CarStateOf(state);
    return car != nullptr ? car->SmoothedThrottle : 0.0f;
}

// A gear change is under way.
static bool Shifting(const Car *car)
{
    // STAND-IN: the shifting controller's shift replaces the gearbox's own flag.
    return car != nullptr && car->HasEngineFlag();
}

// ---------------------------------------------------------------------------
// Turbo

CARSFX_Turbo::~CARSFX_Turbo()
{
    Reset();
}

const SndClassRecord *CARSFX_Turbo::GetClassRecord() const
{
    static const SndClassRecord *r = CarFxRecord("CARSFX_Turbo");
    return r;
}

int CARSFX_Turbo::GetRequiredController(int i) const
{
    static const int8_t list[] = {3, 8, 5, -1};
    return CarFxRequired(list, i);
}

int CARSFX_Turbo::MuteOutput(int *value) const
{
    if (SndRaceCoordinatorState() == 7) *value = 0;
    return *value;
}

void CARSFX_Turbo::SetOwner(CSTATE_Base *state)
{
    CARSFX_Base::SetOwner(state);
    const ZJXCar *car = CarStateOf(state);
    TurboLevel = car != nullptr ? car->UpgradeLevels[0] : 0;
    // STAND-IN: the engine row's turbo record index for (engine id, turbo level) replaces the
    // choice by turbo level alone.
    Record = &kTurboRecords[CarFxClamp(TurboLevel, 0, TURBO_RECORDS - 1)];
    State = TURBO_IDLE;
}

void CARSFX_Turbo::AddBanks()
{
    // Record is chosen in SetOwner, so the owner has to be set before the banks are listed.
    AddAudioBank(5, AUDIO_BANK_KIND_MAIN_LOW, Record->Bank, kTurboFolder);
}

void CARSFX_Turbo::Init()
{
    const Car *car = CarFxCarOf(Owner);
    Enabled = car != nullptr && car->Tuning != nullptr && car->Tuning->Engine.GetPeakValue() != 0.0f ? 1 : 0;
    if (Enabled == 0) return;
    State = TURBO_IDLE;
    Boost = 0.0f;
    Demand = 0.0f;
    Flutter = 0;
    CarFxSound::Release(SpoolSound);
    CarFxSound::Release(BlowOffSound);
}

void CARSFX_Turbo::Reset()
{
    CarFxSound::Release(SpoolSound);
    CarFxSound::Release(BlowOffSound);
}

static int32_t TurboValue(const CSTATE_Base *state)
{
    const ZJXCar *car = CarStateOf(state);
    return car != nullptr ? car->ViewLevel : 0;
}

static int32_t EngineSpeed(const CSTATE_Base *state)
{
    const ZJXCar *car = CarStateOf(state);
    return car != nullptr ? CarFxClampFloat(car->EngineSpeed, 0, 10000) : 0;
}

void CARSFX_Turbo::Spool()
{
    // The first call only creates the loop, at volume 0; the boost starts to build on the next
    // call.
    if (SpoolSound == nullptr)
    {
        const int32_t words[TURBO_WORDS] = {0, 0, 0, 0, 0, EngineSpeed(Owner)};
        SpoolSound = CarFxSound::Create(CSISNAME_FX_TURBO_01, "SND:Turbo Spool", words, TURBO_WORDS);
        gTurboSpoolCount++;
        return;
    }
    const float maximum = Record->MaximumBoost;
    // The step is per call and not scaled by time. At load 100 the demand is 1.0, so about 40
    // calls raise the boost from 0 to 40 if the cap allows it. Without demand it falls by Decay,
    // and a pause holds it.
    if (!SndIsAudioPaused()) Boost += Demand > 0.01f ? Demand : -Record->Decay;
    const ZJXCar *car = CarStateOf(Owner);
    const float soundSpeed = car != nullptr ? car->SoundSpeed : 1000.0f;
    // The cap follows the sound speed: with a maximum of 40 it is 16 at 1000 or below, 28 at 1050
    // and 40 from 1100 up.
    const float cap = maximum * (0.4f + 0.6f * std::fmin(std::fmax((soundSpeed - 1000.0f) * 0.01f, 0.0f), 1.0f));
    Boost = std::fmin(std::fmax(Boost, 0.0f), maximum);
    Boost = std::fmin(Boost, cap);
    if (Boost == cap && Flutter == 0)
    {
        Flutter = 1;
        FlutterEnvelope.Reset();
        FlutterEnvelope.AddSegment(0.0f, 0.0f, 1000.0f, SND_CURVE_HOLD);
        FlutterEnvelope.AddSegment(0.0f, 307.2f, 2000.0f, SND_CURVE_LINEAR);
    }
    // The flutter lasts only at the full maximum. Under a lower cap the flag is cleared in the
    // same call that set it; while it stays set, the envelope is not restarted.
    if (Boost != maximum) Flutter = 0;
    Fraction = Boost / maximum;
    // Fixed point with 32767 as full scale: a fraction of 0.5 gives 16383, and a record volume of
    // 10000 then becomes 4999.
    SpoolVolume = (int32_t)(Fraction * 32767.0f) * Record->SpoolVolume >> 15;
    if (Flutter != 0)
    {
        const int index = CarFxClamp((int32_t)FlutterEnvelope.Output, 0, MIX_TABLE_A_SIZE - 1);
        SpoolVolume = SpoolVolume * MixTableA()[index] >> 15;
    }
}

void CARSFX_Turbo::BlowOff()
{
    if (!CarFxAudioEnabled() || BlowOffSound != nullptr) return;
    // Above three quarters of the maximum boost variant 2 or 3 is drawn at random; a weaker
    // release takes variant 1. TurboTick uses the number as the patch.
    Variant = Fraction > 0.75f ? 2 + (int32_t)AudioRandom(2) : 1;
    BlowOffVolume = (int32_t)(Fraction * (float)(Variant == 1 ? Record->BlowOffVolume1 : Record->BlowOffVolume23));
    const int32_t words[TURBO_WORDS] = {Variant, 0, (int32_t)(Fraction * 1024.0f), 0, TurboValue(Owner), EngineSpeed(Owner)};
    BlowOffSound = CarFxSound::Create(CSISNAME_FX_TURBO_01, "SND: Turbo", words, TURBO_WORDS);
    BlowOffRamp.Init(1.0f, 1.0f, 0.0f, SND_CURVE_LINEAR);
    BlowOffFading = 0;
}

void CARSFX_Turbo::Update(float dt)
{
    if (Enabled == 0) return;
    const float load = EngineLoad(Owner);
    // Load 60 gives a demand of 0.6; at 20 or less there is none, and Spool lets the boost decay.
    Demand = load > 20.0f ? load * 0.01f : 0.0f;

    if (BlowOffSound != nullptr)
    {
        BlowOffRamp.Advance(dt);
        const ZJXCar *car = CarStateOf(Owner);
        // Renewed throttle above 20 fades the blow-off out early, except during a gear change.
        // BlowOffFading lets the fade start once per sound.
        if (BlowOffFading == 0 && car != nullptr && car->RawThrottle > 20.0f && BlowOffRamp.Output >= 1.0f &&
            !Shifting(CarFxCarOf(Owner)))
        {
            BlowOffRamp.Init(1.0f, 0.0f, 150.0f, SND_CURVE_LINEAR);
            BlowOffFading = 1;
        }
        if (BlowOffSound->RefCount() <= 1 || BlowOffRamp.Output <= 0.0f) CarFxSound::Release(BlowOffSound);
    }

    if (Flutter != 0) FlutterEnvelope.Advance(dt);
    // Runs after the envelope has advanced, because it reads the envelope's output, and before the
    // state switch, because BlowOff uses the Fraction computed here.
    Spool();

    switch (State)
    {
    case TURBO_IDLE:
        if (load > 20.0f) State = TURBO_UNDER_LOAD;
        break;
    case TURBO_UNDER_LOAD:
        if (load < 20.0f)
        {
            State = TURBO_BLOWING_OFF;
            // BlowOff takes its variant and volume from Fraction, so it must run before the boost
            // is cleared. The second Spool then brings the spool's volume down to 0 in the same
            // update.
            BlowOff();
            Boost = 0.0f;
            Spool();
        }
        break;
    default:
        // Waits until the blow-off has been released. With audio disabled none was made, so the
        // next update returns to idle.
        if (BlowOffSound == nullptr) State = TURBO_IDLE;
        break;
    }
}

void CARSFX_Turbo::UpdateParams()
{
    if (BlowOffSound != nullptr)
    {
        const int32_t volume = GetMixVolume(Variant == 1 ? 1 : 2) * BlowOffVolume >> 15;
        BlowOffSound->Words[TURBO_WORD_VOLUME] = CarFxClampFloat((float)volume * BlowOffRamp.Output, 0, 32767);
        BlowOffSound->Post();
    }
    if (SpoolSound != nullptr)
    {
        int32_t *w = SpoolSound->Words;
        w[TURBO_WORD_VOLUME] = CarFxClamp(GetMixVolume(0) * SpoolVolume >> 15, 0, 32767);
        // Full boost gives 1024, which TurboTick adds to 3072 to reach the unity pitch 4096; with
        // no boost the loop plays at 3072.
        w[TURBO_WORD_BOOST] = CarFxClampFloat(Fraction * 1024.0f, 0, 8192);
        w[TURBO_WORD_PAN] = GetMixPan(0);
        w[TURBO_WORD_VALUE] = CarFxClamp(TurboValue(Owner), 0, 1024);
        w[TURBO_WORD_ENGINE_SPEED] = EngineSpeed(Owner);
        SpoolSound->Post();
    }
}

// ---------------------------------------------------------------------------
// Nitrous

CARSFX_Nitrous::~CARSFX_Nitrous()
{
    CarFxSound::Release(Nitrous);
    CarFxSound::Release(Purge);
}

const SndClassRecord *CARSFX_Nitrous::GetClassRecord() const
{
    static const SndClassRecord *r = CarFxRecord("CARSFX_Nitrous");
    return r;
}

int CARSFX_Nitrous::GetRequiredController(int i) const
{
    static const int8_t list[] = {8, 3, -1};
    return CarFxRequired(list, i);
}

void CARSFX_Nitrous::SetOwner(CSTATE_Base *state)
{
    CARSFX_Base::SetOwner(state);
    const ZJXCar *car = CarStateOf(state);
    NitrousLevel = car != nullptr ? car->UpgradeLevels[1] : 0;
}

void CARSFX_Nitrous::AddBanks()
{
    AddAudioBank(4, AUDIO_BANK_KIND_MAIN_LOW, NitrousLevel >= 2 ? "Nitrous_01_MB.abk" : "Nitrous_00_MB.abk",
                 kNitrousFolder);
}

void CARSFX_Nitrous::Reset()
{
    CarFxSound::Release(Nitrous);
    CarFxSound::Release(Purge);
    Outputs[0] = 0;
}

// The driver's remark on a full boost may be asked for now.
static bool RemarkAllowed(Car *car)
{
    // STAND-IN: the race's two speech-holding flags come with the race's speech; they read clear.
    return car->Body.GetNitrousFraction() > 1.5f && car->IsLocalHuman() && SndRaceCoordinatorState() == 4 &&
           !EventStreamSpeechQueued();
}

void CARSFX_Nitrous::Update(float dt)
{
    // The ramp advances before the early return, so a fade continues while the sound is disabled
    // or has no car.
    Level.Advance(dt);
    Car *car = CarFxCarOf(Owner);
    if (Enabled == 0 || car == nullptr) return;
    const bool stopped = CarFxStandsStill(car);
    // Injecting reduces the nitrous level to its changes: the sound and the ramp start once per
    // injection, not on each update.
    if (Injecting == 0)
    {
        if (car->Body.GetNitrousLevel() != 0 && !stopped)
        {
            if (RemarkAllowed(car)) EventStreamPlay(1, bStringHash("GB_NOS"), 4);
            Injecting = 1;
            const int32_t words[NITROUS_WORDS] = {0, GetMixVolume(0), GetMixPan(0), 0};
            // A loop told to stop may still be ending; releasing it here keeps its record from
            // being lost when the pointer is replaced.
            CarFxSound::Release(Nitrous);
            Nitrous = CarFxSound::Create(CSISNAME_FX_NITROUS, "SND: Nitrous", words, NITROUS_WORDS);
            const int coordinator = SndRaceCoordinatorState();
            Outputs[0] = coordinator == 2 || coordinator == 3 || coordinator == 7 ? 0 : 1;
            Level.Init(0.0f, 1.0f, 400.0f, SND_CURVE_LINEAR);
        }
    }
    else if (car->Body.GetNitrousLevel() == 0 || stopped)
    {
        if (Nitrous != nullptr)
        {
            // The stop word makes NitrousTick end its loop. The record is kept until UpdateParams
            // finds it finished, and the word stays set, so posts made meanwhile do not revive the
            // loop.
            Nitrous->Words[NITROUS_WORD_STOP] = 1;
            Nitrous->Post();
        }
        Outputs[0] = 0;
        // Fading from the current output avoids a jump when the injection ends before the rise to
        // 1 is complete.
        Level.Init(Level.Output, 0.0f, 1000.0f, SND_CURVE_LINEAR);
        if (Owner != nullptr && Owner->Kind == SND_KIND_PLAYER_CAR) EventStreamCutSpeech();
        Injecting = 0;
    }

    // The purge loops while the car stands. After its stop it still occupies the pointer until
    // UpdateParams releases it, so a new standstill has to wait for that.
    if (stopped && Purge == nullptr)
    {
        const int32_t words[NITROUS_WORDS] = {};
        Purge = CarFxSound::Create(CSISNAME_FX_PURGE, "SND: NitrousPurge", words, NITROUS_WORDS);
        Outputs[1] = 1;
    }
    else if (!stopped && Purge != nullptr && Purge->Words[PURGE_WORD_STOP] != 1)
    {
        Purge->Words[PURGE_WORD_STOP] = 1;
        Purge->Post();
        Outputs[1] = 0;
    }
}

void CARSFX_Nitrous::UpdateParams()
{
    if (Nitrous != nullptr)
    {
        if (Nitrous->RefCount() > 1)
        {
            Nitrous->Words[NITROUS_WORD_VOLUME] = GetMixVolume(0);
            Nitrous->Words[NITROUS_WORD_PAN] = GetMixPan(0);
            Nitrous->Post();
        }
        else
            CarFxSound::Release(Nitrous);
    }
    if (Purge != nullptr)
    {
        if (Purge->RefCount() > 1)
        {
            Purge->Words[PURGE_WORD_VOLUME] = GetMixVolume(1);
            Purge->Words[PURGE_WORD_PAN] = GetMixPan(1);
            Purge->Words[PURGE_WORD_PITCH] = SndIsAudioPaused() ? 0 : CarFxUnityPitch();
            Purge->Post();
        }
        else
            CarFxSound::Release(Purge);
    }
}

// ---------------------------------------------------------------------------
// Hydraulics

CARSFX_Hydraulics::~CARSFX_Hydraulics()
{
    for (CarFxSound *&a : Actions)
        CarFxSound::Release(a);
    CarFxSound::Release(Bounce);
}

const SndClassRecord *CARSFX_Hydraulics::GetClassRecord() const
{
    static const SndClassRecord *r = CarFxRecord("CARSFX_Hydraulics");
    return r;
}

int CARSFX_Hydraulics::GetRequiredController(int i) const
{
    static const int8_t list[] = {1, 8, -1};
    return CarFxRequired(list, i);
}

void CARSFX_Hydraulics::AddBanks()
{
    if (TheAudioManager != nullptr && TheAudioManager->Mode == AUDIO_MODE_SPECIAL) return;
    AddAudioBank(4, AUDIO_BANK_KIND_MAIN_LOW, "Hydraulics_00_MB.abk", kNitrousFolder);
}

void CARSFX_Hydraulics::Update(float)
{
    const Car *car = CarFxCarOf(Owner);
    if (Enabled == 0 || car == nullptr) return;
    bool anyBounce = false;
    for (int w = 0; w < 4; w++)
    {
        // Tests the state kept from the last update, before it is refreshed below. The finished
        // sound of a wheel in a state below 2 is dropped and that state recorded as handled.
        if (Actions[w] != nullptr && Actions[w]->RefCount() <= 1 && WheelState[w] < 2)
        {
            CarFxSound::Release(Actions[w]);
            PreviousState[w] = WheelState[w];
        }
        WheelState[w] = car->GetHydraulicState(w);
        Bounces[w] = car->Body.hydraulicJump[w];
        anyBounce = anyBounce || Bounces[w] != 0;
    }
    if (Bounce != nullptr && Bounce->RefCount() <= 1) CarFxSound::Release(Bounce);
    if (anyBounce && Bounce == nullptr)
    {
        // Word 2 is the volume BounceTick plays, so the bounce starts at 28500 rather than silent.
        const int32_t words[BOUNCE_WORDS] = {0, 0, 28500, 0};
        Bounce = CarFxSound::Create(CSISNAME_FX_Hydr_Bounce, "SND: HydraulicsBounce", words, BOUNCE_WORDS);
    }
    for (int w = 0; w < 4; w++)
    {
        const int state = WheelState[w];
        if (state == PreviousState[w] || state < 0 || state > 3) continue;
        if (state >= 2)
        {
            if (CarFxAudioEnabled())
            {
                CarFxSound::Release(Actions[w]);
                // State 2 selects action 1 and state 3 action 2; HydraulicTick plays that word as
                // the patch. The volume stays 0 until UpdateParams writes it.
                const int32_t words[HYDRAULIC_WORDS] = {0, 0, 0, state == 2 ? 1 : 2, 0, 0};
                Actions[w] = CarFxSound::Create(CSISNAME_FX_Hydraulic, "SND: Hydraulics", words, HYDRAULIC_WORDS);
            }
            PreviousState[w] = state;
            // One sound stands for wheels that move together: if wheels 0 and 1 both enter state
            // 2, wheel 0 gets the sound and wheel 1 is marked as handled, so the next update skips
            // it. A wheel in state 3 is marked only when it holds no sound.
            for (int o = 0; o < 4; o++)
                if (o != w && (WheelState[o] == 2 || (WheelState[o] == 3 && Actions[o] == nullptr)))
                    PreviousState[o] = WheelState[o];
        }
        else
        {
            PreviousState[w] = state;
            CarFxSound::Release(Actions[w]);
        }
        // At most one changed wheel is handled per update; another that is still unmarked keeps
        // differing from its previous state and is taken up by a later update.
        break;
    }
}

void CARSFX_Hydraulics::UpdateParams()
{
    for (CarFxSound *a : Actions)
    {
        if (a == nullptr) continue;
        a->Words[HYDRAULIC_WORD_VOLUME] = CarFxClamp(GetMixVolume(0), 0, 32767);
        a->Post();
    }
    if (Bounce != nullptr)
    {
        Bounce->Words[BOUNCE_WORD_VOLUME] = GetMixVolume(0);
        Bounce->Post();
    }
}
