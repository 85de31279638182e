// The bases of sound objects and controllers: attachment, mix outputs and the
// car objects' output clamp.
#include "audio/states/SndBase.h"
#include "audio/states/SoundStates.h"
#include "audio/tests/AudioTestSetup.h"
#include "race/coordinator/RaceCoordinator.h"

using namespace audiotest;

namespace
{

// Counts the Attach calls and still passes them to the base, which decides whether to accept the
// controller.
struct CountingObject : SFXObj
{
    const SndClassRecord *GetClassRecord() const override { return SndFindClassByName("SFXObj_Ambience"); }
    void Attach(SndBase *c) override
    {
        Attaches++;
        SFXObj::Attach(c);
    }
    int Attaches = 0;
};

// Supplies the class record a base needs to be created on its own, borrowing a registered class's
// entry.
template <class Base> struct Plain : Base
{
    const SndClassRecord *GetClassRecord() const override { return SndFindClassByName("SFXObj_Ambience"); }
};

using SndBaseTest = AudioTest;

TEST_F(SndBaseTest, MixOutputsReadFifteenBitsAndUnconnectedOnesZero)
{
    Plain<SFXObj> object;
    // The low 15 bits are the volume and the high 16 the pan: 0x8000 has only bit 15 set and reads
    // as volume 0, while 0x12347FFF gives volume 0x7FFF and pan 0x1234.
    uint32_t words[3] = {0x8000, 0x12347FFF, 0xFFFF0123};
    EXPECT_EQ(object.GetMixVolume(0), 0);
    EXPECT_EQ(object.GetMixPan(0), 0);
    for (int i = 0; i < 3; i++)
        object.MixOutputs[i] = &words[i];
    EXPECT_EQ(object.GetMixVolume(0), 0);
    EXPECT_EQ(object.GetMixVolume(1), 0x7FFF);
    EXPECT_EQ(object.GetMixPan(1), 0x1234);
    EXPECT_EQ(object.GetMixVolume(2), 0x123);
    EXPECT_EQ(object.GetMixPan(2), 0xFFFF);
    EXPECT_EQ(object.GetMixVolume(16), 0);
}

TEST_F(SndBaseTest, CarObjectsAreSilentWhileTheCoordinatorIsInStateThreeOrSeven)
{
    Plain<CARSFX_Base> car;
    RaceCoordinator coordinator;
    RaceCoordinator *saved = TheRaceCoordinator;
    TheRaceCoordinator = &coordinator;
    for (int state : {2, 3, 4, 7})
    {
        coordinator.State = state;
        // Set anew for each state because ClampOutput writes its result back through the pointer
        // as well as returning it.
        int value = 20000;
        const int expected = state == 3 || state == 7 ? 0 : 20000;
        EXPECT_EQ(car.ClampOutput(&value), expected) << state;
        EXPECT_EQ(value, expected) << state;
    }
    // State 2 does not silence the output, so the range limits show: 40000 drops to 32767 and -3
    // rises to 0.
    coordinator.State = 2;
    int high = 40000, low = -3;
    EXPECT_EQ(car.ClampOutput(&high), 32767);
    EXPECT_EQ(car.ClampOutput(&low), 0);
    // The coordinator is a local, so the global must stop pointing at it before the test returns.
    TheRaceCoordinator = saved;
}

TEST_F(SndBaseTest, AnObjectNeedingNothingGetsNoAttachAndAWrongOneIsRefused)
{
    SndStateManager manager;
    manager.Init(0, 1);
    CSTATE_Base *state = manager.CreateState(0);
    ASSERT_NE(state, nullptr);
    CountingObject *object = AudioNew<CountingObject>();
    // The object is linked by hand before Setup, so that Setup finds it and has the chance to
    // attach controllers to it.
    object->SetOwner(state);
    state->Objects = object;
    state->ObjectCount = 1;
    state->Setup(0);  // links the objects it holds; the mask adds none
    state->Objects = object;
    EXPECT_EQ(object->Attaches, 0);
    EXPECT_EQ(state->Controllers, nullptr);
    SFXCTL *stray = static_cast<SFXCTL *>(state->GetOrCreateController(0));
    ASSERT_NE(stray, nullptr);
    // Calling Attach directly bypasses Setup's choice of controllers, so the refusal has to come
    // from Attach itself, leaving the slot null.
    object->Attach(stray);
    EXPECT_EQ(object->Attached[0], nullptr);  // class index 0 is none of its needs
    manager.DestroyAll();
}

TEST_F(SndBaseTest, ControllersCountRunTimeOnlyWhileRunning)
{
    Plain<SFXCTL> controller;
    // Time passed before Init is not counted, so this half second is lost and the total below is
    // only 0.25 + 0.25. These values are exact in binary, which lets the test compare floats for
    // equality.
    controller.Update(0.5f);
    EXPECT_EQ(controller.RunTime, 0.0f);
    controller.Init();
    controller.Update(0.25f);
    controller.Update(0.25f);
    EXPECT_EQ(controller.RunTime, 0.5f);
    EXPECT_EQ(controller.LastDt, 0.25f);
}

} // namespace
