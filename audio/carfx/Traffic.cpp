/*
 * Chooses, starts, steers and stops the sounds of cars on the road: traffic engine, horn, passing
 * woosh, stereo, and suspension landings and thumps. Update methods read the car's state, decide
 * when a sound begins or ends and record it in members such as RelativeSpeed or Fade; UpdateParams
 * then turns those and the mix volume and pan into values for the running voice. A null voice
 * pointer means nothing is playing and gates new starts. Emitter detach frees the voices. Sample
 * rotation and horn spacing run through one global set of counters shared by the cars.
 */
#include "audio/carfx/Traffic.h"

#include "audio/AudioRandom.h"
#include "audio/cars/CarSoundStates.h"
#include "audio/cars/PositionalControllers.h"
#include "audio/frontend/CsisNames.h"
#include "audio/states/SoundStates.h"
#include "audio/stitch/StitchedSound.h"
#include "control/CarMover.h"
#include "cars/ride/DriverInfo.h"
#include "race/coordinator/Player.h"
#include "race/rules/RaceParameters.h"
#include "race/world/Car.h"

#include <cmath>
#include <initializer_list>

// Shared by all instances, so two cars that sound in succession take different samples. LastHonk
// also lets one car's horn hold back another's.
TrafficSoundCounters gTrafficSoundCounters = {};

// Speeds from 15 to 60 are spread over three bands of six samples, starting at 9, 15 and 21. A
// relative speed of 40 gives c = 70.6, then 70.6 * 3 / 128 = 1.65, so band 1 and sample 15 +
// variant. Callers must keep variant within 0..5, or the result runs into the next band.
int TrafficWooshSample(float relativeSpeed, int variant)
{
    const float c = std::fmin(std::fmax((relativeSpeed - 15.0f) / 45.0f, 0.0f), 0.99f) * 127.0f;
    return 9 + 6 * (int)std::floor(c * 3.0f / 128.0f) + variant;
}

// Decides from directions alone whether a horn makes sense: the listener must be within 20 units
// and the car must be moving horizontally. The narrow test wants the listener within about 40
// degrees of the car's travel (cosine 0.766) and rejects a listener heading within about 20
// degrees of the same direction (0.9397), so following traffic stays quiet. The wide test accepts
// up to about 115 degrees (-0.4226) and ignores the heading.
bool TrafficHornGeometry(const float position[3], const float velocity[3], const float listener[3],
                         const float heading[3], bool wide)
{
    const float d3[3] = {listener[0] - position[0], listener[1] - position[1], listener[2] - position[2]};
    const float distance = std::sqrt(d3[0] * d3[0] + d3[1] * d3[1] + d3[2] * d3[2]);
    if (distance > 20.0f) return false;
    const float tl = std::sqrt(velocity[0] * velocity[0] + velocity[1] * velocity[1]);
    // Guards both divisions below: a standing car has no direction of travel, and a listener at
    // the same point has no bearing.
    if (tl <= 0.0f || distance <= 0.0f) return false;
    const float t[3] = {velocity[0] / tl, velocity[1] / tl, 0.0f};
    // The dot product is horizontal but the divisor is the full 3D distance, so a height
    // difference pulls the cosine towards zero and makes the narrow test harder to pass.
    const float dt = (d3[0] * t[0] + d3[1] * t[1]) / distance;
    if (dt < (wide ? -0.4226f : 0.766f)) return false;
    if (wide) return true;
    const float hl = std::sqrt(heading[0] * heading[0] + heading[1] * heading[1] + heading[2] * heading[2]);
    // A zero heading gives 0, which passes the test below instead of dividing by zero.
    const float ht = hl > 0.0f ? (heading[0] * t[0] + heading[1] * t[1]) / hl : 0.0f;
    return ht <= 0.9397f;
}

static void ToFloats(const bVector3 &v, float out[3])
{
    out[0] = v.x, out[1] = v.y, out[2] = v.z;
}

// The cast is unchecked, so it is valid only for classes whose first attached controller is the
// position controller. The result can be null, and callers test for it.
static SFXCTL_3DObjPos *PositionOf(const SndBase *o)
{
    return static_cast<SFXCTL_3DObjPos *>(o->Attached[0]);
}

static const int8_t kTrafficPosition[] = {0, -1};

// Returns null when the registry, the entry or the new sound is unavailable. The caller owns a
// non-null result and gives it back through StopStitch.
static StitchedSound *StartStitch(int list, int number, const StitchParams &params)
{
    const StitchRegistry *registry = GetStitchRegistry();
    const StitchEntry *entry = registry != nullptr ? registry->Get(list, number) : nullptr;
    if (entry == nullptr) return nullptr;
    StitchedSound *sound = CreateStitchedSound(entry);
    if (sound != nullptr) sound->Start(params);
    return sound;
}

// Takes the pointer by reference so the owner's member is cleared along with the sound; calling it
// again is then harmless.
static void StopStitch(StitchedSound *&sound)
{
    if (sound != nullptr) DestroyStitchedSound(sound);
    sound = nullptr;
}

// ---------------------------------------------------------------------------
// Traffic engine

CARSFX_TrafficEngine::~CARSFX_TrafficEngine() { CarFxSound::Release(Voice); }

const SndClassRecord *CARSFX_TrafficEngine::GetClassRecord() const
{
    static const SndClassRecord *r = CarFxRecord("CARSFX_TrafficEngine");
    return r;
}

int CARSFX_TrafficEngine::GetRequiredController(int i) const { return CarFxRequired(kTrafficPosition, i); }

SFXCTL_3DObjPos *CARSFX_TrafficEngine::Position() const { return PositionOf(this); }

void CARSFX_TrafficEngine::OnEmitterAttached()
{
    // Alternates between variants 0 and 1 across attachments, whichever car they belong to.
    Variant = gTrafficSoundCounters.EngineVariant;
    gTrafficSoundCounters.EngineVariant = (gTrafficSoundCounters.EngineVariant + 1) % 2;
    CarFxSound::Release(Voice);
    // The words after the first start at zero; UpdateParams fills in the real values once the
    // voice exists.
    const int32_t words[TRAFFIC_WORDS] = {CarFxClamp(Variant, 0, 15)};
    Voice = CarFxSound::Create(CSISNAME_FX_TRAFFIC, "AUD: Traffic Engine", words, TRAFFIC_WORDS);
    Car *car = CarFxCarOf(Owner);
    if (Position() != nullptr && car != nullptr)
    {
        Position()->SetSourcePosition(&car->Body.position.x);
        Position()->SetKeepFlag(true);
    }
}

void CARSFX_TrafficEngine::OnEmitterDetached()
{
    CarFxSound::Release(Voice);
    if (Position() != nullptr)
    {
        Position()->SetSourcePosition(nullptr);
        Position()->SetKeepFlag(false);
    }
}

void CARSFX_TrafficEngine::UpdateParams()
{
    const Car *car = CarFxCarOf(Owner);
    if (car == nullptr || Voice == nullptr) return;
    int32_t *w = Voice->Words;
    // A car out of play is muted but keeps its voice, so it can be heard again without a new
    // attachment.
    if (!car->IsInPlay())
    {
        w[TRAFFIC_WORD_VOLUME] = 0;
        w[TRAFFIC_WORD_PITCH] = 0;
        Voice->Post();
        return;
    }
    // A scaled speed of 70 gives 512; 140 or more gives 1024, which the second clamp lowers to
    // 1023.
    const int32_t load = CarFxClampFloat(car->Body.speed * CARFX_MPH / 140.0f * 1024.0f, 0, 1024);
    w[TRAFFIC_WORD_LOAD] = CarFxClamp(load, 0, 1023);
    const float doppler = Position() != nullptr ? Position()->DopplerPitch(1) : 1.0f;
    // Pitch is an offset around zero: a doppler factor of 1 gives 0, 1.5 about 8191, and 2 or more
    // the limit of 16383.
    w[TRAFFIC_WORD_PITCH] = CarFxClampFloat(doppler * 16383.0f - 16383.0f, -16383, 16383);
    w[TRAFFIC_WORD_VOLUME] = GetMixVolume(0);
    w[TRAFFIC_WORD_PAN] = GetMixPan(0);
    Voice->Post();
    LastRefCount = Voice->RefCount();
}

// ---------------------------------------------------------------------------
// Traffic horn

CARSFX_TrafficHorn::~CARSFX_TrafficHorn() { CarFxSound::Release(Voice); }

const SndClassRecord *CARSFX_TrafficHorn::GetClassRecord() const
{
    static const SndClassRecord *r = CarFxRecord("CARSFX_TrafficHorn");
    return r;
}

int CARSFX_TrafficHorn::GetRequiredController(int i) const { return CarFxRequired(kTrafficPosition, i); }

SFXCTL_3DObjPos *CARSFX_TrafficHorn::Position() const { return PositionOf(this); }

void CARSFX_TrafficHorn::OnEmitterDetached() { CarFxSound::Release(Voice); }

// Replaces any running horn. The times are stamped even if no voice could be created, so the
// three-second wait applies in that case too. The fade starts as a constant 1, giving full mix
// volume until Update begins the fade-out.
void CARSFX_TrafficHorn::Honk()
{
    Sample = 5 + (int32_t)AudioRandom(3);
    Running = 1;
    Duration = 1.2f + AudioRandomFloat(2.8f);
    CarFxSound::Release(Voice);
    const int32_t words[STATIC_WORDS] = {CarFxClamp(Sample, 0, 50)};
    Voice = CarFxSound::Create(CSISNAME_ENV_STATIC, "AUD: Traffic Horn", words, STATIC_WORDS);
    LastHonk = gTrafficSoundCounters.LastHonk = Owner->Elapsed;
    Fade.Init(1.0f, 1.0f, 0.0f, SND_CURVE_LINEAR);
    Fading = 0;
}

// Without a voice it looks for a reason to honk; with one it waits for the end of the honk, fades
// it and releases it. The cheap time and state checks come before the search for the nearest
// listener.
void CARSFX_TrafficHorn::Update(float dt)
{
    Car *car = CarFxCarOf(Owner);
    if (car == nullptr) return;
    Fade.Advance(dt);
    const float now = Owner->Elapsed;
    if (Voice == nullptr)
    {
        if (!car->IsInPlay() || now - LastHonk <= 3.0f || now - LastFailedTry <= 3.0f || HornEnabled == 0) return;
        float position[3], velocity[3], listener[3], heading[3];
        ToFloats(car->Body.position, position);
        ToFloats(car->Body.velocity, velocity);
        Car *player = NearestListenerCar(position);
        if (player == nullptr || player->Body.speed <= 15.0f) return;
        ToFloats(player->Body.position, listener);
        ToFloats(player->GetForwardVector(), heading);
        const bool wide = TheRaceParameters.IsDragRace() || TheRaceParameters.IsSpecialRace();
        if (!TrafficHornGeometry(position, velocity, listener, heading, wide)) return;
        // The roll is skipped in effect once no traffic horn has sounded for over 5 seconds: the
        // honk is then certain. A lost roll blocks this car for 3 seconds, while a failed geometry
        // test sets no wait and is repeated at the next update.
        if (AudioRandomFloat(1.0f) < 0.3f || now - gTrafficSoundCounters.LastHonk > 5.0f) Honk();
        else LastFailedTry = now;
        return;
    }
    // Held keeps the horn on past its duration but cannot stop a fade already begun. Testing
    // Fading prevents the ramp from being restarted at full volume on each update.
    if ((now - LastHonk > Duration || Running == 0) && Held == 0 && Fading == 0)
    {
        Fade.Init(1.0f, 0.0f, 150.0f, SND_CURVE_LINEAR);
        Fading = 1;
    }
    // The voice is kept until the ramp is done, so the fade is heard; clearing it then reopens the
    // search for the next honk.
    if (Fading != 0 && Fade.Done != 0)
    {
        CarFxSound::Release(Voice);
        Running = 0;
        Fading = 0;
    }
}

void CARSFX_TrafficHorn::UpdateParams()
{
    if (Voice == nullptr) return;
    const float doppler = Position() != nullptr ? Position()->DopplerPitch(0) : 1.0f;
    // Here 4096 is the unshifted pitch, unlike the zero-centred engine pitch: a doppler factor of
    // 1.5 gives 6144.
    Voice->Words[STATIC_WORD_PITCH] = CarFxClampFloat(doppler * 4096.0f, 0, 8096);
    Voice->Words[STATIC_WORD_VOLUME] = CarFxClampFloat((float)GetMixVolume(1) * Fade.Output, 0, 32767);
    Voice->Words[STATIC_WORD_PAN] = GetMixPan(1);
    Voice->Post();
}

// ---------------------------------------------------------------------------
// Traffic woosh

CARSFX_TrafficWoosh::~CARSFX_TrafficWoosh() { StopStitch(Voice); }

const SndClassRecord *CARSFX_TrafficWoosh::GetClassRecord() const
{
    static const SndClassRecord *r = CarFxRecord("CARSFX_TrafficWoosh");
    return r;
}

int CARSFX_TrafficWoosh::GetRequiredController(int i) const { return CarFxRequired(kTrafficPosition, i); }

void CARSFX_TrafficWoosh::OnEmitterDetached() { StopStitch(Voice); }

void CARSFX_TrafficWoosh::Update(float)
{
    Car *car = CarFxCarOf(Owner);
    // Cleared before the early returns, so that a car out of play or without a listener reads as
    // slow and UpdateParams stops its woosh.
    RelativeSpeed = 0.0f;
    if (car == nullptr || !car->IsInPlay()) return;
    float position[3];
    ToFloats(car->Body.position, position);
    Car *player = NearestListenerCar(position);
    if (player == nullptr) return;
    const bVector3 offset = player->Body.position - car->Body.position;
    const float dx = car->Body.velocity.x - player->Body.velocity.x;
    const float dy = car->Body.velocity.y - player->Body.velocity.y;
    RelativeSpeed = std::sqrt(dx * dx + dy * dy);
    // This test follows the speed calculation because UpdateParams needs a fresh RelativeSpeed
    // while a woosh is playing.
    if (Voice != nullptr || bLength(offset) > 5.0f) return;
    if (RelativeSpeed <= 15.0f || Owner->Elapsed - LastWoosh < 3.0f) return;
    const int variant = gTrafficSoundCounters.Woosh % 6;
    gTrafficSoundCounters.Woosh = (gTrafficSoundCounters.Woosh + 1) % 6;
    LastSample = TrafficWooshSample(RelativeSpeed, variant);
    Voice = StartStitch(STITCH_LIST_WOOSH, LastSample, {LastSample, 0, 0, 0, 0});
    // Set even when no sound could be started, so a failed start is not repeated on each update.
    LastWoosh = Owner->Elapsed;
}

void CARSFX_TrafficWoosh::UpdateParams()
{
    if (Voice == nullptr) return;
    // Drops the voice when the pass has slowed, the sample has ended or audio is paused; a paused
    // woosh is not resumed.
    if (RelativeSpeed <= 15.0f || Voice->Active == 0 || SndIsAudioPaused())
    {
        StopStitch(Voice);
        return;
    }
    // Works on a copy of the current parameters, so the fields not set here keep their values.
    StitchParams params = Voice->Params;
    params.Volume = GetMixVolume(2);
    params.Fourth = GetMixPan(2);
    params.Third = 4096;
    Voice->Update(&params);
}

// ---------------------------------------------------------------------------
// Stereos

CARSFX_Stereo::~CARSFX_Stereo() { CarFxSound::Release(Voice); }

const SndClassRecord *CARSFX_Stereo::GetClassRecord() const
{
    static const SndClassRecord *r = CarFxRecord("CARSFX_Stereo");
    return r;
}

int CARSFX_Stereo::GetRequiredController(int i) const
{
    static const int8_t list[] = {8, -1};
    return CarFxRequired(list, i);
}

void CARSFX_Stereo::Init()
{
    Station = 8 + (int32_t)AudioRandom(2);
    if (CarFxDriverKind(Owner) != DRIVER_KIND_RACER) return;
    // Among racers, one in six gets a stereo. Counting from zero, the first five see 1 to 5 and
    // the sixth wraps to 0 and is enabled.
    gTrafficSoundCounters.OpponentStereo = (gTrafficSoundCounters.OpponentStereo + 1) % 6;
    Enabled = gTrafficSoundCounters.OpponentStereo == 0 ? 1 : 0;
}

void CARSFX_Stereo::Update(float)
{
    if (Enabled == 0 || CarFxCarOf(Owner) == nullptr) return;
    // The voice exists only while the mix makes it audible: silence releases it and a non-zero
    // volume creates it anew.
    if (Voice != nullptr)
    {
        if (GetMixVolume(0) == 0) CarFxSound::Release(Voice);
    }
    else if (GetMixVolume(0) != 0)
    {
        const int32_t words[STATIC_WORDS] = {CarFxClamp(Station, 0, 50)};
        Voice = CarFxSound::Create(CSISNAME_ENV_STATIC, "AUD: AI STEREO", words, STATIC_WORDS);
    }
}

void CARSFX_Stereo::UpdateParams()
{
    if (Voice == nullptr) return;
    Voice->Words[STATIC_WORD_VOLUME] = GetMixVolume(0);
    Voice->Words[STATIC_WORD_PAN] = GetMixPan(0);
    Voice->Words[STATIC_WORD_PITCH] = 4096;
    Voice->Post();
}

void CARSFX_Stereo::OnEmitterDetached() { CarFxSound::Release(Voice); }

const SndClassRecord *CARSFX_TrafficStereo::GetClassRecord() const
{
    static const SndClassRecord *r = CarFxRecord("CARSFX_TrafficStereo");
    return r;
}

int CARSFX_TrafficStereo::GetRequiredController(int i) const { return CarFxRequired(kTrafficPosition, i); }

void CARSFX_TrafficStereo::OnEmitterAttached()
{
    const Car *car = CarFxCarOf(Owner);
    const int type = car != nullptr && car->Info != nullptr ? car->Info->GetCarType() : -1;
    // Rolled again at each attachment, so a reused instance can gain or lose its stereo. Types 31
    // and 34 are excluded before the roll.
    Enabled = type != 31 && type != 34 && AudioRandom(3) == 0 ? 1 : 0;
    Station = 8 + (int32_t)AudioRandom(2);
}

// ---------------------------------------------------------------------------
// Bottom-out

CARSFX_BottomOut::~CARSFX_BottomOut()
{
    StopStitch(LandingVoice);
    StopStitch(ThumpVoice);
    StopStitch(SecondLayer);
}

const SndClassRecord *CARSFX_BottomOut::GetClassRecord() const
{
    static const SndClassRecord *r = CarFxRecord("CARSFX_BottomOut");
    return r;
}

const SndClassRecord *CARSFX_TrafficBottomOut::GetClassRecord() const
{
    static const SndClassRecord *r = CarFxRecord("CARSFX_TrafficBottomOut");
    return r;
}

void CARSFX_BottomOut::OnEmitterDetached()
{
    StopStitch(LandingVoice);
    StopStitch(ThumpVoice);
    StopStitch(SecondLayer);
}

// The wheels of each pair.
static const int kPairs[BOTTOM_OUT_PAIRS][2] = {{0, 1}, {1, 2}, {2, 3}, {0, 3}};

// Sums a ramp over the four wheels' share of maximum compression, wheels 0 and 1 using the first
// suspension entry and 2 and 3 the second. Four ramp outputs of 1 give 4 * 31.75 = 127, four of
// 0.5 give 63. Cars without physics or tuning count as full strength.
int CARSFX_BottomOut::LandingStrength() const
{
    const Car *car = CarFxCarOf(Owner);
    if (car == nullptr || car->MoverKind != MOVER_KIND_PHYSICS || car->Tuning == nullptr) return 127;
    SndRamp ramp = SndMakeRangeRamp(kSndWheelCompressionRamp);
    float sum = 0.0f;
    for (int w = 0; w < 4; w++)
    {
        const float travel = car->Tuning->Suspension[w < 2 ? 0 : 1].MaxCompression;
        // Zero travel counts as fully compressed, which avoids the division.
        const float ratio = travel != 0.0f ? std::fabs(car->Body.wheelCompression[w] / travel) : 1.0f;
        sum += ramp.Map(ratio);
    }
    return CarFxClampFloat(sum * 31.75f, 0, 127);
}

// Restarts the landing voice. A big landing uses samples 86 to 89 whatever its strength; others
// use 78 to 81 below strength 64 and 82 to 85 from there. Strength 100 with v = 2 gives 78 + 4 + 2
// = 84.
void CARSFX_BottomOut::Landing(int strength, bool big)
{
    const int s = CarFxClamp(strength, 0, 127);
    StopStitch(LandingVoice);
    const int v = gTrafficSoundCounters.Landing % 4;
    gTrafficSoundCounters.Landing = (gTrafficSoundCounters.Landing + 1) % 4;
    LastLandingSample = big ? 86 + v : 78 + 4 * (s / 64) + v;
    LandingVoice = StartStitch(STITCH_LIST_COLLISION, LastLandingSample, {LastLandingSample, 0, 0, 0, 0});
    const Car *car = CarFxCarOf(Owner);
    float position[3] = {};
    if (car != nullptr) ToFloats(car->Body.position, position);
    const Player *player = NearestListenerPlayer(position);
    // The extra layer depends on the nearest player's mode, and its half of samples 46 to 53 is
    // picked at random, not by landing strength.
    if (player != nullptr && player->mode == 6)
    {
        const int r = (int)AudioRandomFloat(127.0f);
        const int v2 = gTrafficSoundCounters.SecondLayer % 4;
        gTrafficSoundCounters.SecondLayer = (gTrafficSoundCounters.SecondLayer + 1) % 4;
        const int sample = 46 + 4 * (r / 64) + v2;
        StopStitch(SecondLayer);
        SecondLayer = StartStitch(STITCH_LIST_COLLISION, sample, {sample, 0, 0, 0, 0});
    }
    LandingEvent = 1;
}

// Unlike a landing, a thump does not interrupt the one before: the request is dropped until
// UpdateParams has removed the finished voice. Strength falls into four steps of 32, so 100 gives
// 78 + 12 + v, or 90 to 93.
void CARSFX_BottomOut::Thump(int strength)
{
    if (ThumpVoice != nullptr) return;
    const int s = CarFxClamp(strength, 0, 127);
    const int v = gTrafficSoundCounters.Thump % 4;
    gTrafficSoundCounters.Thump = (gTrafficSoundCounters.Thump + 1) % 4;
    LastThumpSample = 78 + 4 * (s / 32) + v;
    ThumpVoice = StartStitch(STITCH_LIST_COLLISION, LastThumpSample, {LastThumpSample, 0, 0, 0, 0});
    ThumpEvent = 1;
}

// Finds landings by comparing the wheel pairs now on the ground with PairDown, the state left by
// the previous update. The pair bookkeeping must therefore stay after the landing tests.
void CARSFX_BottomOut::Update(float dt)
{
    Car *car = CarFxCarOf(Owner);
    if (car == nullptr) return;
    const ::CarState &body = car->Body;
    if (car->IsLocalHuman() && Owner->Kind == SND_KIND_PLAYER_CAR)
    {
        ZJXTunerCar *state = static_cast<ZJXTunerCar *>(Owner);
        if (state->Msg5Flag != 0)
        {
            // Cleared on reading so that one message gives at most one thump.
            state->Msg5Flag = 0;
            Thump(state->Msg5Strength);
        }
    }
    const int onGround = (body.wheelOnGround[0] != 0) + (body.wheelOnGround[1] != 0) + (body.wheelOnGround[2] != 0) +
                         (body.wheelOnGround[3] != 0);
    // Latches when a wheel is off the ground and v2.z is below 0.9, about 26 degrees from vertical
    // for a unit vector. It holds until all four wheels are down, even if the car levels out
    // first.
    if (WasInAir == 0 && body.matrix.v2.z < 0.9f && onGround < 4) WasInAir = 1;
    bool down[BOTTOM_OUT_PAIRS];
    for (int p = 0; p < BOTTOM_OUT_PAIRS; p++)
        down[p] = body.wheelOnGround[kPairs[p][0]] != 0 && body.wheelOnGround[kPairs[p][1]] != 0;
    if (WasInAir != 0)
    {
        // After a tilted flight any pair touching down counts, sides included, with no minimum
        // time. The break allows one landing per update, though another pair touching down later
        // can trigger a further one.
        for (int p = 0; p < BOTTOM_OUT_PAIRS; p++)
            if (down[p] && PairDown[p] == 0)
            {
                Landing(LandingStrength(), true);
                break;
            }
    }
    else
    {
        // Otherwise only the pairs 0-1 and 2-3 count, and only after more than 0.05 of accumulated
        // time off the ground, so small hops stay silent.
        for (int p : {0, 2})
            if (down[p] && PairDown[p] == 0 && OffGround[p] > 0.05f)
            {
                Landing(LandingStrength(), false);
                break;
            }
    }
    // Cleared after the tests above, so a car that drops onto all four wheels in one update still
    // gets the big landing.
    if (onGround == 4) WasInAir = 0;
    for (int p = 0; p < BOTTOM_OUT_PAIRS; p++)
    {
        if (down[p])
        {
            PairDown[p] = 1;
            continue;
        }
        // First update with the pair no longer down: the timer restarts, then this update's dt is
        // added. One lifted wheel is enough to start it.
        if (PairDown[p] != 0)
        {
            PairDown[p] = 0;
            OffGround[p] = 0.0f;
        }
        OffGround[p] += dt;
    }
}

void CARSFX_BottomOut::UpdateParams()
{
    // The event flags last from the Update that raised them to this call.
    LandingEvent = 0;
    ThumpEvent = 0;
    // Holds addresses of the members, so StopStitch below clears the member itself and Thump can
    // start again.
    StitchedSound **voices[3] = {&LandingVoice, &ThumpVoice, &SecondLayer};
    for (int i = 0; i < 3; i++)
    {
        StitchedSound *&voice = *voices[i];
        if (voice == nullptr) continue;
        if (voice->Active == 0)
        {
            StopStitch(voice);
            continue;
        }
        // The second layer has its own mix channel; landing and thump share channel 0.
        const int channel = i == 2 ? 2 : 0;
        StitchParams params = voice->Params;
        params.Volume = GetMixVolume(channel);
        params.Fourth = GetMixPan(channel);
        params.Third = CarFxUnityPitch();
        voice->Update(&params);
    }
}
