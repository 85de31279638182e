/*
 * Turns the wheel controller's readings and the car's speed into the volume, pitch and pan words
 * of the rolling and wind sounds. Both classes follow the same path: Init creates the sounds,
 * Update only computes numbers into members, and UpdateParams scales those by the mix and posts
 * them. The road class depends on Init finding a wheel controller, and stays disabled without one.
 * Its surface changes last for a single Update, so UpdateParams has to follow each Update or a
 * loop swap and its transition are lost. Volumes are fractions of 32768, hence the shifts by 15
 * after each product.
 */
#include "audio/carfx/RoadNoise.h"

#include "audio/EventStreams.h"
#include "audio/banks/BankLoader.h"
#include "audio/cars/CarSoundStates.h"
#include "audio/cars/PositionalControllers.h"
#include "audio/carfx/Skids.h"
#include "audio/frontend/CsisNames.h"
#include "audio/states/SoundStates.h"
#include "base/core/PrintChannels.h"
#include "race/world/Car.h"
#include "render/views/eView.h"

#include <cmath>

static const char kInGameGlobal[] = "sound\\IG_Global\\";

// Indexed by the result of RoadLoopKind, so the two must be changed together. Each entry is a
// share of 32768 applied to the side's level: 24000 lets about 73% through.
const int32_t kRoadLoopVolume[ROAD_LOOP_KINDS] = {15000, 24000, 32000, 24000, 24000, 5000, 19000, 32500};
int32_t gWindLevel = 32767;

int RoadLoopKind(int surface)
{
    switch (surface)
    {
    case 1: case 3: return 5;
    case 2: case 13: return 4;
    case 7: case 26: return 7;
    case 8: case 10: case 15: return 0;
    case 11: case 12: case 17: return 2;
    case 14: return 3;
    case 16: return 1;
    case 25: return 6;
    default: return ROAD_NO_KIND;
    }
}

int RoadTransitionKind(int surface)
{
    if (surface == 11 || surface == 16) return 0;
    if (surface == 14) return 2;
    return ROAD_NO_KIND;
}

// Leaving 11 or 16 wins over whatever is entered: 11 to 14 gives 1, not 2, and 11 to 16 gives 1,
// not 0. Kind 0 therefore comes only from entering 11 or 16 from some other surface.
int RoadTransitionOnChange(int previous, int surface)
{
    if (previous == 11 || previous == 16) return 1;
    return RoadTransitionKind(surface);
}

// in0..in1 onto out0..out1, held at the ends.
static float MapClamped(float x, float in0, float in1, float out0, float out1)
{
    if (x <= in0) return out0;
    if (x >= in1) return out1;
    return out0 + (out1 - out0) * (x - in0) / (in1 - in0);
}

// Walks the graph to the first point at or above the speed and interpolates from the point before
// it. At 80 mph that is the 60 to 100 segment: 28000 + 4500 * 20 / 40 = 30250. The level peaks at
// 100 mph and drops again above it; past 175 it holds 18000.
float RoadLevelAt(float mph)
{
    static const float kGraph[5][2] = {{0, 0}, {60, 28000}, {100, 32500}, {150, 24500}, {175, 18000}};
    if (mph <= kGraph[0][0]) return kGraph[0][1];
    for (int i = 1; i < 5; i++)
        if (mph <= kGraph[i][0]) return MapClamped(mph, kGraph[i - 1][0], kGraph[i][0], kGraph[i - 1][1], kGraph[i][1]);
    return kGraph[4][1];
}

// ---------------------------------------------------------------------------
// Road noise

CARSFX_RoadNoise::~CARSFX_RoadNoise()
{
    Reset();
}

const SndClassRecord *CARSFX_RoadNoise::GetClassRecord() const
{
    static const SndClassRecord *r = CarFxRecord("CARSFX_RoadNoise");
    return r;
}

int CARSFX_RoadNoise::GetRequiredController(int i) const
{
    // The number is also the index in Attached that Wheel() reads, so both must name the same
    // controller; -1 ends the list.
    static const int8_t list[] = {1, -1};
    return CarFxRequired(list, i);
}

SFXCTL_Wheel *CARSFX_RoadNoise::Wheel() const { return static_cast<SFXCTL_Wheel *>(Attached[1]); }

int CARSFX_RoadNoise::MuteOutput(int *value) const
{
    if (SndRaceCoordinatorState() == 7) *value = 0;
    return *value;
}

void CARSFX_RoadNoise::AddBanks()
{
    AddAudioBank(8, AUDIO_BANK_KIND_MAIN_LOW, "ROADNOISE_00_MB.abk", kInGameGlobal);
}

void CARSFX_RoadNoise::Init()
{
    // Update and UpdateParams use the wheel controller without testing it, and rely on this check
    // leaving Enabled at 0.
    if (Wheel() == nullptr)
    {
        SysPrint(1, "RoadNoise Disabled - No Wheel Control\n");
        Enabled = 0;
        return;
    }
    Enabled = 1;
    // Both base sounds start as kind 4 with zero volume and stay silent until UpdateParams fills
    // in the other words.
    int32_t words[ROAD_WORDS] = {4};
    for (CarFxSound *&b : Base)
    {
        CarFxSound::Release(b);
        b = CarFxSound::Create(CSISNAME_FX_ROADNOISE, "SND: RoadNoise", words, ROAD_WORDS);
    }
    // Read once here, so a change of owner or driver has no effect on the levels until the next
    // Init.
    DriverKind = CarFxDriverKind(Owner);
}

void CARSFX_RoadNoise::Reset()
{
    for (int s = 0; s < ROAD_SIDES; s++)
    {
        CarFxSound::Release(Loop[s]);
        CarFxSound::Release(Transition[s]);
        DestroySlotStreamPlayer(Streams[s]);
        Streams[s] = nullptr;
    }
    for (CarFxSound *&b : Base)
        CarFxSound::Release(b);
}

void CARSFX_RoadNoise::Update(float)
{
    if (Enabled == 0) return;
    const SFXCTL_Wheel *w = Wheel();
    const Car *car = CarFxCarOf(Owner);
    if (DriverKind == 1 && car != nullptr)
    {
        const float mph = CarFxSpeedMph(car);
        const float level = RoadLevelAt(mph);
        // Slip raises the level by 1% per unit up to 15%, and the mean wheel value of side A by up
        // to another 10%. At 60 mph a slip of 10 and a mean of 0.5 give 28000 * 1.1 * 1.05 =
        // 32340, which the cap brings down to 32000.
        const float sA = std::fmin(0.15f, std::fabs(w->SlipX[SKID_SIDE_A]) * 0.01f);
        const float sB = std::fmin(0.15f, std::fabs(w->SlipX[SKID_SIDE_B]) * 0.01f);
        const float wA = (w->WheelValue[0] + w->WheelValue[3]) * 0.5f;
        const float wB = (w->WheelValue[1] + w->WheelValue[2]) * 0.5f;
        Level[SKID_SIDE_A] = (int32_t)std::fmin(32000.0f, level * (1.0f + sA) * (1.0f + std::fmin(0.1f, wA * 0.1f)));
        Level[SKID_SIDE_B] = (int32_t)std::fmin(32000.0f, level * (1.0f + sB) * 1.1f);
        const float pitch = MapClamped(mph, 0.0f, 100.0f, 1500.0f, 4500.0f);
        const float pA = std::fmin(0.2f, std::fabs(w->SlipX[SKID_SIDE_A]) * 0.01f);
        const float pB = std::fmin(0.2f, std::fabs(w->SlipX[SKID_SIDE_B]) * 0.01f);
        Pitch[SKID_SIDE_A] = (int32_t)std::fmin(6000.0f, pitch * (1.0f + pA) * (1.0f + std::fmin(0.15f, wA * 0.15f)));
        Pitch[SKID_SIDE_B] = (int32_t)std::fmin(6000.0f, pitch * (1.0f + pB) * (1.0f + std::fmin(0.15f, wB * 0.15f)));
    }
    else
    {
        // Cars with another driver kind get silent loops, yet their surfaces are still followed
        // below.
        Level[0] = Level[1] = 0;
        Pitch[0] = Pitch[1] = 0;
    }
    for (int s = 0; s < ROAD_SIDES; s++)
    {
        // The old surface must be saved before the new one is read. Surfaces start at 0, so a car
        // that first appears on 11 counts as having just entered it.
        PreviousSurface[s] = Surface[s];
        Surface[s] = w->Surface[s];
        Changed[s] = Surface[s] != PreviousSurface[s] ? 1 : 0;
    }
}

void CARSFX_RoadNoise::PlayTransition(int kind, int side)
{
    if (!CarFxAudioEnabled() || Enabled == 0) return;
    const float mph = CarFxSpeedMph(CarFxCarOf(Owner));
    const int32_t scale = kind > 3 ? 32767 : (kind >= 2 ? 24500 : 12000);
    // The speed part is cut to an integer before the scale is applied. Kind 2 at 36 mph: halfway
    // from 20000 to 32767 is 26383, and 26383 * 24500 >> 15 gives 19726.
    TransitionLevel[side] = (int32_t)MapClamped(mph, 12.0f, 60.0f, 20000.0f, 32767.0f) * scale >> 15;
    const int mix = side == SKID_SIDE_A ? 3 : 2;
    int32_t words[ROAD_WORDS] = {};
    words[ROAD_WORD_KIND] = kind;
    words[ROAD_WORD_VOLUME] = TransitionLevel[side] * GetMixVolume(mix) >> 15;
    words[ROAD_WORD_PITCH] = (int32_t)MapClamped(mph, 12.0f, 60.0f, 3600.0f, 4400.0f);
    words[ROAD_WORD_PAN] = GetMixPan(mix);
    words[ROAD_WORD_TRANSITION] = 1;
    CarFxSound::Release(Transition[side]);
    Transition[side] = CarFxSound::Create(CSISNAME_FX_ROADNOISE_TRANS,
                                          side == SKID_SIDE_A ? "Left Road Noise Transition" : "Right Road Noise Transition",
                                          words, ROAD_WORDS);
    // A stream still playing on this side is left alone, so a quick second transition replaces
    // only the sound above. The side's counter steps through slots 78 to 81 and advances even when
    // creation fails.
    if (Streams[side] == nullptr)
    {
        Streams[side] = CreateSlotStreamPlayer(ROAD_TRANSITION_SLOT + StreamCounter[side] % 4, "AUD:RoadTransitions");
        StreamCounter[side]++;
        if (Streams[side] != nullptr) Streams[side]->Start();
    }
}

void CARSFX_RoadNoise::UpdateParams()
{
    if (Enabled == 0) return;
    const SFXCTL_Wheel *w = Wheel();
    for (int s = 0; s < ROAD_SIDES; s++)
    {
        // Loops are rebuilt only on a change; recreating one on each call would keep restarting
        // it.
        if (Changed[s] == 0) continue;
        LoopKind[s] = RoadLoopKind(Surface[s]);
        CarFxSound::Release(Loop[s]);
        if (LoopKind[s] != ROAD_NO_KIND)
        {
            const int32_t words[ROAD_WORDS] = {LoopKind[s], 0, 4096};
            Loop[s] = CarFxSound::Create(CSISNAME_FX_ROADNOISE, s == SKID_SIDE_A ? "Left Road Noise" : "Right Road Noise",
                                         words, ROAD_WORDS);
        }
        // A side in the air swaps its loop but plays no transition, and landing later does not
        // make up for it, because Changed is cleared by the next Update.
        if (w->OnGround[s] == 0) continue;
        const int transition = RoadTransitionOnChange(PreviousSurface[s], Surface[s]);
        if (transition != ROAD_NO_KIND) PlayTransition(transition, s);
    }

    const bool gated = CarFxUnityPitch() == 0;
    const int kLoopMix[ROAD_SIDES] = {1, 0};
    for (int s = 0; s < ROAD_SIDES; s++)
    {
        CarFxSound *loop = Loop[s];
        if (loop == nullptr) continue;
        // LoopKind indexes the volume table, so a side with ROAD_NO_KIND must have no loop and be
        // skipped above. A side off the ground keeps its loop running at volume 0. On the ground,
        // kind 2 at level 28000 gives 32000 * 28000 >> 15 = 27343.
        const int32_t base = w->OnGround[s] != 0 ? kRoadLoopVolume[LoopKind[s]] * Level[s] >> 15 : 0;
        loop->Words[ROAD_WORD_VOLUME] = base * GetMixVolume(kLoopMix[s]) >> 15;
        const int32_t pitch = s == SKID_SIDE_A && gated ? 0 : Pitch[s];
        loop->Words[ROAD_WORD_PITCH] = CarFxClamp(pitch, 0, 8191);
        loop->Words[ROAD_WORD_PAN] = GetMixPan(kLoopMix[s]);
        loop->Words[ROAD_WORD_SURFACE] = CarFxSurfaceFlag(Surface[s]);
        loop->Post();
    }

    // Both base sounds take their volume from side A's level and, unlike the loops, ignore ground
    // contact. A level of 28000 becomes 20507 before the mix.
    const int32_t baseLevel = Level[SKID_SIDE_A] * 24000 >> 15;
    for (int b = 0; b < 2; b++)
    {
        if (Base[b] == nullptr) continue;
        const int mix = 4 + b;
        Base[b]->Words[ROAD_WORD_VOLUME] = GetMixVolume(mix) * baseLevel >> 15;
        Base[b]->Words[ROAD_WORD_PITCH] = b == 0 ? Pitch[SKID_SIDE_B] : (gated ? 0 : Pitch[SKID_SIDE_A]);
        Base[b]->Words[ROAD_WORD_PAN] = GetMixPan(mix);
        Base[b]->Post();
    }

    for (int s = 0; s < ROAD_SIDES; s++)
    {
        CarFxSound *t = Transition[s];
        // Transitions get their words once, at creation, so a pause has to silence them here. The
        // volume is not raised again afterwards.
        if (t != nullptr && t->RefCount() > 1 && SndIsAudioPaused())
        {
            t->Words[ROAD_WORD_VOLUME] = 0;
            t->Words[ROAD_WORD_PITCH] = CarFxUnityPitch();
            t->Post();
        }
        SlotStreamPlayer *stream = Streams[s];
        if (stream == nullptr) continue;
        if (stream->IsRunning())
        {
            const int mix = s == SKID_SIDE_A ? 7 : 6;
            const int32_t params[EVENT_STREAM_PARAMS] = {0, GetMixVolume(mix), 0, GetMixPan(mix), 0};
            stream->SetParams(params);
        }
        else
        {
            // Clearing the slot is what lets PlayTransition start a new stream on this side.
            DestroySlotStreamPlayer(stream);
            Streams[s] = nullptr;
        }
    }
}

// ---------------------------------------------------------------------------
// Wind noise

CARSFX_WindNoise::~CARSFX_WindNoise()
{
    CarFxSound::Release(Sound);
}

const SndClassRecord *CARSFX_WindNoise::GetClassRecord() const
{
    static const SndClassRecord *r = CarFxRecord("CARSFX_WindNoise");
    return r;
}

int CARSFX_WindNoise::GetRequiredController(int i) const
{
    static const int8_t list[] = {14, 13, -1};
    return CarFxRequired(list, i);
}

void CARSFX_WindNoise::SetOwner(CSTATE_Base *state)
{
    CARSFX_Base::SetOwner(state);
    Active = 1;
}

void CARSFX_WindNoise::AddBanks()
{
    AddAudioBank(10, AUDIO_BANK_KIND_MAIN_LOW, "WIND_00_MB.abk", kInGameGlobal);
}

void CARSFX_WindNoise::Init()
{
    if (!CarFxAudioEnabled()) return;
    Active = 1;
    const int32_t words[WIND_WORDS] = {0, 0, 4096};
    CarFxSound::Release(Sound);
    Sound = CarFxSound::Create(CSISNAME_FX_WIND, "SND: Wind", words, WIND_WORDS);
    SFXCTL_3DObjPos *left = static_cast<SFXCTL_3DObjPos *>(Attached[13]);
    SFXCTL_3DObjPos *right = static_cast<SFXCTL_3DObjPos *>(Attached[14]);
    // The arrays are handed over only here; Update afterwards rewrites their contents in place.
    if (left != nullptr) left->SetSourcePosition(PositionA);
    if (right != nullptr) right->SetSourcePosition(PositionB);
}

void CARSFX_WindNoise::Reset()
{
    CarFxSound::Release(Sound);
}

// The point at distance d from the car, an angle (65536 a turn) from its heading.
static void AroundCar(const Car *car, int32_t angle, float d, float out[3])
{
    // The heading is flattened onto the ground and brought back to length 1, so d stays a true
    // horizontal distance on slopes. A car pointing straight up has no heading, and the x axis
    // stands in. An angle of 16384 is a quarter turn from x towards y; the height is the car's
    // own.
    const bVector3 forward = car->Body.matrix.v0.Vec3();
    float hx = forward.x, hy = forward.y;
    const float length = std::sqrt(hx * hx + hy * hy);
    if (length > 0.0f) hx /= length, hy /= length;
    else hx = 1.0f, hy = 0.0f;
    const float radians = (float)angle * (6.2831853f / 65536.0f);
    const float c = std::cos(radians), s = std::sin(radians);
    out[0] = car->Body.position.x + d * (hx * c - hy * s);
    out[1] = car->Body.position.y + d * (hx * s + hy * c);
    out[2] = car->Body.position.z;
}

void CARSFX_WindNoise::Update(float dt)
{
    const Car *car = CarFxCarOf(Owner);
    const eView *view = eGetView(1);
    // Returning early keeps the last results, which UpdateParams goes on posting.
    if (Active == 0 || car == nullptr || view == nullptr || view->Active == 0) return;
    FrameTime = dt;
    // Clamping holds s between 0.05 and just under 1, so the wind is never fully off and the
    // distance stays above zero. At speed 20, s is 0.5: WindValue 520, SpeedLevel 16383 and
    // Distance 32.5.
    const float s = std::fmin(std::fmax(car->Body.speed, 2.0f), 39.95f) / 40.0f;
    WindValue = (int32_t)(s * 1040.0f);
    SpeedLevel = (int32_t)(s * 32767.0f);
    Distance = (1.0f - s) * 65.0f;
    // The kind test must come before the cast, since only kinds 1 and 2 are treated as ZJXCar. The
    // result acts as a minimum, keeping the sources slightly beyond the drive-by distance.
    const float driveBy = Owner != nullptr && (Owner->Kind == 1 || Owner->Kind == 2)
                              ? static_cast<const ZJXCar *>(Owner)->DriveByDistance * 1.01f
                              : 0.0f;
    if (driveBy > Distance) Distance = driveBy;
    // The two angles mirror each other about the heading and swing from ahead towards the rear
    // with speed. At s = 0.5 they are 10880 and 54655, about 60 degrees to either side.
    AngleA = 1280 + (int32_t)(19200.0f * s);
    AngleB = 64255 - (int32_t)(19200.0f * s);
    AroundCar(car, AngleA, Distance, PositionA);
    AroundCar(car, AngleB, Distance, PositionB);
}

void CARSFX_WindNoise::UpdateParams()
{
    if (Active == 0 || Sound == nullptr) return;
    int32_t *w = Sound->Words;
    // Shifting after each product, not once at the end, keeps the intermediate value within 32
    // bits.
    w[WIND_WORD_VOLUME_A] = (GetMixVolume(0) * SpeedLevel >> 15) * gWindLevel >> 15;
    w[WIND_WORD_VOLUME_B] = (GetMixVolume(1) * SpeedLevel >> 15) * gWindLevel >> 15;
    w[WIND_WORD_PITCH] = CarFxUnityPitch();
    w[WIND_WORD_PAN_A] = GetMixPan(0);
    w[WIND_WORD_PAN_B] = GetMixPan(1);
    w[WIND_WORD_VALUE] = CarFxClamp(WindValue, 0, 1040);
    Sound->Post();
}
