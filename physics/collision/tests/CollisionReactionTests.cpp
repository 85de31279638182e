/*
 * Feeds impulses into a collision and checks what follows besides the push: the crash and its
 * upward kick, contact effects, sound updates and rumble. The links to the rest of the game are
 * replaced by functions that read distances and the drag flag from sSeen and record their calls
 * there. SetUp resets sSeen, installs these functions and puts two cars nearly head-on with a
 * collision between them. Since the records pile up, a test with several impulses clears them in
 * between.
 */
#include "physics/collision/tests/CollisionTestSupport.h"

#include "base/StringHash.h"
#include "world/surfaces/SurfaceType.h"
#include "world/surfaces/TerrainEffectEmitters.h"
#include "world/WorldLinks.h"

using namespace collisiontest;

namespace
{

// An effect started: the name hash of the effect whose emitters were cloned,
// and the strength they were started with.
struct Effect
{
    uint32_t Name;
    float Strength;
};

struct Recorded
{
    // The distances and Drag are inputs that a test sets; the other fields record what the
    // reactions did. At the default of 10 both effects and sounds are in range.
    float Distance2D = 10.0f;
    float Distance3D = 10.0f;
    int SoundUpdates = 0;
    std::vector<float> Rumbles;
    std::vector<Effect> Effects;
    bool Drag = false;
};

Recorded sSeen;

// The emitter lists of the surfaces' effects stand for their effect names.
void *CloneEmitters(uint32_t name)
{
    return new uint32_t(name);
}

void DeleteEmitterList(void *list)
{
    delete (uint32_t *)list;
}

int SpawnEmitterList(void *list, const bVector3 *, const bVector3 *, float strength)
{
    sSeen.Effects.push_back({*(uint32_t *)list, strength});
    return 1;
}

// A body that is only its kind: a prop or a wall stand-in for the reactions.
class KindBody : public StaticCollisionBody
{
  public:
    // These bodies take no number, so several can exist without using up the number table.
    explicit KindBody(int kind) : StaticCollisionBody(-1, kind) {}
    ~KindBody() override { Detach(); }
    int GetSurface() override { return SURFACE_SOLID_WALL; }
};

} // namespace

class CollisionReactionTest : public CollisionTest
{
  protected:
    void SetUp() override
    {
        CollisionTest::SetUp();
        sSeen = Recorded();
        gWorldRenderLinks.CloneEmitters = CloneEmitters;
        gWorldRenderLinks.DeleteEmitterList = DeleteEmitterList;
        gWorldCarRenderLinks.SpawnEmitterList = SpawnEmitterList;
        CreateTerrainEffectEmitters();
        CollisionLinks &l = gCollisionLinks;
        l.GetDistance2DToNearestPlayer = [](const bVector3 &) { return sSeen.Distance2D; };
        l.GetDistanceToNearestPlayer = [](const bVector3 &) { return sSeen.Distance3D; };
        l.UpdateCollisionSounds = [](Collision *) { sSeen.SoundUpdates++; };
        l.IsRumbleAllowed = []() { return true; };
        l.GetRumblePort = [](Car *) { return 0; };
        l.PlayRumble = [](int, float strength) { sSeen.Rumbles.push_back(strength); };
        gPhysicsLinks.GetRaceSetup = [](PhysicsRaceSetup *out) {
            *out = PhysicsRaceSetup{sSeen.Drag, false, false, false, 0, 0};
        };
        A = NewCar(0, 0, 100, true);
        B = NewCar(4.3f, 0.2f, 100, true);
        A->Player = true;
        B->DriverKind = 2;
        // Normalised, this velocity has an x part of 10 / sqrt(101) = 0.99504. That is the cosine
        // against an impulse along x which the expected kicks contain.
        A->SetVelocity(bVector3(10, 1, 0));
        B->SetVelocity(bVector3(-10, -1, 0));
        Pair = new CollisionBodyWitness(A->CollisionBodyOf, B->CollisionBodyOf);
        Pair->CreateCollision(&Point);
    }
    void TearDown() override
    {
        // Deleting a body also deletes its pairs, so this happens while the cars at their other
        // end still exist.
        for (KindBody *b : Kinds)
            delete b;
        DestroyTerrainEffectEmitters();
        CollisionTest::TearDown();
    }
    Collision *Hit() { return Pair->TheCollision; }
    float KickOf(TestCar *car, const bVector3 &impulse)
    {
        const float before = car->Mover->Rigid->momentum.z;
        Hit()->AddImpulse(Point, impulse, 0.0f);
        // A car scales impulses by the inverse mass cap over its own inverse mass. Dividing by
        // that gives back the kick as it was applied, independent of the car's mass.
        return (car->Mover->Rigid->momentum.z - before) / (CAR_INVERSE_MASS_CAP / car->Mover->Rigid->inverseMass);
    }

    TestCar *A = nullptr, *B = nullptr;
    CollisionBodyWitness *Pair = nullptr;
    const bVector3 Point = bVector3(2.15f, 0.1f, 100);
    std::vector<KindBody *> Kinds;
};

TEST_F(CollisionReactionTest, HeadOnAt35BothCarsCrash)
{
    const float kick = KickOf(A, bVector3(-35, 0, 0));
    EXPECT_EQ(Hit()->Crashed, 1);
    EXPECT_EQ(A->SettleState, 1);
    EXPECT_EQ(B->SettleState, 1);
    // |c| 0.995 x 0.1 x 35 x 1.1, within 4.1 x 1.1.
    EXPECT_NEAR(kick, 0.99503719f * 3.5f * 1.1f, 1e-3f);
    EXPECT_LE(kick, 4.51f);
    // The sideways kick turns A across its motion, in the ground plane.
    EXPECT_NE(A->Mover->Rigid->momentum.y, 1.4f);
}

TEST_F(CollisionReactionTest, DragRacesKickHarder)
{
    sSeen.Drag = true;
    A->Racer = true;
    const float kick = KickOf(A, bVector3(-100, 0, 0));
    // A tenth of 100 would be 10, but this part stops at 4.0, so the kick is 0.99504 x 4.0 x 1.2 =
    // 4.776.
    EXPECT_NEAR(kick, 0.99503719f * 4.0f * 1.2f, 1e-3f);
    EXPECT_LE(kick, 4.92f);
}

TEST_F(CollisionReactionTest, BelowThirtyNoCrash)
{
    const float kick = KickOf(A, bVector3(-29.9f, 0, 0));
    EXPECT_EQ(Hit()->Crashed, 0);
    EXPECT_EQ(A->SettleState, 0);
    EXPECT_FLOAT_EQ(kick, 0.0f);
    // Effects and rumble as usual.
    EXPECT_EQ(sSeen.Effects.size(), 1u);
    // Two cars touch, but only A is a player's car, so there is one rumble.
    EXPECT_EQ(sSeen.Rumbles.size(), 1u);
    EXPECT_FLOAT_EQ(Hit()->ImpulseSumLength, 29.9f);
}

TEST_F(CollisionReactionTest, EffectsAndSoundsByDistanceToThePlayers)
{
    struct Case
    {
        float Distance2D, Distance3D;
        int Effects, Sounds;
    };
    // Impact 12 on cars (10..15): the impact effect; cars name no slide effect.
    const Case cases[] = {{10, 10, 1, 2}, {60, 10, 0, 0}, {40, 120, 1, 0}};
    for (const Case &c : cases)
    {
        sSeen.Distance2D = c.Distance2D;
        sSeen.Distance3D = c.Distance3D;
        sSeen.SoundUpdates = 0;
        sSeen.Effects.clear();
        Hit()->AddImpulse(Point, bVector3(-12, 0, 0), 3.0f);
        EXPECT_EQ((int)sSeen.Effects.size(), c.Effects) << c.Distance2D;
        EXPECT_EQ(sSeen.SoundUpdates, c.Sounds) << c.Distance2D;
    }
    sSeen.Distance2D = 10;
    sSeen.Effects.clear();
    Hit()->AddImpulse(Point, bVector3(-12, 0, 0), 3.0f);
    ASSERT_EQ(sSeen.Effects.size(), 1u);
    EXPECT_EQ(sSeen.Effects[0].Name, bStringHash(GetSurfaceType(SURFACE_CAR)->Effects[5].EffectName));
    // Strength is the place within the effect's range, negated: (12 - 10) / (15 - 10) = 0.4.
    EXPECT_FLOAT_EQ(sSeen.Effects[0].Strength, -0.4f);

    // Against a body of the wall's surface, which outranks the car's: slide
    // (15..50) and impact (10..15); below the impact bound, only the slide.
    KindBody *wall = new KindBody(COLLISION_BODY_VIRGIN_SMOKEABLE);
    Kinds = {wall};
    CollisionBodyWitness *withWall = new CollisionBodyWitness(A->CollisionBodyOf, wall);
    withWall->CreateCollision(&Point);
    const uint32_t scrape = bStringHash(GetSurfaceType(SURFACE_SOLID_WALL)->Effects[6].EffectName);
    sSeen.Effects.clear();
    withWall->TheCollision->AddImpulse(Point, bVector3(-12, 0, 0), 20.0f);
    EXPECT_EQ(sSeen.Effects.size(), 2u);
    sSeen.Effects.clear();
    // An impact of 5 is under the bound of 10, so only the slide at 20 starts an effect, with
    // strength (20 - 15) / (50 - 15) = 5/35.
    withWall->TheCollision->AddImpulse(Point, bVector3(-5, 0, 0), 20.0f);
    ASSERT_EQ(sSeen.Effects.size(), 1u);
    EXPECT_EQ(sSeen.Effects[0].Name, scrape);
    EXPECT_FLOAT_EQ(sSeen.Effects[0].Strength, -5.0f / 35.0f);
}

TEST_F(CollisionReactionTest, RumbleByMassAndTenfoldForProps)
{
    KindBody *prop = new KindBody(COLLISION_BODY_SMOKEABLE);
    KindBody *other = new KindBody(COLLISION_BODY_VIRGIN_SMOKEABLE);
    Kinds = {prop, other};
    CollisionBodyWitness *withProp = new CollisionBodyWitness(A->CollisionBodyOf, prop);
    CollisionBodyWitness *withOther = new CollisionBodyWitness(A->CollisionBodyOf, other);
    withProp->CreateCollision(&Point);
    withOther->CreateCollision(&Point);
    // The plain body is hit first, so Rumbles[0] is the reference for the prop's tenfold value.
    withOther->TheCollision->AddImpulse(Point, bVector3(-2, 0, 0), 0.0f);
    withProp->TheCollision->AddImpulse(Point, bVector3(-2, 0, 0), 0.0f);
    ASSERT_EQ(sSeen.Rumbles.size(), 2u);
    // Rumble is the impulse times 1.3 over the car's mass: 2 x 1.3 / 1.4 = 1.857, and with mass
    // 2.6 exactly 1.
    EXPECT_NEAR(sSeen.Rumbles[0], 2.0f * 1.3f / 1.4f, 1e-5f);
    EXPECT_NEAR(sSeen.Rumbles[1], 10.0f * sSeen.Rumbles[0], 1e-4f);
    // A car of mass 2.6 rumbles at half strength.
    TuningRecord heavy = *GetTestTuning();
    heavy.Body.Mass = 2.6f;
    A->Body.tuning = &heavy;
    sSeen.Rumbles.clear();
    withOther->TheCollision->AddImpulse(Point, bVector3(-2, 0, 0), 0.0f);
    ASSERT_EQ(sSeen.Rumbles.size(), 1u);
    EXPECT_NEAR(sSeen.Rumbles[0], 1.0f, 1e-6f);
    A->Body.tuning = GetTestTuning();
    // Only the player's car rumbles; rumble waits while it is not allowed.
    gCollisionLinks.IsRumbleAllowed = []() { return false; };
    sSeen.Rumbles.clear();
    Hit()->AddImpulse(Point, bVector3(-2, 0, 0), 0.0f);
    EXPECT_TRUE(sSeen.Rumbles.empty());
}
