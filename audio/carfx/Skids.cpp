/*
 * Works out how hard a car's tyres skid and plays it, in three stages that hand values on through
 * public members. The wheel controller condenses four wheels into two sides, wheels 0 and 3 as
 * side A and 1 and 2 as side B. The skid controller turns slip, wheel values and the car's motion
 * into three levels per side, lateral, spin and slide, each 0 to 1024. The sound object spreads
 * these over one or two sounds. Each stage reads the previous one's latest results, so they should
 * update in that order; the road noise reads the same wheel controller.
 */
#include "audio/carfx/Skids.h"

#include "audio/AudioManager.h"
#include "audio/SoundTrace.h"
#include "audio/banks/BankLoader.h"
#include "audio/cars/CarSoundStates.h"
#include "audio/cars/PositionalControllers.h"
#include "audio/frontend/CsisNames.h"
#include "audio/states/SndClassRegistry.h"
#include "control/CarDriver.h"
#include "race/rules/Race.h"
#include "race/rules/RaceParameters.h"
#include "race/world/Car.h"

#include <cmath>

// Ordinary race, drift race, and the same two for engine family 2.
const SkidParameters kSkidParameters[4] = {
    {1.3f, 11.0f, 0.4f, 1.2f, 12.0f, 0.4f, 35, 40, 0.65f, 0.5f, 0.6f, 0.15f, 20, 45, 0.6f, 0.5f, 0.1f, 0.5f},
    {0.64f, 12.3f, 1.9f, 0.76f, 13.5f, 1.73f, 30, 39, 0.775f, 0.5f, 0.5f, 0.12f, 23, 60, 0.419f, 0.5f, 0.31f, 0.4f},
    {0.85f, 11.0f, 0.64f, 1.21f, 9.0f, 0.4f, 40, 39, 0.65f, 0.5f, 0.6f, 0.15f, 30, 50, 0.5f, 0.5f, 0.1f, 0.4f},
    {0.64f, 12.3f, 1.9f, 0.76f, 13.5f, 1.73f, 30, 39, 0.775f, 0.5f, 0.5f, 0.12f, 20, 60, 0.419f, 0.5f, 0.25f, 0.4f},
};

static const char kSkidFolder[] = "sound\\Skids\\";
// Ordered to match BankChoice: drift adds 2 and engine family 2 adds 1, so a drift race with a
// family 2 engine takes the last entry.
static const char *const kSkidBanks[4] = {"SKID_PAV_MB.abk", "SKID_PAV2_MB.abk", "SKIDS_DRIFT_MB.abk",
                                          "SKIDS_DRIFT2_MB.abk"};

bool SkidEngineOfFamily2(int engineId)
{
    return engineId == 9 || engineId == 13 || engineId == 14 || engineId == 20 || engineId == 21;
}

// On these three surfaces the skid keeps about 35% of its volume (11579 of 32768); elsewhere it is
// left practically whole.
int SkidSurfaceGain(int surface)
{
    return surface == 14 || surface == 15 || surface == 22 ? 11579 : 32767;
}

static bool DriftRace()
{
    return TheRaceParameters.IsDriftRace();
}

// The kind is tested before the cast because only kinds 1 and 2 are treated as ZJXCar. Anything
// else, null included, falls back to the ordinary family.
static bool Family2(const CSTATE_Base *state)
{
    if (state == nullptr || (state->Kind != 1 && state->Kind != 2)) return false;
    return SkidEngineOfFamily2(static_cast<const ZJXCar *>(state)->EngineId);
}

// ---------------------------------------------------------------------------
// Wheel controller

const SndClassRecord *SFXCTL_Wheel::GetClassRecord() const
{
    static const SndClassRecord *r = CarFxRecord("SFXCTL_Wheel");
    return r;
}

int SFXCTL_Wheel::GetRequiredController(int i) const
{
    static const int8_t list[] = {11, 12, -1};
    return CarFxRequired(list, i);
}

SFXCTL_3DObjPos *SFXCTL_Wheel::RightPosition() const { return static_cast<SFXCTL_3DObjPos *>(Attached[11]); }
SFXCTL_3DObjPos *SFXCTL_Wheel::LeftPosition() const { return static_cast<SFXCTL_3DObjPos *>(Attached[12]); }

void SFXCTL_Wheel::Init()
{
    Running = 1;
    // P1 and P2 are handed over once; Update then rewrites the arrays in place, without another
    // call.
    if (LeftPosition() != nullptr) LeftPosition()->SetSourcePosition(P1);
    if (RightPosition() != nullptr) RightPosition()->SetSourcePosition(P2);
}

// The car stands on the dynamometer's rollers.
static bool OnRollers()
{
    // STAND-IN: the three game flags that also keep the rollers' surface off come with the game
    // states that set them; until then they read clear.
    return TheRaceParameters.GameMode == RACE_MODE_DYNO && TheRace != nullptr && TheRace->GetStage() == RACE_STAGE_RACING;
}

void SFXCTL_Wheel::Update(float dt)
{
    SFXCTL::Update(dt);
    Car *car = CarFxCarOf(CarState);
    if (car == nullptr) return;
    const ::CarState &body = car->Body;
    const bVector3 p = body.position;
    const bVector3 u = body.matrix.v1.Vec3();
    const bVector3 v = body.matrix.v0.Vec3();
    // Both points lie 1.5 ahead of the car's position along its forward axis and 0.8 to either
    // side.
    const bVector3 a = p + u * 0.8f + v * 1.5f;
    const bVector3 b = p - u * 0.8f + v * 1.5f;
    P1[0] = a.x, P1[1] = a.y, P1[2] = a.z;
    P2[0] = b.x, P2[1] = b.y, P2[2] = b.z;
    // One wheel touching is enough for the whole side to count as on the ground.
    OnGround[SKID_SIDE_A] = body.wheelOnGround[0] != 0 || body.wheelOnGround[3] != 0 ? 1 : 0;
    OnGround[SKID_SIDE_B] = body.wheelOnGround[1] != 0 || body.wheelOnGround[2] != 0 ? 1 : 0;

    const int wheels[SKID_SIDES][2] = {{0, 3}, {1, 2}};
    const bool rollers = OnRollers();
    for (int s = 0; s < SKID_SIDES; s++)
    {
        // A side takes a new surface only when both its wheels agree; while they differ it keeps
        // the old one. Going from 5/5 through 11/5 to 11/11 thus reports 5, 5, 11: one change,
        // with no flicker at the edge. Saving the previous surface first is what lets readers
        // detect that change.
        PreviousSurface[s] = Surface[s];
        if (rollers) Surface[s] = 25;
        else if (body.wheelSurface[wheels[s][0]] == body.wheelSurface[wheels[s][1]])
            Surface[s] = body.wheelSurface[wheels[s][0]];
        SlipX[s] = 0.0f;
        SlipY[s] = 0.0f;
    }
    for (int w = 0; w < 4; w++)
    {
        WheelValue[w] = std::fabs(body.wheelValueC[w]);
        // A wheel in the air adds no slip, though its WheelValue is still recorded. Slips are
        // summed with their sign, so opposite slips of a side's two wheels cancel out.
        if (body.wheelOnGround[w] == 0) continue;
        const int side = w == 0 || w == 3 ? SKID_SIDE_A : SKID_SIDE_B;
        SlipX[side] += body.wheelSlip[w][0];
        SlipY[side] += body.wheelSlip[w][1];
    }
}

// ---------------------------------------------------------------------------
// Skid controller

const SndClassRecord *SFXCTL_Skid::GetClassRecord() const
{
    static const SndClassRecord *r = CarFxRecord("SFXCTL_Skid");
    return r;
}

int SFXCTL_Skid::GetRequiredController(int i) const
{
    static const int8_t list[] = {1, -1};
    return CarFxRequired(list, i);
}

SFXCTL_Wheel *SFXCTL_Skid::Wheel() const { return static_cast<SFXCTL_Wheel *>(Attached[1]); }

void SFXCTL_Skid::SetOwner(CSTATE_Base *state)
{
    SFXCTL::SetOwner(state);
    const bool carState = state != nullptr && (state->Kind == 1 || state->Kind == 2);
    LowTier = carState && static_cast<ZJXCar *>(state)->GetEngineTier() < 2 ? 1 : 0;
    Drift = DriftRace() ? 1 : 0;
    // Each ordinary record is followed directly by its drift record, so adding 1 to the family's
    // first index selects the drift version.
    const int first = Family2(state) ? SKID_RECORD_ORDINARY_FAMILY2 : SKID_RECORD_ORDINARY;
    Record = &kSkidParameters[first + (Drift != 0 ? 1 : 0)];
}

void SFXCTL_Skid::Init()
{
    Running = 1;
    Drift = DriftRace() ? 1 : 0;
    for (int s = 0; s < SKID_SIDES; s++)
    {
        // Emptying the averages keeps slip from an earlier run out of the first results.
        LateralAverage[s].Fill(0.0f);
        SidewaysAverage[s].Fill(0.0f);
    }
    // The map is built from Record, so SetOwner has to choose the record before Init runs.
    AngleMap.InitRange(0.0f, 1.0f, Record->AngleStart, Record->AngleFull);
}

// Moves the level towards the target by at most one step and never past it. From 100 towards 300
// with a rise of 40 gives 140; from 100 towards 90 with a fall of 40 gives 90. Steps are per call,
// not per second, so the update rate sets how fast a sound swells or fades.
static float Toward(float level, float target, float rise, float fall)
{
    if (target > level) return level + std::fmin(rise, target - level);
    return level - std::fmin(fall, level - target);
}

static float Level1024(float value)
{
    if (value < 1.0f) return 0.0f;
    return value > 1024.0f ? 1024.0f : value;
}

void SFXCTL_Skid::UpdateSide(int s, float dt, float l, float k, float m, bool onSignSide, bool driving)
{
    const SkidParameters &r = *Record;
    const SFXCTL_Wheel *wheel = Wheel();
    const Car *car = CarFxCarOf(CarState);
    const int w0 = s == SKID_SIDE_A ? 0 : 1, w1 = s == SKID_SIDE_A ? 3 : 2;

    // Lateral.
    float x = wheel->SlipX[s] > 0.0f ? wheel->SlipX[s] * r.LateralScale : 0.0f;
    x = std::fmin(std::fmax(x, r.LateralMinimum), r.LateralMaximum);
    Lateral[s] = LateralAverage[s].Record(x);
    const float lateral = (Lateral[s] - r.LateralMinimum) * 1024.0f / (r.LateralMaximum - r.LateralMinimum);

    // Spin.
    const float larger = std::fmax(wheel->WheelValue[w0], wheel->WheelValue[w1]);
    // The wheel value must stay above the threshold for longer than SpinTime before it counts, so
    // brief spikes are ignored. One update below it, or a nearly standing car, restarts the wait.
    // With a threshold of 0.6, a value of 0.8 gives 0.2 * 1024 / 0.4 = 512. The threshold must
    // stay below 1.
    if (car != nullptr && car->Body.speed > 0.5f && larger > r.SpinThreshold)
    {
        SpinTimer[s] += dt;
        SpinAmount[s] = SpinTimer[s] > r.SpinTime ? (larger - r.SpinThreshold) * 1024.0f / (1.0f - r.SpinThreshold) : 0.0f;
    }
    else
    {
        SpinTimer[s] = 0.0f;
        SpinAmount[s] = 0.0f;
    }
    // SpinMix is already part of the target, so the sum below adds only the remaining share, taken
    // from the slip angle. That share follows the angle at once, while the wheel share moves in
    // steps.
    SpinLevel[s] = Toward(SpinLevel[s], l * r.SpinMix * SpinAmount[s], (float)r.SpinRise, (float)r.SpinFall);
    const float f = onSignSide ? 1.0f : r.OffSideFactor;
    const float spin = f * (SpinLevel[s] + (1.0f - r.SpinMix) * m * 1024.0f);

    // Sideways.
    float y = wheel->SlipX[s] < 0.0f ? std::fabs(wheel->SlipY[s] * r.SidewaysScale) : 0.0f;
    y = std::fmin(std::fmax(y, r.SidewaysMinimum), r.SidewaysMaximum);
    Sideways[s] = SidewaysAverage[s].Record(y);
    float sideways = (Sideways[s] - r.SidewaysMinimum) * 1024.0f / (r.SidewaysMaximum - r.SidewaysMinimum);

    // Slide.
    if (driving)
        SlideLevel[s] = Toward(SlideLevel[s], k * r.SlideMix * SpinAmount[s], (float)r.SlideRise, (float)r.SlideFall);
    else
    {
        // Without gas or brake the slide is cut at once instead of falling step by step, and the
        // next slide builds up again from zero.
        SlideLevel[s] = 0.0f;
        sideways = 0.0f;
    }
    const float slide = (1.0f - r.SlideMix) * sideways + r.SlideMix * SlideLevel[s];

    // This order, lateral, spin, slide, is relied on by Outputs and by the volume and level words
    // of the sounds. Values below 1 become 0, and sums beyond the range are capped at 1024.
    Out[s][0] = Level1024(lateral);
    Out[s][1] = Level1024(spin);
    Out[s][2] = Level1024(slide);
}

void SFXCTL_Skid::Update(float dt)
{
    SFXCTL::Update(dt);
    Car *car = CarFxCarOf(CarState);
    if (car == nullptr || Wheel() == nullptr) return;
    const ::CarState &body = car->Body;

    // The car's motion in its own frame.
    bVector3 local(bDot(body.velocity, body.matrix.v0.Vec3()), bDot(body.velocity, body.matrix.v1.Vec3()),
                   bDot(body.velocity, body.matrix.v2.Vec3()));
    const float length = bLength(local);
    float l = 0.0f, k = 0.0f;
    // A motionless car has no direction, so both shares stay 0 and the division is avoided. Local
    // motion (-3, 4, 0) has length 5 and gives l = 0.8 and k = 0.6; with +3 forward, k is 0, as it
    // counts backward motion only.
    if (length > 0.0f)
    {
        l = std::fabs(local.y / length);
        k = local.x <= 0.0f ? std::fabs(local.x / length) : 0.0f;
    }
    const float angle = body.GetSlipAngle();
    const float m = AngleMap.Map(std::fabs(angle));
    const CarDriver *driver = car->Driver;
    const bool driving = driver != nullptr && std::fmax(driver->Gas, driver->Brake) > 0.15f;

    // A slip angle of positive sign leans on side A, a negative one on side B.
    UpdateSide(SKID_SIDE_B, dt, l, k, m, angle < 0.0f, driving);
    UpdateSide(SKID_SIDE_A, dt, l, k, m, angle >= 0.0f, driving);

    float loudest = 0.0f;
    for (int i = 0; i < 3; i++)
    {
        const float mean = (Out[SKID_SIDE_A][i] + Out[SKID_SIDE_B][i]) * 0.5f;
        Outputs[SKID_OUT_LATERAL + i] = (int32_t)mean;
        loudest = std::fmax(loudest, mean);
    }
    // Scales 0 to 1024 up to the 15-bit range; a full 1024 would reach 32768, so the clamp holds
    // it at 32767.
    Outputs[SKID_OUT_LOUDEST] = CarFxClampFloat(loudest * 32.0f, 0, 32767);
}

// ---------------------------------------------------------------------------
// Skid object

CARSFX_Skids::~CARSFX_Skids()
{
    for (CarFxSound *&s : Sounds)
        CarFxSound::Release(s);
}

const SndClassRecord *CARSFX_Skids::GetClassRecord() const
{
    static const SndClassRecord *r = CarFxRecord("CARSFX_Skids");
    return r;
}

int CARSFX_Skids::GetRequiredController(int i) const
{
    static const int8_t list[] = {1, 2, 8, -1};
    return CarFxRequired(list, i);
}

SFXCTL_Wheel *CARSFX_Skids::Wheel() const { return static_cast<SFXCTL_Wheel *>(Attached[1]); }
SFXCTL_Skid *CARSFX_Skids::Skid() const { return static_cast<SFXCTL_Skid *>(Attached[2]); }

void CARSFX_Skids::SetOwner(CSTATE_Base *state)
{
    CARSFX_Base::SetOwner(state);
    const int kind = CarFxDriverKind(state);
    // Driver kind 1 gets a sound per side, kinds 2 to 4 share one for both sides, and the rest get
    // none, which leaves the loops below with nothing to do.
    Instances = kind == 1 ? 2 : (kind >= 2 && kind <= 4 ? 1 : 0);
}

void CARSFX_Skids::AddBanks()
{
    BankChoice = (DriftRace() ? 2 : 0) + (Family2(Owner) ? 1 : 0);
    AddAudioBank(6, AUDIO_BANK_KIND_MAIN_LOW, kSkidBanks[BankChoice], kSkidFolder);
}

void CARSFX_Skids::Init()
{
    const Car *car = CarFxCarOf(Owner);
    // Must come before the sounds are created, since Instances decides how many are made and how
    // Update mixes the sides.
    if (car != nullptr && car->HasEngineFlag() && Instances > 1) Instances = 1;
    Drift = Skid() != nullptr ? Skid()->Drift : 0;
    for (CarFxSound *&s : Sounds)
        CarFxSound::Release(s);
    for (int i = 0; i < Instances && i < SKID_MAX_INSTANCES; i++)
    {
        int32_t words[SKID_WORDS] = {};
        // Despite the word's name it carries the whole bank choice, 0 to 3, and not just whether
        // this is a drift race.
        words[SKID_WORD_DRIFT] = CarFxClamp(BankChoice, 0, 3);
        for (int p = 0; p < 3; p++)
            words[SKID_WORD_PITCH + p] = 4096;
        Sounds[i] = CarFxSound::Create(CSISNAME_FX_SKID, "SND: Skid", words, SKID_WORDS);
    }
}

void CARSFX_Skids::Reset()
{
    for (CarFxSound *&s : Sounds)
        CarFxSound::Release(s);
    Enabled = 0;
}

// With two sounds, each simply has its own side. A single sound needs one surface for both, and
// equal surfaces give side A. If 5/5 becomes 11/5, b matches the old A, so side B is taken and the
// sound stays on 5. The next update still picks B, because 11 differs from B's previous 5. The
// caller must have checked that the wheel controller exists.
int CARSFX_Skids::SideOf(int instance) const
{
    if (Instances != 1) return instance % 2 == 0 ? SKID_SIDE_A : SKID_SIDE_B;
    const SFXCTL_Wheel *w = Wheel();
    const int a = w->Surface[SKID_SIDE_A], b = w->Surface[SKID_SIDE_B];
    const int prevA = w->PreviousSurface[SKID_SIDE_A], prevB = w->PreviousSurface[SKID_SIDE_B];
    if (a != b && ((a == prevA && a != prevB) || b == prevA)) return SKID_SIDE_B;
    return SKID_SIDE_A;
}

void CARSFX_Skids::Update(float)
{
    if (Enabled == 0 || Wheel() == nullptr || Skid() == nullptr) return;
    const SFXCTL_Wheel *w = Wheel();
    const SFXCTL_Skid *skid = Skid();
    const bool player = Owner != nullptr && Owner->Kind == SND_KIND_PLAYER_CAR;
    if (player && gSndSkidTrace != 0 && TheAudioManager != nullptr)
        for (int p = 0; p < 2; p++)
            if (TheAudioManager->PlayerCarState(p) == Owner)
                SndTraceValue("SKID", p + 1, (float)skid->Outputs[SKID_OUT_LOUDEST]);
    for (int i = 0; i < Instances && i < SKID_MAX_INSTANCES; i++)
    {
        const int side = SideOf(i);
        Surfaces[i] = w->Surface[side];
        const int contactSide = player ? (i % 2 == 0 ? SKID_SIDE_A : SKID_SIDE_B) : SKID_SIDE_A;
        // A gain of 0 mutes the sound without releasing it, so it is back as soon as the wheels
        // touch down.
        const int gain = w->OnGround[contactSide] != 0 ? SkidSurfaceGain(Surfaces[i]) : 0;
        for (int c = 0; c < 3; c++)
        {
            Gains[i][c] = gain;
            // A single sound plays the mean of both sides, so a full 1024 on one side alone
            // reaches only 512.
            if (Instances == 1) Levels[i][c] = (int32_t)((skid->Out[SKID_SIDE_A][c] + skid->Out[SKID_SIDE_B][c]) * 0.5f);
            else if (Instances == 2) Levels[i][c] = (int32_t)skid->Out[i == 0 ? SKID_SIDE_A : SKID_SIDE_B][c];
            else Levels[i][c] = 0;
        }
    }
}

void CARSFX_Skids::UpdateParams()
{
    const Car *car = CarFxCarOf(Owner);
    // One row per sound: the first three entries are the mix channels for the lateral, spin and
    // slide volumes, the fourth is the one for the pan.
    static const int8_t kMix[2][4] = {{3, 5, 4, 3}, {0, 2, 1, 1}};
    for (int i = 0; i < 2 && i < Instances; i++)
    {
        CarFxSound *sound = Sounds[i];
        if (sound == nullptr) continue;
        int32_t *w = sound->Words;
        for (int c = 0; c < 3; c++)
            w[SKID_WORD_VOLUME + c] = (GetMixVolume(kMix[i][c]) * Gains[i][c]) >> 15;
        w[SKID_WORD_PAN] = GetMixPan(kMix[i][3]);
        w[SKID_WORD_LEVEL + 0] = CarFxClamp(Levels[i][0], 0, 1024);
        w[SKID_WORD_LEVEL + 1] = CarFxClamp(Levels[i][1], 0, 1024);
        w[SKID_WORD_LEVEL + 2] = CarFxClamp(Levels[i][2], 0, 1023);
        w[SKID_WORD_SURFACE] = CarFxSurfaceFlag(Surfaces[i]);
        // Without a car these four words keep their last values, and the sound is still posted.
        if (car != nullptr)
        {
            // Converts radians to degrees and drops the sign, so slides to either side sound the
            // same.
            w[SKID_WORD_SLIP_ANGLE] = CarFxClampFloat(std::fabs(car->Body.GetSlipAngle()) * 57.295776f, 0, 180);
            w[SKID_WORD_SPEED] = CarFxClampFloat(CarFxSpeedMph(car), 0, 1000);
            // The two slip ratios are fractions of the speed: 1024 a full one.
            w[SKID_WORD_COUNTER_STEER] = CarFxClampFloat(car->GetCounterSteerRatio() * 1024.0f, 0, 1024);
            w[SKID_WORD_SIDEWAYS] = CarFxClampFloat(car->GetRearSlideRatio() * 1024.0f, 0, 1024);
        }
        sound->Post();
    }
}
