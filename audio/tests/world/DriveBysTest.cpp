// Drive-bys: roadside objects passed fast enough whoosh, one drive-by is
// heard once, near misses follow the opponent, a drive-by without a sound
// frees its state, and a tunnel entered twice within its hold whooshes once.
#include "audio/tests/world/WorldTestSetup.h"
#include "audio/world/DriveBys.h"
#include "audio/world/Reverb.h"
#include "base/StringHash.h"
#include "race/coordinator/RaceCoordinator.h"

using namespace audiotest;

namespace
{

// Fixture for drive-bys heard from the player's car. It makes a pool of DRIVE_BY_STATES states and
// puts its own coordinator in the global TheRaceCoordinator. Tests send objects past with Pass,
// advance with Frame, then check which whooshes were created or how many states are still
// attached.
class DriveByTest : public WorldSoundTest
{
  protected:
    void SetUp() override
    {
        WorldSoundTest::SetUp();
        MakeStates(SND_KIND_DRIVE_BY, DRIVE_BY_STATES);
        Saved = TheRaceCoordinator;
        // State 4 counts as racing: passes whoosh under it, and the first test shows that under 3
        // they do not.
        Coordinator.State = 4;
        TheRaceCoordinator = &Coordinator;
    }
    void TearDown() override
    {
        // The global must stop pointing at the Coordinator member before the fixture is destroyed.
        TheRaceCoordinator = Saved;
        WorldSoundTest::TearDown();
    }
    static SndStateManager *DriveBys() { return Manager(SND_KIND_DRIVE_BY); }
    static int Attached()
    {
        int n = 0;
        for (CSTATE_Base *s = DriveBys()->States; s != nullptr; s = s->NextState)
            n += static_cast<CSTATE_World *>(s)->Attached;
        return n;
    }
    void Pass(const char *name, float mph, float x)
    {
        // Body.speed is in metres per second, so 31 mph becomes 31 / 2.237 = 13.9.
        Player->Body.speed = mph / 2.237f;
        const float at[3] = {x, 3.0f, 0.0f};
        SndDriveByObjectEvent(static_cast<ZJXTunerCar *>(PlayerState), bStringHash(name), at, 2.0f);
    }
    // The whoosh samples started so far.
    static std::vector<int> Wooshes()
    {
        std::vector<int> out;
        for (const Created &c : CreatedOf("AEMS_StichWoosh"))
            out.push_back(c.Words[1]);
        return out;
    }
    void Frame()
    {
        DriveBys()->Update(0.016f);
        DriveBys()->PostUpdate();
        KeepInstancesPlaying();
    }

    RaceCoordinator Coordinator;
    RaceCoordinator *Saved = nullptr;
};

} // namespace

TEST_F(DriveByTest, RoadsideObjectsWhooshAboveThirtyMph)
{
    struct Case
    {
        const char *Name;
        float Mph;
        // The lowest sample accepted; the check below allows six from here, so 9 to 14 for a
        // lamppost at 31 mph. A tree starts at 27, and two levels up at 27 + 2 x 6 = 39.
        int Base;  // -1: no woosh
    } cases[] = {
        {"LAMPPOST", 29.0f, -1}, {"LAMPPOST", 31.0f, 9}, {"PILLAR", 31.0f, 9}, {"TREE", 31.0f, 27},
        {"TREE", 100.0f, 39},    // 44.7 m/s: level 2
        {"INTERSECTION", 60.0f, -1}, {"TUNNEL_ENTRY", 60.0f, -1},
    };
    float x = 0.0f;
    for (const Case &c : cases)
    {
        const size_t before = Wooshes().size();
        // Each pass is 10 units further on, because an object too close to a drive-by still
        // sounding counts as the same one and starts no whoosh.
        Pass(c.Name, c.Mph, x += 10.0f);
        const std::vector<int> w = Wooshes();
        if (c.Base < 0)
        {
            EXPECT_EQ(w.size(), before) << c.Name << " at " << c.Mph;
            continue;
        }
        ASSERT_EQ(w.size(), before + 1) << c.Name << " at " << c.Mph;
        EXPECT_GE(w.back(), c.Base) << c.Name;
        EXPECT_LT(w.back(), c.Base + 6) << c.Name;
    }
    // Outside the racing state nothing whooshes.
    Coordinator.State = 3;
    const size_t before = Wooshes().size();
    Pass("LAMPPOST", 60.0f, 500.0f);
    EXPECT_EQ(Wooshes().size(), before);
}

TEST_F(DriveByTest, ADriveByIsHeardOnceAndNearMissesFollowTheOpponent)
{
    Pass("LAMPPOST", 40.0f, 10.0f);
    ASSERT_EQ(Attached(), 1);
    Pass("LAMPPOST", 40.0f, 10.3f);
    EXPECT_EQ(Attached(), 1) << "0.3 from a sounding drive-by: the same one";
    Pass("LAMPPOST", 40.0f, 11.0f);
    EXPECT_EQ(Attached(), 2);

    Car *opponent = AddCar(2, DRIVER_KIND_HUMAN, 20.0f, 5.0f, CONTROLLER_KIND_REAL);
    ASSERT_NE(opponent, nullptr);
    CSTATE_Base *source = Manager(SND_KIND_PLAYER_CAR)->CreateState(0);
    ASSERT_NE(source, nullptr);
    source->AttachCar(opponent);
    // With the opponent standing still, a free state can be found only if near misses skip the
    // speed limit that roadside objects have.
    opponent->Body.speed = 0.0f;
    const SndDriveByRecord nearMiss = {DRIVE_BY_KIND_NEAR_MISS, source, 16.0f, 0, {20.0f, 5.0f, 0.0f}};
    CSTATE_World *state = SndDriveByFindFreeState(DriveBys(), nearMiss);
    ASSERT_NE(state, nullptr) << "a near miss is taken whatever its source's speed";
    SndDriveByAttach(state, nearMiss);
    KeepInstancesPlaying();
    // The opponent moves after the attach, so the record, made at (20, 5), reads (40, 6) only if
    // the update follows the car.
    opponent->Body.position = bVector3(40.0f, 6.0f, 1.0f);
    Frame();
    const SFXObj_Woosh *woosh = static_cast<const SFXObj_Woosh *>(state->Objects);
    ASSERT_EQ(state->Attached, 1);
    EXPECT_FLOAT_EQ(woosh->Record.Position[0], 40.0f);
    EXPECT_FLOAT_EQ(woosh->Record.Position[1], 6.0f);
}

// A near miss whose opponent's car state goes (its car removed in a restart,
// or every race sound released) keeps sounding where it last was and reads
// nothing of the car state again.
TEST_F(DriveByTest, ANearMissLetsGoOfItsOpponentWhenTheOpponentsSoundGoes)
{
    struct Case
    {
        const char *What;
        void (*Remove)(Car *car);
    } cases[] = {
        {"the car removed", [](Car *car) { Manager(SND_KIND_AI_CAR)->RemoveState(car); }},
        {"the race's car sounds released", [](Car *) { Manager(SND_KIND_AI_CAR)->DestroyAll(); }},
    };
    float x = 20.0f;
    int id = 2;
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.What);
        Car *opponent = AddCar(id++, DRIVER_KIND_RACER, x, 5.0f, CONTROLLER_KIND_REAL);
        ASSERT_NE(opponent, nullptr);
        CSTATE_Base *source = Manager(SND_KIND_AI_CAR)->CreateState(0);
        ASSERT_NE(source, nullptr);
        source->Emitter = opponent;
        const SndDriveByRecord nearMiss = {DRIVE_BY_KIND_NEAR_MISS, source, 16.0f, 0, {x, 5.0f, 0.0f}};
        CSTATE_World *state = SndDriveByFindFreeState(DriveBys(), nearMiss);
        ASSERT_NE(state, nullptr);
        SndDriveByAttach(state, nearMiss);
        KeepInstancesPlaying();
        // One unit of movement makes the last followed position, x + 1, differ from the x the
        // record was made with.
        opponent->Body.position = bVector3(x + 1.0f, 6.0f, 1.0f);
        Frame();
        const SFXObj_Woosh *woosh = static_cast<const SFXObj_Woosh *>(state->Objects);
        ASSERT_EQ(state->Attached, 1);
        // From here on source may point to a destroyed state, so only the woosh's own record is
        // read.
        c.Remove(opponent);
        EXPECT_EQ(woosh->Record.Source, nullptr) << "the woosh no longer names the state that went";
        // A woosh still following the car would now report x + 50 instead of x + 1.
        opponent->Body.position = bVector3(x + 50.0f, 6.0f, 1.0f);
        Frame();
        ASSERT_EQ(state->Attached, 1) << "the woosh sounds on";
        EXPECT_FLOAT_EQ(woosh->Record.Position[0], x + 1.0f) << "where the opponent last was";
        // The woosh just tested is still attached, so the next case starts 100 units away from it.
        x += 100.0f;
    }
}

TEST_F(DriveByTest, ADriveByWithoutASoundFreesItsStateAtOnce)
{
    GetStitchRegistry()->Clear();  // no whoosh can be made
    // Twice as many passes as there are states: the second half can attach only if the first half
    // gave its states back.
    for (int i = 0; i < 2 * DRIVE_BY_STATES; i++)
    {
        const int before = Attached();
        Pass("LAMPPOST", 50.0f, 10.0f * (float)i);
        EXPECT_EQ(Attached(), before + 1) << "drive-by " << i;
        Frame();
        EXPECT_EQ(Attached(), 0) << "drive-by " << i;
    }
}

namespace
{

struct Box
{
    float X0, X1;
};
Box sTunnel = {0.0f, 200.0f};

// The address of sTunnel identifies the zone, and null means no zone. Both runs below get the same
// address, which makes them entries into one tunnel.
const void *TunnelAt(int type, float x, float y, float)
{
    return type == REVERB_ZONE_TUNNEL && x >= sTunnel.X0 && x <= sTunnel.X1 && y > -10.0f && y < 10.0f ? &sTunnel
                                                                                                        : nullptr;
}

} // namespace

TEST_F(DriveByTest, OneTunnelEnteredTwiceWithinThreeSecondsWhooshesOnce)
{
    static const SndTunnelWorld world = {TunnelAt, nullptr};
    SetSndTunnelWorld(&world);
    SFXCTL_Tunnel tunnel;
    tunnel.SetOwner(PlayerState);
    tunnel.Init();
    CARSFX_DriveBy driveBy;
    driveBy.SetOwner(PlayerState);
    driveBy.Attach(&tunnel);
    const float dt = 0.01f;
    auto drive = [&](float from, float seconds) {
        Player->Body.position = bVector3(from, 0.0f, 0.0f);
        Player->Body.matrix.v0 = bVector4(1.0f, 0.0f, 0.0f, 0.0f);
        Player->Body.speed = 30.0f;
        // 1.2 s at 30 m/s covers 36 units, from -30 to about 6, just past the tunnel's mouth at 0.
        for (float t = 0.0f; t < seconds; t += dt)
        {
            Player->Body.position.x += 30.0f * dt;
            // The tunnel controller runs before the drive-by controller attached to it, so an
            // entry event is there to be read in the frame that raises it.
            tunnel.Update(dt);
            driveBy.Update(dt);
            driveBy.UpdateParams();
            KeepInstancesPlaying();
        }
    };
    // Two equal runs on the same controllers put the two approaches 1.2 s apart, well inside the 3
    // s hold.
    drive(-30.0f, 1.2f);
    drive(-30.0f, 1.2f);
    // Entry whooshes are samples 45..47 (exit ones from 54 on).
    int entries = 0;
    // The jump back to -30 also takes the car out of the tunnel, so entry samples are counted by
    // number rather than all whooshes together.
    for (int sample : Wooshes())
        entries += sample >= 45 && sample < 48 ? 1 : 0;
    EXPECT_EQ(entries, 1);
    SetSndTunnelWorld(nullptr);
}
