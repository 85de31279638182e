// Car sound states: engine ids, tiers and sets from the driver's ride, the
// sharing of engine sets among opponents, the engine slots, the messages the
// car simulation posts, and the traffic states following the traffic cars in
// hearing of the player.
#include "audio/AudioRaceLinks.h"
#include "audio/AudioRandom.h"
#include "audio/cars/CarSoundStates.h"
#include "audio/cars/EngineTables.h"
#include "audio/tests/AudioTestSetup.h"
#include "audio/Listener.h"
#include "race/RaceLinks.h"
#include "race/coordinator/Player.h"
#include "race/tests/RaceTestSupport.h"

#include <initializer_list>
#include <set>
#include <vector>

namespace
{

// Engine tables of the test's own: every row of engine id e and tier t names
// set (e + t) % 35; set s has an alternate bank when s is odd, with extra
// record s.
struct TestEngineTables
{
    // Each engine id owns four consecutive rows, one per tier, so the row of engine id e and tier
    // t is at e * 4 + t. Engine id 22 at tier 3 is row 91.
    EngineRow Rows[33 * 4];
    EngineSetRecord Sets[35];
    EngineExtraRecord Extras[35];
    EngineTables Tables;

    TestEngineTables()
    {
        // The modulo keeps the last ids inside the 35 sets: engine id 22 at tier 3 names set 25,
        // while engine id 32 at tier 3 gives 35 and wraps to set 0.
        for (int e = 0; e < 33; e++)
            for (int t = 0; t < 4; t++)
                Rows[e * 4 + t].SetIndex = (e + t) % 35;
        for (int s = 0; s < 35; s++)
        {
            // Clears the whole record first, so the fields the tests do not set read as zero.
            Sets[s] = {};
            Sets[s].AlternateBank = s % 2;
            Sets[s].ExtraIndex = s;
            Extras[s] = {};
        }
        // Tables points into this object's own arrays and is installed by address. The object must
        // therefore stay where it was built for as long as the tables are installed.
        Tables = {Rows, 33 * 4, Sets, 35, Extras, 35};
        SetEngineTables(&Tables);
    }
    // Uninstalls the tables before the arrays they point to are destroyed, so a later test cannot
    // read through them.
    ~TestEngineTables() { SetEngineTables(nullptr); }
};

// Builds a driver with a ride of the given car type and at most one installed upgrade. A tierPart
// of 0 installs nothing, which is how the callers ask for the lowest tier; part index 0 itself
// cannot be chosen.
DriverInfo MakeDriver(int kind, int carType, int tierPart)
{
    RideInfo ride;
    ride.Init(carType, 0, 0, 0);
    if (tierPart > 0) ride.GetUpgrades().Installed[tierPart] = 1;
    return DriverInfo(1, kind, &ride, "SOUND", 0, 0);
}

} // namespace

TEST(CarSoundEngines, EngineIdAndFamilyOfACarType)
{
    // The family is looked up from the engine id, not from the car type, so types sharing an id
    // share a family. Types 28, 31 and the invalid -1 all give engine id 18 and family 0, which
    // shows that a car type out of range still yields a usable id.
    const struct
    {
        int CarType;
        int EngineId;
        int Family;
    } cases[] = {{0, 22, 0}, {1, 10, 0}, {2, 6, 0}, {11, 31, 1}, {10, 9, 2}, {24, 1, 1},
                 {27, 29, 1}, {28, 18, 0}, {29, 25, 0}, {30, 15, 1}, {31, 18, 0}, {-1, 18, 0}};
    for (const auto &c : cases)
    {
        EXPECT_EQ(SndEngineIdOfCarType(c.CarType), c.EngineId) << "car type " << c.CarType;
        EXPECT_EQ(SndEngineFamily(SndEngineIdOfCarType(c.CarType)), c.Family) << "car type " << c.CarType;
    }
}

TEST(CarSoundEngines, TheDriversRideGivesTierLevelsAndEngineSet)
{
    TestEngineTables tables;
    // Each row installs a single part and names the tier it must lead to. Part 0 stands for a ride
    // without upgrades and gives tier 0.
    const struct
    {
        int Part;
        int Tier;
    } tiers[] = {{0, 0}, {15, 1}, {19, 2}, {24, 3}};
    for (const auto &t : tiers)
    {
        DriverInfo driver = MakeDriver(1, 0, t.Part);
        // The levels are rounded to the nearest whole number, not cut off: 2.6 becomes 3 and 0.4
        // becomes 0. The ride's levels 4, 2, 8 and 1 arrive in that order as UpgradeLevels 0 to 3,
        // and the differing values would expose most swaps.
        driver.GetRide().GetUpgrades().Level[4] = 2.6f;
        driver.GetRide().GetUpgrades().Level[2] = 0.4f;
        driver.GetRide().GetUpgrades().Level[8] = 3.0f;
        driver.GetRide().GetUpgrades().Level[1] = 1.0f;
        ZJXTunerCar state;
        state.AttachDriver(&driver);
        EXPECT_EQ(state.EngineId, 22);
        EXPECT_EQ(state.GetEngineTier(), t.Tier) << "part " << t.Part;
        // Car type 0 has engine id 22, so the four tiers give sets 22, 23, 24 and 25. Both even
        // and odd sets are thereby covered.
        const int set = (22 + t.Tier) % 35;
        EXPECT_EQ(state.EngineSetIndex, set);
        // Compares addresses: the state points at the record inside the installed tables and holds
        // no copy of it.
        EXPECT_EQ(state.EngineSet, &tables.Sets[set]);
        // Odd sets have the second bank and their own extra record.
        EXPECT_EQ(state.AlternateBank, set % 2);
        // An even set falls back to extra record 0 even though its own ExtraIndex names another.
        // Set 22 carries ExtraIndex 22 but the state gets Extras[0]; set 23 gets Extras[23].
        EXPECT_EQ(state.EngineExtra, &tables.Extras[set % 2 != 0 ? set : 0]);
        EXPECT_EQ(state.UpgradeLevels[0], 3);
        EXPECT_EQ(state.UpgradeLevels[1], 0);
        EXPECT_EQ(state.UpgradeLevels[2], 3);
        EXPECT_EQ(state.UpgradeLevels[3], 1);
    }
}

TEST(CarSoundEngines, ARowOutsideTheTablesLeavesTheStateWithoutAnEngineSet)
{
    // Four rows cover the tiers of engine id 0 alone, while engine id 22 would need row 88. The
    // rows name the valid set 3, so a lookup that strayed into them would show as set 3 instead of
    // -1.
    EngineRow rows[4] = {{3, 0, 0}, {3, 0, 0}, {3, 0, 0}, {3, 0, 0}};
    EngineSetRecord sets[4] = {};
    EngineExtraRecord extras[1] = {};
    EngineTables small = {rows, 4, sets, 4, extras, 1};
    SetEngineTables(&small);
    DriverInfo driver = MakeDriver(2, 0, 0);
    ZJXAITunerCar state;
    state.AttachDriver(&driver);
    // The tables are locals of this test, so they are uninstalled before it ends. The checks below
    // need no table because they expect null pointers and defaults.
    SetEngineTables(nullptr);
    EXPECT_EQ(state.Row, nullptr) << "engine id 22 has no row in a table of four";
    EXPECT_EQ(state.EngineSetIndex, -1);
    EXPECT_EQ(state.EngineSet, nullptr);
    EXPECT_EQ(state.AlternateBank, 0);
}

namespace
{

// Opponents of the given families and own sets, shared out.
std::vector<int> Assign(const std::vector<std::pair<int, int>> &familyAndSet)
{
    // The vector gets its full size here and does not grow afterwards, which keeps the pointers
    // collected in list valid.
    std::vector<ZJXAITunerCar> states(familyAndSet.size());
    std::vector<ZJXAITunerCar *> list;
    for (size_t i = 0; i < states.size(); i++)
    {
        states[i].EngineFamily = familyAndSet[i].first;
        states[i].EngineSetIndex = familyAndSet[i].second;
        list.push_back(&states[i]);
    }
    // The sharing rewrites EngineSetIndex in the states themselves. The results are then read back
    // in the order of the input, so entry i of the returned list belongs to pair i.
    AssignOpponentEngineSets(list.data(), (int)list.size());
    std::vector<int> out;
    for (const ZJXAITunerCar &s : states)
        out.push_back(s.EngineSetIndex);
    return out;
}

} // namespace

TEST(CarSoundEngines, AnOpponentWhoseSetIsNotOfItsFamilyDrawsOneThatIs)
{
    // The replacement set is drawn at random, so one seed could pass by luck. Twenty seeds try
    // different draws, and each is seeded just before the assignment so that a failure can be
    // repeated from the seed it prints.
    for (uint32_t seed = 1; seed <= 20; seed++)
    {
        SeedAudioRandom(seed);
        const std::vector<int> sets = Assign({{0, 7}});
        EXPECT_NE(sets[0], 7);
        EXPECT_TRUE(SndEngineSetAllowed(0, sets[0])) << "seed " << seed << " set " << sets[0];
    }
}

TEST(CarSoundEngines, FourOpponentsOfOneFamilyShareThreeSets)
{
    // The first three opponents use up the limit of three distinct sets, so the fourth must join
    // one of them. Which one is left to the random draw, hence the check accepts all three.
    SeedAudioRandom(5);
    const std::vector<int> sets = Assign({{0, 1}, {0, 2}, {0, 3}, {0, 4}});
    EXPECT_EQ(sets[0], 1);
    EXPECT_EQ(sets[1], 2);
    EXPECT_EQ(sets[2], 3);
    EXPECT_TRUE(sets[3] == 1 || sets[3] == 2 || sets[3] == 3) << "the fourth took " << sets[3];
}

TEST(CarSoundEngines, EveryOpponentGetsASetOfItsFamilyAndAtMostThreeAreUsed)
{
    // Random races of two to eight opponents with random families and own sets.
    SeedAudioRandom(77);
    // One seed fixes the whole run, because the opponents and the assignment's own draws come from
    // the same generator. A failing race therefore fails again at the same number.
    for (int race = 0; race < 300; race++)
    {
        // The argument of AudioRandom is an exclusive upper bound: 2 plus a draw of 0 to 6 gives
        // two to eight opponents. The families below run from 0 to 2 and the own sets from 0 to
        // 35.
        const int count = 2 + (int)AudioRandom(7);
        std::vector<std::pair<int, int>> opponents;
        for (int i = 0; i < count; i++)
            opponents.push_back({(int)AudioRandom(3), (int)AudioRandom(36)});
        const std::vector<int> sets = Assign(opponents);
        std::set<int> distinct(sets.begin(), sets.end());
        EXPECT_LE(distinct.size(), 3u) << "race " << race;
        for (int i = 0; i < count; i++)
        {
            EXPECT_TRUE(SndEngineSetAllowed(opponents[i].first, sets[i]))
                << "race " << race << " opponent " << i << " family " << opponents[i].first << " set " << sets[i];
        }
        // The first opponent's own set, when its family allows it, is always kept.
        if (SndEngineSetAllowed(opponents[0].first, opponents[0].second))
            EXPECT_EQ(sets[0], opponents[0].second) << "race " << race;
    }
}

TEST(CarSoundEngines, AnOpponentWhoseSetIsNotLoadedTakesTheNextFilledSlot)
{
    // The slots are global and may hold sets from elsewhere, so the test starts from empty ones
    // and empties them again at the end.
    SndClearEngineSlots();
    ZJXAITunerCar kept, moved, alone;
    kept.EngineSetIndex = 5;
    moved.EngineSetIndex = 3;
    alone.EngineSetIndex = 4;
    // A null car is enough here, because the check of the state's set against the loaded slots is
    // all this test needs from AttachCar.
    alone.AttachCar(nullptr);
    EXPECT_EQ(alone.EngineSetIndex, 4) << "no slot filled: the set stays";

    // Slot 0 now holds set 5 and slot 1 holds set 10. The attachments that follow depend on their
    // order, because they share one cursor that moves on when a state has to be given another set.
    EXPECT_TRUE(SndAddEngineSlot(5));
    EXPECT_TRUE(SndAddEngineSlot(10));
    EXPECT_FALSE(SndAddEngineSlot(5)) << "a set is loaded once";
    kept.AttachCar(nullptr);
    EXPECT_EQ(kept.EngineSetIndex, 5);
    moved.AttachCar(nullptr);
    EXPECT_EQ(moved.EngineSetIndex, 10) << "the cursor moves from slot 0 to slot 1";
    // The cursor stands at slot 1 after the previous attachment. Slots 2 to 5 are empty and are
    // passed over, so the search wraps to slot 0 and its set 5.
    ZJXAITunerCar next;
    next.EngineSetIndex = 30;
    next.AttachCar(nullptr);
    EXPECT_EQ(next.EngineSetIndex, 5) << "past the empty slots, round to slot 0";
    // Nine more sets are offered to the four slots still empty, so the surplus is refused and the
    // count stays at six.
    for (int s = 11; s < 20; s++)
        SndAddEngineSlot(s);
    EXPECT_EQ(SndFilledEngineSlots(), 6);
    SndClearEngineSlots();
    EXPECT_EQ(SndFilledEngineSlots(), 0);
}

TEST(CarSoundMessages, EachStateKeepsTheMessagesOfItsKind)
{
    ZJXTunerCar player;
    ZJXAITunerCar opponent;
    uint8_t notified = 0;
    player.NotifyFlag = &notified;

    // The strength is scaled down from the car's range to a smaller one: the largest value, 32767,
    // is stored as 127.
    player.PostMessage(CAR_MSG_BOTTOM_OUT, 32767, 0.0f);
    EXPECT_EQ(player.Msg5Flag, 1);
    EXPECT_EQ(player.Msg5Strength, 127);
    player.PostMessage(CAR_MSG_6, 44, 0.0f);
    player.PostMessage(CAR_MSG_10, 55, 0.0f);
    player.PostMessage(CAR_MSG_GEAR_EFFECT, 0, 0.0f);
    player.PostMessage(CAR_MSG_ACTIVATED, 0, 0.0f);
    // With each flag being 0 or 1, a sum of 3 means that all three messages were noted.
    EXPECT_EQ(player.Msg6Flag + player.Msg10Flag + player.Msg9Flag, 3);
    EXPECT_EQ(player.Msg6Value, 44);
    EXPECT_EQ(player.Msg10Value, 55);
    EXPECT_EQ(notified, 1);
    player.NotifyFlag = nullptr;
    // There is no expectation after this call: it passes by returning without writing through the
    // null NotifyFlag.
    player.PostMessage(CAR_MSG_ACTIVATED, 0, 0.0f);  // nobody to tell

    // Messages 7 and 8 are posted through the common base type, since the player's and the
    // opponent's state must both keep them with value and time.
    for (ZJXCar *car : {(ZJXCar *)&player, (ZJXCar *)&opponent})
    {
        car->PostMessage(CAR_MSG_7, 9, 1.5f);
        car->PostMessage(CAR_MSG_8, 3, 2.5f);
        EXPECT_EQ(car->Msg7Flag, 1);
        EXPECT_EQ(car->Msg7Value, 9);
        EXPECT_EQ(car->Msg7Time, 1.5f);
        EXPECT_EQ(car->Msg8Flag, 1);
        EXPECT_EQ(car->Msg8Value, 3.0f);
        EXPECT_EQ(car->Msg8Time, 2.5f);
    }

    opponent.PostMessage(CAR_MSG_GEAR, 0, 0.0f);
    EXPECT_EQ(opponent.Msg1Flag, 1);
}

namespace
{

// A race world with the audio manager: one player's car at the origin, the
// player-car state on it and the traffic manager's six states.
class CarSoundRaceTest : public racetest::RaceTest
{
  protected:
    // The fixture inherits from RaceTest, so the audio suite's own preparation has to be called
    // explicitly; SetUp relies on the audio manager being there.
    static void SetUpTestSuite() { audiotest::AudioTest::SetUpTestSuite(); }

    void SetUp() override
    {
        RaceTest::SetUp();
        ASSERT_NE(TheAudioManager, nullptr);
        // The links are reset before the first car is added, so its creation does not go through
        // sound hooks left by an earlier test. States left in the shared manager are destroyed for
        // the same reason.
        ResetRaceLinks();
        Players()->DestroyAll();
        Traffic()->DestroyAll();
        Player = AddCar(1, DRIVER_KIND_HUMAN, 0.0f, 0.0f, CONTROLLER_KIND_REAL);
        ASSERT_NE(Player, nullptr);
        CSTATE_Base *own = Players()->CreateState(0);
        ASSERT_NE(own, nullptr);
        // With no hooks installed, nothing connects the car with its state, so the fixture does it
        // by hand.
        own->AttachCar(Player);
        for (int i = 0; i < 6; i++)
            ASSERT_NE(Traffic()->CreateState(0), nullptr);
        Traffic()->Active = 1;
    }

    void TearDown() override
    {
        // The hooks go first, so the clean-up of the race cannot call back into the sound states.
        // The states hold pointers to cars and are therefore destroyed before RaceTest takes the
        // race down.
        ResetRaceLinks();
        Players()->DestroyAll();
        Traffic()->DestroyAll();
        Manager(SND_KIND_AI_CAR)->DestroyAll();
        Manager(SND_KIND_DRIVE_BY)->DestroyAll();
        RaceTest::TearDown();
    }

    static SndStateManager *Manager(int kind) { return TheAudioManager->StateManagers[kind]; }
    static SndStateManager *Players() { return TheAudioManager->StateManagers[SND_KIND_PLAYER_CAR]; }
    static SndStateManager *Traffic() { return TheAudioManager->StateManagers[SND_KIND_TRAFFIC]; }

    // Ids start at 10 to stay clear of the player's 1 and the opponents' 2. Without hooks the car
    // is registered with the traffic manager by hand; with them its creation does so, and a second
    // registration would upset the counts.
    Car *AddTraffic(float x)
    {
        Car *car = AddCar(10 + NextId++, DRIVER_KIND_TRAFFIC, x, 0.0f, CONTROLLER_KIND_TRAFFIC);
        if (car != nullptr && !HooksInstalled) Traffic()->AttachCar(car);
        return car;
    }

    // Walks the manager's linked list for the attached state that follows this car. Null means the
    // car has no state and is not heard. The downcast relies on the traffic manager holding
    // traffic states exclusively.
    static ZJXTrafficCar *HolderOf(const Car *car)
    {
        for (CSTATE_Base *s = Traffic()->States; s != nullptr; s = s->NextState)
        {
            ZJXTrafficCar *t = static_cast<ZJXTrafficCar *>(s);
            if (t->Attached != 0 && t->AttachedCar == car) return t;
        }
        return nullptr;
    }

    // This member hides the race's type of the same name inside the fixture, which is why a test
    // that needs the type writes ::Player.
    Car *Player = nullptr;
    int NextId = 0;
    // A test sets this together with InstallAudioRaceLinks and before AddTraffic, which reads it
    // to decide who registers the car.
    bool HooksInstalled = false;
};

} // namespace

TEST_F(CarSoundRaceTest, ATrafficCarIsHeardBelowSeventyUnits)
{
    Car *car = AddTraffic(69.9f);
    ASSERT_NE(car, nullptr);
    // The type is set before the update that attaches a state, so that TypeFlag is derived from
    // it.
    car->Info->SetCarType(37);
    Traffic()->Update(0.016f);
    ZJXTrafficCar *holder = HolderOf(car);
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->Emitter, car);
    EXPECT_EQ(holder->TypeFlag, 1) << "car type 37";
    // The limit itself is already out of hearing: 69.9 is heard and 70.0 is not. The released
    // state remains in the manager's list, so holder can still be examined.
    car->Body.position = bVector3(70.0f, 0.0f, 0.0f);
    Traffic()->Update(0.016f);
    EXPECT_EQ(HolderOf(car), nullptr);
    EXPECT_EQ(holder->Attached, 0);
    EXPECT_EQ(holder->Emitter, nullptr);
}

TEST_F(CarSoundRaceTest, TrafficCarsWaitForAFreeStateAndBeyondSixteenAreIgnored)
{
    std::vector<Car *> cars;
    // The cars stand 10 to 26 units away, all within hearing. What limits them is the table of 16
    // entries, which leaves out the last car, and the six states, which go to the first six
    // entries.
    for (int i = 0; i < 17; i++)
        cars.push_back(AddTraffic(10.0f + (float)i));
    EXPECT_EQ(Traffic()->TrafficCarCount, 16);
    Traffic()->Update(0.016f);
    for (int i = 0; i < 17; i++)
        EXPECT_EQ(HolderOf(cars[i]) != nullptr, i < 6) << "car " << i;
    EXPECT_EQ(HolderOf(cars[0])->TypeFlag, 0) << "a type without the flag";
    // The first car drives off: its state goes to the next car in the table.
    cars[0]->Body.position = bVector3(500.0f, 0.0f, 0.0f);
    // Two updates are allowed for the handover, which involves both releasing the state of the
    // first car and attaching it to the waiting one.
    Traffic()->Update(0.016f);
    Traffic()->Update(0.016f);
    EXPECT_EQ(HolderOf(cars[0]), nullptr);
    EXPECT_NE(HolderOf(cars[6]), nullptr);
    // A car removed from the race lets its state go at once.
    ZJXTrafficCar *held = HolderOf(cars[1]);
    ASSERT_NE(held, nullptr);
    // The car itself is the key here. Both its table entry and its state are given up without
    // waiting for an update.
    Traffic()->RemoveState(cars[1]);
    EXPECT_EQ(held->Attached, 0);
    EXPECT_EQ(Traffic()->TrafficCarCount, 15);
    // Its entry is free again: the seventeenth car now has one.
    Traffic()->AttachCar(cars[16]);
    EXPECT_EQ(Traffic()->TrafficCarCount, 16);
}

TEST_F(CarSoundRaceTest, TheRacesSoundHooksReachTheCarStates)
{
    InstallAudioRaceLinks();
    HooksInstalled = true;
    // The player's state takes the messages that the car posts.
    CSTATE_Base *own = Players()->States;
    gRaceAudioLinks.SendCarSoundEvent(own, CAR_MSG_BOTTOM_OUT, 32767);
    EXPECT_EQ(static_cast<ZJXTunerCar *>(own)->Msg5Strength, 127);
    // A traffic car's handle is its entry; its events go nowhere and its
    // removal forgets it.
    Car *car = AddTraffic(20.0f);
    ASSERT_NE(car, nullptr);
    ASSERT_NE(car->SoundObject, nullptr);
    EXPECT_EQ(Traffic()->TrafficCarCount, 1);
    // The handle of a traffic car is a table entry and not a sound state, so the event must be
    // dropped rather than delivered to it as if it were one.
    gRaceAudioLinks.SendCarSoundEvent(car->SoundObject, CAR_MSG_BOTTOM_OUT, 32767);
    Traffic()->Update(0.016f);
    EXPECT_NE(HolderOf(car), nullptr);
    gRaceAudioLinks.RemoveCarSound(car->SoundObject);
    // RemoveCarSound receives the handle and not the car, so the caller has to clear the car's
    // copy; otherwise the car would keep a handle to a freed entry.
    car->SoundObject = nullptr;
    EXPECT_EQ(Traffic()->TrafficCarCount, 0);
    EXPECT_EQ(HolderOf(car), nullptr);
}

TEST_F(CarSoundRaceTest, CarsThatOutliveTheirRacesSoundsHoldNoHandleToThem)
{
    InstallAudioRaceLinks();
    HooksInstalled = true;
    Car *traffic = AddTraffic(20.0f);
    ASSERT_NE(traffic, nullptr);
    ASSERT_NE(traffic->SoundObject, nullptr);
    // The player's car takes its handle through the hook, as a new car does.
    Players()->DestroyAll();
    ZJXCar *own = static_cast<ZJXCar *>(Players()->CreateState(0));
    ASSERT_NE(own, nullptr);
    // The driver is attached before the car exists for the state. CreateCarSound then finds the
    // state that already holds the car's driver and returns it as the handle.
    own->AttachDriver(Player->Info);
    Player->SoundObject = gRaceAudioLinks.CreateCarSound(Player);
    ASSERT_EQ(Player->SoundObject, own);

    // The flag is saved and put back around the release, so the steps after it run with the same
    // race audio setting as before.
    const uint8_t raceAudio = TheAudioManager->RaceAudio;
    TheAudioManager->ReleaseRaceSounds();
    TheAudioManager->RaceAudio = raceAudio;
    EXPECT_EQ(Player->SoundObject, nullptr);
    EXPECT_EQ(traffic->SoundObject, nullptr);
    // The race's next sounds hand a car a handle again.
    CSTATE_Base *next = Players()->CreateState(0);
    ASSERT_NE(next, nullptr);
    static_cast<ZJXCar *>(next)->AttachDriver(Player->Info);
    Player->SoundObject = gRaceAudioLinks.CreateCarSound(Player);
    EXPECT_EQ(Player->SoundObject, next);
}

// A race restarted within its region keeps the region's sounds, but its cars go (and their states
// with them) and come again: each new car of a driver gets a state of its own, with its objects,
// as the race's load made it.
TEST_F(CarSoundRaceTest, TheCarsOfARestartedRaceGetTheirDriversStatesAgain)
{
    // Added before the hooks are installed, so the car starts without a handle and the loop below
    // can create its sound step by step.
    Car *opponent = AddCar(2, DRIVER_KIND_RACER, 5.0f, 0.0f, CONTROLLER_KIND_RACE_CAR);
    ASSERT_NE(opponent, nullptr);
    InstallAudioRaceLinks();
    HooksInstalled = true;
    Manager(SND_KIND_AI_CAR)->DestroyAll();
    Players()->DestroyAll();
    for (Car *car : {Player, opponent})
    {
        SCOPED_TRACE(car == Player ? "the player's car" : "an opponent's car");
        SndStateManager *m = car == Player ? Players() : Manager(SND_KIND_AI_CAR);
        ZJXCar *first = static_cast<ZJXCar *>(m->CreateState(0));
        ASSERT_NE(first, nullptr);
        first->AttachDriver(car->Info);
        car->SoundObject = gRaceAudioLinks.CreateCarSound(car);
        ASSERT_EQ(car->SoundObject, first);
        // The car goes with the restart's unload, and the driver's car of the new race comes.
        gRaceAudioLinks.RemoveCarSound(car->SoundObject);
        EXPECT_EQ(m->StateCount, 0);
        // No state is created by hand this time: the hook has to make one for the driver, attach
        // the car and build its sound objects.
        car->SoundObject = gRaceAudioLinks.CreateCarSound(car);
        // The handle is a CSTATE_Base pointer, so it is turned back into that type before the cast
        // down to the car state.
        ZJXCar *again = static_cast<ZJXCar *>((CSTATE_Base *)car->SoundObject);
        ASSERT_NE(again, nullptr) << "the new car is heard";
        EXPECT_EQ(again->Emitter, car);
        EXPECT_EQ(again->Driver, car->Info);
        EXPECT_GT(again->ObjectCount, 0) << "with its sound objects";
        EXPECT_EQ(m->StateCount, 1);
        gRaceAudioLinks.RemoveCarSound(car->SoundObject);
        car->SoundObject = nullptr;
    }
}

TEST_F(CarSoundRaceTest, ANearMissOfAnOpponentWhooshesPastThePlayer)
{
    Manager(SND_KIND_AI_CAR)->DestroyAll();
    Manager(SND_KIND_DRIVE_BY)->DestroyAll();
    CSTATE_World *driveBy = static_cast<CSTATE_World *>(Manager(SND_KIND_DRIVE_BY)->CreateState(0));
    ASSERT_NE(driveBy, nullptr);
    Car *car = AddCar(2, DRIVER_KIND_RACER, 5.0f, 0.0f, CONTROLLER_KIND_RACE_CAR);
    ASSERT_NE(car, nullptr);
    ZJXAITunerCar *opponent = static_cast<ZJXAITunerCar *>(Manager(SND_KIND_AI_CAR)->CreateState(0));
    ASSERT_NE(opponent, nullptr);
    opponent->AttachCar(car);
    // The speeds below are judged relative to the player's 10: an opponent at 25 is 15 faster.
    Player->Body.velocity = bVector3(10.0f, 0.0f, 0.0f);

    const struct
    {
        float X;
        float Speed;
        bool Heard;
    } cases[] = {{5.0f, 24.9f, false}, {9.0f, 40.0f, false}, {7.9f, 25.0f, true}};
    for (const auto &c : cases)
    {
        car->Body.position = bVector3(c.X, 0.0f, 0.0f);
        car->Body.velocity = bVector3(c.Speed, 0.0f, 0.0f);
        opponent->PostMessage(CAR_MSG_GEAR, 0, 0.0f);
        opponent->PostMessage(CAR_MSG_7, 1, 0.0f);
        opponent->Update(0.016f);
        EXPECT_EQ(opponent->Msg1Flag + opponent->Msg7Flag, 0) << "cleared at the end of every update";
        EXPECT_EQ(driveBy->Attached != 0, c.Heard) << "at " << c.X << ", " << c.Speed - 10.0f << " faster";
    }
    // The record is a member of the opponent's state and is passed by address, so that state must
    // outlive the drive-by's use of it.
    ASSERT_EQ(driveBy->AttachedEmitter, &opponent->NearMiss);
    EXPECT_EQ(opponent->NearMiss.ObjectKind, DRIVE_BY_KIND_NEAR_MISS);
    EXPECT_EQ(opponent->NearMiss.Source, opponent);
    EXPECT_FLOAT_EQ(opponent->NearMiss.Speed, 15.0f);
    EXPECT_FLOAT_EQ(opponent->NearMiss.Position[0], 7.9f);
    // Still close: the record is not handed out a second time.
    CSTATE_World *second = static_cast<CSTATE_World *>(Manager(SND_KIND_DRIVE_BY)->CreateState(0));
    ASSERT_NE(second, nullptr);
    opponent->Update(0.016f);
    EXPECT_EQ(second->Attached, 0);
}

TEST_F(CarSoundRaceTest, APlayersStateFollowsItsViewEachUpdate)
{
    ZJXTunerCar *own = static_cast<ZJXTunerCar *>(Players()->States);
    // The lambda below captures nothing, so the camera kind must have static storage for the
    // lambda to read it.
    static int sCameraKind;
    gAudioCameraLinks.GetCarCameraView = [](Car *, ListenerCameraView *view) {
        *view = ListenerCameraView{};
        view->CameraKind = sCameraKind;
        return true;
    };
    EXPECT_EQ(own->FirstFrame, 1);
    own->Update(0.016f);
    EXPECT_EQ(own->FirstFrame, 0);
    EXPECT_EQ(own->InCar, 0) << "a car without a player";
    EXPECT_EQ(own->ViewLevel, 0);

    ::Player player(0, 0);
    Player->PlayerOwner = &player;
    const struct
    {
        int Option;
        int Kind;
        int View;
        int InCar;
    } cases[] = {{0, 1, 2, 1}, {1, 0, 4, 0}, {2, 1, 1, 1}, {3, 0, 0, 0}, {4, 1, 5, 1}};
    for (const auto &c : cases)
    {
        player.settings.CameraOption = (uint8_t)c.Option;
        sCameraKind = c.Kind;
        own->PostMessage(CAR_MSG_7, 1, 0.0f);
        own->Update(0.016f);
        EXPECT_EQ(own->ViewValue, c.View) << "camera option " << c.Option;
        EXPECT_EQ(own->InCar, c.InCar) << "camera kind " << c.Kind;
        EXPECT_EQ(own->Msg7Flag, 0);
    }
    Player->PlayerOwner = nullptr;
    // The camera links are global, so the lambda is taken out again for the tests that follow.
    ResetAudioCameraLinks();
}
