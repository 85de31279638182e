// Collision and scrape sounds: the impact sample by type and strength, the
// budget of five impacts, repeats of one impact, scrapes, the end of a
// contact the physics no longer touches, and the queue limit.
#include "audio/tests/world/WorldTestSetup.h"
#include "audio/world/CollisionSounds.h"
#include "base/WorldTime.h"

#include <cmath>

using namespace audiotest;

namespace
{

struct FakeContact
{
    SndContact C;
};

bool ReadFake(const void *contact, SndContact *out)
{
    *out = static_cast<const FakeContact *>(contact)->C;
    return true;
}

class CollisionSoundTest : public WorldSoundTest
{
  protected:
    void SetUp() override
    {
        WorldSoundTest::SetUp();
        SetSndContactReader(ReadFake);
        MakeStates(SND_KIND_COLLISION, 6);
        CreateSndCollisionManager();
        ASSERT_NE(Collisions(), nullptr);
        Collisions()->Clear();
        gWorldTime.Ticks4000 = 100000;
    }
    void TearDown() override
    {
        DestroySndCollisionManager();
        SetSndContactReader(nullptr);
        WorldSoundTest::TearDown();
    }
    static SndCollisionManager *Collisions() { return GetSndCollisionManager(); }

    // A wall contact at a point (normal along x), seen by the physics now.
    FakeContact &Wall(float x, float y, float impactSpeed, Car *car = nullptr, bool playerCar = false)
    {
        FakeContact &f = Contacts[Used++];
        f.C = SndContact{};
        f.C.Position[0] = x;
        f.C.Position[1] = y;
        f.C.Normal[0] = 1.0f;
        f.C.ImpactSpeed = impactSpeed;
        f.C.LastTick = gWorldTime.Ticks4000;
        f.C.Cars[0] = car;
        f.C.PlayerCar = playerCar ? 1 : 0;
        f.C.WithWall = 1;
        f.C.ImpactFactor = 1.0f;
        return f;
    }
    // The physics reports a contact and its first impulse.
    void Report(FakeContact &f)
    {
        Collisions()->AddContact(&f);
        Collisions()->UpdateContact(&f);
    }
    void Frame(float dt = 0.016f)
    {
        gWorldTime.Ticks4000 += (int32_t)(dt * 4000.0f);
        Collisions()->Update(dt);
        KeepInstancesPlaying();
    }
    int Playing() const
    {
        int n = 0;
        for (SndListObject *o = GetSndCollisionManager()->Live; o != nullptr; o = o->LiveNext)
            n += o->Playing;
        return n;
    }
    SndListObject *ObjectOf(const FakeContact &f) const { return GetSndCollisionManager()->FindLive(&f); }

    FakeContact Contacts[40];
    int Used = 0;
};

} // namespace

TEST_F(CollisionSoundTest, WorldImpactSamplesFollowTypeAndStrength)
{
    EXPECT_EQ(SndStrengthBucket(127), 19);
    EXPECT_FLOAT_EQ(SndBucketWeight(19), 0.9806f);
    struct Case
    {
        int Type, Strength, Base, Variants;
    } cases[] = {
        {4, 127, 50, 4},  // level floor(4 x 0.9806) = 3: 38 + 12
        {5, 127, 66, 4},
        {3, 127, 90, 4},
        {2, 127, 76, 2},
        {6, 127, 76, 2},
        {4, 0, 38, 4},    // bucket 0, weight 0, level 0
        {4, 64, 46, 4},   // bucket 10, weight 0.7472: level 2
        {7, 127, 38, 1},  // a type without a family: sample 38
    };
    for (const Case &c : cases)
    {
        SndListObjectWorld o;
        const int first = o.ChooseImpactSample(c.Type, c.Strength);
        ASSERT_GE(first, c.Base) << c.Type << "/" << c.Strength;
        ASSERT_LT(first, c.Base + c.Variants) << c.Type << "/" << c.Strength;
        // The variants rotate through the family.
        for (int k = 1; k <= c.Variants; k++)
            EXPECT_EQ(o.ChooseImpactSample(c.Type, c.Strength), c.Base + (first - c.Base + k) % c.Variants);
    }
}

TEST_F(CollisionSoundTest, ImpactStrengthScalesWithTheContactType)
{
    // A head-on wall hit (type 4) reaches full strength at 3 x 20; a side scrape (type 5) at 3 x 8.
    Player->Body.wheelsOnGround = 4;
    struct Case
    {
        float Heading[2];
        float Speed;
        int Type, Strength;
    } cases[] = {
        {{1.0f, 0.0f}, 60.0f, 4, 127},
        {{1.0f, 0.0f}, 30.0f, 4, 63},
        {{0.0f, 1.0f}, 12.0f, 5, 63},
        {{0.0f, 1.0f}, 100.0f, 5, 127},
    };
    for (const Case &c : cases)
    {
        Player->Body.matrix.v0 = bVector4(c.Heading[0], c.Heading[1], 0.0f, 0.0f);
        FakeContact &f = Wall(5.0f, 0.0f, c.Speed, Player);
        Report(f);
        SndListObject *o = ObjectOf(f);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->Type, c.Type);
        EXPECT_EQ(o->Strength, c.Strength);
        Collisions()->RemoveContact(&f);
    }
}

TEST_F(CollisionSoundTest, FourRequestsWhileOneImpactPlaysAllPlay)
{
    Report(Wall(0.0f, 0.0f, 30.0f));
    Frame();
    ASSERT_EQ(gSndCollisionStats.ImpactsPlaying, 1);
    for (int i = 1; i <= 4; i++)
        Report(Wall(10.0f * i, 0.0f, 30.0f));
    Frame();
    EXPECT_EQ(Playing(), 5);
    EXPECT_EQ(gSndCollisionStats.ImpactsPlaying, 5);
}

TEST_F(CollisionSoundTest, TheBudgetKeepsFiveAndLetsOnlyMoreImportantRequestsIn)
{
    // Five far impacts without a player's car play.
    FakeContact *far[5];
    for (int i = 0; i < 5; i++)
    {
        far[i] = &Wall(100.0f + 10.0f * i, 0.0f, 30.0f);
        Report(*far[i]);
    }
    Frame();
    ASSERT_EQ(Playing(), 5);
    // Two requests with a player's car and one nearer without displace the three farthest.
    FakeContact &p1 = Wall(3.0f, 0.0f, 30.0f, nullptr, true);
    FakeContact &p2 = Wall(4.0f, 0.0f, 30.0f, nullptr, true);
    FakeContact &near = Wall(5.0f, 1.0f, 30.0f);
    FakeContact &farther = Wall(500.0f, 0.0f, 30.0f);
    for (FakeContact *f : {&farther, &near, &p1, &p2})
        Report(*f);
    Frame();
    EXPECT_EQ(Playing(), 5);
    EXPECT_EQ(gSndCollisionStats.ImpactsPlaying, Playing());
    EXPECT_EQ(ObjectOf(p1)->Playing, 1);
    EXPECT_EQ(ObjectOf(p2)->Playing, 1);
    EXPECT_EQ(ObjectOf(near)->Playing, 1);
    EXPECT_EQ(ObjectOf(farther)->PlayedOnce, 0);
    EXPECT_EQ(ObjectOf(*far[0])->Playing, 1);
    EXPECT_EQ(ObjectOf(*far[1])->Playing, 1);
    EXPECT_EQ(ObjectOf(*far[4])->Playing, 0);

    // Now five impacts with a player's car play: a request without one never displaces them.
    FakeContact &p3 = Wall(6.0f, 2.0f, 30.0f, nullptr, true);
    FakeContact &p4 = Wall(7.0f, 3.0f, 30.0f, nullptr, true);
    FakeContact &p5 = Wall(8.0f, 4.0f, 30.0f, nullptr, true);
    for (FakeContact *f : {&p3, &p4, &p5})
        Report(*f);
    Frame();
    FakeContact &nearest = Wall(0.5f, 0.0f, 30.0f);
    Report(nearest);
    Frame();
    EXPECT_EQ(ObjectOf(nearest)->PlayedOnce, 0);
    EXPECT_EQ(Playing(), 5);
    for (FakeContact *f : {&p1, &p2, &p3, &p4, &p5})
        EXPECT_EQ(ObjectOf(*f)->Playing, 1);
}

TEST_F(CollisionSoundTest, TheSameWallHitTwiceInOnePlacePlaysOnce)
{
    Player->Body.matrix.v0 = bVector4(1.0f, 0.0f, 0.0f, 0.0f);
    FakeContact &first = Wall(5.0f, 0.0f, 30.0f, Player);
    Report(first);
    Frame();
    ASSERT_EQ(ObjectOf(first)->Playing, 1);
    Collisions()->RemoveContact(&first);
    struct Case
    {
        float Y;
        float NormalScale;
        bool Plays;
    } cases[] = {
        {0.5f, 1.0f, false},   // within 1 unit, the same normal
        {0.5f, 1.02f, false},  // nearly the same normal
        {1.5f, 1.0f, true},    // farther than 1 unit
        {0.5f, 1.2f, true},    // a much harder normal
    };
    for (const Case &c : cases)
    {
        FakeContact &again = Wall(5.0f, c.Y, 30.0f, Player);
        again.C.Normal[0] = c.NormalScale;
        Report(again);
        Frame();
        EXPECT_EQ(ObjectOf(again) != nullptr && ObjectOf(again)->PlayedOnce == 1, c.Plays) << c.Y << " " << c.NormalScale;
        Collisions()->RemoveContact(&again);
        Frame();
        // Each case is heard against the first impact.
        Collisions()->PreviousPosition[1] = 0.0f;
        Collisions()->PreviousNormal[0] = 1.0f;
    }
}

TEST_F(CollisionSoundTest, ScrapesAreForWorldContactsOnlyAndFadeAfterTheContactGoesQuiet)
{
    FakeContact &cars = Wall(2.0f, 0.0f, 10.0f);
    cars.C.CarToCar = 1;
    cars.C.WithWall = 0;
    cars.C.SlideSpeed = 20.0f;
    FakeContact &wall = Wall(8.0f, 0.0f, 10.0f);
    wall.C.SlideSpeed = 20.0f;
    for (FakeContact *f : {&cars, &wall})
    {
        Report(*f);
        Collisions()->PollContact(f);
    }
    Frame();
    EXPECT_EQ(CreatedOf("FX_Scrape").size(), 1u) << "the car-on-car contact makes no scrape";
    SndListObject *o = ObjectOf(wall);
    ASSERT_NE(o, nullptr);
    ASSERT_EQ(o->Scraping, 1);
    EXPECT_EQ(o->ScrapeLevel, 63);  // 20 of 40

    // The physics keeps the contact fresh, then stops touching it.
    for (int i = 0; i < 10; i++)
    {
        wall.C.LastTick = cars.C.LastTick = gWorldTime.Ticks4000;
        Frame(0.05f);
    }
    const int32_t lastTouch = wall.C.LastTick;
    while (o->Finished == 0)
    {
        o->ScrapeVolume = 20000;
        Frame(0.05f);
    }
    const float quiet = (float)(gWorldTime.Ticks4000 - lastTouch) / 4000.0f;
    EXPECT_GE(quiet, 0.3f);
    EXPECT_LT(quiet, 0.35f);
    // The scrape fades out over 0.1 s (half way after 0.05 s), then its voice goes.
    ASSERT_EQ(o->Fading, 1);
    EXPECT_NEAR(o->ScrapeVolume, 10000, 1);
    EXPECT_EQ(o->Scraping, 1);
    EXPECT_EQ(gSndCollisionStats.LiveScrapes, 1);
    o->ScrapeVolume = 20000;
    Frame(0.06f);
    EXPECT_EQ(gSndCollisionStats.LiveScrapes, 0);
}

TEST_F(CollisionSoundTest, WithTenQueuedANewContactIsIgnored)
{
    for (int i = 0; i < 10; i++)
        Report(Wall(10.0f * i, 0.0f, 30.0f));
    EXPECT_EQ(Collisions()->PlayListSize, 10);
    FakeContact &late = Wall(1.0f, 1.0f, 30.0f);
    Report(late);
    EXPECT_EQ(ObjectOf(late), nullptr);
    Frame();
    EXPECT_EQ(Playing(), 5) << "no more than five play";
    EXPECT_EQ(gSndCollisionStats.ImpactsPlaying, 5);
}

// An impact whose stitched sound cannot be made finishes at once: it counts
// as no playing impact and gives its collision state back, so the next
// requests all play.
TEST_F(CollisionSoundTest, AnImpactWhoseSoundCannotBeMadeFinishesAtOnce)
{
    GetStitchRegistry()->Clear();
    FakeContact *silent[5];
    for (int i = 0; i < 5; i++)
    {
        silent[i] = &Wall(100.0f + 10.0f * i, 0.0f, 30.0f);
        Report(*silent[i]);
    }
    Frame();
    EXPECT_EQ(Playing(), 0);
    EXPECT_EQ(gSndCollisionStats.ImpactsPlaying, 0);
    for (FakeContact *f : silent)
    {
        const SndListObject *o = ObjectOf(*f);
        EXPECT_TRUE(o == nullptr || (o->Finished == 1 && o->Playing == 0)) << f->C.Position[0];
    }
    Frame();
    LoadStitches();
    for (int i = 0; i < 5; i++)
        Report(Wall(10.0f * i, 20.0f, 30.0f));
    Frame();
    EXPECT_EQ(Playing(), 5) << "the impacts without a sound hold no collision state";
    EXPECT_EQ(gSndCollisionStats.ImpactsPlaying, 5);
}

// A race's begin forgets every contact heard before it (the load, an earlier
// start): no list object is left and the next impact plays.
TEST_F(CollisionSoundTest, ARacesBeginForgetsTheContactsHeardBeforeIt)
{
    for (int i = 0; i < 5; i++)
        Report(Wall(10.0f * i, 0.0f, 30.0f));
    Frame();
    ASSERT_EQ(Playing(), 5);
    TheAudioManager->StartRace();
    EXPECT_EQ(Collisions()->Live, nullptr);
    EXPECT_EQ(gSndCollisionStats.ImpactsPlaying, 0);
    FakeContact &next = Wall(0.0f, 50.0f, 30.0f);
    Report(next);
    Frame();
    ASSERT_NE(ObjectOf(next), nullptr);
    EXPECT_EQ(ObjectOf(next)->Playing, 1);
}
