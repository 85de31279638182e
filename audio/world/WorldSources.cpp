/*
 * Plays planes, trains and fountains near the local players' cars, and the rain, thunder and wind
 * of the weather. Before a world manager updates, SndShareWorldStates compares the distance of
 * each source with its kind's radius, and attaches or detaches the limited states; attaching
 * creates the voice. Update then gathers positions and intensities, and UpdateParams writes them
 * as words to the voice and commits them. The source tables live in gSndWorldSources and must be
 * set by SndWorldManagerCreated before the sharing can find anything.
 */
#include "audio/world/WorldSources.h"

#include "audio/AudioManager.h"
#include "audio/EventStreams.h"
#include "audio/AudioRandom.h"
#include "audio/banks/BankLoader.h"
#include "audio/cars/PositionalControllers.h"
#include "audio/frontend/CsisNames.h"
#include "audio/frontend/SoundEventInstance.h"
#include "audio/states/SndClassRegistry.h"
#include "audio/states/SndRamp.h"
#include "audio/world/AudioWorldLinks.h"
#include "base/StringHash.h"
#include "cars/loader/CarLoader.h"
#include "race/rules/RaceParameters.h"
#include "race/world/Car.h"

#include <cmath>
#include <cstdio>

AudioWorldLinks gAudioWorldLinks;

void ResetAudioWorldLinks()
{
    gAudioWorldLinks = AudioWorldLinks{};
}

// STAND-IN: the event-stream player of the streamed audio takes these requests; until then
// they are recorded here, and the channel counts as free unless a caller marks it busy.

SndWorldSources gSndWorldSources;

namespace
{

SndAnimatedSource sPlaneTables[4][6];
// Only this many entries of each row are filled and used; the zeros at the end of the shorter
// scene rows are padding.
const int kPlaneCounts[4] = {6, 5, 6, 3};
const int kPlaneScenes[4][6] = {
    {34, 36, 38, 40, 42, 44}, {1, 3, 5, 7, 10, 0}, {34, 36, 38, 40, 42, 44}, {1, 2, 3, 0, 0, 0}};
const int kTrainScenes[SND_TRAINS] = {132, 126, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110,
                                      111, 112, 113, 114, 115, 116, 117, 118, 119, 120, 121, 122};

// Scene 34 of kind PLANE gives the hash of "PLANE_34".
uint32_t NameHash(const char *kind, int scene)
{
    char name[24];
    std::snprintf(name, sizeof(name), "%s_%d", kind, scene);
    return bStringHash(name);
}

// Runs its work on the first call only; the tables are static, so pointers to them stay good for
// the whole run.
void FillTables()
{
    static bool filled;
    if (filled) return;
    filled = true;
    for (int t = 0; t < 4; t++)
        for (int i = 0; i < kPlaneCounts[t]; i++)
            sPlaneTables[t][i] = {kPlaneScenes[t][i], NameHash("PLANE", kPlaneScenes[t][i]), 0};
}

float Distance3(const float *a, const float *b)
{
    const float d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
}

// The distance from a point to the nearest local player's car.
float ListenerDistance(const float *p)
{
    Car *car = NearestListenerCar(p);
    // Without a car the distance is far beyond the radii, so sources count as out of range.
    if (car == nullptr) return 1e30f;
    const bVector3 *c = car->GetPosition();
    const float q[3] = {c->x, c->y, c->z};
    return Distance3(p, q);
}

// False without a link or an object; hidden is cleared first, so callers can read it either way.
bool AnimatedPosition(const SndAnimatedSource *s, float out[3], bool *hidden)
{
    *hidden = false;
    return gAudioWorldLinks.GetAnimatedObjectPosition != nullptr &&
           gAudioWorldLinks.GetAnimatedObjectPosition(s->Scene, s->ObjectHash, out, hidden);
}

int RaceEventId()
{
    return TheRaceParameters.TrackNumber;
}

float Radius(int kind)
{
    return kind == SND_KIND_PLANE ? SND_PLANE_RADIUS : (kind == SND_KIND_TRAIN ? SND_TRAIN_RADIUS : SND_FOUNTAIN_RADIUS);
}

// The sources of a kind in table order: the entry (for its state) and its position now.
struct Source
{
    const void *Entry;
    float Position[3];
    bool Found;
    bool Hidden;
    int TableKind;
};

// Planes count as none until a table is chosen. The two fountain tables are numbered as one run,
// first table first.
int SourceCount(int kind)
{
    const SndWorldSources &w = gSndWorldSources;
    if (kind == SND_KIND_PLANE) return w.Planes != nullptr ? w.PlaneCount : 0;
    if (kind == SND_KIND_TRAIN) return SND_TRAINS;
    return w.FountainCounts[0] + w.FountainCounts[1];
}

Source ReadSource(int kind, int i)
{
    SndWorldSources &w = gSndWorldSources;
    Source s{};
    if (kind == SND_KIND_FOUNTAIN)
    {
        // With 7 fountains in the first table, index 9 is entry 2 of the second.
        const int k = i < w.FountainCounts[0] ? 0 : 1;
        const SndFountainPoint *p = &w.Fountains[k][k == 0 ? i : i - w.FountainCounts[0]];
        s.Entry = p;
        for (int j = 0; j < 3; j++)
            s.Position[j] = p->Position[j];
        s.Found = true;
        s.TableKind = k;
        return s;
    }
    SndAnimatedSource *a = kind == SND_KIND_PLANE ? &w.Planes[i] : &w.Trains[i];
    s.Entry = a;
    // Status 2 lasts until SndResetTrains writes 0 again; until then Found stays false and no
    // further lookup is made.
    if (kind == SND_KIND_TRAIN && a->Status == 2) return s;
    s.Found = AnimatedPosition(a, s.Position, &s.Hidden);
    // A train whose object is never found is left out for the rest of the race.
    if (kind == SND_KIND_TRAIN) a->Status = s.Found ? 1 : 2;
    return s;
}

// The distance of the source a state holds (a large one when it cannot be read).
float HeldDistance(const CSTATE_World *state)
{
    // What AttachedEmitter points to depends on the state's kind, so this pointer is followed only
    // after fountains are dealt with. A source that cannot be read counts as very far, which makes
    // its state the easiest to take over.
    const SndAnimatedSource *a = (const SndAnimatedSource *)state->AttachedEmitter;
    float p[3];
    bool hidden = false;
    if (state->Kind == SND_KIND_FOUNTAIN)
    {
        const SndFountainPoint *f = (const SndFountainPoint *)state->AttachedEmitter;
        return ListenerDistance(f->Position);
    }
    return AnimatedPosition(a, p, &hidden) ? ListenerDistance(p) : 1e30f;
}

// Sources are told apart by the address of their table entry, so the tables must not move while
// states are attached.
CSTATE_World *HolderOf(SndStateManager *m, const void *entry)
{
    for (CSTATE_Base *s = m->States; s != nullptr; s = s->NextState)
    {
        CSTATE_World *w = static_cast<CSTATE_World *>(s);
        if (w->Attached != 0 && w->AttachedEmitter == entry) return w;
    }
    return nullptr;
}

bool InRacePause()
{
    return SndRaceCoordinatorState() == 1;
}

} // namespace

const SndFountainPoint kSndFountains0[SND_FOUNTAINS_0] = {
    {{-154.0f, -615.0f, 16.0f, 0.0f}}, {{-118.0f, -640.0f, 16.0f, 0.0f}}, {{-96.0f, -598.0f, 15.5f, 0.0f}},
    {{212.0f, 340.0f, 9.0f, 0.0f}},    {{240.0f, 352.0f, 9.0f, 0.0f}},    {{-420.0f, 118.0f, 22.0f, 0.0f}},
    {{450.0f, 394.0f, 0.5f, 0.0f}},  // beside the demo circuit's top straight
};

// Sixteen fountains to a row: i = 17 is column 1 of row 1, at x -576 and y 940.
static SndFountainPoint MakeRow(int i)
{
    // A promenade of fountains along a square's edge, 24 apart.
    return {{-600.0f + 24.0f * (float)(i % 16), 900.0f + 40.0f * (float)(i / 16), 12.0f, 0.0f}};
}
const SndFountainPoint kSndFountains1[SND_FOUNTAINS_1] = {
    MakeRow(0),  MakeRow(1),  MakeRow(2),  MakeRow(3),  MakeRow(4),  MakeRow(5),  MakeRow(6),  MakeRow(7),
    MakeRow(8),  MakeRow(9),  MakeRow(10), MakeRow(11), MakeRow(12), MakeRow(13), MakeRow(14), MakeRow(15),
    MakeRow(16), MakeRow(17), MakeRow(18), MakeRow(19), MakeRow(20), MakeRow(21), MakeRow(22), MakeRow(23),
    MakeRow(24), MakeRow(25), MakeRow(26), MakeRow(27), MakeRow(28), MakeRow(29), MakeRow(30),
};

// A table number outside 0..3 gives table 0. The caller gets the shared table itself and not a
// copy.
SndAnimatedSource *SndPlaneTable(int table, int *count)
{
    FillTables();
    const int t = table < 0 || table > 3 ? 0 : table;
    if (count != nullptr) *count = kPlaneCounts[t];
    return sPlaneTables[t];
}

// Drag races with an event number from 4400 to 4499 take table C, other drag races table B, and
// the remaining races table A.
void SndChoosePlaneTable()
{
    const RaceParameters &race = TheRaceParameters;
    int table = SND_PLANE_TABLE_A;
    if (race.IsDragRace())
        table = RaceEventId() >= 4400 && RaceEventId() <= 4499 ? SND_PLANE_TABLE_C : SND_PLANE_TABLE_B;
    SndWorldSources &w = gSndWorldSources;
    w.PlaneTable = table;
    w.Planes = SndPlaneTable(table, &w.PlaneCount);
}

// Setting the status to 0 gives trains that were given up as not found another chance.
void SndResetTrains()
{
    for (int i = 0; i < SND_TRAINS; i++)
        gSndWorldSources.Trains[i] = {kTrainScenes[i], NameHash("TRAIN", kTrainScenes[i]), 0};
}

// Prepares the table of the manager's own kind; managers of other kinds pass through untouched.
void SndWorldManagerCreated(SndStateManager *m)
{
    if (m == nullptr) return;
    SndWorldSources &w = gSndWorldSources;
    if (m->Kind == SND_KIND_PLANE) SndChoosePlaneTable();
    if (m->Kind == SND_KIND_TRAIN) SndResetTrains();
    if (m->Kind == SND_KIND_FOUNTAIN)
    {
        w.Fountains[0] = kSndFountains0;
        w.Fountains[1] = kSndFountains1;
        w.FountainCounts[0] = SND_FOUNTAINS_0;
        w.FountainCounts[1] = SND_FOUNTAINS_1;
    }
}

// Goes through the sources in table order. One that already has a state keeps it while in range
// and visible; a new one in range takes a free state, or else the state of a source further away.
void SndShareWorldStates(SndStateManager *m)
{
    const int kind = m->Kind;
    if (LocalListenerCar(0) == nullptr || m->States == nullptr) return;
    // Fountains sound only in events 4000 to 4198.
    if (kind == SND_KIND_FOUNTAIN && !(RaceEventId() >= 4000 && RaceEventId() <= 4198)) return;
    const float radius = Radius(kind);
    const int n = SourceCount(kind);
    for (int i = 0; i < n; i++)
    {
        const Source s = ReadSource(kind, i);
        // A plane not found this frame keeps its state; a lost train is skipped.
        if (!s.Found) continue;
        const float e = ListenerDistance(s.Position);
        CSTATE_World *holder = HolderOf(m, s.Entry);
        if (holder != nullptr)
        {
            if (e >= radius || s.Hidden) holder->DetachEmitter();
            continue;
        }
        // Written as a negated comparison, this also turns away a distance that is not a number.
        if (!(e < radius) || s.Hidden) continue;
        CSTATE_World *free = m->FindFreeState();
        // Takes the first state in the list whose source is further away, not the furthest: with
        // states at 50 and 90 and a new source at 40, the one at 50 is taken. It must be detached
        // before the new source is attached, so the old voice is released.
        if (free == nullptr)
            for (CSTATE_Base *b = m->States; b != nullptr && free == nullptr; b = b->NextState)
            {
                CSTATE_World *w = static_cast<CSTATE_World *>(b);
                if (w->Attached != 0 && HeldDistance(w) > e)
                {
                    w->DetachEmitter();
                    free = w;
                }
            }
        if (free == nullptr) continue;
        // The table number travels in Extra; the fountain's UpdateParams picks its mix channel and
        // pitch by it.
        if (kind == SND_KIND_FOUNTAIN) free->Extra = s.TableKind;
        free->AttachEmitter((void *)s.Entry);
    }
}

void SndWorldManagerBeforeUpdate(SndStateManager *m)
{
    if (m != nullptr && (m->Kind == SND_KIND_PLANE || m->Kind == SND_KIND_TRAIN || m->Kind == SND_KIND_FOUNTAIN))
        SndShareWorldStates(m);
}

// ---------------------------------------------------------------------------
// Planes, trains and fountains

SFXObj_WorldSource::~SFXObj_WorldSource()
{
    ReleaseVoices();
}

// The pointers are cleared after release, so a second call finds nothing to release twice and a
// voice can be made again.
void SFXObj_WorldSource::ReleaseVoices()
{
    for (SoundEventInstance *&v : Voices)
    {
        SoundEventInstance::Release(v, true);
        v = nullptr;
    }
}

// Casts the attached entry to an animated source, so it holds for planes and trains only. The
// hidden flag is dropped here because the sharing pass detaches hidden sources.
bool SFXObj_WorldSource::ReadPosition()
{
    const CSTATE_World *s = static_cast<const CSTATE_World *>(Owner);
    if (s == nullptr || s->AttachedEmitter == nullptr) return false;
    bool hidden = false;
    return AnimatedPosition((const SndAnimatedSource *)s->AttachedEmitter, Position, &hidden);
}

void SFXObj_WorldSource::Point()
{
    if (Attached[0] != nullptr) static_cast<SFXCTL_3DObjPos *>(Attached[0])->SetSourcePosition(Position);
}

// Words are sample, volume, pitch, pan and distance. Volume starts at 0, so the voice is silent
// until the first UpdateParams; 4096 is unchanged pitch.
SoundEventInstance *SFXObj_WorldSource::MakeVoice(int nameId, int sample)
{
    const int32_t words[5] = {sample, 0, 4096, 0, 0};
    return SoundEventInstance::Create(nameId, words, 5);
}

void SFXObj_WorldSource::OnEmitterDetached()
{
    ReleaseVoices();
    if (Attached[0] != nullptr) static_cast<SFXCTL_3DObjPos *>(Attached[0])->SetSourcePosition(nullptr);
}

// Movement is the distance covered since the previous update, not a speed, so Previous has to be
// saved before the new position is read.
void SFXObj_WorldSource::Update(float)
{
    const CSTATE_World *s = static_cast<const CSTATE_World *>(Owner);
    if (s == nullptr || s->Attached == 0) return;
    for (int i = 0; i < 3; i++)
        Previous[i] = Position[i];
    ReadPosition();
    Movement = Distance3(Previous, Position);
}

// A factor of 1.0 is 4096, also used without a controller. A factor of 2.0 would be 8192, which a
// high of 8096 cuts and a high of 16384 lets through.
static int DopplerPitch(SndBase *controller, int channel, int high)
{
    const float f = controller != nullptr ? static_cast<SFXCTL_3DObjPos *>(controller)->DopplerPitch(channel) : 1.0f;
    return ClampWord((int32_t)(f * 4096.0f), 0, high);
}

const SndClassRecord *SFXObj_Plane::GetClassRecord() const
{
    static const SndClassRecord *record = SndFindClassByName("SFXObj_Plane");
    return record;
}

// Hides the base method of the same name, hence the qualified call. The null test lets
// UpdateParams call it on each update.
void SFXObj_Plane::MakeVoice()
{
    // STAND-IN: the race set-up flag that gives planes their main-memory voice is not kept yet;
    // every plane plays its static environment voice until it is.
    if (Voices[0] == nullptr) Voices[0] = SFXObj_WorldSource::MakeVoice(CSISNAME_ENV_STATIC, 1);
}

void SFXObj_Plane::OnEmitterAttached()
{
    // Previous starts equal to the new position, so the first Movement does not include the jump
    // from the source this object followed before.
    ReadPosition();
    for (int i = 0; i < 3; i++)
        Previous[i] = Position[i];
    Point();
    if (Attached[0] != nullptr) static_cast<SFXCTL_3DObjPos *>(Attached[0])->KeepMaximum(0, 20000);
    MakeVoice();
}

void SFXObj_Plane::UpdateParams()
{
    const CSTATE_World *s = static_cast<const CSTATE_World *>(Owner);
    if (s == nullptr || s->Attached == 0) return;
    // A plane standing still is silent.
    if (Movement < 0.3f)
    {
        ReleaseVoices();
        return;
    }
    // Brings back the voice that was released while the plane stood still.
    MakeVoice();
    if (SoundEventInstance *v = Voices[0])
    {
        v->Words[0] = 1;
        v->Words[1] = GetMixVolume(0);
        v->Words[2] = DopplerPitch(Attached[0], 5, 8096);
        v->Words[3] = GetMixPan(0);
        v->Commit();
    }
    if (SoundEventInstance *v = Voices[1])
    {
        const float camera = Attached[0] != nullptr ? static_cast<SFXCTL_3DObjPos *>(Attached[0])->CameraDistance() : 0.0f;
        // The distance is capped at 1000 and made negative when the pan lies strictly between
        // 0x4000 and 0xC000. Scaled by 2.6, a distance of 300 becomes 780 or -780, and from about
        // 385 on the word stays at its limit of 1000.
        float d = camera > 1000.0f ? 1000.0f : camera;
        const int pan = GetMixPan(1);
        if (pan > 0x4000 && pan < 0xC000) d = -d;
        v->Words[0] = 0;
        v->Words[1] = GetMixVolume(1);
        v->Words[2] = DopplerPitch(Attached[0], 5, 16384);
        v->Words[3] = pan;
        v->Words[4] = ClampWord((int32_t)(d * 2.6f), -1000, 1000);
        v->Commit();
    }
}

const SndClassRecord *SFXObj_Train::GetClassRecord() const
{
    static const SndClassRecord *record = SndFindClassByName("SFXObj_Train");
    return record;
}

void SFXObj_Train::OnEmitterAttached()
{
    ReadPosition();
    for (int i = 0; i < 3; i++)
        Previous[i] = Position[i];
    Point();
    if (Voices[0] == nullptr) Voices[0] = SFXObj_WorldSource::MakeVoice(CSISNAME_ENV_STATIC, 0);
}

void SFXObj_Train::UpdateParams()
{
    SoundEventInstance *v = Voices[0];
    if (v == nullptr) return;
    v->Words[0] = 0;
    v->Words[1] = GetMixVolume(0);
    // Trains keep a fixed pitch, with no Doppler shift as planes have.
    v->Words[2] = 4096;
    v->Words[3] = GetMixPan(0);
    v->Commit();
}

const SndClassRecord *SFXObj_Fountain::GetClassRecord() const
{
    static const SndClassRecord *record = SndFindClassByName("SFXObj_Fountain");
    return record;
}

void SFXObj_Fountain::OnEmitterAttached()
{
    const CSTATE_World *s = static_cast<const CSTATE_World *>(Owner);
    if (s == nullptr || s->AttachedEmitter == nullptr) return;
    const SndFountainPoint *p = (const SndFountainPoint *)s->AttachedEmitter;
    // A fountain does not move, so its position is copied from the table entry on attaching.
    for (int i = 0; i < 3; i++)
        Position[i] = p->Position[i];
    Point();
    SetCsisAllocationTag("SND: Fountain");
    if (Voices[0] == nullptr) Voices[0] = SFXObj_WorldSource::MakeVoice(CSISNAME_ENV_STATIC, 4);
}

void SFXObj_Fountain::UpdateParams()
{
    SoundEventInstance *v = Voices[0];
    if (v == nullptr) return;
    // A voice exists only after an attach with an owner, so the owner can be read here without a
    // test.
    const int channel = static_cast<const CSTATE_World *>(Owner)->Extra == 1 ? 1 : 0;
    v->Words[0] = 4;
    v->Words[1] = GetMixVolume(channel);
    // Against the neutral 4096, fountains of the second table play slightly low (about 0.98) and
    // those of the first higher (about 1.27).
    v->Words[2] = channel == 1 ? 4000 : 5200;
    v->Words[3] = GetMixPan(channel);
    v->Commit();
}

// ---------------------------------------------------------------------------
// Weather

static const char kWeatherFolder[] = "sound\\IG_Global\\";

const SndClassRecord *CARSFX_Rain::GetClassRecord() const
{
    static const SndClassRecord *record = SndFindClassByName("CARSFX_Rain");
    return record;
}

CARSFX_Rain::~CARSFX_Rain()
{
    ReleaseVoice();
}

// Clears Stopping as well, so that the next rain starts with a fresh voice.
void CARSFX_Rain::ReleaseVoice()
{
    SoundEventInstance::Release(Voice, true);
    Voice = nullptr;
    Stopping = 0;
}

void CARSFX_Rain::AddBanks()
{
    AddAudioBank(0, AUDIO_BANK_KIND_AUDIO_POOL, "FX_Rain_MB.abk", kWeatherFolder);
}

// Returns true only when a clap was sent to the event stream. Cooldown then blocks further ones
// until Update clears it, and rain below half intensity asks for 1 instead of 2 as the last
// argument.
bool CARSFX_Rain::PlayThunder()
{
    const int coordinator = SndRaceCoordinatorState();
    if (Cooldown != 0 || coordinator == 2 || coordinator == 3 || coordinator == 7) return false;
    if (EventStreamChannelBusy()) return false;
    EventStreamPlay(4, bStringHash("THUNDERSTRM"), Intensity < 0.5f ? 1 : 2);
    Cooldown = 1;
    return true;
}

void CARSFX_Rain::Update(float dt)
{
    // In the race pause nothing runs on: the thunder and stop timers stand still too.
    if (InRacePause()) return;
    PreviousIntensity = Intensity;
    Intensity = gAudioWorldLinks.GetRainIntensity != nullptr ? gAudioWorldLinks.GetRainIntensity(1) : 0.0f;
    if (Intensity > 0.001f)
    {
        if (Voice == nullptr)
        {
            SetCsisAllocationTag("SND: CsisRain");
            const int32_t words[6] = {};
            Voice = SoundEventInstance::Create(CSISNAME_FX_Weather, words, 6);
            Stopping = 0;
        }
    }
    else if (Voice != nullptr && Stopping == 0)
    {
        // Word 5 asks the loop to end by itself. The voice is kept for a StopTimer of 10 before
        // its release, and rain that returns meanwhile gets a new voice only after that.
        Voice->Words[5] = 1;
        Voice->Commit();
        Stopping = 1;
        StopTimer = 10.0f;
    }
    ThunderTimer += dt;
    const bool loading = TheCarLoader.IsBusy() != 0 || (TheAudioManager != nullptr && AudioBanksInFlight > 0);
    if (Intensity > 0.25f && !loading && ThunderTimer > NextThunder)
    {
        // After a clap the counter is 1 and the timer restarts. Once the timer has passed
        // NextThunder, 32 updates bring the counter back to 0 and the next one tries again.
        if (ThunderCounter == 0)
        {
            // Restarted even when the channel is busy, so a blocked clap waits for another whole
            // NextThunder.
            ThunderTimer = 0.0f;
            if (!EventStreamChannelBusy())
            {
                Cooldown = 0;
                PlayThunder();
                ThunderCounter++;
                NextThunder = 25.0f + (float)AudioRandom(20);
            }
        }
        else if (++ThunderCounter > 32)
            ThunderCounter = 0;
    }
    if (Stopping != 0)
    {
        StopTimer -= dt;
        if (StopTimer < 0.0f) ReleaseVoice();
    }
}

void CARSFX_Rain::UpdateParams()
{
    if (Voice == nullptr) return;
    const ZJXCar *car = static_cast<const ZJXCar *>(CarState);
    // The inside view chooses both the patch in word 0 and the mix channel the volume comes from,
    // so the two must stay together.
    const int inside = car != nullptr && car->InCar != 0 && (car->ViewValue == 4 || car->ViewValue == 2) ? 1 : 0;
    Voice->Words[0] = inside;
    Voice->Words[1] = 0;
    Voice->Words[2] = GetMixVolume(inside != 0 ? 1 : 0);
    Voice->Words[3] = 7000;
    Voice->Words[4] = 0;
    Voice->Commit();
}

const SndClassRecord *CARSFX_WindWeather::GetClassRecord() const
{
    static const SndClassRecord *record = SndFindClassByName("CARSFX_WindWeather");
    return record;
}

CARSFX_WindWeather::~CARSFX_WindWeather()
{
    SoundEventInstance::Release(Voice, true);
}

void CARSFX_WindWeather::AddBanks()
{
    AddAudioBank(0, AUDIO_BANK_KIND_AUDIO_POOL, "WIND_00_MB.abk", kWeatherFolder);
}

// The wind voice is created once and kept; speed changes only Factor, which scales its volume.
void CARSFX_WindWeather::Update(float)
{
    if (InRacePause()) return;
    if (Voice == nullptr)
    {
        SetCsisAllocationTag("SND: Csis WindWeather");
        const int32_t words[4] = {};
        Voice = SoundEventInstance::Create(CSISNAME_FX_WIND_Weather, words, 4);
    }
    const Car *car = CarState != nullptr ? (const Car *)CarState->Emitter : nullptr;
    SndRamp ramp = SndMakeRangeRamp(kSndWeatherWindRamp);
    // The ramp takes miles per hour: a speed of 20 m/s enters as 44.74. Without a car it gets 0.
    Factor = ramp.Map(car != nullptr ? car->Body.speed * 2.237f : 0.0f);
}

void CARSFX_WindWeather::UpdateParams()
{
    if (Voice == nullptr) return;
    // The wind class reads volume from word 0 and pitch from word 2, unlike the static loops. A
    // mix volume of 20000 at a factor of 0.5 posts 10000.
    Voice->Words[0] = ClampWord((int32_t)((float)GetMixVolume(0) * Factor), 0, 32767);
    Voice->Words[1] = 0;
    Voice->Words[2] = 4000;
    Voice->Words[3] = 0;
    Voice->Commit();
}
