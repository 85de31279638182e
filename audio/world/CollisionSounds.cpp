/*
 * Turns physics contacts into impact and scrape sounds. AddContact appends a list object to the
 * live list, UpdateContact initialises it and queues it if it should play, PollContact requests a
 * scrape while the contact slides, and RemoveContact ends it. The manager's Update first lets
 * Budget start queued impacts within a limit, then updates the live objects and deletes those that
 * are finished and silent. A sounding object borrows a collision state, whose SFXObj_Collision
 * finds it as the attached emitter and writes volume, pitch and pan back into it. The sample
 * counters, statistics and manager pointer are shared by all objects.
 */
#include "audio/world/CollisionSounds.h"

#include "audio/AudioManager.h"
#include "audio/AudioMemory.h"
#include "audio/Listener.h"
#include "audio/cars/PositionalControllers.h"
#include "audio/frontend/CsisNames.h"
#include "audio/frontend/SoundEventInstance.h"
#include "audio/states/SndClassRegistry.h"
#include "base/WorldTime.h"
#include "physics/collision/Collision.h"
#include "physics/collision/CollisionBody.h"
#include "race/world/Car.h"

#include <cmath>
#include <new>

SndCollisionStats gSndCollisionStats;

namespace
{

const float kSecondsPerTick = 0.00025f;
// A contact without a new impulse for this many seconds is over. At 4000 ticks a second that is
// 1200 ticks.
const float kContactTimeout = 0.3f;
const float kScrapeFadeMs = 100.0f;
const float kMph = 2.237f;

// The impact input range's end is scaled by the contact type (0..8).
const float kTypeScale[9] = {18.0f, 2.5f, 15.0f, 1.0f, 20.0f, 8.0f, 1.0f, 2.5f, 2.5f};

const float kBucketWeights[20] = {0.0f,    0.1691f, 0.2891f, 0.3821f, 0.4582f, 0.5224f, 0.5781f,
                                  0.6272f, 0.6712f, 0.7109f, 0.7472f, 0.7806f, 0.8115f, 0.8403f,
                                  0.8672f, 0.8925f, 0.9163f, 0.9389f, 0.9603f, 0.9806f};

// Rotating variant counters of the sample families.
struct VariantCounters
{
    // Shared by all list objects, so contacts that follow each other in one family take different
    // samples even though each belongs to an object of its own.
    int32_t CarImpact, CarSwipe, Ground, WallHit, WallScrape, Roll;
    int32_t SmokeableHit[20];
    int32_t SmokeableBreak[20];
};
VariantCounters sCounters;
int32_t sInstanceCounter;

// Returns 0..n-1 in turn. The counter is stored one past the value returned and wrapped at the
// next call: with n = 4 it gives 0, 1, 2, 3, and then the stored 4 becomes 0 again.
int NextVariant(int32_t *counter, int n)
{
    const int v = (int)(*counter % n);
    *counter = v + 1;
    return v;
}

float Dot3(const float *a, const float *b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

float Length3(const float *a)
{
    return std::sqrt(Dot3(a, a));
}

// A zero vector stays zero instead of being divided by its length.
void Normalised3(const float *in, float *out)
{
    const float l = Length3(in);
    for (int i = 0; i < 3; i++)
        out[i] = l > 0.0f ? in[i] / l : 0.0f;
}

void Copy3(float *to, const float *from)
{
    for (int i = 0; i < 3; i++)
        to[i] = from[i];
}

float CarSpeed(const Car *car)
{
    return car != nullptr ? car->Body.speed : 0.0f;
}

// No car counts as upright, so the tests for a tilted or overturned car do not apply to it.
float CarUpZ(const Car *car)
{
    return car != nullptr ? car->Body.matrix.v2.z : 1.0f;
}

// The heading in the ground plane, at unit length. The car must not be null; one pointing straight
// up or down gets (1, 0).
void CarHeading2(const Car *car, float out[2])
{
    const bVector3 f = car->GetForwardVector();
    const float l = std::sqrt(f.x * f.x + f.y * f.y);
    out[0] = l > 0.0f ? f.x / l : 1.0f;
    out[1] = l > 0.0f ? f.y / l : 0.0f;
}

bool IsLocalPlayerCar(const Car *car)
{
    for (int i = 0; i < 2; i++)
        if (car != nullptr && LocalListenerCar(i) == car) return true;
    return false;
}

// Without a listener the distance is huge, which ranks the contact last in MoreImportant and
// brings its attenuation down to zero.
float DistanceToNearestViewer(const float *point)
{
    Car *car = NearestListenerCar(point);
    if (car == nullptr) return 9999999.0f;
    const bVector3 *p = car->GetPosition();
    const float d[3] = {p->x - point[0], p->y - point[1], p->z - point[2]};
    return Length3(d);
}

// The physics' collisions as the sounds read them.
bool ReadPhysicsCollision(const void *contact, SndContact *out)
{
    if (contact == nullptr) return false;
    const Collision *c = (const Collision *)contact;
    // Until an impulse has been summed the first contact point is used, after that the latest one.
    const bVector3 &p = c->ImpulseSumLength > 0.0f ? c->LastPoint : c->FirstPoint;
    out->Position[0] = p.x;
    out->Position[1] = p.y;
    out->Position[2] = p.z;
    out->Normal[0] = c->LastDirection.x;
    out->Normal[1] = c->LastDirection.y;
    out->Normal[2] = c->LastDirection.z;
    // The summed impulse length serves as the impact speed; it is the input of the impact ramps.
    out->ImpactSpeed = c->ImpulseSumLength;
    out->SlideSpeed = c->LastSlideSpeed;
    out->LastTick = c->LastImpulseTime;
    c->GetCars(&out->Cars[0], &out->Cars[1]);
    out->PlayerCar = c->InvolvesPlayerCar() ? 1 : 0;
    out->WithWall = c->IsWithWall() ? 1 : 0;
    out->CarToCar = c->IsCarToCar() ? 1 : 0;
    out->SmokeableBody = c->GetSmokeableBody();
    // STAND-IN: the props carry no material, splash flags or impact factor yet; every prop sounds
    // as the default material with factor 1 until the prop records give them.
    out->Material = 0;
    out->Splashable = 0;
    out->Splashed = nullptr;
    out->ImpactFactor = 1.0f;
    return true;
}

// All contact reads go through this pointer, so the list objects do not depend on the physics
// types and another reader can supply the contacts.
SndContactReader sReader = ReadPhysicsCollision;

SndCollisionManager *sManager;

SndStateManager *CollisionStates()
{
    return TheAudioManager != nullptr ? TheAudioManager->StateManagers[SND_KIND_COLLISION] : nullptr;
}

bool AudioOn()
{
    return AudioEnabledSetting != 0;
}

} // namespace

// Null puts the physics reader back, so sReader can be called without a test.
void SetSndContactReader(SndContactReader reader)
{
    sReader = reader != nullptr ? reader : ReadPhysicsCollision;
}

// The result is reset first, so a field the reader leaves alone has its default and the impact
// factor is 1, not 0. A null contact answers false without reaching the reader.
bool ReadSndContact(const void *contact, SndContact *out)
{
    *out = SndContact{};
    out->ImpactFactor = 1.0f;
    return contact != nullptr && sReader(contact, out);
}

// The factor is 20/128, which spreads strengths 0..127 over buckets 0..19: 6 gives 0, 7 gives 1,
// 64 gives 10 and 127 gives 19. Values outside are clamped.
int SndStrengthBucket(int strength)
{
    int b = (int)((float)strength * 0.15625f);
    return b < 0 ? 0 : (b > 19 ? 19 : b);
}

float SndBucketWeight(int bucket)
{
    return kBucketWeights[bucket < 0 ? 0 : (bucket > 19 ? 19 : bucket)];
}

// The first sample number of a material's family. A family takes 15 numbers: base+0..5 for type 7
// and base+6..14 for type 8, as ChooseImpactSample lays them out. A new base must keep that
// distance from the others.
int SndSmokeableSampleBase(int material)
{
    switch (material)
    {
    case 1: return 199;
    case 2: return 259;
    case 3: return 124;
    case 4: return 139;
    case 5:
    case 6: return 94;
    case 9:
    case 11: return 229;
    case 10: return 214;
    case 12: return 244;
    case 15: return 154;
    case 16: return 274;
    case 17: return 169;
    case 18: return 109;
    default: return 259;
    }
}

// The product of two option values as a level of 0..32767: 0.5 and 0.8 give 13106. Without options
// the level is full.
int SndEffectsLevel()
{
    const float *o = TheAudioManager != nullptr ? (const float *)TheAudioManager->Options : nullptr;
    if (o == nullptr) return 32767;
    float level = o[4] * o[0] * 32767.0f;
    level = level < 0.0f ? 0.0f : (level > 32767.0f ? 32767.0f : level);
    return (int)level;
}

// ---------------------------------------------------------------------------
// List objects

SndListObject::~SndListObject()
{
    // The destructor does not touch ImpactsPlaying. Whoever deletes an object that still plays
    // must count it down first, as Clear does.
    if (Impact != nullptr)
    {
        DestroyStitchedSound(Impact);
        Impact = nullptr;
    }
    if (Scrape != nullptr) ReleaseScrapeVoice();
    // The state is detached only if it still points at this object, so one that has since gone to
    // another emitter is left alone.
    if (State != nullptr && State->AttachedEmitter == this) State->DetachEmitter();
}

void SndListObject::Init(const void *contact)
{
    SndContact c;
    // If the contact cannot be read, Initialised stays 0 and UpdateContact tries again at its next
    // call.
    if (!ReadSndContact(contact, &c)) return;
    Copy3(ContactPosition, c.Position);
    Copy3(ContactNormal, c.Normal);
    Flags = (c.PlayerCar ? SND_CONTACT_PLAYER_CAR : 0) | (c.SmokeableBody != nullptr ? SND_CONTACT_SMOKEABLE : 0) |
            (c.WithWall ? SND_CONTACT_WALL : 0) | (c.CarToCar ? SND_CONTACT_CAR_TO_CAR : 0) |
            (c.Cars[0] != nullptr || c.Cars[1] != nullptr ? SND_CONTACT_CAR : 0);
    // The car taking part: a local player's (the faster of two), else the faster.
    Car *a = c.Cars[0], *b = c.Cars[1];
    if (c.PlayerCar)
    {
        const bool la = IsLocalPlayerCar(a), lb = IsLocalPlayerCar(b);
        if (la && !lb) b = nullptr;
        if (lb && !la) a = nullptr;
    }
    TakingPart = a == nullptr ? b : (b == nullptr ? a : (CarSpeed(b) > CarSpeed(a) ? b : a));
    TakingPartMph = CarSpeed(TakingPart) * kMph;
    // The order matters from here on: a world object's ContactType reads TakingPart, and
    // ImpactStrength at the end reads both Type and the ImpactRecord chosen in the switch.
    Type = ContactType(c);
    ViewerDistance = DistanceToNearestViewer(c.Position);
    Playing = Scraping = 0;
    PlayerCar = c.PlayerCar;
    InvolvesSmokeable = c.SmokeableBody != nullptr ? 1 : 0;
    Instance = ++sInstanceCounter;
    switch (ListKind)
    {
    // Without a scrape record IsSliding answers false, so PollContact never requests a scrape for
    // two cars.
    case SND_LIST_CAR_ON_CAR: ImpactRecord = &kSndCarImpactRamp; ScrapeRecord = nullptr; break;
    case SND_LIST_SMOKEABLE: ImpactRecord = &kSndSmokeableImpactRamp; ScrapeRecord = &kSndSmokeableScrapeRamp; break;
    default: ImpactRecord = &kSndWorldImpactRamp; ScrapeRecord = &kSndWorldScrapeRamp; break;
    }
    Initialised = 1;
    Strength = ImpactStrength(c);
}

// Maps a ramp output of 0..1 to 0..127, cutting off the fraction (0.5 gives 63) and clamping what
// lies outside.
static int ToStrength(float output)
{
    const int s = (int)(output * 127.0f);
    return s < 0 ? 0 : (s > 127 ? 127 : s);
}

// The ramp is built afresh with the scale of the contact type, so the same impact speed can give
// different strengths. A type outside 0..8 uses the scale of type 0.
int SndListObject::ImpactStrength(const SndContact &c)
{
    if (ImpactRecord == nullptr) return 0;
    SndRamp r = SndMakeRangeRamp(*ImpactRecord, kTypeScale[Type >= 0 && Type < 9 ? Type : 0]);
    return ToStrength(r.Map(c.ImpactSpeed));
}

int SndListObject::ScrapeStrength(const SndContact &c)
{
    if (ScrapeRecord == nullptr) return 0;
    SndRamp r = SndMakeRangeRamp(*ScrapeRecord);
    return ToStrength(r.Map(c.SlideSpeed));
}

// Sliding starts where the scrape ramp's input range starts, so slower movement never asks for a
// voice.
bool SndListObject::IsSliding()
{
    SndContact c;
    if (ScrapeRecord == nullptr || !ReadSndContact(Contact, &c)) return false;
    return c.SlideSpeed >= ScrapeRecord->InStart;
}

// The impact and the scrape of one object share one state, so a second call keeps the state
// already held. SFXObj_Collision copies the positions in OnEmitterAttached, which is why the
// callers fill them in before calling this.
bool SndListObject::BorrowState()
{
    if (State != nullptr) return true;
    SndStateManager *m = CollisionStates();
    CSTATE_World *s = m != nullptr ? m->FindFreeState() : nullptr;
    if (s == nullptr) return false;
    State = s;
    s->AttachEmitter(this);
    return true;
}

void SndListObject::PlayImpact()
{
    if (Contact == nullptr)
    {
        Finish();
        return;
    }
    // ShouldPlay compares later world contacts with this one. It is remembered before a state is
    // found, so an impact that fails to get one still counts as the previous impact.
    if (sManager != nullptr)
    {
        Copy3(sManager->PreviousNormal, ContactNormal);
        Copy3(sManager->PreviousPosition, ContactPosition);
        sManager->HasPrevious = 1;
    }
    Copy3(ImpactPosition, ContactPosition);
    Copy3(ScrapePosition, ContactPosition);
    Playing = 1;
    if (!BorrowState())
    {
        Playing = 0;
        Finish();
        return;
    }
    ImpactEntry = GetStitchRegistry()->Get(0, ChooseImpactSample(Type, Strength));
    ImpactParams = StitchParams{};
    // PlayedOnce is never cleared here, so UpdateContact does not queue the object a second time.
    // Each path that sets Playing back to 0 after this point must also lower ImpactsPlaying, or
    // Budget would lose a place for good.
    Playing = PlayedOnce = 1;
    gSndCollisionStats.ImpactsPlaying++;
    // An impact whose sound cannot be made ends the list object's sounding at once.
    if (!CreateImpactVoice())
    {
        Playing = 0;
        gSndCollisionStats.ImpactsPlaying--;
        Finish();
    }
}

bool SndListObject::CreateImpactVoice()
{
    if (ImpactEntry == nullptr) return false;
    Impact = CreateStitchedSound(ImpactEntry);
    if (Impact == nullptr) return false;
    Impact->Start(ImpactParams);
    return true;
}

void SndListObject::PostImpactParams()
{
    if (Impact != nullptr) Impact->Update(&ImpactParams);
}

bool SndListObject::ImpactStillPlaying() const
{
    return Impact != nullptr && Impact->Active != 0;
}

// Removes only the sound. Playing and the count of playing impacts are left to the caller.
void SndListObject::StopImpact()
{
    DestroyStitchedSound(Impact);
    Impact = nullptr;
}

// If no instance can be made, Scrape stays null while Scraping stays 1; posting and releasing then
// return at once, and LiveScrapes is not raised.
void SndListObject::CreateScrapeVoice()
{
    const int32_t words[5] = {ScrapeVolume, ScrapePitch, ScrapePan, ScrapeFourth, ScrapeLevel};
    Scrape = SoundEventInstance::Create(CSISNAME_FX_Scrape, words, 5);
    if (Scrape != nullptr) gSndCollisionStats.LiveScrapes++;
}

// The words have the same order as in CreateScrapeVoice. Each is clamped to its range before the
// commit.
void SndListObject::PostScrapeParams()
{
    if (Scrape == nullptr) return;
    Scrape->Words[0] = ClampWord(ScrapeVolume, 0, 32767);
    Scrape->Words[1] = ClampWord(ScrapePitch, 0, 9000);
    Scrape->Words[2] = ClampWord(ScrapePan, 0, 65535);
    Scrape->Words[3] = ClampWord(ScrapeFourth, 0, 16);
    Scrape->Words[4] = ClampWord(ScrapeLevel, 0, 127);
    Scrape->Commit();
}

bool SndListObject::ScrapeVoiceAlive() const
{
    return Scrape != nullptr && Scrape->State() > 1;
}

// LiveScrapes drops only when there was a voice, which keeps it in step with CreateScrapeVoice and
// makes a second call harmless.
void SndListObject::ReleaseScrapeVoice()
{
    if (Scrape == nullptr) return;
    SoundEventInstance::Release(Scrape, true);
    Scrape = nullptr;
    gSndCollisionStats.LiveScrapes--;
}

int SndListObject::LiveVoices() const
{
    return (ImpactStillPlaying() ? 1 : 0) + (ScrapeVoiceAlive() ? 1 : 0);
}

// Ends the contact but not the sound: a playing impact runs out by itself and a scrape fades over
// 100 ms, both followed up in Update. The early return keeps a second call from restarting the
// fade. With Contact null, FindLive no longer finds the object, so the same contact can get a new
// one.
void SndListObject::Finish()
{
    if (Finished != 0) return;
    Finished = 1;
    Contact = nullptr;
    if (Scraping != 0)
    {
        Fade.Init(1.0f, 0.0f, kScrapeFadeMs, SND_CURVE_LINEAR);
        Fading = FadeRunning = 1;
    }
}

// Reached from Update after PollContact has set ScrapeRequested. If the contact has gone or no
// state is free, the object is finished instead; an impact already playing still runs out.
void SndListObject::StartScraping()
{
    if (Contact == nullptr)
    {
        Finish();
        return;
    }
    Copy3(ScrapePosition, ContactPosition);
    Scraping = 1;
    if (!BorrowState())
    {
        Scraping = 0;
        Finish();
        return;
    }
    if (ListKind == SND_LIST_CAR_ON_CAR) return;
    SetCsisAllocationTag(ListKind == SND_LIST_SMOKEABLE ? "SND_SmokeableScrape" : "SND_WORLDScrape");
    ScrapePitch = ScrapePan = 0;
    CreateScrapeVoice();
    Fading = 0;
}

void SndListObject::Update(float dt)
{
    if (Initialised == 0) return;
    if (ScrapeRequested != 0)
    {
        ScrapeRequested = 0;
        StartScraping();
    }
    SndContact c;
    bool read = false;
    if (Finished == 0)
    {
        read = ReadSndContact(Contact, &c);
        // The contact ends when it can no longer be read or when its last impulse is 0.3 s old,
        // even if RemoveContact is never called.
        if (!read || (float)(gWorldTime.Ticks4000 - c.LastTick) * kSecondsPerTick >= kContactTimeout) Finish();
    }
    if (Playing != 0 && AudioOn())
    {
        ImpactParams.Third = 4096;
        PostImpactParams();
    }
    if (Scraping != 0)
    {
        // Position and level follow the contact only while it lasts. During the fade the last
        // values stay.
        if (read && Finished == 0)
        {
            Copy3(ScrapePosition, c.Position);
            ScrapeLevel = ScrapeStrength(c);
        }
        if (Fading != 0)
        {
            Fade.Advance(dt);
            // This relies on UpdateParams writing a fresh ScrapeVolume between calls: 20000 at a
            // fade output of 0.5 gives 10000. Without a fresh value the fade factors would
            // multiply up.
            ScrapeVolume = (int32_t)((float)ScrapeVolume * Fade.Output);
        }
        PostScrapeParams();
    }
    // Playing and Scraping are cleared separately, each when its own sound is over. The manager
    // deletes the object once both are 0.
    if (Finished != 0)
    {
        if (Playing != 0 && !ImpactStillPlaying())
        {
            StopImpact();
            Playing = 0;
            gSndCollisionStats.ImpactsPlaying--;
        }
        if (Fading != 0 && Fade.Done != 0 && Scraping != 0)
        {
            ReleaseScrapeVoice();
            Scraping = 0;
        }
    }
}

// World objects -------------------------------------------------------------

int SndListObjectWorld::ContactType(const SndContact &c)
{
    float n[3];
    Normalised3(c.Normal, n);
    Car *car = TakingPart;
    if (car == nullptr) return 4;
    // The contact surface is steeper than about 45 degrees, so it is treated as a wall. A car
    // heading (1, 0, 0) against the normal (-1, 0, 0) has a product of size 1 and gives type 4;
    // along a wall with the normal (0, 1, 0) it is 0 and gives type 5.
    if (std::fabs(n[2]) <= 0.707f)
    {
        const bVector3 f = car->GetForwardVector();
        const float h[3] = {f.x, f.y, f.z};
        return std::fabs(Dot3(h, n)) > 0.707f ? 4 : 5;
    }
    // On flatter surfaces the car's own tilt decides: on its side or roof (below 0.1) gives type
    // 2, near upright (above 0.707) type 3, and anything between, such as 0.5, type 4.
    const float up = CarUpZ(car);
    if (up < 0.1f) return 2;
    if (up > 0.707f) return 3;
    return 4;
}

// A car that is tilted and has a wheel off the ground hits 50 harder, capped at 127: 60 becomes
// 110 and 100 becomes 127.
int SndListObjectWorld::ImpactStrength(const SndContact &c)
{
    int s = SndListObject::ImpactStrength(c);
    if (TakingPart != nullptr && CarUpZ(TakingPart) < 0.9f && TakingPart->Body.wheelsOnGround < 4)
        s = s + 50 > 127 ? 127 : s + 50;
    return s;
}

bool SndListObjectWorld::ShouldPlay()
{
    if (Muted != 0) return false;
    if (TakingPart == nullptr) return true;
    // The same place hit again with nearly the same normal is the impact already heard.
    const SndCollisionManager *m = sManager;
    if (m != nullptr && m->HasPrevious != 0)
    {
        const float length = Length3(ContactNormal), previous = Length3(m->PreviousNormal);
        const float d[3] = {ContactPosition[0] - m->PreviousPosition[0], ContactPosition[1] - m->PreviousPosition[1],
                            ContactPosition[2] - m->PreviousPosition[2]};
        // To count as the same impact the normals must agree in direction and, within about 5
        // percent, in length, and the places must be less than 1 apart. The dot product uses the
        // normals as they come; for unit normals 0.95 is about 18 degrees.
        if (Dot3(m->PreviousNormal, ContactNormal) > 0.95f && length * 0.95f < previous && length * 1.05f > previous &&
            Length3(d) < 1.0f)
            return false;
    }
    // A car sliding along a wall makes one contact after another. Another live type 5 contact of
    // the same car with a similar normal (within about 37 degrees for unit normals) keeps this one
    // silent, and so does this object having played already.
    for (SndListObject *o = m != nullptr ? m->Live : nullptr; o != nullptr; o = o->LiveNext)
    {
        if (o->Type != 5 || o->TakingPart != TakingPart) continue;
        if (o == this && PlayedOnce != 0) return false;
        if (o != this && Dot3(o->ContactNormal, ContactNormal) > 0.8f) return false;
    }
    return true;
}

// Answers false when the camera link is not installed or gives no view, so the sample choice then
// stays unchanged.
static bool InCameraMode6(Car *car)
{
    ListenerCameraView view;
    return car != nullptr && IsLocalPlayerCar(car) && gAudioCameraLinks.GetCarCameraView != nullptr &&
           gAudioCameraLinks.GetCarCameraView(car, &view) && view.CameraKind == 6;
}

// Each type has its own block of sample numbers: 38..53 for type 4, 54..69 for type 5, 70..77 for
// types 2 and 6, 78..93 for type 3. Strength 64 falls in bucket 10 with weight 0.7472, so the
// level is 2 and type 4 takes one of 46..49.
int SndListObjectWorld::ChooseImpactSample(int type, int strength)
{
    // The extra 60 affects only which sample is chosen; the stored Strength, and the level
    // computed from it, stay the same.
    if (InCameraMode6(TakingPart)) strength = strength + 60 > 127 ? 127 : strength + 60;
    const float w = SndBucketWeight(SndStrengthBucket(strength));
    const int level = (int)std::floor(4.0f * w);
    switch (type)
    {
    case 3: return 78 + 4 * level + NextVariant(&sCounters.Ground, 4);
    case 4: return 38 + 4 * level + NextVariant(&sCounters.WallHit, 4);
    case 5: return 54 + 4 * level + NextVariant(&sCounters.WallScrape, 4);
    case 2:
    case 6: return 70 + 2 * level + NextVariant(&sCounters.Roll, 2);
    default: return 38;
    }
}

// Car on car ------------------------------------------------------------------

void SndListObjectCarOnCar::Init(const void *contact)
{
    // The base Init keeps only one car as TakingPart, so both are stored here.
    SndContact c;
    if (ReadSndContact(contact, &c))
    {
        CarA = c.Cars[0];
        CarB = c.Cars[1];
    }
    SndListObject::Init(contact);
}

int SndListObjectCarOnCar::ContactType(const SndContact &c)
{
    Car *cars[2] = {c.Cars[0], c.Cars[1]};
    if (cars[0] == nullptr || cars[1] == nullptr) return 0;
    float h[2][2];
    CarHeading2(cars[0], h[0]);
    CarHeading2(cars[1], h[1]);
    // Cars whose headings are more than 45 degrees apart give type 0. The absolute value treats
    // the same and the opposite direction alike.
    if (std::fabs(h[0][0] * h[1][0] + h[0][1] * h[1][1]) <= 0.707f) return 0;
    for (int i = 0; i < 2; i++)
    {
        const bVector3 *p = cars[i]->GetPosition();
        float d[2] = {c.Position[0] - p->x, c.Position[1] - p->y};
        const float l = std::sqrt(d[0] * d[0] + d[1] * d[1]);
        if (l > 0.0f)
        {
            d[0] /= l;
            d[1] /= l;
        }
        // Type 1 needs the contact point off the long axis of at least one car, by more than about
        // 37 degrees. With heading (1, 0), an offset of (1, 1) gives 0.707 and counts, while (2,
        // 1) gives 0.894 and does not.
        if (std::fabs(d[0] * h[i][0] + d[1] * h[i][1]) <= 0.8f) return 1;
    }
    return 0;
}

// Type 1 uses samples 22..37 and everything else 6..21. Strength 100 falls in bucket 15 with
// weight 0.8925, so the level is 3 and type 0 takes one of 18..21.
int SndListObjectCarOnCar::ChooseImpactSample(int type, int strength)
{
    const int level = (int)std::floor(4.0f * SndBucketWeight(SndStrengthBucket(strength)));
    if (type == 1) return 22 + 4 * level + NextVariant(&sCounters.CarSwipe, 4);
    return 6 + 4 * level + NextVariant(&sCounters.CarImpact, 4);
}

// Smokeables ------------------------------------------------------------------

SndListObjectSmokeable::~SndListObjectSmokeable()
{
    for (SoundEventInstance *&s : Splashes)
        if (s != nullptr)
        {
            SoundEventInstance::Release(s, true);
            s = nullptr;
        }
}

void SndListObjectSmokeable::Init(const void *contact)
{
    SndContact c;
    if (ReadSndContact(contact, &c))
    {
        Body = c.SmokeableBody;
        Material = c.Material;
    }
    SndListObject::Init(contact);
}

// Type 7 when a car takes part, type 8 when none does. The type decides the half of the material's
// samples and the set of counters.
int SndListObjectSmokeable::ContactType(const SndContact &c)
{
    return c.Cars[0] != nullptr || c.Cars[1] != nullptr ? 7 : 8;
}

int SndListObjectSmokeable::ImpactStrength(const SndContact &c)
{
    // Works on a copy, so the factor changes only the impact speed given to the ramp and not the
    // caller's contact.
    SndContact scaled = c;
    scaled.ImpactSpeed = c.ImpactFactor * c.ImpactSpeed;
    return SndListObject::ImpactStrength(scaled);
}

bool SndListObjectSmokeable::ShouldPlay()
{
    // Weak impacts, up to strength 9, are dropped unless a player's car is involved.
    if (PlayerCar == 0 && Strength <= 9) return false;
    for (SndListObject *o = sManager != nullptr ? sManager->Live : nullptr; o != nullptr; o = o->LiveNext)
    {
        SndContact c;
        if (o->Contact == nullptr || !ReadSndContact(o->Contact, &c)) continue;
        if (c.SmokeableBody == nullptr) break;
        if (c.SmokeableBody == Body && o->Playing != 0) return false;
    }
    return true;
}

// Material 2 and materials without an entry share one counter for type 7.
static int SmokeableCounterIndex(int material, bool breakType)
{
    const int base = SndSmokeableSampleBase(material);
    // For type 7 every material that falls back to base 259 uses counter 2, since they share the
    // same samples. For type 8 each material from 0 to 19 has its own counter; other numbers use
    // 19.
    if (!breakType && base == 259) return 2;
    return material >= 0 && material < 20 ? material : 19;
}

int SndListObjectSmokeable::ChooseImpactSample(int type, int strength)
{
    const float w = SndBucketWeight(SndStrengthBucket(strength));
    const int base = SndSmokeableSampleBase(Material);
    // Type 8 has three levels of three variants after the six type 7 samples, type 7 two levels of
    // three. For material 3 at strength 64 the weight is 0.7472: type 8 takes one of 136..138 (124
    // + 6 + 6), type 7 one of 127..129 (124 + 3).
    if (type == 8)
        return base + 6 + 3 * (int)std::floor(3.0f * w) +
               NextVariant(&sCounters.SmokeableBreak[SmokeableCounterIndex(Material, true)], 3);
    return base + 3 * (int)std::floor(2.0f * w) +
           NextVariant(&sCounters.SmokeableHit[SmokeableCounterIndex(Material, false)], 3);
}

void SndListObjectSmokeable::PlayImpact()
{
    // Kept because the base PlayImpact can call Finish, which sets Contact to null.
    const void *contact = Contact;
    SndListObject::PlayImpact();
    SndContact c;
    // The flag behind Splashed belongs to the contact's source, not to this object. Once it is
    // set, later contacts that share it do not splash again.
    if (Material != 5 || !ReadSndContact(contact, &c) || c.Splashable == 0 || c.Splashed == nullptr ||
        *c.Splashed != 0)
        return;
    *c.Splashed = 1;
    SetCsisAllocationTag("SND_BarrelSplash");
    // The three voices start with the same words; PostUpdate then gives each its own pitch, along
    // with volume and pan.
    const int32_t words[7] = {3, 0, 0, 0, 1, 0, 0};
    for (SoundEventInstance *&s : Splashes)
        if (s == nullptr) s = SoundEventInstance::Create(CSISNAME_FX_ROADNOISE_TRANS, words, 7);
}

// ---------------------------------------------------------------------------
// Manager

SndCollisionManager::SndCollisionManager() {}

SndCollisionManager::~SndCollisionManager()
{
    Clear();
}

// Lowers the live count only. The object must already be out of the live list and the play list,
// because both hold bare pointers.
static void DeleteListObject(SndListObject *o)
{
    AudioDelete(o);
    gSndCollisionStats.Live--;
}

// The list head moves on before each object is deleted. The statistics are reset after the loop
// because the destructors still lower LiveScrapes, which would otherwise end up negative.
void SndCollisionManager::Clear()
{
    PlayListSize = 0;
    while (Live != nullptr)
    {
        SndListObject *o = Live;
        Live = o->LiveNext;
        if (o->Playing != 0) gSndCollisionStats.ImpactsPlaying--;
        AudioDelete(o);
    }
    gSndCollisionStats = SndCollisionStats{};
    HasPrevious = 0;
}

SndListObject *SndCollisionManager::FindLive(const void *contact) const
{
    // Finished objects stay in the list with a null Contact, so a search for null would find one
    // of them.
    if (contact == nullptr) return nullptr;
    for (SndListObject *o = Live; o != nullptr; o = o->LiveNext)
        if (o->Contact == contact) return o;
    return nullptr;
}

bool SndCollisionManager::InPlayList(const SndListObject *o) const
{
    for (int i = 0; i < PlayListSize; i++)
        if (PlayList[i] == o) return true;
    return false;
}

void SndCollisionManager::Unlink(SndListObject *o)
{
    for (SndListObject **at = &Live; *at != nullptr; at = &(*at)->LiveNext)
        if (*at == o)
        {
            *at = o->LiveNext;
            o->LiveNext = nullptr;
            return;
        }
}

template <class T> static SndListObject *MakeListObject(const char *tag, int kind)
{
    // Takes the memory from the audio pool and constructs in place; null means the pool had no
    // room. ListKind is set here because Init chooses the ramps by it.
    void *memory = AudioPoolAllocNamed((int)sizeof(T), tag);
    if (memory == nullptr) return nullptr;
    T *o = new (memory) T();
    o->ListKind = kind;
    return o;
}

void SndCollisionManager::AddContact(const void *contact)
{
    if (!AudioOn() || SndIsAudioPaused() || contact == nullptr) return;
    // One contact has at most one unfinished object, so adding it again changes nothing.
    if (FindLive(contact) != nullptr) return;
    if (PlayListSize >= SND_COLLISION_QUEUE_LIMIT) return;
    SndContact c;
    if (!ReadSndContact(contact, &c)) return;
    SndListObject *o;
    // A smokeable body is tested first, so it decides the kind even if the contact is also marked
    // as car to car.
    if (c.SmokeableBody != nullptr) o = MakeListObject<SndListObjectSmokeable>("SND: ListObject - Smokeable", SND_LIST_SMOKEABLE);
    else if (c.CarToCar) o = MakeListObject<SndListObjectCarOnCar>("SND: ListObject - CarOnCar", SND_LIST_CAR_ON_CAR);
    else o = MakeListObject<SndListObjectWorld>("SND: ListObject - World", SND_LIST_WORLD);
    if (o == nullptr) return;
    o->Contact = contact;
    // New objects go to the end, so the live list keeps the order in which contacts arrived.
    SndListObject **tail = &Live;
    while (*tail != nullptr)
        tail = &(*tail)->LiveNext;
    *tail = o;
    gSndCollisionStats.Live++;
    if (gSndCollisionStats.Live > gSndCollisionStats.MostLive) gSndCollisionStats.MostLive = gSndCollisionStats.Live;
}

void SndCollisionManager::UpdateContact(const void *contact)
{
    SndListObject *o = FindLive(contact);
    if (o == nullptr) return;
    if (o->Initialised == 0) o->Init(contact);
    // A contact gets one impact in its life: nothing more is queued once it waits, plays, has
    // played or is finished.
    if (o->Playing != 0 || o->Finished != 0 || o->PlayedOnce != 0 || o->Queued != 0) return;
    if (!o->ShouldPlay())
    {
        o->Mute();
        return;
    }
    // With a full play list the object stays unqueued and is tried again at the next call,
    // provided the contact still lasts.
    if (PlayListSize >= SND_COLLISION_PLAY_LIST) return;
    PlayList[PlayListSize++] = o;
    o->Queued = 1;
    if (PlayListSize > gSndCollisionStats.LargestPlayList) gSndCollisionStats.LargestPlayList = PlayListSize;
}

void SndCollisionManager::RemoveContact(const void *contact)
{
    SndListObject *o = FindLive(contact);
    if (o == nullptr) return;
    // A queued object has not started its impact, so it is dropped at once. It must leave the play
    // list before it is deleted, or Budget would use a dangling pointer. Other objects are only
    // finished, and Update deletes them when their sounds are over.
    if (o->Queued != 0)
    {
        int k = 0;
        for (int i = 0; i < PlayListSize; i++)
            if (PlayList[i] != o) PlayList[k++] = PlayList[i];
        PlayListSize = k;
        Unlink(o);
        DeleteListObject(o);
        return;
    }
    o->Finish();
}

int SndCollisionManager::PollContact(const void *contact)
{
    if (!AudioOn()) return 0;
    SndListObject *o = FindLive(contact);
    if (o == nullptr) return 0;
    if (o->Scraping != 0) return o->Scraping;
    if (o->Finished != 0) return o->Finished;
    const bool sliding = o->IsSliding();
    // Only a request: the next Update turns it into StartScraping. Polling again before then
    // merely sets the flag again.
    if (sliding) o->ScrapeRequested = 1;
    return sliding ? 1 : 0;
}

// Importance: a player's car first (in the order given), then nearness to the viewer.
static bool MoreImportant(const SndListObject *a, const SndListObject *b)
{
    if (a->PlayerCar != b->PlayerCar) return a->PlayerCar != 0;
    // Two contacts of player cars rank equal, so the stable sort keeps their order and neither can
    // displace the other.
    if (a->PlayerCar != 0) return false;
    return a->ViewerDistance < b->ViewerDistance;
}

// Stable insertion sort, most important first.
static void SortByImportance(SndListObject **items, int n)
{
    for (int i = 1; i < n; i++)
    {
        SndListObject *x = items[i];
        int j = i;
        while (j > 0 && MoreImportant(x, items[j - 1]))
        {
            items[j] = items[j - 1];
            j--;
        }
        items[j] = x;
    }
}

void SndCollisionManager::Budget()
{
    if (PlayListSize == 0) return;
    SndListObject *candidates[SND_COLLISION_PLAY_LIST];
    const int n = PlayListSize;
    for (int i = 0; i < n; i++)
    {
        candidates[i] = PlayList[i];
        // The requests leave the queue before any is played, so RemoveContact treats them as
        // started from now on.
        candidates[i]->Queued = 0;
    }
    PlayListSize = 0;
    // If all requests fit under the limit they play in the order queued, and no sorting is needed.
    if (n + gSndCollisionStats.ImpactsPlaying <= SND_COLLISION_MAX_PLAYING)
    {
        for (int i = 0; i < n; i++)
            candidates[i]->PlayImpact();
        return;
    }
    SortByImportance(candidates, n);
    // The impacts playing, least important first: the only ones a request may displace.
    SndListObject *partners[SND_COLLISION_PLAY_LIST];
    // Collected before any new impact starts, so a request started below cannot be displaced by
    // another one in the same pass.
    int np = 0;
    for (SndListObject *o = Live; o != nullptr && np < SND_COLLISION_PLAY_LIST; o = o->LiveNext)
        if (o->Playing != 0) partners[np++] = o;
    SortByImportance(partners, np);
    for (int i = 0; i < np / 2; i++)
    {
        SndListObject *t = partners[i];
        partners[i] = partners[np - 1 - i];
        partners[np - 1 - i] = t;
    }
    // Free places go to the most important requests.
    int i = 0;
    // ImpactsPlaying rises inside PlayImpact. A request that fails to sound leaves it unchanged,
    // so its place goes to the next one.
    while (i < n && gSndCollisionStats.ImpactsPlaying < SND_COLLISION_MAX_PLAYING)
        candidates[i++]->PlayImpact();
    for (int j = 0; i < n && j < np; i++, j++)
    {
        SndListObject *candidate = candidates[i], *partner = partners[j];
        // Requests run from most to least important and partners the other way round, so once one
        // pair fails no later pair can succeed. The requests left over are not queued again here.
        if (!MoreImportant(candidate, partner)) break;
        partner->StopImpact();
        partner->Playing = 0;
        // Lowered before the new impact raises it again, so a replacement keeps the total at the
        // limit.
        gSndCollisionStats.ImpactsPlaying--;
        // A silenced partner that does not scrape gives its collision state back.
        if (partner->Scraping == 0 && partner->State != nullptr)
        {
            // This happens before candidate->PlayImpact, which may need this very state. The
            // pointer is cleared first, so the partner no longer refers to a state it does not
            // own.
            CSTATE_World *s = partner->State;
            partner->State = nullptr;
            s->DetachEmitter();
        }
        candidate->PlayImpact();
    }
}

void SndCollisionManager::Update(float dt)
{
    // Runs before the walk, so impacts started now get their first update in the same frame.
    Budget();
    int voices = 0;
    SndListObject **at = &Live;
    // Walks by the address of the link, so an object can be taken out and deleted without a
    // separate pointer to the one before it.
    while (*at != nullptr)
    {
        SndListObject *o = *at;
        o->Update(dt);
        voices += o->LiveVoices();
        if (o->Finished != 0 && o->Playing == 0 && o->Scraping == 0)
        {
            *at = o->LiveNext;
            DeleteListObject(o);
            continue;
        }
        at = &o->LiveNext;
    }
    if (voices > gSndCollisionStats.MostVoices) gSndCollisionStats.MostVoices = voices;
}

SndCollisionManager *GetSndCollisionManager()
{
    return sManager;
}

// A second call keeps the existing manager and its live objects.
void CreateSndCollisionManager()
{
    if (sManager == nullptr) sManager = AudioNew<SndCollisionManager>();
}

void DestroySndCollisionManager()
{
    AudioDelete(sManager);
    sManager = nullptr;
}

// ---------------------------------------------------------------------------
// The collision state's object

const SndClassRecord *SFXObj_Collision::GetClassRecord() const
{
    // Looked up once, at the first call, and kept from then on; the class must be registered by
    // that time.
    static const SndClassRecord *record = SndFindClassByName("SFXObj_Collision");
    return record;
}

// The emitter is an untyped pointer. The cast holds because BorrowState attaches list objects to
// the states of this kind; any other emitter type attached here would be misread.
SndListObject *SFXObj_Collision::ListObject() const
{
    const CSTATE_World *s = static_cast<const CSTATE_World *>(Owner);
    return s != nullptr && s->Attached != 0 ? (SndListObject *)s->AttachedEmitter : nullptr;
}

void SFXObj_Collision::Init()
{
    if (Attached[0] != nullptr) static_cast<SFXCTL_3DObjPos *>(Attached[0])->SetSourcePosition(ImpactPosition);
    if (Attached[1] != nullptr) static_cast<SFXCTL_3DObjPos *>(Attached[1])->SetSourcePosition(ScrapePosition);
}

void SFXObj_Collision::OnEmitterAttached()
{
    // Stays set until UpdateParams clears it, so the level and event in Update and the pans in
    // UpdateParams are worked out once for each attachment.
    NewEmitter = 1;
    if (SndListObject *o = ListObject())
    {
        Copy3(ImpactPosition, o->ImpactPosition);
        Copy3(ScrapePosition, o->ScrapePosition);
    }
}

void SFXObj_Collision::Update(float)
{
    CarEvent = WallEvent = SmokeableEvent = 0;
    SndListObject *o = ListObject();
    if (o == nullptr) return;
    if (NewEmitter != 0)
    {
        Level = o->Strength * 255;
        // The level fades linearly to zero at a distance of 40. At 10 the attenuation is 24575;
        // with strength 100 the value is 19124, and a full effects level leaves 19123.
        float d = DistanceToNearestViewer(ImpactPosition);
        d = d < 0.0f ? 0.0f : (d > 40.0f ? 40.0f : d);
        const int attenuation = (int)((1.0f - d / 40.0f) * 32767.0f);
        if (o->Playing != 0)
        {
            const int value = (int)(((int64_t)attenuation * o->Strength * 255) >> 15);
            const int level = (int)(((int64_t)value * SndEffectsLevel()) >> 15);
            // Types 2 and 3 raise no event. The flags are cleared at the start of each Update, so
            // an event lasts for a single one.
            if (o->Type == 0 || o->Type == 1)
            {
                CarEvent = 1;
                CarLevel = level;
            }
            else if (o->Type == 4 || o->Type == 5)
            {
                WallEvent = 1;
                WallLevel = level;
            }
            else if (o->Type == 7 || o->Type == 8)
            {
                SmokeableEvent = 1;
                SmokeableLevel = level;
            }
        }
    }
    // The scrape position follows the contact in each update, while the impact position stays
    // where the impact was.
    Copy3(ScrapePosition, o->ScrapePosition);
}

void SFXObj_Collision::UpdateParams()
{
    SndListObject *o = ListObject();
    if (o == nullptr) return;
    // Types 1..8 are mixed on the channel of the same number, anything else on channel 0; channel
    // 9 is the scrape's.
    const int channel = o->Type >= 1 && o->Type <= 8 ? o->Type : 0;
    if (NewEmitter != 0)
    {
        // The pans are taken once for each attachment, so an impact keeps its direction while its
        // volume is refreshed at each call.
        o->ImpactParams.Fourth = GetMixPan(channel);
        o->ScrapePan = GetMixPan(9);
        NewEmitter = 0;
    }
    o->ImpactParams.Volume = GetMixVolume(channel);
    o->ScrapeVolume = GetMixVolume(9);
    o->ImpactParams.Third = o->ScrapePitch = SndGatePitch(4096);
}

void SFXObj_Collision::PostUpdate()
{
    SndListObject *o = ListObject();
    if (o == nullptr || o->ListKind != SND_LIST_SMOKEABLE) return;
    SndListObjectSmokeable *s = static_cast<SndListObjectSmokeable *>(o);
    static const int32_t kSplashPitch[3] = {2000, 4000, 7000};
    for (int i = 0; i < 3; i++)
    {
        SoundEventInstance *&v = s->Splashes[i];
        if (v == nullptr) continue;
        // An ended voice is released and its slot cleared, so the others go on and the destructor
        // does not release it again.
        if (v->State() <= 1)
        {
            SoundEventInstance::Release(v, true);
            v = nullptr;
            continue;
        }
        // Splashes are mixed at about 52 percent of the impact: a volume of 32767 gives 16999.
        int32_t volume = (o->ImpactParams.Volume * 17000) >> 15;
        if (o->TakingPart != nullptr)
        {
            // The ramp's output is used as a factor out of 32768. The speed is the one stored when
            // the contact was initialised, so the factor does not change as the car slows down.
            SndRamp r = SndMakeRangeRamp(kSndSplashSpeedRamp);
            volume = (int32_t)(((int64_t)volume * (int32_t)r.Map(o->TakingPartMph)) >> 15);
        }
        v->Words[1] = ClampWord(volume, 0, 32767);
        v->Words[2] = kSplashPitch[i];
        v->Words[3] = ClampWord(o->ImpactParams.Fourth, 0, 65535);
        v->Commit();
    }
}
