/*
 * Runs the particle effects from loaded records to drawn quads. Chunk loading links the
 * definitions and then the emitters that name them into the world group; Update advances emitters,
 * whose spawns go into active groups, each tied to an emitter and a source, and then ages and
 * moves the particles there. Render walks the same groups once for each view. Records are used in
 * place in chunk memory, while groups, clones and particles come from fixed pools, which must be
 * set up before anything can spawn. Removing an emitter, a definition or the particle pool also
 * releases the active groups that depend on it.
 */
#include "render/particles/Particles.h"

#include "base/SlotPool.h"
#include "base/StringHash.h"
#include "base/bList.h"
#include "base/bMath.h"
#include "base/bSystemMemory.h"
#include "base/files/bChunk.h"
#include "render/engine/RenderOptions.h"
#include "render/engine/eMatrices.h"
#include "render/lighting/Lighting.h"
#include "render/packs/PackChunks.h"
#include "render/packs/PackReports.h"
#include "render/packs/QuadBatch.h"
#include "render/packs/TextureInfo.h"
#include "render/particles/EffectLinks.h"
#include "render/views/eView.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

// The render packs' chunk handlers are registered before main from here: every program that
// loads chunks links the fixed loader table, which names this file's handler.
static ChunkLoaderRowRegistration sPackChunkLoaders(RenderPackChunkLoaderRows, RENDER_PACK_CHUNK_LOADER_ROWS);
static ChunkLoaderRowRegistration sLightChunkLoaders(RenderLightChunkLoaderRows, RENDER_LIGHT_CHUNK_LOADER_ROWS);

// When set and returning true, the particle pool is made with 300 slots instead of 1000; left
// null, the larger size is used.
bool (*AcidParticleSmallPoolQuery)() = nullptr;

namespace
{

const uint32_t kGlobalSeed = 0x23985727u;
const int ACID_MAX_SPAWN_PER_STEP = 1000;
// Stands for the distance when no view has an active camera. It is close to the largest float, so
// emitters with ordinary ranges fail their range test and spawn nothing.
const float kNoCamera = 3.0e38f;

SlotPool *sActiveGroupPool;
SlotPool *sEmitterPool;
SlotPool *sParticlePool;

AcidEmitterGroup sWorldGroup;
AcidEmitterGroup sRenderGroup;
bool sGroupsReady;

// The loaded definitions, in load order.
AcidEmitterData *sFirstData;
AcidEmitterData *sLastData;
int sLiveClones;

// Clears and seeds both groups on the first call alone; doing it again would drop the lists while
// their emitters and particles are still in use.
void ReadyGroups()
{
    if (sGroupsReady) return;
    for (AcidEmitterGroup *g : {&sWorldGroup, &sRenderGroup})
    {
        std::memset((void *)g, 0, sizeof(*g));
        g->GlobalRandom = kGlobalSeed;
    }
    sGroupsReady = true;
}

// Emitter lists: links are 32-bit references in the records.
void Append(AcidEmitterList *list, AcidEmitter *e)
{
    e->Next = nullptr;
    e->Prev = list->Last;
    if (list->Last != nullptr)
        list->Last->Next = e;
    else
        list->First = e;
    list->Last = e;
}

// Clears the emitter's links, so a caller that walks the list has to read the next emitter before
// it calls this.
void Unlink(AcidEmitterList *list, AcidEmitter *e)
{
    AcidEmitter *next = e->Next.Get(), *prev = e->Prev.Get();
    if (prev != nullptr) prev->Next = next; else list->First = next;
    if (next != nullptr) next->Prev = prev; else list->Last = prev;
    e->Next = nullptr;
    e->Prev = nullptr;
}

bool Contains(const AcidEmitterList &list, const AcidEmitter *e)
{
    for (AcidEmitter *x = list.First; x != nullptr; x = x->Next.Get())
        if (x == e) return true;
    return false;
}

void AppendParticle(AcidParticleList *list, AcidParticle *p)
{
    p->Next = nullptr;
    p->Prev = list->Last;
    if (list->Last != nullptr)
        list->Last->Next = p;
    else
        list->First = p;
    list->Last = p;
}

void UnlinkParticle(AcidParticleList *list, AcidParticle *p)
{
    AcidParticle *next = p->Next.Get(), *prev = p->Prev.Get();
    if (prev != nullptr) prev->Next = next; else list->First = next;
    if (next != nullptr) next->Prev = prev; else list->Last = prev;
}

void LinkGroup(AcidEmitterGroup *g, AcidActiveGroup *a)
{
    a->Next = nullptr;
    a->Prev = g->LastGroup;
    if (g->LastGroup != nullptr) g->LastGroup->Next = a; else g->FirstGroup = a;
    g->LastGroup = a;
}

void UnlinkGroup(AcidEmitterGroup *g, AcidActiveGroup *a)
{
    if (a->Prev != nullptr) a->Prev->Next = a->Next; else g->FirstGroup = a->Next;
    if (a->Next != nullptr) a->Next->Prev = a->Prev; else g->LastGroup = a->Prev;
}

// Frees an active group's particles, takes it out of its emitter group and returns it to its pool.
void ReleaseActiveGroup(AcidEmitterGroup *g, AcidActiveGroup *a)
{
    for (AcidParticleList &list : a->Lists)
    {
        for (AcidParticle *p = list.First; p != nullptr;)
        {
            AcidParticle *next = p->Next.Get();
            if (sParticlePool != nullptr) SlotPool::Free(sParticlePool, p);
            p = next;
        }
        list.First = list.Last = nullptr;
    }
    a->Counts[0] = a->Counts[1] = 0;
    // The emitter may have moved on to a newer group for another source; then its reference must
    // stay.
    if (a->Emitter != nullptr && a->Emitter->ActiveGroup.Get() == a) a->Emitter->ActiveGroup = nullptr;
    UnlinkGroup(g, a);
    SlotPool::Free(sActiveGroupPool, a);
}

float Uniform(uint32_t *s, float lo, float hi)
{
    return lo + AcidRandomUniform(s, hi - lo);
}

// A base with its variance, drawing the uniform value from the emitter's generator.
float Varied(uint32_t *s, float base, float fraction)
{
    return AcidVary(base, fraction, AcidRandomUniform(s, 1.0f));
}

// The timer of a state: its time with variance, no draw when the base time is 0.
float StateTime(AcidEmitter *e, const AcidEmitterData *d, uint32_t state)
{
    const float base = state == ACID_EMITTING ? d->OnTime : d->OffTime;
    const float fraction = state == ACID_EMITTING ? d->OnTimeVariance : d->OffTimeVariance;
    // A timer of 0 means that the state does not run out, and Update leaves it alone.
    if (base == 0.0f) return 0.0f;
    return Varied(&e->RandomState, base, fraction);
}

void SeedEmitter(AcidEmitterGroup *g, AcidEmitter *e)
{
    if (e->RandomState != 0) return;
    AcidRandomStep(&g->GlobalRandom);
    e->RandomState = g->GlobalRandom & 0x7FFFFFFFu;
    // Zero is the one state the xorshift generator cannot leave, and it also marks an unseeded
    // emitter, so 1 takes its place.
    if (e->RandomState == 0) e->RandomState = 1;
}

// Row vector times the rotations about x, y and z of the engine's matrices.
bVector3 RotateX(const bVector3 &v, float degrees)
{
    // Turning (0, 1, 0) by 90 degrees about x gives (0, 0, 1). RotateY takes (1, 0, 0) to (0, 0,
    // -1) and RotateZ takes it to (0, 1, 0); the factor is pi / 180.
    const float r = degrees * 0.017453292f, c = std::cos(r), s = std::sin(r);
    return bVector3(v.x, v.y * c - v.z * s, v.y * s + v.z * c);
}
bVector3 RotateY(const bVector3 &v, float degrees)
{
    const float r = degrees * 0.017453292f, c = std::cos(r), s = std::sin(r);
    return bVector3(v.x * c + v.z * s, v.y, -v.x * s + v.z * c);
}
bVector3 RotateZ(const bVector3 &v, float degrees)
{
    const float r = degrees * 0.017453292f, c = std::cos(r), s = std::sin(r);
    return bVector3(v.x * c - v.y * s, v.x * s + v.y * c, v.z);
}

int16_t LifeUnits(float life)
{
    const float units = life * 1024.0f;
    // A life of 32 s or more keeps the longest life the field holds.
    if (units >= 32767.0f) return 32767;
    if (!(units > 0.0f)) return 0;
    return (int16_t)units;
}

int8_t DirectionByte(float v)
{
    // Maps -1 to 1 onto -127 to 127, truncating toward zero: 0.5 becomes 63. Clamping first keeps
    // the cast in range when rounding leaves a component slightly above 1.
    const float s = v * 127.0f;
    if (s >= 127.0f) return 127;
    if (s <= -127.0f) return -127;
    return (int8_t)s;
}

float CameraDistanceSquared(const AcidEmitterGroup *g, const bVector3 &p)
{
    float best = kNoCamera;
    for (const bVector4 &c : g->CameraPositions)
    {
        if (c.w == 0.0f) continue;
        const float dx = c.x - p.x, dy = c.y - p.y, dz = c.z - p.z;
        best = bMin(best, dx * dx + dy * dy + dz * dz);
    }
    return best;
}

void RefreshCameras(AcidEmitterGroup *g)
{
    const int views[3] = {1, 2, 0};
    for (int i = 0; i < 3; i++)
    {
        const eView *view = eGetView(views[i]);
        const Camera *camera = view != nullptr ? view->GetCamera() : nullptr;
        g->CameraPositions[i] = camera != nullptr && view->Active
                                    ? bVector4(camera->position.x, camera->position.y, camera->position.z, 1.0f)
                                    : bVector4(0, 0, 0, 0);
    }
}

// Ages and moves the particles of a group, unlinking those whose life runs out and releasing
// active groups left empty. Velocity is unpacked from direction bytes and a speed word, changed,
// used for the position and packed again.
void MoveParticles(AcidEmitterGroup *g, float dt)
{
    // Whole life units of the step: 1/60 s gives 17, and a step shorter than 1/1024 s ages
    // nothing.
    const int n = (int)(dt * 1024.0f);
    for (AcidActiveGroup *a = g->FirstGroup; a != nullptr;)
    {
        AcidActiveGroup *nextGroup = a->Next;
        const AcidEmitterData *d = a->Data;
        const int frames = (1 << d->Log2Columns) * (1 << d->Log2Rows);
        bVector3 sourceVelocity(0, 0, 0);
        const bool wind = d->CarriedByWind != 0 && a->Source != nullptr && d->Inheritance > 0.0f;
        if (wind) gEffectLinks.GetObjectVelocity(a->Source, &sourceVelocity);
        for (int l = 0; l < 2; l++)
        {
            for (AcidParticle *p = a->Lists[l].First; p != nullptr;)
            {
                AcidParticle *next = p->Next.Get();
                const int oldLife = p->Life;
                const int newLife = oldLife - n;
                if (newLife < 1)
                {
                    UnlinkParticle(&a->Lists[l], p);
                    SlotPool::Free(sParticlePool, p);
                    a->Counts[l]--;
                    p = next;
                    continue;
                }
                p->Life = (int16_t)newLife;
                if (d->FramesPerSecond != 0)
                {
                    // Counts the frame boundaries that life crossed in this step. At 15 frames a
                    // second a frame lasts 68 units, so going from 690 to 673 passes from 10 to 9
                    // and advances by one. The lower bound of 1 keeps the divisor above 0.
                    const int step = bMax(1, (int)(1024 / d->FramesPerSecond));
                    p->Frame = (uint8_t)((p->Frame + (oldLife / step - newLife / step)) & (frames - 1));
                }
                const float speed = (float)p->Speed / 128.0f;
                bVector3 v((float)p->Direction[0] / 127.0f * speed, (float)p->Direction[1] / 127.0f * speed,
                           (float)p->Direction[2] / 127.0f * speed);
                const float k = d->Drag;
                // Drag grows with the square of the speed on each axis and works against its sign;
                // gravity pulls toward negative z.
                v.x -= k * v.x * std::fabs(v.x) * dt;
                v.y -= k * v.y * std::fabs(v.y) * dt;
                v.z += (-k * v.z * std::fabs(v.z) - d->Gravity) * dt;
                for (int i = 0; i < 3; i++) p->Position[i] += v[i] * dt;
                if (wind)
                {
                    // The source's motion shifts the position directly and stays out of v, so it
                    // is not packed into the particle's speed or built up from step to step.
                    const float f = (float)p->Wind / 255.0f * dt;
                    for (int i = 0; i < 3; i++) p->Position[i] += f * sourceVelocity[i];
                }
                const float length = bLength(v);
                p->Speed = (uint16_t)bMin(65535.0f, length * 128.0f);
                const float inverse = length <= 0.00001f ? 1e10f : 1.0f / length;
                for (int i = 0; i < 3; i++) p->Direction[i] = DirectionByte(v[i] * inverse);
                p = next;
            }
        }
        if (a->Lists[0].First == nullptr && a->Lists[1].First == nullptr) ReleaseActiveGroup(g, a);
        a = nextGroup;
    }
}

void ReleaseAllGroups(AcidEmitterGroup *g)
{
    while (g->FirstGroup != nullptr) ReleaseActiveGroup(g, g->FirstGroup);
}

// The header and records of a record chunk, null when the header does not fit.
AcidChunkHeader *RecordHeader(bChunk *chunk, uint32_t recordSize, uint32_t *fits)
{
    uint8_t *data = chunk->GetData();
    uint8_t *aligned = (uint8_t *)(((uintptr_t)data + 15) & ~(uintptr_t)15);
    const uint32_t skip = (uint32_t)(aligned - data);
    // The first test keeps the unsigned subtraction from wrapping. What follows the header is
    // divided by the record size, so a cut-off record at the end is not counted.
    if (skip > chunk->GetSize() || chunk->GetSize() - skip < sizeof(AcidChunkHeader)) return nullptr;
    *fits = (chunk->GetSize() - skip - (uint32_t)sizeof(AcidChunkHeader)) / recordSize;
    return (AcidChunkHeader *)aligned;
}

// The records a chunk's header names, cut (with a report) to the records the chunk holds.
uint32_t CheckedCount(AcidChunkHeader *h, uint32_t fits, const char *what)
{
    if (h->NumRecords <= fits) return h->NumRecords;
    ePackReport("particle %s: the chunk names %u records and holds %u; only those are read", what,
                h->NumRecords, fits);
    return fits;
}

void LoadData(bChunk *chunk)
{
    uint32_t fits = 0;
    AcidChunkHeader *h = RecordHeader(chunk, sizeof(AcidEmitterData), &fits);
    if (h == nullptr || h->Version != ACID_EMITTER_DATA_VERSION) return;
    const uint32_t count = CheckedCount(h, fits, "definitions");
    AcidEmitterData *records = (AcidEmitterData *)(h + 1);
    for (uint32_t i = 0; i < count; i++)
    {
        AcidEmitterData *d = &records[i];
        d->Next = nullptr;
        // The records are linked where they lie in the chunk, so the chunk's memory must stay
        // until UnloadData has taken them out.
        d->Prev = sLastData;
        if (sLastData != nullptr) sLastData->Next = d; else sFirstData = d;
        sLastData = d;
        TextureInfo *t = eFindTextureInfo(d->TextureHash);
        // A texture outside the system arena counts as not found, and Render skips groups whose
        // definition has no texture.
        d->Texture = t != nullptr && bSystemArenaContains(t) ? t : nullptr;
    }
}

void UnloadData(bChunk *chunk)
{
    uint32_t fits = 0;
    AcidChunkHeader *h = RecordHeader(chunk, sizeof(AcidEmitterData), &fits);
    if (h == nullptr || h->Version != ACID_EMITTER_DATA_VERSION) return;
    const uint32_t count = h->NumRecords <= fits ? h->NumRecords : fits;
    AcidEmitterData *records = (AcidEmitterData *)(h + 1);
    for (uint32_t i = 0; i < count; i++)
    {
        AcidEmitterData *d = &records[i];
        AcidEmitterData *next = d->Next.Get(), *prev = d->Prev.Get();
        if (prev != nullptr) prev->Next = next; else if (sFirstData == d) sFirstData = next;
        if (next != nullptr) next->Prev = prev; else if (sLastData == d) sLastData = prev;
        d->Next = nullptr;
        d->Prev = nullptr;
        // Emitters that used it keep none and go idle: their particles go with the data.
        for (AcidEmitterGroup *g : {&sWorldGroup, &sRenderGroup})
        {
            for (AcidActiveGroup *a = g->FirstGroup; a != nullptr;)
            {
                AcidActiveGroup *nextGroup = a->Next;
                if (a->Data == d) ReleaseActiveGroup(g, a);
                a = nextGroup;
            }
            for (AcidEmitter *e = g->Active.First; e != nullptr;)
            {
                AcidEmitter *nextEmitter = e->Next.Get();
                if (e->Data.Get() == d)
                {
                    e->Data = nullptr;
                    Unlink(&g->Active, e);
                    e->State = ACID_IDLE;
                    Append(&g->Idle, e);
                }
                e = nextEmitter;
            }
        }
    }
}

void LoadEmitters(bChunk *chunk)
{
    uint32_t fits = 0;
    AcidChunkHeader *h = RecordHeader(chunk, sizeof(AcidEmitter), &fits);
    if (h == nullptr || h->Version != ACID_EMITTERS_VERSION) return;
    const uint32_t count = CheckedCount(h, fits, "emitters");
    AcidEmitter *records = (AcidEmitter *)(h + 1);
    for (uint32_t i = 0; i < count; i++)
    {
        AcidEmitter *e = &records[i];
        // An emitter whose key matches no definition keeps none (never the file's word) and goes idle.
        e->Data = AcidFindEmitterData(e->KeyOrObject);
        e->ActiveGroup = nullptr;
        e->ColourCurve = nullptr;
        e->Name[63] = 0;
        // The definition has to be set by now, because AddEmitter uses it to choose between the
        // active and the idle list.
        sWorldGroup.AddEmitter(e);
    }
    h->Loaded = 1;
}

void UnloadEmitters(bChunk *chunk)
{
    uint32_t fits = 0;
    AcidChunkHeader *h = RecordHeader(chunk, sizeof(AcidEmitter), &fits);
    // Loaded is set once the emitters are in the world group, so a chunk that was refused or
    // already unloaded is left alone.
    if (h == nullptr || h->Version != ACID_EMITTERS_VERSION || h->Loaded == 0) return;
    const uint32_t count = h->NumRecords <= fits ? h->NumRecords : fits;
    AcidEmitter *records = (AcidEmitter *)(h + 1);
    for (uint32_t i = 0; i < count; i++) sWorldGroup.RemoveEmitter(&records[i]);
    h->Loaded = 0;
}

} // namespace

// One xorshift step. Each of the three shifts can be undone, so a nonzero state does not turn into
// 0; a state of 0 stays 0, which is why SeedEmitter avoids it.
uint32_t AcidRandomStep(uint32_t *state)
{
    uint32_t s = *state;
    s ^= s << 17;
    s ^= s >> 13;
    s ^= s << 5;
    *state = s;
    return s;
}

float AcidRandomUniform(uint32_t *state, float x)
{
    const uint32_t s = AcidRandomStep(state);
    // The low 31 bits become a fraction of x. The largest values round up in the conversion to
    // float, so x itself can come out; a start frame equal to the frame count is wrapped by the
    // masks in Render.
    return (float)(s & 0x7FFFFFFFu) * (1.0f / 2147483648.0f) * x;
}

float AcidVary(float base, float fraction, float u)
{
    // For a positive base and fraction the variance only lowers the base: 10 with fraction 0.4
    // gives 6 at u = 0, 8 at 0.5 and 10 at 1.
    return base - base * fraction + u * base * fraction;
}

void AcidQuadShapeFactors(int shape, float *width, float *height)
{
    *width = shape == 2 ? 0.5f : 1.0f;
    *height = shape == 1 ? 0.5f : 1.0f;
}

void AcidEvaluateCurve(const float curve[4][4], float t, float out[4])
{
    // The rows hold the cubic, square, linear and constant factors, so t = 0 gives the last row
    // and t = 1 the sum of the four.
    const float t2 = t * t, t3 = t2 * t;
    for (int c = 0; c < 4; c++) out[c] = t3 * curve[0][c] + t2 * curve[1][c] + t * curve[2][c] + curve[3][c];
}

AcidEmitterGroup *AcidGetWorldGroup()
{
    ReadyGroups();
    return &sWorldGroup;
}

AcidEmitterGroup *AcidGetRenderGroup()
{
    ReadyGroups();
    return &sRenderGroup;
}

void AcidResetGroups()
{
    ReadyGroups();
    for (AcidEmitterGroup *g : {&sWorldGroup, &sRenderGroup})
    {
        if (sActiveGroupPool != nullptr) ReleaseAllGroups(g);
        g->GlobalRandom = kGlobalSeed;
        g->ParticlesDrawn = 0;
    }
}

void AcidEmitterGroup::AddEmitter(AcidEmitter *e)
{
    ReadyGroups();
    SeedEmitter(this, e);
    AcidEmitterData *d = e->Data.Get();
    // An emitter without a definition, or in another state, goes to the idle list, which Update
    // does not walk. An emitter that is off keeps that state.
    if (d != nullptr && (e->State == ACID_WAITING || e->State == ACID_EMITTING))
    {
        e->StateTimer = StateTime(e, d, e->State);
        e->TimeToNext = 0.0f;
        Append(&Active, e);
    }
    else
    {
        if (e->State != ACID_OFF) e->State = ACID_IDLE;
        Append(&Idle, e);
    }
    NumEmitters++;
}

void AcidEmitterGroup::RemoveEmitter(AcidEmitter *e)
{
    // The lists are searched by address before anything is changed, so an emitter of another group
    // is left untouched. AcidDeleteEmitterList relies on this when it tries both groups.
    if (Contains(Active, e))
        Unlink(&Active, e);
    else if (Contains(Idle, e))
        Unlink(&Idle, e);
    else
        return;
    // Its particles go with it.
    for (AcidActiveGroup *a = FirstGroup; a != nullptr;)
    {
        AcidActiveGroup *next = a->Next;
        if (a->Emitter == e) ReleaseActiveGroup(this, a);
        a = next;
    }
    e->ActiveGroup = nullptr;
    NumEmitters--;
}

// Spawns the particles due in dt seconds. A negative dt is a burst: it emits for -dt seconds
// whatever the emitter's state and leaves no wait behind, while a positive one needs the emitting
// state.
void AcidEmitterGroup::UpdateEmitter(AcidEmitter *e, float dt, const void *source)
{
    AcidEmitterData *d = e->Data.Get();
    if (d == nullptr) return;
    SeedEmitter(this, e);
    const bVector3 position(e->Matrix.v3.x, e->Matrix.v3.y, e->Matrix.v3.z);
    if (CameraDistanceSquared(this, position) >= d->ActivationRange * d->ActivationRange) return;
    if (e->State != ACID_EMITTING && dt >= 0.0f) return;
    float budget = dt < 0.0f ? -dt : dt;
    // Emission ends with the state: with 0.01 s left on the timer, a step of 0.016 s spawns for
    // 0.01 s. A timer of 0 sets no limit.
    if (dt >= 0.0f && e->StateTimer != 0.0f && e->StateTimer < budget) budget = e->StateTimer;
    if (!(e->TimeToNext < budget))
    {
        // Nothing due in this step: the wait runs down.
        e->TimeToNext = dt < 0.0f ? 0.0f : e->TimeToNext - budget;
        return;
    }

    AcidActiveGroup *group = e->ActiveGroup.Get();
    // A change of source starts a new active group, and the old one lives on until its particles
    // run out.
    if (group == nullptr || group->Emitter != e || group->Source != source)
    {
        group = sActiveGroupPool != nullptr ? (AcidActiveGroup *)SlotPool::Malloc(sActiveGroupPool) : nullptr;
        // TimeToNext is unchanged here, so the spawn is tried again on the next step.
        if (group == nullptr) return;
        std::memset(group, 0, sizeof(*group));
        group->Data = d;
        group->Emitter = e;
        group->Source = source;
        LinkGroup(this, group);
        e->ActiveGroup = group;
    }

    uint32_t s = e->RandomState;
    // When particles are not stored the loop still runs, so the random draws and the spawn timing
    // go on as if they were.
    const bool store = e->Suppress == 0 && (TheRenderOptions.ParticleSystemEnable != 0 || d->AlwaysSpawn != 0);
    const int frames = (1 << d->Log2Columns) * (1 << d->Log2Rows);
    const int shape = d->QuadShape <= 3 ? d->QuadShape : 0;
    const int list = d->BlendList != 0 ? 1 : 0;
    const float half = d->Spread * 0.5f;
    // The time to the next spawn, taken from budget as it is reached. With 0.01 to wait, a budget
    // of 0.06 and a steady 50 particles a second, spawns fall due at 0.01, 0.03 and 0.05, and 0.02
    // - 0.01 = 0.01 is carried over.
    float a = e->TimeToNext;
    // A rate so high that its interval is 0 would spawn for ever: one step makes at most as many
    // particles as the largest pool holds, and the rest of its time is dropped.
    int made = 0;
    while (a <= budget)
    {
        if (made++ >= ACID_MAX_SPAWN_PER_STEP)
        {
            a = budget;
            break;
        }
        budget -= a;
        bVector3 direction;
        if (d->DirectionMode == 0)
        {
            direction = bVector3(e->Matrix.v2.x, e->Matrix.v2.y, e->Matrix.v2.z);
            direction = RotateX(direction, Uniform(&s, -half, half));
            direction = RotateY(direction, Uniform(&s, -half, half));
            direction = RotateZ(direction, Uniform(&s, -half, half));
        }
        else
        {
            // A heading round the emitter's z axis, tilted out of its xy plane.
            const float heading = Uniform(&s, -180.0f, 180.0f) * 0.017453292f;
            const float tilt = Uniform(&s, -half, half);
            const bVector3 local = RotateY(bVector3(std::cos(heading), std::sin(heading), 0.0f), tilt);
            bMulMatrixDirection(&direction, e->Matrix, local);
        }
        bVector3 local;
        for (int i = 0; i < 3; i++)
            local[i] = d->BoxOffset[i] + AcidRandomUniform(&s, 1.0f) * d->BoxSize[i] - d->BoxSize[i] * 0.5f;
        bVector3 at;
        bMulMatrixVector3(&at, e->Matrix, local);
        const int frame = d->RandomStartFrame != 0 ? (int)AcidRandomUniform(&s, (float)frames) : 0;
        // The draws follow a fixed order from one generator, so adding or moving one changes what
        // the same seed produces from there on.
        const float life = Varied(&s, d->Life, d->LifeVariance);
        const float speed = Varied(&s, d->Speed, d->SpeedVariance);
        float wind = 0.0f;
        if (d->Inheritance != 0.0f)
        {
            wind = bClamp(Varied(&s, d->Inheritance, d->InheritanceVariance), 0.0f, 1.0f);
            if (d->CarriedByWind == 0)
            {
                // Part of the emitter's velocity bends the direction once, at birth; the length is
                // divided out again, so the particle's speed stays as drawn.
                const bVector3 v = direction * speed + bVector3(e->Velocity[0], e->Velocity[1], e->Velocity[2]) * wind;
                const float length = bLength(v);
                direction = length > 0.0f ? v * (1.0f / length) : direction;
            }
        }
        const float degrees = Uniform(&s, -d->RotationRange * 0.5f, d->RotationRange * 0.5f);
        // A full turn is 65536 units: 90 degrees is 16384 and -90 wraps to 49152. Bit 0 is kept
        // free because it holds the sense of the spin, which Render reads.
        uint16_t rotation = (uint16_t)((int32_t)(degrees * (65536.0f / 360.0f)) & 0xFFFE);
        if (d->RandomSpin != 0 && AcidRandomUniform(&s, 2.0f) >= 1.0f) rotation |= 1;

        if (store)
        {
            AcidParticle *p = sParticlePool != nullptr ? (AcidParticle *)SlotPool::Malloc(sParticlePool) : nullptr;
            if (p != nullptr)
            {
                p->Life = LifeUnits(life);
                p->Rotation = rotation;
                p->Speed = (uint16_t)bClamp(speed * 128.0f, 0.0f, 65535.0f);
                p->Wind = (uint8_t)(wind * 255.0f);
                p->BlendShape = (uint8_t)((d->BlendList & 0x0F) | shape << 4);
                p->Position[0] = at.x;
                p->Position[1] = at.y;
                p->Position[2] = at.z;
                for (int i = 0; i < 3; i++) p->Direction[i] = DirectionByte(direction[i]);
                p->Frame = (uint8_t)frame;
                AppendParticle(&group->Lists[list], p);
                group->Counts[list]++;
            }
        }
        const float rate = Varied(&s, d->Rate, d->RateVariance);
        // A rate of 0 or less spawns at 0.1 s intervals instead of dividing by it; other intervals
        // are held to 240 s at most.
        a = rate <= 0.0f ? 0.1f : bClamp(1.0f / rate, 0.0f, 240.0f);
    }
    e->RandomState = s;
    if (group->Lists[0].First == nullptr && group->Lists[1].First == nullptr) ReleaseActiveGroup(this, group);
    e->TimeToNext = dt < 0.0f ? 0.0f : a - budget;
}

void AcidEmitterGroup::Update(float dt)
{
    ReadyGroups();
    RefreshCameras(this);
    for (AcidEmitter *e = Active.First; e != nullptr;)
    {
        AcidEmitter *next = e->Next.Get();
        // While its section is inactive an emitter keeps its timers as they are and picks up from
        // there later. With a section id of 0 it is not tied to a section.
        if (e->SectionId != 0 && !gEffectLinks.IsSectionActive(e->SectionId))
        {
            e = next;
            continue;
        }
        if (e->State == ACID_EMITTING) UpdateEmitter(e, dt, nullptr);
        if (e->State != ACID_WAITING && e->State != ACID_EMITTING) break;
        if (e->StateTimer != 0.0f)
        {
            e->StateTimer -= dt;
            if (e->StateTimer <= 0.0f)
            {
                // The overshoot is carried into the next state: 0.01 left and a step of 0.016
                // leave -0.006, so a next time of 2 s starts at 1.994.
                const float remainder = e->StateTimer;
                e->State = e->State == ACID_WAITING ? ACID_EMITTING : ACID_WAITING;
                const float next = StateTime(e, e->Data.Get(), e->State);
                e->StateTimer = next != 0.0f ? next + remainder : 0.0f;
                e->TimeToNext = 0.0f;
            }
        }
        e = next;
    }
    // Runs after the spawns, so a new particle already ages and moves by this step's dt.
    if (sActiveGroupPool != nullptr && sParticlePool != nullptr) MoveParticles(this, dt);
}

int AcidEmitterGroup::CountParticles() const
{
    int n = 0;
    for (const AcidActiveGroup *a = FirstGroup; a != nullptr; a = a->Next) n += a->Counts[0] + a->Counts[1];
    return n;
}

// Whether the class rules let a group of a source be drawn in the view.
static bool ClassAllows(uint32_t drawClass, const void *source, int view)
{
    const bool followed = source != nullptr && gEffectLinks.IsFollowedCar(source, view);
    switch (drawClass)
    {
    case 1:
    case 5:
    case 6: return !(followed && gEffectLinks.IsCameraInside(view));
    case 9:
    case 11:
    case 26: return !followed || view == 3;
    case 10: return view != 3 && !followed;
    default: return true;
    }
}

void AcidEmitterGroup::Render(eView *view)
{
    if (view == nullptr || view->GetCamera() == nullptr) return;
    const int v = (int)view->ViewIndex;
    // The count adds up over the views of a frame, so view 1 has to be rendered first.
    if (v == 1) ParticlesDrawn = 0;
    if (FirstGroup == nullptr) return;
    const Camera *camera = view->GetCamera();
    const bVector3 forward = camera->direction.Vec3();
    for (int l = 0; l < 2; l++)
    {
        if (l == 0) eParticleBegin(view);
        for (AcidActiveGroup *a = FirstGroup; a != nullptr; a = a->Next)
        {
            if (a->Lists[l].First == nullptr) continue;
            if (FilterBySource && a->Source != FilterSource) continue;
            if (a->Source != nullptr &&
                (!gEffectLinks.IsObjectVisibleInView(a->Source, v) || !ClassAllows(a->Data->DrawClass, a->Source, v)))
                continue;
            const AcidEmitterData *d = a->Data;
            TextureInfo *texture = d->Texture.Get();
            if (texture == nullptr) continue;
            const float(*colourCurve)[4] = d->ColourCurve;
            if (a->Emitter != nullptr && a->Emitter->ColourCurve.Get() != nullptr)
                colourCurve = (const float(*)[4])a->Emitter->ColourCurve.Get();
            const float largest = d->MaxScreenSize <= 0.0f || d->MaxScreenSize >= 512.0f ? 512.0f : d->MaxScreenSize;
            const int columns = 1 << d->Log2Columns, rows = 1 << d->Log2Rows;
            for (AcidParticle *p = a->Lists[l].First; p != nullptr; p = p->Next.Get())
            {
                // Runs from birth toward 1 at the end of life. Variance shortens a life but not
                // this scale: with a definition of 2 s, a particle given 1.5 s starts at t = 0.25.
                const float t = d->Life > 0.0f ? 1.0f - (float)p->Life / 1024.0f / d->Life : 1.0f;
                float colour[4], size[4];
                AcidEvaluateCurve(colourCurve, t, colour);
                AcidEvaluateCurve(d->SizeCurve, t, size);
                for (float &c : colour) c = bClamp(c, 0.0f, 255.0f);
                const bVector3 at(p->Position[0], p->Position[1], p->Position[2]);
                const float z = bDot(at - camera->position.Vec3(), forward);
                float s = size[0];
                // Limits the projected size: with a projection scale of 500 and a limit of 512,
                // size 4 at depth 2 would cover 1000, so it is cut to 2 / 500 * 512 = 2.048.
                // Points at or behind the camera plane are not limited.
                if (z > 0.0f && s / z * view->ProjectionScale > largest) s = z / view->ProjectionScale * largest;
                // Frames run along the rows: with 4 columns, frame 5 is column 1 of row 1, and its
                // rectangle starts at a quarter of the width.
                const int column = p->Frame & (columns - 1);
                const int row = (p->Frame >> d->Log2Columns) & (rows - 1);
                eQuadSource q;
                eInitQuadSource(&q);
                q.Centre = at;
                for (int c = 0; c < 4; c++) q.Colour[c] = colour[c];
                q.Rect[0] = (float)column / (float)columns;
                q.Rect[1] = (float)row / (float)rows;
                q.Rect[2] = (float)(column + 1) / (float)columns;
                q.Rect[3] = (float)(row + 1) / (float)rows;
                q.Texture = texture;
                float wf = 1.0f, hf = 1.0f;
                AcidQuadShapeFactors(p->BlendShape >> 4, &wf, &hf);
                // The second value of the size curve is a turn in the same 1/65536 units as the
                // rotation, and bit 0 picks its direction.
                const float angle = ((p->Rotation & 1) != 0 ? -1.0f : 1.0f) * size[1];
                const float turn = ((float)p->Rotation + angle) * (6.2831853f / 65536.0f);
                if (l == 0)
                {
                    q.Sizes[0] = s * wf * 0.5f;
                    q.Sizes[1] = s * hf * 0.5f;
                    eParticleQuad(q, a->Counts[0]);
                }
                else
                {
                    // A quad in the plane its blend bits choose, turned by its rotation.
                    const float C = std::cos(turn), S = std::sin(turn);
                    bVector3 ax, bx;
                    // Values 1, 2 and 3 give planes fixed in the world, xy, xz and yz; 0, as from
                    // a blend value of 4, faces the camera.
                    switch (p->BlendShape & 0x03)
                    {
                    case 1: ax = bVector3(C, S, 0); bx = bVector3(-S, C, 0); break;
                    case 2: ax = bVector3(C, 0, -S); bx = bVector3(S, 0, C); break;
                    case 3: ax = bVector3(0, C, S); bx = bVector3(0, -S, C); break;
                    default:
                    {
                        const bVector3 right(camera->matrix(0, 0), camera->matrix(1, 0), camera->matrix(2, 0));
                        const bVector3 up(camera->matrix(0, 1), camera->matrix(1, 1), camera->matrix(2, 1));
                        ax = right * C + up * S;
                        bx = up * C - right * S;
                    }
                    }
                    q.AxisA = ax * (s * wf * 0.5f);
                    q.AxisB = bx * (s * hf * 0.5f);
                    eSpriteBegin(texture, eIdentityMatrix, 1, v);
                    eQuadBatchWriteQuad(q);
                    eSpriteEnd();
                }
                ParticlesDrawn++;
            }
            if (l == 0) eParticleEnd();
        }
    }
    eParticleFinish();
}

void InitParticlePools()
{
    ReadyGroups();
    if (sActiveGroupPool == nullptr)
    {
        sActiveGroupPool = bNewSlotPool((int)sizeof(AcidActiveGroup), 400, "AcidActiveGroupSlotPool", 0);
        // Without expansion the pools keep their 400 and 250 slots, and callers have to handle a
        // null slot and clear what they get.
        if (sActiveGroupPool != nullptr) sActiveGroupPool->ClearFlag(SLOTPOOL_FLAG_AUTO_EXPAND | SLOTPOOL_FLAG_ZERO_ALLOCATED);
    }
    if (sEmitterPool == nullptr)
    {
        sEmitterPool = bNewSlotPool((int)sizeof(AcidEmitter), 250, "AcidEmitterSlotPool", 0);
        if (sEmitterPool != nullptr) sEmitterPool->ClearFlag(SLOTPOOL_FLAG_AUTO_EXPAND | SLOTPOOL_FLAG_ZERO_ALLOCATED);
    }
}

void InitAcidParticlePool()
{
    // A pool left from an earlier load is replaced: its size may differ.
    ReleaseAcidParticlePool();
    const bool small = AcidParticleSmallPoolQuery != nullptr && AcidParticleSmallPoolQuery();
    // The slot size is a literal, so an AcidParticle must fit into 32 bytes.
    sParticlePool = bNewSlotPool(32, small ? 300 : 1000, "AcidParticleSlotPool", 0);
    if (sParticlePool != nullptr) sParticlePool->ClearFlag(SLOTPOOL_FLAG_AUTO_EXPAND | SLOTPOOL_FLAG_ZERO_ALLOCATED);
}

void ReleaseAcidParticlePool()
{
    if (sParticlePool == nullptr) return;
    // The particles go with the pool: no group may keep one.
    if (sActiveGroupPool != nullptr)
    {
        ReadyGroups();
        ReleaseAllGroups(&sWorldGroup);
        ReleaseAllGroups(&sRenderGroup);
    }
    bDeleteSlotPool(sParticlePool);
    sParticlePool = nullptr;
}

// Walks a particle container (and the containers in it) calling the handler for every record
// chunk of one id.
static void ForEachRecordChunk(bChunk *container, uint32_t id, void (*handler)(bChunk *))
{
    for (bChunk *c = container->GetFirstChunk(); c < container->GetLastChunk(); c = c->GetNext())
    {
        // A chunk that claims to reach past its container ends the walk, so its handler does not
        // read beyond the data.
        if (c->GetData() + c->GetSize() > (uint8_t *)container->GetLastChunk()) return;
        if (c->GetID() == BCHUNK_ACID_PARTICLE_GROUP)
            ForEachRecordChunk(c, id, handler);
        else if (c->GetID() == id)
            handler(c);
    }
}

// The definitions load before the emitters that name them, and go after them.
int LoadAcidEmitterChunk(bChunk *chunk)
{
    ReadyGroups();
    const uint32_t id = chunk->GetID();
    if (id == BCHUNK_ACID_PARTICLES || id == BCHUNK_ACID_PARTICLE_GROUP)
    {
        // Two separate walks make this order hold whatever the order in the file, and LoadEmitters
        // can then look its definitions up by key.
        ForEachRecordChunk(chunk, BCHUNK_ACID_EMITTER_DATA, LoadData);
        ForEachRecordChunk(chunk, BCHUNK_ACID_EMITTERS, LoadEmitters);
        return 1;
    }
    if (id == BCHUNK_ACID_EMITTER_DATA) LoadData(chunk);
    else if (id == BCHUNK_ACID_EMITTERS) LoadEmitters(chunk);
    else return 0;
    return 1;
}

int UnloadAcidEmitterChunk(bChunk *chunk)
{
    ReadyGroups();
    const uint32_t id = chunk->GetID();
    if (id == BCHUNK_ACID_PARTICLES || id == BCHUNK_ACID_PARTICLE_GROUP)
    {
        ForEachRecordChunk(chunk, BCHUNK_ACID_EMITTERS, UnloadEmitters);
        ForEachRecordChunk(chunk, BCHUNK_ACID_EMITTER_DATA, UnloadData);
        return 1;
    }
    if (id == BCHUNK_ACID_EMITTER_DATA) UnloadData(chunk);
    else if (id == BCHUNK_ACID_EMITTERS) UnloadEmitters(chunk);
    else return 0;
    return 1;
}

AcidEmitterData *AcidFindEmitterData(uint32_t key)
{
    // With a key loaded twice, the definition loaded first is found until it is unloaded.
    for (AcidEmitterData *d = sFirstData; d != nullptr; d = d->Next.Get())
        if (d->Key == key) return d;
    return nullptr;
}

void AcidActiveGroupList::Update(float dt)
{
    AcidGetWorldGroup()->Update(dt);
}

void AcidActiveGroupList::ReleaseAll()
{
    ReadyGroups();
    if (sActiveGroupPool != nullptr) ReleaseAllGroups(&sWorldGroup);
}

int AcidCountGroupEmitters(uint32_t groupKey)
{
    ReadyGroups();
    int n = 0;
    for (AcidEmitter *e = sWorldGroup.Active.First; e != nullptr; e = e->Next.Get())
        if (e->Data.Get() != nullptr && e->Data.Get()->GroupKey == groupKey) n++;
    return n;
}

int AcidCloneEmitters(uint32_t groupKey, const bMatrix4 &transform, bPList *list)
{
    ReadyGroups();
    if (sEmitterPool == nullptr || list == nullptr) return 0;
    // The templates first: clones join the same active list and must not be cloned again.
    AcidEmitter *last = sWorldGroup.Active.Last;
    int placed = 0;
    for (AcidEmitter *e = sWorldGroup.Active.First; e != nullptr; e = e == last ? nullptr : e->Next.Get())
    {
        const AcidEmitterData *d = e->Data.Get();
        if (d == nullptr || d->GroupKey != groupKey) continue;
        AcidEmitter *clone = (AcidEmitter *)SlotPool::Malloc(sEmitterPool);
        if (clone == nullptr)
        {
            ePackReport("particle emitters: no room for another clone of group %08x", groupKey);
            break;
        }
        // Leaves the random state at 0, so AddEmitter gives the clone a seed of its own, and
        // leaves a closing zero after the 63 bytes of name copied next.
        std::memset(clone, 0, sizeof(*clone));
        std::memcpy(clone->Name, e->Name, 63);
        clone->NameHash = bStringHash(clone->Name);
        clone->Data = e->Data.Get();
        // Placed at the transform: the template's own placement is relative to its owner.
        bMulMatrix(&clone->Matrix, e->Matrix, transform);
        sWorldGroup.AddEmitter(clone);
        // A clone that the caller's list does not hold could not be deleted later, so it is taken
        // back.
        if (list->AddTail(clone) == nullptr)
        {
            sWorldGroup.RemoveEmitter(clone);
            SlotPool::Free(sEmitterPool, clone);
            break;
        }
        sLiveClones++;
        placed++;
    }
    return placed;
}

int AcidSpawnEmitterList(bPList *list, const bVector3 &position, const bVector3 &velocity, float strength)
{
    if (list == nullptr) return 0;
    int started = 0;
    for (bPNode *n = list->GetHead(); n != list->EndOfList(); n = n->GetNext())
    {
        AcidEmitter *e = (AcidEmitter *)n->Object;
        if (e == nullptr || e->Data.Get() == nullptr) continue;
        e->Matrix.v3 = bVector4(position.x, position.y, position.z, 1.0f);
        e->Velocity[0] = velocity.x;
        e->Velocity[1] = velocity.y;
        e->Velocity[2] = velocity.z;
        // The strength goes in as dt: -0.11 at a steady 50 particles a second with no wait gives a
        // burst of 6 at once, while a positive value acts on emitting ones alone. The range test
        // uses the cameras of the last world update, so before the first one no emitter with an
        // ordinary range spawns.
        sWorldGroup.UpdateEmitter(e, strength, nullptr);
        started++;
    }
    return started;
}

void AcidDeleteEmitterList(bPList *list)
{
    if (list == nullptr) return;
    for (bPNode *n = list->GetHead(); n != list->EndOfList(); n = n->GetNext())
    {
        AcidEmitter *e = (AcidEmitter *)n->Object;
        if (e == nullptr) continue;
        // Both groups are tried because the list does not say which one holds the emitter, and it
        // must be unlinked before its slot is freed. The list's emitters have to come from the
        // emitter pool.
        sWorldGroup.RemoveEmitter(e);
        sRenderGroup.RemoveEmitter(e);
        SlotPool::Free(sEmitterPool, e);
        sLiveClones--;
    }
    list->Clear();
}

int AcidCountLiveClones() { return sLiveClones; }

void AcidDetachEmittersFromObject(const void *object)
{
    // Without a source the particles finish their lives, but MoveParticles no longer asks for the
    // object's velocity and Render skips the per-object tests, so these groups do not refer to the
    // object afterwards.
    for (AcidEmitterGroup *g : {&sWorldGroup, &sRenderGroup})
        for (AcidActiveGroup *a = g->FirstGroup; a != nullptr; a = a->Next)
            if (a->Source == object) a->Source = nullptr;
}

void eRebindEmitterTextures(TexturePack *, bool)
{
    // Texture records can change when packs load or unload, so each definition is looked up again
    // by its hash, and one whose texture has gone gets null and is not drawn.
    for (AcidEmitterData *d = sFirstData; d != nullptr; d = d->Next.Get())
    {
        TextureInfo *t = eFindTextureInfo(d->TextureHash);
        d->Texture = t != nullptr && bSystemArenaContains(t) ? t : nullptr;
    }
}
