// The stunt and race moments and the drift scoring of a racer's car: chains
// disarmed by a crash, spins, overtakes, the drift's speeds, levels, crashes
// and nearby traffic.
#include "race/tests/RaceTestSupport.h"

#include "base/SnapshotStream.h"
#include "base/bAngle.h"
#include "base/files/bChunk.h"
#include "physics/collision/CarCollisionBody.h"
#include "physics/collision/CollisionBodyWitness.h"
#include "race/style/DriftManager.h"
#include "race/style/MiscStyleManager.h"
#include "race/rules/Race.h"
#include "race/rules/RaceParameters.h"
#include "race/rules/RacingCar.h"
#include "race/style/StyleMoment.h"
#include "race/style/StylePointAccumulator.h"
#include "tools/ChunkWriter.h"
#include "tools/DemoStyleData.h"

#include <cstring>
#include <vector>

namespace racetest
{
namespace
{

// A racer on the flat track with the demo's moment table loaded, its
// accumulator and its moment watcher.
class StyleManagerTest : public RaceTest
{
  protected:
    // Chunk points into this buffer and the loaded table is used from here until TearDown unloads
    // it. The writer that produced the bytes is local to Make and gone by then. The alignment
    // suits the chunk headers read in place.
    alignas(16) uint8_t Table[4096];
    bChunk *Chunk = nullptr;
    Car *TheCar = nullptr;
    // Held by value and wired up by hand in Make, so a test needs no race to have a racer.
    RacingCar Racer;

    void SetUp() override
    {
        RaceTest::SetUp();
        // The parameters are global and Make changes them, so each test starts from the defaults.
        TheRaceParameters.SetDefaults();
    }
    void TearDown() override
    {
        // Taken apart in the reverse of the order in Make: the accumulator and managers use
        // moments of the pool, and the pool was built from the loaded table. The base fixture,
        // which owns the world and the car, comes last. Chunk stays null in a test that never
        // called Make.
        Racer.ReleaseOwned();
        DeleteStyleMomentPool();
        if (Chunk != nullptr) UnloadStyleMomentChunk(Chunk);
        RaceTest::TearDown();
    }
    void Make(bool drift)
    {
        // Has to precede the creation of the pool, whose race kind is derived from this flag.
        TheRaceParameters.DriftTypeRace = drift ? 1 : 0;
        ChunkWriter w;
        WriteStyleMomentChunk(w, GetDemoStyleMoments(), 39);
        std::memcpy(Table, w.Bytes().Data(), w.Bytes().Size());
        Chunk = (bChunk *)Table;
        // Steps over any chunks ahead of the moment table. The loop has no other end, so the
        // written data must contain that chunk.
        while (Chunk->GetID() != BCHUNK_STYLE_MOMENTS)
            Chunk = Chunk->GetNext();
        LoadStyleMomentChunk(Chunk);
        CreateStyleMomentPool(GetStyleRaceKindBit(TheRaceParameters), 2);
        TheCar = AddCar(1, DRIVER_KIND_HUMAN, 0.0f, 0.0f, CONTROLLER_KIND_NULL);
        Racer.TheCar = TheCar;
        // Car and racer point at each other: the managers reach the car through the racer, and
        // code that starts from the car finds the racer here.
        TheCar->Racing = &Racer;
        // The accumulator takes its moments from the pool, so it can only be made now, and the
        // managers after it, as they score through it.
        Racer.StyleAccumulator = new StylePointAccumulator(TheCar->CarId);
        Racer.MiscStyle = new MiscStyleManager(&Racer);
        if (drift) Racer.Drift = new DriftManager(&Racer);
    }
    // Slot 0, the drift, is there only after Make(true); outside drift races the lookup gives
    // null.
    StyleMoment *Moment(int slot) { return Racer.StyleAccumulator->GetMoment(slot); }
    // Spins the car on its wheels through the given headings (in whole
    // ticks), one update each, from a fresh spin; true when the spin completed.
    bool SpinsThrough(const std::vector<uint16_t> &headings)
    {
        // Both the watcher's progress and the moment's state are cleared, so a half-finished or
        // completed spin from the previous call cannot count.
        Racer.MiscStyle->SpinPhase = 0;
        Moment(22)->Reset();
        TheCar->Body.wheelsOnGround = 4;
        // Turning about the vertical axis at 3 radians a second, with all four wheels down, as for
        // a spin on the ground.
        TheCar->Body.angularVelocity = bVector3(0.0f, 0.0f, 3.0f);
        for (uint16_t heading : headings)
        {
            TheCar->Body.heading = heading;
            Racer.MiscStyle->Update(1.0f / 60.0f);
        }
        return Moment(22)->State == STYLE_STATE_COMPLETED;
    }
};

TEST_F(StyleManagerTest, ACrashDisarmsTheNextSplitAndLapOnly)
{
    Make(false);
    MiscStyleManager *m = Racer.MiscStyle;
    m->DisarmChains();  // as a collision above 10 m/s does
    // In round 0 the crossing finds the chain disarmed, banks nothing and arms it again; in round
    // 1 the same crossing scores. The flags are up for one update only, like a real crossing.
    for (int round = 0; round < 2; round++)
    {
        Racer.NewCheckpoint = 1;
        Racer.LapCompleted = 1;
        m->Update(1.0f / 60.0f);
        Racer.NewCheckpoint = 0;
        Racer.LapCompleted = 0;
        m->Update(1.0f / 60.0f);
        EXPECT_EQ(Moment(18)->Banked > 0.0f, round == 1) << "split, round " << round;
        EXPECT_EQ(Moment(19)->Banked > 0.0f, round == 1) << "lap, round " << round;
    }
}

TEST_F(StyleManagerTest, TwoHalfTurnsOnTheWheelsMakeASpin)
{
    Make(false);
    for (float turn : {169.0f, 171.0f})
    {
        std::vector<uint16_t> ticks;
        float heading = 0.0f;
        for (int step = 0; step < 5; step++)
        {
            // Degrees become ticks, rounded to the nearest. For 171 the headings are 0, 0, 171,
            // 342 and 153, where 153 is 513 - 360; 171 degrees comes to 31130 ticks.
            ticks.push_back((uint16_t)(heading / 0.0054931640625f + 0.5f));
            heading += step == 0 ? 0.0f : turn;
            // Keeps the value within one turn, since a larger one would not fit the 16-bit
            // heading.
            if (heading >= 360.0f) heading -= 360.0f;
        }
        EXPECT_EQ(SpinsThrough(ticks), turn >= 170.0f) << turn;
    }
}

// The heading turns in whole ticks (360/65536 degrees): 30948 ticks is the
// first step of at least 170 degrees, 30947 falls just short.
TEST_F(StyleManagerTest, ASpinNeedsTwoHeadingStepsOfAtLeast170Degrees)
{
    Make(false);
    for (int step : {30947, 30948})
    {
        const uint16_t one = (uint16_t)step;
        // Twice 30948 is 61896, which still fits in 16 bits, so neither heading wraps. The second
        // heading is given twice below, adding an update without any turn.
        const uint16_t two = (uint16_t)(2 * step);
        EXPECT_EQ(SpinsThrough({0, one, two, two}), step == 30948) << step;
    }
}

// A watched pass scores once the pair is apart again, and nothing when the
// pair holds a collision by then.
TEST_F(StyleManagerTest, ANearMissThatEndsInContactScoresNothing)
{
    Make(false);
    Car *other = AddCar(2, DRIVER_KIND_RACER, 2.0f, 3.0f, CONTROLLER_KIND_NULL);
    ASSERT_NE(TheCar->CarBody, nullptr);
    ASSERT_NE(other->CarBody, nullptr);
    MiscStyleManager *m = Racer.MiscStyle;
    TheCar->Body.speed = 40.0f;
    for (bool contact : {true, false})
    {
        Moment(21)->Reset();
        // The banked points are cleared separately from the state, so points from one round cannot
        // pass for those of the other.
        Moment(21)->Banked = 0.0f;
        CollisionBodyWitness *pair = new CollisionBodyWitness(TheCar->CarBody, other->CarBody);
        ASSERT_NE(pair, nullptr);
        pair->Distance = 2.0f;  // apart again
        const bVector3 point(1.0f, 1.5f, 0.5f);
        if (contact) pair->CreateCollision(&point);
        ASSERT_EQ(pair->TheCollision != nullptr, contact);
        m->NearMissPair = pair;
        // The bodies are taken from the pair itself, so their order agrees with the pair's
        // whichever way round it holds them.
        m->NearMissBodies[0] = pair->BodyA;
        m->NearMissBodies[1] = pair->BodyB;
        m->NearMissKind = 0;
        // Phase 1 is a pass being watched. Setting it by hand skips the approach and tests only
        // how the watch ends.
        m->NearMissPhase = 1;
        for (int frame = 0; frame < 3; frame++)
            m->Update(1.0f / 60.0f);
        EXPECT_EQ(Moment(21)->Banked > 0.0f, !contact) << contact;
        // The watch has to be over in both rounds, with or without points, before the pair is
        // deleted below.
        EXPECT_EQ(m->NearMissPhase, 0);
        delete pair;
    }
}

TEST_F(StyleManagerTest, FromThirdToFirstInOneFrameIsOneOvertakeForFirstPlace)
{
    Make(false);
    Race race;
    // The race is a local, so the global pointer is set by hand here and cleared again at the end,
    // before the race goes out of scope.
    TheRace = &race;
    race.RaceTime = 8000;  // 2 s in
    Racer.Position = 3;
    // The first update lets the watcher note third place; the overtake is the change it sees at
    // the next one.
    Racer.MiscStyle->Update(1.0f / 60.0f);
    Racer.Position = 1;
    Racer.MiscStyle->Update(1.0f / 60.0f);
    // Of the four slots only 32, the one for first place, may complete. Two places gained in one
    // frame must not score a second overtake.
    for (int slot = 29; slot <= 32; slot++)
        EXPECT_EQ(Moment(slot)->State == STYLE_STATE_COMPLETED, slot == 32) << slot;
    TheRace = nullptr;
}

// The powerslide's second value is the bit pattern of the metres travelled,
// taken as an integer without conversion; its best difference is that of
// the patterns (what the online results message carries).
static int32_t FloatBits(float f)
{
    // Copying the bytes keeps the pattern, whereas a cast would turn 123.75 into 123. As a pattern
    // 123.75 is 0x42F78000.
    int32_t bits;
    memcpy(&bits, &f, sizeof(bits));
    return bits;
}

TEST_F(StyleManagerTest, APowerslideCarriesTheBitPatternOfTheMetresTravelled)
{
    Make(false);
    TheCar->Body.velocity = bVector3(20.0f, 0.0f, 0.0f);
    TheCar->Body.speed = 20.0f;
    TheCar->Body.forwardSpeed = 17.0f;
    TheCar->Body.wheelsOnGround = 4;
    // Heading 30 degrees off the direction of travel.
    TheCar->Body.matrix.v0 = bVector4(0.8660254f, 0.5f, 0.0f, 0.0f);
    TheCar->Body.matrix.v1 = bVector4(-0.5f, 0.8660254f, 0.0f, 0.0f);
    // A full turn is 65536 ticks, so 30 degrees is about 5461. The heading and the matrix above
    // describe the same angle and have to be changed together.
    TheCar->Body.heading = (uint16_t)(bATan(20.0f, 0.0f) + 5461);  // 30 degrees
    TheCar->Body.distanceTravelled = 123.75f;
    Racer.MiscStyle->Update(1.0f / 60.0f);
    EXPECT_NE(Moment(34)->State, STYLE_STATE_IDLE);
    EXPECT_EQ(Moment(34)->EndValue, FloatBits(123.75f));

    // Slid on for 30 m and then left.
    const float dt = 1.0f / 60.0f;
    for (int frame = 0; frame < 120; frame++)
    {
        AdvanceWorldClock(dt);
        // 60 frames of 0.5 m make 30 m, from 123.75 to 153.75. After that one wheel leaves the
        // ground, which ends the slide, and the remaining second gives the moment time to be
        // banked.
        if (frame < 60) TheCar->Body.distanceTravelled += 0.5f;
        TheCar->Body.wheelsOnGround = frame < 60 ? 4 : 3;
        Racer.MiscStyle->Update(dt);
        Racer.StyleAccumulator->Update(nullptr, dt);
    }
    EXPECT_GT(Moment(34)->Banked, 0.0f);
    // 0x4319C000 - 0x42F78000 is 2244608, not 30: the patterns are subtracted, not the metres. The
    // number is below 2 to the 24th, so a float holds it exactly.
    EXPECT_FLOAT_EQ(Moment(34)->BestDifference, (float)(FloatBits(153.75f) - FloatBits(123.75f)));
}

TEST_F(StyleManagerTest, ARestoredNearMissWhoseBodiesAreGoneIsDropped)
{
    Make(false);
    MiscStyleManager *m = Racer.MiscStyle;
    // A watch is marked as running without any pair or bodies being set, so reading the snapshot
    // back finds nothing to attach it to.
    m->NearMissPhase = 1;
    m->NearMissKind = 1;
    SnapshotStream s;
    s.Start(SNAPSHOT_WRITE);
    m->DoSnapshot(&s);
    s.Finish();
    ASSERT_FALSE(s.Failed);
    s.Start(SNAPSHOT_READ);
    m->DoSnapshot(&s);
    // A watch that cannot be restored is dropped without failing the stream, so the rest of a
    // snapshot would still be readable.
    EXPECT_FALSE(s.Failed);
    EXPECT_EQ(m->NearMissPhase, 0);
    EXPECT_EQ(m->NearMissPair, nullptr);
}

TEST_F(StyleManagerTest, DriftNeedsMoreThanTheStartSpeedUntilItRuns)
{
    Make(true);
    DriftManager *d = Racer.Drift;
    d->Class = 0;
    // 13.888889 m/s is 50 km/h, the start speed itself. The comparison is strict, so exactly this
    // speed gives no drift, while 13.9 does.
    TheCar->Body.velocity = bVector3(13.888889f, 0.0f, 0.0f);
    TheCar->Body.speed = 13.888889f;
    TheCar->Body.forwardSpeed = 10.0f;
    // Heading 30 degrees off the direction of travel.
    TheCar->Body.matrix.v0 = bVector4(0.8660254f, 0.5f, 0.0f, 0.0f);
    TheCar->Body.matrix.v1 = bVector4(-0.5f, 0.8660254f, 0.0f, 0.0f);
    TheCar->Body.heading = (uint16_t)(bATan(13.888889f, 0.0f) + 5461);
    EXPECT_FLOAT_EQ(d->DriftRate(), 0.0f);
    TheCar->Body.speed = 13.9f;
    EXPECT_GT(d->DriftRate(), 0.0f);
    // Once the drift runs, the lower bound of 40 km/h applies: 11.12 m/s keeps it going although
    // that would not have started it.
    Moment(0)->State = STYLE_STATE_RUNNING;
    TheCar->Body.speed = 11.12f;
    EXPECT_GT(d->DriftRate(), 0.0f);
    TheCar->Body.speed = 11.1f;  // below the running drift's minimum of 11.111111
    EXPECT_FLOAT_EQ(d->DriftRate(), 0.0f);
}

TEST_F(StyleManagerTest, ASlowCarLosesALevelEveryOneAndAHalfSeconds)
{
    Make(true);
    DriftManager *d = Racer.Drift;
    d->Level = 4;
    TheCar->Body.speed = 5.0f;
    int levels[4];
    for (int i = 0; i < 4; i++)
    {
        // The first call takes a level off at once. Each later one comes 1.52 s after the last
        // loss, just past the 1.5 s, which gives 3, 2, 1 and then 1 again, as the level does not
        // fall below 1.
        levels[i] = d->UpdateLevel();
        d->Level = levels[i];
        AdvanceWorldClock(0.76f);
        // The result is not stored, but a loss at 0.76 s would also restart the wait, and the next
        // stored level would then come out too high.
        d->UpdateLevel();  // half way: no change
        AdvanceWorldClock(0.76f);
    }
    EXPECT_EQ(levels[0], 3);
    EXPECT_EQ(levels[1], 2);
    EXPECT_EQ(levels[2], 1);
    EXPECT_EQ(levels[3], 1);
}

TEST_F(StyleManagerTest, AWallHitEndsTheDriftAndARacersTouchDoesNot)
{
    Make(true);
    DriftManager *d = Racer.Drift;
    MiscStyleManager *m = Racer.MiscStyle;
    // Kind 0 is car against car and kind 3 the wall. Both get the same slight speed of 0.3 m/s, so
    // the kind alone decides whether the drift is cancelled and the level drops to 1.
    for (int kind : {0, 3})
    {
        d->Level = 3;
        d->CrashFlag = 0;
        StyleMoment *drift = Moment(0);
        drift->State = STYLE_STATE_RUNNING;
        m->LastCollisionKind = kind;
        m->LastCollisionSpeed = 0.3f;
        // Stamped with the present moment, so the drift manager takes the hit as one that has just
        // happened.
        m->LastCollisionTime = StyleNow();
        // Car contact also covers traffic; the cleared flag makes this a racer's touch.
        m->HitTraffic = 0;
        d->Update(1.0f / 60.0f);
        EXPECT_EQ(d->Level == 1, kind == 3) << kind;
        EXPECT_EQ(drift->State == STYLE_STATE_CANCELLED, kind == 3) << kind;
        // Moves the clock on so that the second hit carries a different time from the first.
        AdvanceWorldClock(1.0f);
    }
}

TEST_F(StyleManagerTest, TrafficCloseByDoublesTheProximityFactor)
{
    Make(true);
    Car *traffic = AddCar(9, DRIVER_KIND_TRAFFIC, 1.0f, 0.0f, CONTROLLER_KIND_NULL);
    ASSERT_NE(traffic, nullptr);
    // The traffic car is looked for among the world's listed cars, so the list has to be rebuilt
    // after adding it.
    GetWorld()->RebuildCarArray();
    TheCar->Body.speed = 44.5f;
    Moment(0)->State = STYLE_STATE_RUNNING;
    const float near = Racer.Drift->ProximityMultiplier();
    EXPECT_FLOAT_EQ(near, 2.0f);
    // The traffic car has not moved, so the factor falls back to 1 only because no drift is
    // running.
    Moment(0)->State = STYLE_STATE_IDLE;
    EXPECT_FLOAT_EQ(Racer.Drift->ProximityMultiplier(), 1.0f);
}

} // namespace
} // namespace racetest
