// The Acid particle system: the generator and variances, the emitters' on and
// off timers, data keys and clones, spawning (bursts, rates, suppression),
// motion and frame animation worked out by hand, the per-view class rules,
// bad record counts and the world group's repeatability.
#include "render/particles/Particles.h"

#include "base/MemoryPool.h"
#include "base/StringHash.h"
#include "base/bList.h"
#include "base/files/bChunk.h"
#include "render/engine/RenderOptions.h"
#include "render/packs/TextureInfo.h"
#include "render/particles/EffectLinks.h"
#include "render/views/eView.h"
#include "tools/ChunkWriter.h"
#include "tools/EffectDataWriter.h"

#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace
{

// Set by hand and not taken from a texture's name. The records made by Data refer to it, and the
// fixture registers a texture under it only in MakeTexture.
const uint32_t kTextureHash = 0x51A7E001u;

class ParticlesTest : public ::testing::Test
{
protected:
    // Chunks that TearDown still has to unload. A test that unloads one itself must also take it
    // off this list, or it is unloaded twice.
    std::vector<bChunk *> Loaded;
    std::vector<void *> Blocks;
    // Copied when the fixture is constructed, before SetUp switches particles on, so TearDown can
    // put the earlier options back.
    RenderOptions Saved = TheRenderOptions;
    TextureInfo *Texture = nullptr;

    void SetUp() override
    {
        InitParticlePools();
        InitAcidParticlePool();
        AcidResetGroups();
        bMatrix4 identity;
        bIdentity(&identity);
        eGetView(1)->SetCamera(identity, 0x3000);
        eGetView(1)->Active = 1;
        TheRenderOptions.ParticleSystemEnable = 1;
        AcidGetWorldGroup()->Update(0.0f); // the groups learn where the cameras are
    }

    void TearDown() override
    {
        // The order matters: chunks are unloaded and the texture is unregistered while their
        // memory still exists, and the blocks are freed after that.
        for (auto it = Loaded.rbegin(); it != Loaded.rend(); ++it) UnloadAcidEmitterChunk(*it);
        AcidResetGroups();
        ReleaseAcidParticlePool();
        if (Texture != nullptr) eUnregisterRuntimeTexture(kTextureHash);
        for (void *b : Blocks) bFree(b);
        TheRenderOptions = Saved;
        eGetView(1)->Active = 0;
        ResetEffectLinks();
    }

    // The name's hash serves as the group key, and Emitter hashes the same name into DataKey, so a
    // test reaches a record and its emitters from one string. Speed 0 keeps particles where they
    // are born unless a test adds a force.
    static AcidEmitterDataDesc Data(const char *name, float rate = 4.0f)
    {
        AcidEmitterDataDesc d;
        d.Name = name;
        d.GroupKey = bStringHash(name);
        d.Rate = rate;
        d.Life = 2.0f;
        d.Speed = 0.0f;
        d.TextureHash = kTextureHash;
        d.SizeCurve[3][0] = 1.0f;       // size 1 all life
        d.ColourCurve[3][3] = 255.0f;   // opaque
        return d;
    }

    static AcidEmitterDesc Emitter(const char *name, const char *data, uint32_t state)
    {
        AcidEmitterDesc e;
        e.Name = name;
        e.DataKey = bStringHash(data);
        e.State = state;
        return e;
    }

    // Copies the chunk to pool memory, since the writer's bytes go when the function returns, and
    // lists it for TearDown. A return of 1 from the loader does not prove that the records were
    // taken: a definition version it ignores gives 1 as well.
    bChunk *Load(const AcidParticleDataDesc &d)
    {
        ChunkWriter w;
        WriteAcidParticleChunk(w, d);
        void *p = bMalloc((int)w.Bytes().Size(), 0x2000);
        std::memcpy(p, w.Bytes().Data(), w.Bytes().Size());
        Blocks.push_back(p);
        EXPECT_EQ(LoadAcidEmitterChunk((bChunk *)p), 1);
        Loaded.push_back((bChunk *)p);
        return (bChunk *)p;
    }

    // Searches both lists, so an emitter is found whether it is filed as active or idle; null
    // means that no emitter has the name. Clones carry the NameHash of their source, so the tests
    // take a clone from its bPList instead.
    static AcidEmitter *Find(const char *name)
    {
        const uint32_t hash = bStringHash(name);
        AcidEmitterGroup *g = AcidGetWorldGroup();
        for (const AcidEmitterList *list : {&g->Active, &g->Idle})
            for (AcidEmitter *e = list->First; e != nullptr; e = e->Next.Get())
                if (e->NameHash == hash) return e;
        return nullptr;
    }

    // One emitter may own several groups and each group keeps two lists, so the whole chain is
    // walked and both counts are added.
    static int ParticlesOf(const AcidEmitter *e)
    {
        int n = 0;
        for (AcidActiveGroup *a = AcidGetWorldGroup()->FirstGroup; a != nullptr; a = a->Next)
            if (a->Emitter == e) n += a->Counts[0] + a->Counts[1];
        return n;
    }

    static AcidParticle *FirstParticleOf(const AcidEmitter *e)
    {
        for (AcidActiveGroup *a = AcidGetWorldGroup()->FirstGroup; a != nullptr; a = a->Next)
            if (a->Emitter == e) return a->Lists[0].First != nullptr ? a->Lists[0].First : a->Lists[1].First;
        return nullptr;
    }

    void MakeTexture()
    {
        void *texels = bMalloc(64, 0);
        std::memset(texels, 0xFF, 64);
        Blocks.push_back(texels);
        Texture = (TextureInfo *)bMalloc((int)sizeof(TextureInfo), 0);
        Blocks.push_back(Texture);
        Texture->Init("PARTICLE_TEST", texels, 4, 4, TEXTURE_FORMAT_32BIT, nullptr, 0, 0, 0);
        // Init is given a name of its own, so the hash is overwritten afterwards to agree with the
        // key used for registering, the one the particle data carries.
        Texture->NameHash = kTextureHash;
        eRegisterRuntimeTexture(kTextureHash, Texture);
    }
};

} // namespace

// The generator's first steps from the system's seed, worked out by hand.
TEST_F(ParticlesTest, GeneratorAndVariance)
{
    uint32_t s = 0x23985727u;
    EXPECT_EQ(AcidRandomStep(&s), 0x37950B35u);
    EXPECT_EQ(AcidRandomStep(&s), 0x1E3E9D6Du);
    // The seed is put back so that the first step is drawn again: 0x37950B35 / 2^31 is 0.4342359,
    // and times 10 that is the value expected.
    s = 0x23985727u;
    EXPECT_NEAR(AcidRandomUniform(&s, 10.0f), 4.342359f, 1e-5f);
    // base - base x f + u x base x f
    EXPECT_FLOAT_EQ(AcidVary(10.0f, 0.5f, 0.25f), 6.25f);
    // With u from 0 to 1 the result runs from base x (1 - f) up to base, here 5 to 10: a variance
    // lowers a value and never raises it.
    EXPECT_FLOAT_EQ(AcidVary(10.0f, 0.5f, 0.0f), 5.0f);
    EXPECT_FLOAT_EQ(AcidVary(10.0f, 0.5f, 1.0f), 10.0f);
    EXPECT_FLOAT_EQ(AcidVary(4.0f, 0.0f, 0.9f), 4.0f);
}

TEST_F(ParticlesTest, OnAndOffTimesSwitchTheEmitters)
{
    AcidParticleDataDesc d;
    // A time of 0 stands for no switch, not for a switch at once: OnTime 0 with an OffTime keeps
    // the first emitter emitting, and OffTime 0 keeps the second one waiting.
    AcidEmitterDataDesc forever = Data("FOREVER"), never = Data("NEVER"), cycle = Data("CYCLE");
    forever.OnTime = 0.0f;
    forever.OffTime = 2.0f;
    never.OnTime = 1.0f;
    never.OffTime = 0.0f;
    cycle.OnTime = 1.0f;
    cycle.OffTime = 1.0f;
    d.Definitions = {forever, never, cycle};
    d.Emitters = {Emitter("E_FOREVER", "FOREVER", ACID_EMITTING), Emitter("E_NEVER", "NEVER", ACID_WAITING),
                  Emitter("E_CYCLE", "CYCLE", ACID_EMITTING)};
    Load(d);
    AcidEmitter *on = Find("E_FOREVER"), *off = Find("E_NEVER"), *cycling = Find("E_CYCLE");
    ASSERT_NE(on, nullptr);
    ASSERT_NE(off, nullptr);
    ASSERT_NE(cycling, nullptr);
    EXPECT_EQ(cycling->StateTimer, 1.0f);
    int flips = 0;
    uint32_t last = cycling->State;
    // 600 steps of 1/60 s are ten seconds, with one flip a second. Summed float steps can put a
    // flip a frame early or late, hence the margin of one.
    for (int frame = 0; frame < 600; frame++)
    {
        AcidGetWorldGroup()->Update(1.0f / 60.0f);
        EXPECT_EQ(on->State, (uint32_t)ACID_EMITTING);
        EXPECT_EQ(off->State, (uint32_t)ACID_WAITING);
        flips += cycling->State != last;
        last = cycling->State;
    }
    EXPECT_NEAR(flips, 10, 1) << "a second on, a second off";
    EXPECT_GT(ParticlesOf(on), 0);
    EXPECT_EQ(ParticlesOf(off), 0);
}

TEST_F(ParticlesTest, KeysThatMatchNothing)
{
    AcidParticleDataDesc d;
    d.Definitions = {Data("SMOKE")};
    d.Emitters = {Emitter("E_SMOKE", "SMOKE", ACID_EMITTING), Emitter("E_LOST", "NO_SUCH_DATA", ACID_EMITTING)};
    Load(d);
    AcidEmitter *lost = Find("E_LOST");
    ASSERT_NE(lost, nullptr);
    EXPECT_EQ(lost->Data.Get(), nullptr) << "no data, never the file's word";
    // The record asked for ACID_EMITTING; an emitter whose data key finds nothing is made idle
    // instead, and the updates below get no particles from it.
    EXPECT_EQ(lost->State, (uint32_t)ACID_IDLE);
    for (int i = 0; i < 30; i++) AcidGetWorldGroup()->Update(1.0f / 60.0f);
    EXPECT_EQ(ParticlesOf(lost), 0);

    bPList list;
    bMatrix4 at;
    bIdentity(&at);
    at.v3 = bVector4(5, 6, 7, 1);
    const int clones = AcidCountLiveClones();
    EXPECT_EQ(AcidCloneEmitters(bStringHash("NO_SUCH_GROUP"), at, &list), 0);
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(AcidCountGroupEmitters(bStringHash("SMOKE")), 1);
    ASSERT_EQ(AcidCloneEmitters(bStringHash("SMOKE"), at, &list), 1);
    EXPECT_EQ(AcidCountLiveClones(), clones + 1);
    AcidEmitter *clone = (AcidEmitter *)list.GetHead()->Object;
    EXPECT_EQ(clone->Data.Get(), Find("E_SMOKE")->Data.Get());
    EXPECT_EQ(clone->Matrix.v3.x, 5.0f);
    EXPECT_EQ(clone->NameHash, bStringHash("E_SMOKE"));
    // Deletes the clones along with their list entries, as the live count shows, and leaves the
    // source in its group.
    AcidDeleteEmitterList(&list);
    EXPECT_EQ(AcidCountLiveClones(), clones);
    EXPECT_EQ(AcidCountGroupEmitters(bStringHash("SMOKE")), 1);
}

// A terrain effect's list starts where the wheel is: a burst of its clones at that place.
TEST_F(ParticlesTest, ClonedListsBurstWhereTheyAreStarted)
{
    AcidParticleDataDesc d;
    d.Definitions = {Data("DUST", 4.0f)};
    d.Emitters = {Emitter("E_DUST", "DUST", ACID_WAITING)};
    Load(d);
    bPList list;
    bMatrix4 identity;
    bIdentity(&identity);
    ASSERT_EQ(AcidCloneEmitters(bStringHash("DUST"), identity, &list), 1);
    // A negative step asks for a burst: half a second's particles at once, although the emitter is
    // waiting. The clone was made at the origin, and this call moves it to (30, -4, 1).
    EXPECT_EQ(AcidSpawnEmitterList(&list, bVector3(30.0f, -4.0f, 1.0f), bVector3(0, 0, 0), -0.5f), 1);
    AcidEmitter *clone = (AcidEmitter *)list.GetHead()->Object;
    EXPECT_EQ(ParticlesOf(clone), 3) << "half a second at four a second: at 0, 0.25 and 0.5";
    AcidParticle *p = FirstParticleOf(clone);
    ASSERT_NE(p, nullptr);
    EXPECT_FLOAT_EQ(p->Position[0], 30.0f);
    EXPECT_FLOAT_EQ(p->Position[1], -4.0f);
    EXPECT_EQ(AcidSpawnEmitterList(nullptr, bVector3(0, 0, 0), bVector3(0, 0, 0), -1.0f), 0);
    AcidDeleteEmitterList(&list);
    // The source emitter was waiting and made nothing, so an empty group chain shows that the
    // clone's particles were removed.
    EXPECT_EQ(AcidGetWorldGroup()->FirstGroup, nullptr) << "the clone's particles went with it";
}

TEST_F(ParticlesTest, BurstsSpawnWhileWaiting)
{
    AcidParticleDataDesc d;
    AcidEmitterDataDesc data = Data("BURST", 4.0f);
    // Five seconds of waiting outlast the 0.5 s step below, so that step cannot switch the emitter
    // on and blur the check.
    data.OffTime = 5.0f;
    data.OnTime = 1.0f;
    d.Definitions = {data};
    d.Emitters = {Emitter("E_BURST", "BURST", ACID_WAITING)};
    Load(d);
    AcidEmitter *e = Find("E_BURST");
    ASSERT_NE(e, nullptr);
    AcidGetWorldGroup()->UpdateEmitter(e, 0.5f, nullptr);
    EXPECT_EQ(ParticlesOf(e), 0) << "a waiting emitter makes nothing in a normal step";
    // Half a second at four a second: at 0, 0.25 and 0.5.
    AcidGetWorldGroup()->UpdateEmitter(e, -0.5f, nullptr);
    EXPECT_EQ(ParticlesOf(e), 3);
    EXPECT_EQ(e->TimeToNext, 0.0f);
}

TEST_F(ParticlesTest, SlowAndStoppedRates)
{
    // The interval is 1 / rate: 20 gives 0.05 and 0.01 gives 100. Rates of 0 and below use 0.1,
    // and 0.001 would give 1000 but is held to 240.
    const struct
    {
        float Rate, Next;
    } kCases[] = {{0.0f, 0.1f}, {-3.0f, 0.1f}, {0.01f, 100.0f}, {0.001f, 240.0f}, {20.0f, 0.05f}};
    for (const auto &c : kCases)
    {
        AcidParticleDataDesc d;
        d.Definitions = {Data("RATE", c.Rate)};
        d.Emitters = {Emitter("E_RATE", "RATE", ACID_EMITTING)};
        Load(d);
        AcidEmitter *e = Find("E_RATE");
        ASSERT_NE(e, nullptr);
        AcidGetWorldGroup()->UpdateEmitter(e, 0.01f, nullptr);
        // A fresh emitter spawns at once and then waits. The step's 0.01 s is already taken off
        // the timer, so a rate of 20 leaves 0.04.
        EXPECT_EQ(ParticlesOf(e), 1) << c.Rate;
        EXPECT_NEAR(e->TimeToNext, c.Next - 0.01f, 1e-4f) << c.Rate;
        // Each round reuses the emitter name, so the old one has to go before Find looks for the
        // next.
        UnloadAcidEmitterChunk(Loaded.back());
        Loaded.pop_back();
    }
}

// A rate whose interval rounds to 0 would spawn for ever: a step stops at a pool's worth.
TEST_F(ParticlesTest, AnEndlessRateStopsAtAPoolsWorth)
{
    AcidParticleDataDesc d;
    d.Definitions = {Data("FLOOD", 1e30f)};
    d.Emitters = {Emitter("E_FLOOD", "FLOOD", ACID_EMITTING)};
    Load(d);
    AcidEmitter *e = Find("E_FLOOD");
    ASSERT_NE(e, nullptr);
    AcidGetWorldGroup()->UpdateEmitter(e, 1.0f / 60.0f, nullptr);
    EXPECT_EQ(ParticlesOf(e), 1000);
    EXPECT_EQ(e->TimeToNext, 0.0f);
    // No particle is free any more, so the end of the burst must not depend on getting one.
    AcidGetWorldGroup()->UpdateEmitter(e, -5.0f, nullptr);
    EXPECT_EQ(ParticlesOf(e), 1000) << "the pool is full; the burst ends all the same";
}

TEST_F(ParticlesTest, ASuppressedEmitterDrawsItsNumbersAndAddsNothing)
{
    AcidParticleDataDesc d;
    AcidEmitterDataDesc data = Data("PUFF", 30.0f);
    data.OnTime = 0.5f;
    data.OnTimeVariance = 0.5f;
    data.OffTime = 0.25f;
    data.OffTimeVariance = 0.5f;
    data.LifeVariance = 0.5f;
    d.Definitions = {data};
    d.Emitters = {Emitter("E_FREE", "PUFF", ACID_EMITTING), Emitter("E_HUSHED", "PUFF", ACID_EMITTING)};
    Load(d);
    AcidEmitter *free = Find("E_FREE"), *hushed = Find("E_HUSHED");
    ASSERT_NE(free, nullptr);
    ASSERT_NE(hushed, nullptr);
    // With the same random state and timer, a later difference can come only from Suppress. The
    // variances make switches and particle lives draw numbers, so a suppressed emitter that
    // skipped its draws would fall out of step at its first particle.
    hushed->RandomState = free->RandomState;
    hushed->StateTimer = free->StateTimer;
    hushed->Suppress = 1;
    for (int frame = 0; frame < 120; frame++)
    {
        AcidGetWorldGroup()->Update(1.0f / 60.0f);
        ASSERT_EQ(hushed->RandomState, free->RandomState) << frame;
        ASSERT_EQ(hushed->State, free->State) << frame;
        ASSERT_EQ(hushed->StateTimer, free->StateTimer) << frame;
    }
    EXPECT_GT(ParticlesOf(free), 0);
    EXPECT_EQ(ParticlesOf(hushed), 0);
}

// Gravity 10 and no drag for half a second: v.z = -5, the particle falls 2.5 (v then moves it).
TEST_F(ParticlesTest, MotionAndFramesByHand)
{
    AcidParticleDataDesc d;
    // A rate of 0 means 0.1 s between particles, so the bursts of 0.05 s below make exactly one
    // particle for each emitter.
    AcidEmitterDataDesc fall = Data("FALL", 0.0f), still = Data("STILL", 0.0f), anim = Data("ANIM", 0.0f);
    fall.Gravity = 10.0f;
    // The settings are powers of two: 2 and 1 make a sheet of 4 x 2 = 8 frames, numbered 0 to 7.
    still.Log2Columns = anim.Log2Columns = 2;
    still.Log2Rows = anim.Log2Rows = 1;
    still.RandomStartFrame = 1;
    anim.FramesPerSecond = 8;
    d.Definitions = {fall, still, anim};
    d.Emitters = {Emitter("E_FALL", "FALL", ACID_WAITING), Emitter("E_STILL", "STILL", ACID_WAITING),
                  Emitter("E_ANIM", "ANIM", ACID_WAITING)};
    d.Emitters[0].Matrix.v3 = bVector4(0, 0, 10, 1);
    Load(d);
    AcidEmitter *e = Find("E_FALL"), *s = Find("E_STILL"), *a = Find("E_ANIM");
    for (AcidEmitter *x : {e, s, a}) AcidGetWorldGroup()->UpdateEmitter(x, -0.05f, nullptr);
    AcidParticle *p = FirstParticleOf(e), *ps = FirstParticleOf(s), *pa = FirstParticleOf(a);
    ASSERT_NE(p, nullptr);
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(pa, nullptr);
    // Life counts 1024 to the second: 2 s is 2048, and the half second below takes off 512.
    EXPECT_EQ(p->Life, 2048);
    EXPECT_FLOAT_EQ(p->Position[2], 10.0f);
    const uint8_t startFrame = ps->Frame;
    EXPECT_LT(startFrame, 8);
    EXPECT_EQ(pa->Frame, 0);
    AcidGetWorldGroup()->Update(0.5f);
    EXPECT_FLOAT_EQ(p->Position[2], 7.5f);
    EXPECT_EQ(p->Speed, 640) << "5 units a second, x 128";
    // The direction is kept in whole numbers, with 127 standing for a full unit, so straight down
    // is -127.
    EXPECT_EQ(p->Direction[2], -127);
    EXPECT_EQ(p->Life, 2048 - 512);
    EXPECT_EQ(ps->Frame, startFrame) << "no animation at 0 frames a second";
    // Eight frames a second for half a second: four frames on.
    EXPECT_EQ(pa->Frame, 4);
}

TEST_F(ParticlesTest, LongLivesAndUnknownShapes)
{
    AcidParticleDataDesc d;
    AcidEmitterDataDesc data = Data("LONG", 0.0f);
    data.Life = 40.0f;
    data.QuadShape = 3;
    d.Definitions = {data};
    d.Emitters = {Emitter("E_LONG", "LONG", ACID_WAITING)};
    Load(d);
    AcidEmitter *e = Find("E_LONG");
    AcidGetWorldGroup()->UpdateEmitter(e, -0.05f, nullptr);
    AcidParticle *p = FirstParticleOf(e);
    ASSERT_NE(p, nullptr);
    // 40 x 1024 = 40960 is more than a signed 16-bit number holds and would wrap to -24576, so the
    // life is held at 32767, just under 32 s.
    EXPECT_EQ(p->Life, 32767) << "40 s keeps the longest life, never wraps";
    EXPECT_EQ(p->BlendShape >> 4, 3);
    // Shape 1 halves the height and shape 2 the width. Numbers without a rule of their own, such
    // as 3 and 7, give a full square.
    const struct
    {
        int Shape;
        float Width, Height;
    } kShapes[] = {{0, 1, 1}, {1, 1, 0.5f}, {2, 0.5f, 1}, {3, 1, 1}, {7, 1, 1}};
    for (const auto &c : kShapes)
    {
        float w = 0, h = 0;
        AcidQuadShapeFactors(c.Shape, &w, &h);
        EXPECT_EQ(w, c.Width) << c.Shape;
        EXPECT_EQ(h, c.Height) << c.Shape;
    }
}

TEST_F(ParticlesTest, RecordCountsAreCheckedAgainstTheChunk)
{
    AcidParticleDataDesc d;
    d.Definitions = {Data("COUNTED")};
    d.Emitters = {Emitter("E_COUNTED", "COUNTED", ACID_EMITTING)};
    // The chunk claims 40 definitions and 9 emitters but carries one of each, so the loader has to
    // limit both counts to what is there.
    d.DefinitionCountOverride = 40;
    d.EmitterCountOverride = 9;
    const uint32_t before = AcidGetWorldGroup()->NumEmitters;
    Load(d);
    EXPECT_NE(AcidFindEmitterData(bStringHash("COUNTED")), nullptr);
    EXPECT_EQ(AcidGetWorldGroup()->NumEmitters, before + 1);
    AcidParticleDataDesc other = d;
    other.Definitions = {Data("OTHER_VERSION")};
    other.Emitters.clear();
    // The copy brought the false counts along; -1 puts the real ones back, so the version is the
    // one thing left to refuse.
    other.DefinitionCountOverride = -1;
    other.EmitterCountOverride = -1;
    other.DefinitionVersion = 3;
    Load(other);
    EXPECT_EQ(AcidFindEmitterData(bStringHash("OTHER_VERSION")), nullptr) << "another version is ignored";
}

// A source object's particles in each view under the class rules, the followed car being the source.
TEST_F(ParticlesTest, TheClassTableDecidesPerView)
{
    MakeTexture();
    // Static, because a lambda without captures cannot read an ordinary local. The callback
    // ignores its argument, so the answer is the same for each view.
    static bool sInside;
    gEffectLinks.IsFollowedCar = [](const void *, int view) { return view != 2; };
    gEffectLinks.IsCameraInside = [](int) { return sInside; };
    // Views 1 and 3 follow the source car and view 2 does not. Classes 1 and 6 hide in the
    // following views while the camera is inside; class 10 hides there with the camera outside
    // too; 9 and 26 hide in view 1 alone; class 0 is drawn in all three.
    const struct
    {
        uint32_t Class;
        bool Inside;
        bool View1, View2, View3;
    } kCases[] = {
        {1, true, false, true, false}, {1, false, true, true, true}, {6, true, false, true, false},
        {9, false, false, true, true}, {26, false, false, true, true}, {10, false, false, true, false},
        {0, true, true, true, true},
    };
    int car = 0;
    bMatrix4 identity;
    bIdentity(&identity);
    for (const auto &c : kCases)
    {
        AcidParticleDataDesc d;
        AcidEmitterDataDesc data = Data("CLASSED", 0.0f);
        data.DrawClass = c.Class;
        d.Definitions = {data};
        d.Emitters = {Emitter("E_CLASSED", "CLASSED", ACID_WAITING)};
        Load(d);
        AcidEmitter *e = Find("E_CLASSED");
        AcidGetWorldGroup()->UpdateEmitter(e, -0.05f, &car);
        ASSERT_EQ(ParticlesOf(e), 1);
        sInside = c.Inside;
        const bool expected[3] = {c.View1, c.View2, c.View3};
        for (int v = 1; v <= 3; v++)
        {
            eView *view = eGetView(v);
            // SetUp gives a camera to view 1 alone, so views 2 and 3 may need one before they can
            // render.
            if (view->GetCamera() == nullptr) view->SetCamera(identity, 0x3000);
            AcidGetWorldGroup()->ParticlesDrawn = 0;
            AcidGetWorldGroup()->Render(view);
            EXPECT_EQ(AcidGetWorldGroup()->ParticlesDrawn, expected[v - 1] ? 1 : 0) << "class " << c.Class << " view " << v;
        }
        UnloadAcidEmitterChunk(Loaded.back());
        Loaded.pop_back();
    }
}

// The world group from the same start gives the same particles, bit for bit.
TEST_F(ParticlesTest, TheWorldGroupRepeatsItself)
{
    std::vector<float> runs[2];
    for (std::vector<float> &run : runs)
    {
        // Puts the groups back to their start; without it the second run would go on from where
        // the first one ended and the comparison would fail.
        AcidResetGroups();
        AcidParticleDataDesc d;
        AcidEmitterDataDesc smoke = Data("REPEAT", 40.0f);
        smoke.Speed = 3.0f;
        smoke.SpeedVariance = 0.5f;
        smoke.Spread = 60.0f;
        smoke.Drag = 0.2f;
        smoke.Gravity = -1.0f;
        smoke.BoxSize[0] = smoke.BoxSize[1] = 2.0f;
        smoke.RandomSpin = 1;
        smoke.RotationRange = 90.0f;
        smoke.DirectionMode = 1;
        d.Definitions = {smoke};
        d.Emitters = {Emitter("E_REPEAT", "REPEAT", ACID_EMITTING)};
        Load(d);
        for (int frame = 0; frame < 90; frame++) AcidActiveGroupList::Update(1.0f / 60.0f);
        for (AcidActiveGroup *a = AcidGetWorldGroup()->FirstGroup; a != nullptr; a = a->Next)
            for (AcidParticle *p = a->Lists[0].First; p != nullptr; p = p->Next.Get())
                run.insert(run.end(), {p->Position[0], p->Position[1], p->Position[2], (float)p->Rotation});
        UnloadAcidEmitterChunk(Loaded.back());
        Loaded.pop_back();
    }
    // 90 frames at 40 a second make about 60 particles, and none reaches its life of 2 s within
    // 1.5 s. Each adds four floats. Asking for more than 40 particles keeps two empty runs from
    // passing as equal.
    ASSERT_GT(runs[0].size(), 40u * 4);
    EXPECT_EQ(runs[0], runs[1]);
}
