// Sound states: the classes a state's mask and its objects' needs make, per
// kind, and the states each manager makes for a race.
#include "audio/banks/BankLoader.h"
#include "audio/cars/CarSoundStates.h"
#include "audio/states/SoundStates.h"
#include "audio/tests/AudioTestSetup.h"
#include "cars/ride/DriverInfo.h"
#include "race/rules/RaceParameters.h"

#include <string>

using namespace audiotest;

namespace
{

// Checks which objects and controllers a sound state ends up with, and how many states a manager
// makes for a race. The fixture gives each of nine managers its kind and capacity, and the tests
// either call CreateState and Setup by hand or let CreateStates read the drivers and track from
// the global race parameters. Those parameters must therefore be filled before CreateStates runs.
// The lists are compared as class names in link order, so a wrong order fails as well as a wrong
// member.
std::vector<std::string> Names(const SndBase *list)
{
    std::vector<std::string> out;
    for (const SndBase *b = list; b != nullptr; b = b->Next)
        out.push_back(b->GetClassName());
    return out;
}

class SoundStatesTest : public AudioTest
{
  public:
    void SetUp() override
    {
        AudioTest::SetUp();
        for (int k = 0; k < 9; k++)
            Managers[k].Init(k, kSndManagerCapacity[k]);
        TheRaceParameters.SetDefaults();
        TheRaceParameters.ClearDrivers();
    }
    void TearDown() override
    {
        // States go before the drivers, because a car state keeps a pointer to its driver.
        for (SndStateManager &m : Managers)
            m.DestroyAll();
        TheRaceParameters.ClearDrivers();
    }
    // The ids go on counting across calls, so drivers of different kinds never share one within a
    // test. A failed ASSERT here leaves only this helper, not the calling test.
    void AddDrivers(int kind, int count)
    {
        for (int i = 0; i < count; i++)
            ASSERT_TRUE(TheRaceParameters.AddDriver(DriverInfo(NextId++, kind, nullptr, "D", 0, 0)));
    }
    SndStateManager Managers[9];
    int NextId = 1;
};

TEST_F(SoundStatesTest, AComputerCarStateTakesItsOwnClassesAndFallsBackOnThePlayers)
{
    CSTATE_Base *s = Managers[2].CreateState(0);
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s->GetName(), "ZJXAITunerCar");
    // 0x802D has bits 0, 2, 3, 5 and 15 set, one for each of the five objects expected below, in
    // ascending order of class.
    s->Setup(0x802D);
    EXPECT_EQ(Names(s->Objects), (std::vector<std::string>{"CARSFX_AIEngine", "CARSFX_Turbo", "CARSFX_Nitrous",
                                                           "CARSFX_Skids", "CARSFX_Stereo"}));
    // Sorted by class index, each once, whatever order the objects asked in.
    EXPECT_EQ(Names(s->Controllers),
              (std::vector<std::string>{"SFXCTL_AIPhysics", "SFXCTL_Wheel", "SFXCTL_Skid", "SFXCTL_AIShifting",
                                        "SFXCTL_AccelTrans", "SFXCTL_Engine", "SFXCTL_3DCarPos",
                                        "SFXCTL_3DRightWheelPos", "SFXCTL_3DLeftWheelPos"}));
    EXPECT_EQ(s->ControllerCount, 9);
    // The turbo, nitrous and skids share the one position controller.
    SndBase *position = s->FindController(8);
    // Compares pointers, not names: a second controller of the same class would sound alike by
    // name but fail here.
    for (int object : {2, 3, 5})
        EXPECT_EQ(s->FindObject(object)->Attached[8], position) << object;
    EXPECT_EQ(s->FindObject(5)->InstanceId, SndInstanceId(5, 0, 2));
}

TEST_F(SoundStatesTest, StatesOfEachKindForARace)
{
    struct Case
    {
        const char *What;
        int Kind;
        int Traffic;
        int Track;
        int States;
        // Counts the objects of the first state only. It is not looked at when no state was made,
        // as in the row for event 4199.
        int ObjectsOfFirst;
    } cases[] = {
        {"main state: class 3 of the general kind has no class", 0, 0, 2000, 1, 6},
        {"seven traffic drivers", 3, 7, 2000, 6, 5},
        {"five traffic drivers", 3, 5, 2000, 5, 5},
        {"fountains at event 4198", 4, 0, 4198, 5, 1},
        {"no fountains at event 4199", 4, 0, 4199, 0, 0},
        {"collisions", 5, 0, 2000, 6, 1},
        {"planes", 7, 0, 2000, 3, 1},
    };
    for (const Case &c : cases)
    {
        TheRaceParameters.ClearDrivers();
        AddDrivers(3, c.Traffic);
        TheRaceParameters.TrackNumber = c.Track;
        SndStateManager &m = Managers[c.Kind];
        // Kinds 3 and 4 occur in two rows each, and states left from the earlier row would be
        // added to the count.
        m.DestroyAll();
        m.CreateStates(AUDIO_MODE_RACE);
        EXPECT_EQ(m.StateCount, c.States) << c.What;
        if (m.States != nullptr) EXPECT_EQ(m.States->ObjectCount, c.ObjectsOfFirst) << c.What;
    }
    // These last checks read the states the loop left behind, so they depend on the rows above:
    // manager 5, for one, is still full with six.
    EXPECT_STREQ(Managers[0].States->Controllers->GetClassName(), "SFXCTL_MasterVol");
    EXPECT_STREQ(Managers[3].States->Controllers->GetClassName(), "SFXCTL_3DTrafficPos");
    EXPECT_EQ(Managers[5].CreateState(0), nullptr);  // a seventh collision state
}

TEST_F(SoundStatesTest, CarStatesFollowTheDriversAndTakeTheirCars)
{
    AddDrivers(1, 1);
    AddDrivers(2, 3);
    // A remote driver still gets a state of kind 2; the last assertion finds it as the third one,
    // since index 3 among all drivers follows one player and two computer drivers.
    TheRaceParameters.GetDriverInfo(3)->SetRemote(true);
    Managers[1].CreateStates(AUDIO_MODE_RACE);
    Managers[2].CreateStates(AUDIO_MODE_RACE);
    EXPECT_EQ(Managers[1].StateCount, 1);
    EXPECT_EQ(Managers[2].StateCount, 3);
    EXPECT_EQ(Managers[1].States->ObjectCount, 14);  // mask 0x5FFF: classes 0..12 and 14
    EXPECT_EQ(static_cast<ZJXCar *>(Managers[2].StateAt(2))->Driver, TheRaceParameters.GetDriverInfo(3));
}

TEST_F(SoundStatesTest, CarObjectsWithTheirBanksAreListedOncePerClass)
{
    // The bank list and the request flags are global and outlive a test, so both are reset before
    // anything is counted.
    ClearAudioBankList();
    for (uint8_t &f : gSndSharedBankRequested)
        f = 0;
    Managers[0].CreateStates(AUDIO_MODE_RACE);
    Managers[0].CollectBanks();
    const int global = AudioBankCount;
    EXPECT_EQ(global, 6);  // the common object's six global banks
    Managers[0].CollectBanks();
    EXPECT_EQ(AudioBankCount, global);  // the same files are never listed twice
    ClearAudioBankList();
}

} // namespace
