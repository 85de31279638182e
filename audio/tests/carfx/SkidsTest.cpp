// Wheel and skid sounds: how many skids a driver gets, the gains by surface
// and ground contact, the spin that must last, and the loudest level's scale.
#include "audio/carfx/Skids.h"
#include "audio/tests/carfx/CarFxTestSetup.h"
#include "race/world/Car.h"

namespace
{

const uint32_t kSkidMask = 1u << 5;

class SkidsTest : public carfxtest::CarFxTest
{
  protected:
    CARSFX_Skids *Skids(CSTATE_Base *s) { return Object<CARSFX_Skids>(s, 5); }
    SFXCTL_Skid *SkidCtl(CSTATE_Base *s) { return Controller<SFXCTL_Skid>(s, 2); }

    void SetSurfaces(int side, int surface)
    {
        const int wheels[2][2] = {{0, 3}, {1, 2}};
        for (int w : wheels[side])
            TheCar->Body.wheelSurface[w] = surface;
    }
};

} // namespace

TEST_F(SkidsTest, TheDriversKindDecidesHowManySkidsPlay)
{
    const struct
    {
        int Kind;
        int Instances;
    } cases[] = {{0, 0}, {1, 2}, {2, 1}, {3, 1}, {4, 1}, {5, 0}};
    CSTATE_Base *state = MakeState(SND_KIND_PLAYER_CAR, DRIVER_KIND_HUMAN, kSkidMask);
    ASSERT_NE(state, nullptr);
    CARSFX_Skids *skids = Skids(state);
    ASSERT_NE(skids, nullptr);
    ASSERT_NE(SkidCtl(state), nullptr) << "the skid object brings its controllers";
    for (const auto &c : cases)
    {
        DriverInfo driver(9, c.Kind, nullptr, "SKID", 0, 0);
        static_cast<ZJXCar *>(state)->AttachDriver(&driver);
        skids->SetOwner(state);
        audiotest::CreatedInstances().clear();
        skids->Init();
        EXPECT_EQ((int)audiotest::CreatedOf("FX_SKID").size(), c.Instances) << "driver kind " << c.Kind;
        for (int i = 0; i < c.Instances; i++)
        {
            ASSERT_NE(skids->Sounds[i], nullptr);
            EXPECT_EQ(skids->Sounds[i]->Words[SKID_WORD_DRIFT], 0) << "an ordinary race's bank";
            EXPECT_EQ(skids->Sounds[i]->Words[SKID_WORD_PITCH + 2], 4096);
        }
    }
    static_cast<ZJXCar *>(state)->AttachDriver(TheCar->Info);
}

TEST_F(SkidsTest, GainsFollowTheSurfaceAndFallSilentInTheAir)
{
    CSTATE_Base *state = MakeState(SND_KIND_PLAYER_CAR, DRIVER_KIND_HUMAN, kSkidMask);
    ASSERT_NE(state, nullptr);
    CARSFX_Skids *skids = Skids(state);
    ASSERT_EQ(skids->Instances, 2);
    const struct
    {
        int Surface;
        int Gain;
    } cases[] = {{14, 11579}, {15, 11579}, {22, 11579}, {1, 32767}, {13, 32767}, {23, 32767}};
    for (const auto &c : cases)
    {
        SetSurfaces(SKID_SIDE_A, c.Surface);
        SetSurfaces(SKID_SIDE_B, c.Surface);
        Frame(state, 0.016f);
        for (int i = 0; i < 2; i++)
            for (int g = 0; g < 3; g++)
                EXPECT_EQ(skids->Gains[i][g], c.Gain) << "surface " << c.Surface << " instance " << i;
        // Full mix outputs: the posted volumes are the gains.
        EXPECT_EQ(skids->Sounds[0]->Words[SKID_WORD_VOLUME], (32767 * c.Gain) >> 15);
    }
    // Side B's wheels leave the ground: only its instance falls silent.
    TheCar->Body.wheelOnGround[1] = TheCar->Body.wheelOnGround[2] = 0;
    Frame(state, 0.016f);
    EXPECT_EQ(skids->Gains[1][0] + skids->Gains[1][1] + skids->Gains[1][2], 0);
    EXPECT_EQ(skids->Sounds[1]->Words[SKID_WORD_VOLUME + 2], 0);
    EXPECT_EQ(skids->Gains[0][0], 32767);
    // One wheel of a side down is enough to keep it on the ground.
    TheCar->Body.wheelOnGround[2] = 1;
    Frame(state, 0.016f);
    EXPECT_EQ(skids->Gains[1][0], 32767);
}

TEST_F(SkidsTest, ASpinCountsOnlyOnceItHasLastedTheTimeThreshold)
{
    CSTATE_Base *state = MakeState(SND_KIND_PLAYER_CAR, DRIVER_KIND_HUMAN, kSkidMask);
    ASSERT_NE(state, nullptr);
    SFXCTL_Skid *skid = SkidCtl(state);
    ASSERT_EQ(skid->Record, &kSkidParameters[SKID_RECORD_ORDINARY]);
    TheCar->Body.speed = 20.0f;
    TheCar->Body.wheelValueC[3] = -0.8f;  // side A, its absolute value counts
    // 0.04 s frames: 0.12 s is not yet past 0.15 s, 0.16 s is.
    for (int frame = 1; frame <= 3; frame++)
    {
        Frame(state, 0.04f);
        EXPECT_EQ(skid->SpinAmount[SKID_SIDE_A], 0.0f) << "frame " << frame;
    }
    Frame(state, 0.04f);
    EXPECT_NEAR(skid->SpinAmount[SKID_SIDE_A], (0.8f - 0.6f) * 1024.0f / 0.4f, 0.01f);
    EXPECT_EQ(skid->SpinAmount[SKID_SIDE_B], 0.0f);
    // At the threshold itself no spin; the timer starts again.
    TheCar->Body.wheelValueC[3] = 0.6f;
    Frame(state, 0.04f);
    EXPECT_EQ(skid->SpinTimer[SKID_SIDE_A], 0.0f);
    // A car nearly standing does not spin.
    TheCar->Body.wheelValueC[3] = 0.9f;
    TheCar->Body.speed = 0.5f;
    for (int frame = 0; frame < 6; frame++)
        Frame(state, 0.04f);
    EXPECT_EQ(skid->SpinAmount[SKID_SIDE_A], 0.0f);
}

TEST_F(SkidsTest, TheLoudestLevelIsScaledAndNeverPassesFullScale)
{
    CSTATE_Base *state = MakeState(SND_KIND_PLAYER_CAR, DRIVER_KIND_HUMAN, kSkidMask);
    ASSERT_NE(state, nullptr);
    SFXCTL_Skid *skid = SkidCtl(state);
    // A lateral slip past the maximum on every wheel: after five samples the
    // averages sit at the maximum and both sides' lateral levels at 1024.
    for (int w = 0; w < 4; w++)
        TheCar->Body.wheelSlip[w][0] = 50.0f;
    for (int frame = 0; frame < 4; frame++)
    {
        Frame(state, 0.016f);
        EXPECT_LT(skid->Outputs[SKID_OUT_LATERAL], 1024) << "frame " << frame;
    }
    Frame(state, 0.016f);
    EXPECT_EQ(skid->Outputs[SKID_OUT_LATERAL], 1024);
    EXPECT_EQ(skid->Outputs[SKID_OUT_LOUDEST], 32767) << "1024 x 32 is one past full scale";
    // Half the slip on one side only: the means halve the scale.
    for (int w : {1, 2})
        TheCar->Body.wheelSlip[w][0] = 0.0f;
    for (int frame = 0; frame < 5; frame++)
        Frame(state, 0.016f);
    EXPECT_EQ(skid->Outputs[SKID_OUT_LATERAL], 512);
    EXPECT_EQ(skid->Outputs[SKID_OUT_LOUDEST], 512 * 32);
    // The player's two instances take a side each.
    CARSFX_Skids *skids = Skids(state);
    EXPECT_EQ(skids->Sounds[0]->Words[SKID_WORD_LEVEL], 1024);
    EXPECT_EQ(skids->Sounds[1]->Words[SKID_WORD_LEVEL], 0);
}
