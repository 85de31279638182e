#include "physics/collision/tests/CollisionTestSupport.h"

#include "world/SurfaceType.h"

using namespace collisiontest;

namespace
{

struct Recorded
{
    float Distance2D = 10.0f;
    float Distance3D = 10.0f;
    int SoundUpdates = 0;
    std::vector<float> Rumbles;
    bool Drag = false;
};

Recorded sSeen;

// A body that is only its kind: a prop or a wall stand-in for the reactions.
class KindBody : public StaticCollisionBody
{
  public:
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
        ClearSurfaceEffectRequests();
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
        A->SetVelocity(bVector3(10, 1, 0));
        B->SetVelocity(bVector3(-10, -1, 0));
        Pair = new CollisionBodyWitness(A->CollisionBodyOf, B->CollisionBodyOf);
        Pair->CreateCollision(&Point);
    }
    void TearDown() override
    {
        for (KindBody *b : Kinds)
            delete b;
        CollisionTest::TearDown();
    }
    Collision *Hit() { return Pair->TheCollision; }
    float KickOf(TestCar *car, const bVector3 &impulse)
    {
        const float before = car->Mover->Rigid->momentum.z;
        Hit()->AddImpulse(Point, impulse, 0.0f);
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
    EXPECT_EQ(CountSurfaceEffectRequests(), 1);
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
    // Impact 12 on cars (10..15) and a slide of 3 (2..4): both effects.
    const Case cases[] = {{10, 10, 2, 2}, {60, 10, 0, 0}, {40, 120, 2, 0}};
    for (const Case &c : cases)
    {
        sSeen.Distance2D = c.Distance2D;
        sSeen.Distance3D = c.Distance3D;
        sSeen.SoundUpdates = 0;
        ClearSurfaceEffectRequests();
        Hit()->AddImpulse(Point, bVector3(-12, 0, 0), 3.0f);
        EXPECT_EQ(CountSurfaceEffectRequests(), c.Effects) << c.Distance2D;
        EXPECT_EQ(sSeen.SoundUpdates, c.Sounds) << c.Distance2D;
    }
    sSeen.Distance2D = 10;
    ClearSurfaceEffectRequests();
    Hit()->AddImpulse(Point, bVector3(-12, 0, 0), 3.0f);
    const SurfaceEffectRequest *impact = GetLastSurfaceEffectRequest();
    ASSERT_NE(impact, nullptr);
    EXPECT_EQ(impact->EffectSlot, 5);
    EXPECT_EQ(impact->Surface, SURFACE_CAR);
    EXPECT_FLOAT_EQ(impact->Intensity, 0.4f);
    // Below the surface's impact bound, only the slide.
    ClearSurfaceEffectRequests();
    Hit()->AddImpulse(Point, bVector3(-5, 0, 0), 3.0f);
    ASSERT_EQ(CountSurfaceEffectRequests(), 1);
    EXPECT_EQ(GetLastSurfaceEffectRequest()->EffectSlot, 6);
    EXPECT_FLOAT_EQ(GetLastSurfaceEffectRequest()->Intensity, 0.5f);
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
    withOther->TheCollision->AddImpulse(Point, bVector3(-2, 0, 0), 0.0f);
    withProp->TheCollision->AddImpulse(Point, bVector3(-2, 0, 0), 0.0f);
    ASSERT_EQ(sSeen.Rumbles.size(), 2u);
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
