/*
 * Checks how a car reacts to what is around it: cars ahead, barrier groups, water, trigger
 * spheres, nitrous and jolts. The tests place cars, set body, clock or track state by hand, run
 * one query or update, and read the outcome from the car, from recorders hung into the race links,
 * from the replay's score or from the rumble motors. Links, world clock, race parameters and
 * replay manager are globals, so tests that install link hooks reset them at the end. Score checks
 * compare values before and after an update, because the score adds up.
 */
#include "race/tests/RaceTestSupport.h"

#include "base/SnapshotStream.h"
#include "base/StringHash.h"
#include "race/rules/RaceParameters.h"
#include "race/RaceLinks.h"
#include "world/sections/TopologySectionTable.h"
#include "base/WorldTime.h"
#include "performance/TuningRecord.h"
#include "race/coordinator/Player.h"
#include "race/rules/Race.h"
#include "race/replay/ReplayManager.h"
#include "input/Rumble.h"
#include "world/events/SectionTriggers.h"
#include "world/events/WorldEvents.h"

namespace racetest
{
namespace
{

class CarSurroundingsTest : public RaceTest
{
  protected:
    // Places a car at (x, y) moving along +x at speed.
    void Move(Car *car, float x, float y, float speed)
    {
        // Place sets position and heading, and the velocity is then written again so that it is
        // exactly speed along +x whatever Place made of it.
        car->Place(bVector3(x, y, 0), speed, 0);
        car->Body.SetVelocity(bVector3(speed, 0, 0));
    }
};

TEST_F(CarSurroundingsTest, SlipstreamBehindACar)
{
    Car *leader = AddCar(1, DRIVER_KIND_RACER, 0, 0, CONTROLLER_KIND_NULL);
    Car *follower = AddCar(2, DRIVER_KIND_RACER, 0, 0, CONTROLLER_KIND_NULL);
    Move(leader, 100.0f, 0, 5.0f);
    struct Case
    {
        const char *name;
        float x, y;
        float factor;
    };
    // The leader stands at x = 100 facing +x, so a smaller x is behind it. At 5 m/s the slipstream
    // reaches 10 m: x = 98 is 2 / 10 of the range and gives 0.9, x = 95 is half of it and gives
    // 0.65.
    const Case cases[] = {
        {"10 m behind: range 10, at its end", 90.0f, 0, 0.0f},
        {"2 m behind: a fifth of the range", 98.0f, 0, 0.9f},
        {"5 m behind: half the range", 95.0f, 0, 0.65f},
        {"beside", 100.0f, 3.0f, 0.0f},
        {"ahead", 105.0f, 0, 0.0f},
    };
    for (const Case &c : cases)
    {
        Move(follower, c.x, c.y, 5.0f);
        EXPECT_NEAR(follower->GetSlipstreamFrom(leader), c.factor, 1e-5f) << c.name;
    }
    // A car at 150 m/s reaches 60 m back, and no farther.
    const Case far[] = {
        {"30 m behind a car at 150 m/s: half its range", 70.0f, 0, 0.65f},
        {"59 m behind it: near the range's end", 41.0f, 0, 0.0f + 0.3f * (1.0f - 59.0f / 60.0f) / 0.2f},
        {"61 m behind it: out of reach", 39.0f, 0, 0.0f},
    };
    // The range grows with speed, from 10 m at 5 m/s to 60 m here, and the factor follows the
    // share of the range: 30 of 60 m gives the same 0.65 as 5 of 10 m did.
    Move(leader, 100.0f, 0, 150.0f);
    for (const Case &c : far)
    {
        Move(follower, c.x, c.y, 150.0f);
        // For 59 m the expected value works out as 0.3 * (1 / 60) / 0.2 = 0.025, small but not yet
        // zero.
        EXPECT_NEAR(follower->GetSlipstreamFrom(leader), c.factor, 1e-4f) << c.name;
    }
    // The same 2 m gap gave 0.9 at 5 m/s, so the speed is what brings the factor to zero here.
    Move(leader, 100.0f, 0, 0.9f);
    Move(follower, 98.0f, 0, 0.9f);
    EXPECT_EQ(follower->GetSlipstreamFrom(leader), 0.0f) << "below 1 m/s nothing";
}

TEST_F(CarSurroundingsTest, SlipstreamOfSeveralRacersIsCapped)
{
    Car *me = AddCar(1, DRIVER_KIND_RACER, 0, 0, CONTROLLER_KIND_NULL);
    Car *a = AddCar(2, DRIVER_KIND_RACER, 0, 0, CONTROLLER_KIND_NULL);
    Car *b = AddCar(3, DRIVER_KIND_RACER, 0, 0, CONTROLLER_KIND_NULL);
    Car *c = AddCar(4, DRIVER_KIND_RACER, 0, 0, CONTROLLER_KIND_NULL);
    // The test above named its leader directly. Here the car has to find the others through the
    // world, so the car array is rebuilt once the last one has been added.
    GetWorld()->RebuildCarArray();
    Move(me, 0, 0, 20.0f);
    Move(a, 3.0f, 0, 20.0f);
    Move(b, 4.0f, 0, 20.0f);
    Move(c, 5.0f, 0, 20.0f);
    // Two of the three leaders alone add up to more than 0.9, so the 0.9 expected next shows the
    // cap and not a sum that happens to match.
    EXPECT_GT(me->GetSlipstreamFrom(a) + me->GetSlipstreamFrom(b), 0.9f);
    EXPECT_FLOAT_EQ(me->GetSlipstreamFactor(), 0.9f);
    Step();
    EXPECT_FLOAT_EQ(me->SlipstreamFactor, 0.9f) << "stored before the controllers run";
}

TEST_F(CarSurroundingsTest, BarrierGroupsForRacersOnly)
{
    // The track's groups, in an order of their own, and one that is not asked for.
    FlatTrackDesc d;
    d.PolygonGroups = {"ALWAYS", "BARRIERS_4007", "BARRIERS_4001", "BARRIERS_DEMO", "PLAYER_BARRIERS_4007"};
    LoadTrack(d);
    // Set before the cars are added, because their colliders already hold the barrier groups when
    // AddCar returns, and the track number is part of the group names.
    TheRaceParameters.TrackNumber = 4007;
    Car *racer = AddCar(1, DRIVER_KIND_RACER, 0, 0, CONTROLLER_KIND_NULL);
    Car *traffic = AddCar(2, DRIVER_KIND_TRAFFIC, 0, 0, CONTROLLER_KIND_NULL);
    ASSERT_EQ(racer->Collider.ExtraGroupCount, 3);
    // The car keeps its own order, whatever the order in the track. BARRIERS_4001 belongs to
    // another track number and is left out, as is ALWAYS.
    const char *expected[3] = {"PLAYER_BARRIERS_4007", "BARRIERS_DEMO", "BARRIERS_4007"};
    for (int i = 0; i < 3; i++)
    {
        ASSERT_NE(racer->Collider.ExtraGroups[i], nullptr) << i;
        EXPECT_EQ(racer->Collider.ExtraGroups[i]->Key, bStringHash(expected[i])) << i;
    }
    EXPECT_EQ(traffic->Collider.ExtraGroupCount, 0);
    // The race parameters are global, and without this the track number would carry over into
    // later tests.
    TheRaceParameters.SetDefaults();
}

std::vector<int> sEffects;
// Keeps just the effect types, in the order they were emitted, which is what the comparisons below
// look at.
void RecordEffect(Car *, int type, float, int, const bVector3 *)
{
    sEffects.push_back(type);
}

TEST_F(CarSurroundingsTest, NitrousAndWaterEffects)
{
    gRaceCarRenderLinks.EmitCarEffect = RecordEffect;
    Car *car = AddCar(1, DRIVER_KIND_HUMAN, 0, 0, CONTROLLER_KIND_NULL);
    sEffects.clear();
    car->UpdateEffects(0.0f);
    EXPECT_TRUE(sEffects.empty());

    // A start time of now marks the nitrous as running. Setting it back to 0 further down switches
    // it off.
    car->Body.nitrousStart = gWorldTime.Ticks4000;
    car->UpdateEffects(0.0f);
    EXPECT_EQ(sEffects, (std::vector<int>{13})) << "standing still: the idle nitrous effect";
    // Gas and motion together change the picture: the idle effect 13 gives way to effect 10, with
    // the road effect emitted before it.
    car->Driver->Gas = 1.0f;
    car->Body.SetVelocity(bVector3(10, 0, 0));
    sEffects.clear();
    car->UpdateEffects(0.0f);
    EXPECT_EQ(sEffects, (std::vector<int>{1, 10})) << "the road's speed effect (22 mph), then nitrous";

    // Fast through a puddle near a player: the splash window opens.
    car->Body.nitrousStart = 0;
    car->Body.SetWheelSurface(0, 13);
    car->Body.SetVelocity(bVector3(12, 0, 0));
    gWorldTime.Ticks60 = 500;
    car->UpdateEffects(10.0f);
    // The window opens 60 ticks after the current one: 500 + 60.
    EXPECT_EQ(car->SplashWindowStart, 560);
    // Cleared so that a start still at 0 proves that the second update opened no window. Only the
    // distance argument differs, 70 against 10.
    car->SplashWindowStart = car->SplashWindowEnd = 0;
    car->UpdateEffects(70.0f);
    EXPECT_EQ(car->SplashWindowStart, 0) << "beyond 60 m no splash";
    ResetRaceLinks();
}

// A replay recording its instant replay, whose highlight score the car's
// moments raise.
struct RecordingReplay
{
    // Null if no snapshot could be taken. It is reached through the manager and must not be used
    // after the destructor has run.
    SnapshotStream *Replay = nullptr;
    RecordingReplay()
    {
        TheReplayManager = new ReplayManager();
        TheReplayManager->StartRecording();
        Replay = TheReplayManager->TakeSnapshot("INSTANT_REPLAY");
        TheReplayManager->Recording = 1;
    }
    // Runs even when a failed ASSERT leaves the test early, so the next test does not find this
    // manager still in the global pointer.
    ~RecordingReplay()
    {
        delete TheReplayManager;
        TheReplayManager = nullptr;
    }
};

const TriggerSphere *sZone;
int sZoneCalls;

// A bush flattened at speed scores the replay on one world step in four; an
// audio zone driven through reaches the local player's sound object.
TEST_F(CarSurroundingsTest, TriggersScoreFlattenedFernsAndHandAudioZonesToTheSound)
{
    FlatTrackDesc d;
    // The bush and the audio zone lie 50 apart with a radius of 3 each, so a car at one cannot
    // touch the other.
    d.Triggers.push_back({1, EVENT_TRIGGER_BUSH, 7, bVector3(0, 0, 0.3f), 3.0f});
    d.Triggers.push_back({2, EVENT_TRIGGER_HOOK, 9, bVector3(0, 50, 0.3f), 3.0f});
    LoadTrack(d);
    RecordingReplay replay;
    ASSERT_NE(replay.Replay, nullptr);
    Car *human = AddCar(1, DRIVER_KIND_HUMAN, 0, 0, CONTROLLER_KIND_NULL);
    Car *racer = AddCar(2, DRIVER_KIND_RACER, 0, 0, CONTROLLER_KIND_NULL);
    const struct
    {
        Car *Who;
        float Speed;
        int Frame;
        // Each row after the first spoils one condition: step 2 is not the scoring step, 29 is too
        // slow although step 5 would score (5 and 1 both leave 1 when divided by 4), and the racer
        // is not a human's car.
        float Score;
    } ferns[] = {{human, 31.0f, 1, 2.0f}, {human, 31.0f, 2, 0.0f}, {human, 29.0f, 5, 0.0f}, {racer, 31.0f, 1, 0.0f}};
    for (const auto &c : ferns)
    {
        // The reference point 0.15 s ahead lies in the bush.
        Move(c.Who, -0.15f * c.Speed, 0, c.Speed);
        // At 31 m/s the car itself stands 4.65 m before the bush, outside its radius of 3, so it
        // is the point ahead that touches it.
        gWorldTime.FrameCounter = c.Frame;
        const float before = replay.Replay->Score;
        c.Who->UpdateWorldTriggers();
        EXPECT_EQ(replay.Replay->Score - before, c.Score) << c.Speed << " on step " << c.Frame;
        // Events raised by this row are dispatched before the next one starts, so none is left
        // over to mix with it.
        DispatchWorldEvents();
    }

    static int sSound;
    gRaceAudioLinks.SetCarSoundZone = [](void *, const TriggerSphere *zone) {
        sZone = zone;
        sZoneCalls++;
    };
    sZoneCalls = 0;
    for (Car *car : {human, racer})
    {
        car->SoundObject = &sSound;
        // At zero speed the point looked at ahead is the car's own place, which is the centre of
        // the zone.
        Move(car, 0, 50, 0.0f);
        car->UpdateWorldTriggers();
        DispatchWorldEvents();
        car->SoundObject = nullptr;
    }
    ASSERT_EQ(sZoneCalls, 1) << "the local human's sound only";
    ASSERT_NE(sZone, nullptr);
    // Id 2 and key 9 are those of the second trigger, so the sound was handed the zone and not the
    // bush.
    EXPECT_EQ(sZone->Id, 2u);
    EXPECT_EQ(sZone->Key, 9u);
    EXPECT_EQ(sZone->Radius, 3.0f);
    ResetRaceLinks();
}

// Fast through water on one world step in four: shallow water scores 1.25
// each time, deep water 10 once until the car has left it.
TEST_F(CarSurroundingsTest, WaterScoresTheReplayAndDeepWaterOnlyOnEntering)
{
    RecordingReplay replay;
    Car *car = AddCar(1, DRIVER_KIND_HUMAN, 0, 0, CONTROLLER_KIND_NULL);
    // The same 31 m/s that was fast enough for the bush, so the surface and the step decide the
    // score.
    Move(car, 0, 0, 31.0f);
    const struct
    {
        int Surface;
        int Frame;
        float Score;
    } steps[] = {{13, 1, 1.25f}, {13, 5, 1.25f}, {13, 2, 0.0f}, {14, 1, 10.0f},
                 {14, 5, 0.0f},  {1, 9, 0.0f},   {14, 13, 10.0f}};
    // The rows depend on each other. Deep water (14) scores 10 on step 1 and nothing on step 5
    // because the car is still in it. The dry row on step 9 lets it count as left, and step 13
    // scores again.
    for (const auto &c : steps)
    {
        for (int i = 0; i < CAR_WHEELS; i++)
            car->Body.SetWheelSurface(i, c.Surface);
        gWorldTime.FrameCounter = c.Frame;
        const float before = replay.Replay->Score;
        car->UpdateEffects(10.0f);
        EXPECT_EQ(replay.Replay->Score - before, c.Score) << "surface " << c.Surface << " step " << c.Frame;
    }
}

// Which effect a port's fed motor holds (its envelope and priority).
bool Rumbling(int effect)
{
    // A slot is recognised by envelope and priority, not by an effect number, so two effects
    // sharing both could not be told apart here.
    const RumbleEffect &e = RumbleEffects[effect];
    for (const RumbleSlot &s : gRumbleMotors[0].Slots)
        if (s.Envelope == e.Envelope && s.Priority == (int8_t)e.Priority) return true;
    return false;
}

// A player's car rumbles its pad by what it goes through, while the port's
// rumble option is on.
TEST_F(CarSurroundingsTest, APlayersCarRumblesItsPadByWhatItGoesThrough)
{
    Car *car = AddCar(1, DRIVER_KIND_HUMAN, 0, 0, CONTROLLER_KIND_REAL);
    GetWorld()->RebuildCarArray();
    Player *player = new Player(0, 0);
    player->AttachCar(car);
    ResetRumbleMotors();
    // A baseline: with nothing happening no effect may be held, or the positive checks below would
    // prove nothing.
    car->UpdateRumble();
    for (int e = 0; e < RUMBLE_EFFECT_COUNT; e++)
        EXPECT_FALSE(Rumbling(e)) << "at rest: effect " << e;

    // A jolt of the body on four wheels.
    car->Body.acceleration = bVector3(0, 0, 20.0f);
    // The jolt stays the same for both updates, so the option alone makes the difference.
    gRaceFrontEndLinks.IsRumbleOptionOn = [](int) { return false; };
    car->UpdateRumble();
    EXPECT_FALSE(Rumbling(2)) << "the port's rumble option is off";
    gRaceFrontEndLinks.IsRumbleOptionOn = [](int) { return true; };
    car->UpdateRumble();
    EXPECT_TRUE(Rumbling(2));
    // The jolt is taken away again so that it cannot feed the motors in the steps that follow.
    car->Body.acceleration = bVector3(0, 0, 0);

    // A boost starting on the physics mover, once.
    ASSERT_EQ(car->MoverKind, MOVER_KIND_PHYSICS);
    ResetRumbleMotors();
    car->Body.nitrousStart = gWorldTime.Ticks4000;
    ASSERT_TRUE(car->Body.IsNitrousRunning());
    car->UpdateRumble();
    EXPECT_TRUE(Rumbling(7));
    // The motors are emptied while the nitrous keeps running. Effect 7 would come back if it
    // followed the running state instead of the moment of starting.
    ResetRumbleMotors();
    car->UpdateRumble();
    EXPECT_FALSE(Rumbling(7)) << "only as it starts";
    car->Body.nitrousStart = 0;

    // The revs in the countdown.
    Race *race = new Race;
    race->SetState(RACE_STAGE_COUNTDOWN);
    // 80 percent of the engine's top revs, set after the race has entered the countdown, is enough
    // to raise effect 9.
    car->Body.rpm = 0.8f * car->Tuning->Engine.MaxRpm;
    car->UpdateRumble();
    EXPECT_TRUE(Rumbling(9));
    delete race;
    delete player;
    ResetRumbleMotors();
    ResetRaceLinks();
}

} // namespace
} // namespace racetest
