// Turbo, nitrous and hydraulics sounds: the blow-off's variant by boost, the
// boost held while audio is paused, no spool without a turbo, the purge only
// while the car stands, and no hydraulics bank in game mode 4.
#include "audio/AudioRandom.h"
#include "audio/banks/BankLoader.h"
#include "audio/carfx/CarHardware.h"
#include "audio/tests/carfx/CarFxTestSetup.h"
#include "performance/TuningRecord.h"
#include "race/world/Car.h"

#include <cstring>
#include <set>

namespace
{

const uint32_t kTurboMask = 1u << 2;

class CarHardwareTest : public carfxtest::CarFxTest
{
  protected:
    // The car's turbo curve peaks at peak (0: no turbo), and the turbo starts again.
    CARSFX_Turbo *TurboWithPeak(CSTATE_Base *state, float peak)
    {
        Tuning = *TheCar->Tuning;
        for (float &p : Tuning.Engine.Turbo)
            p = 0.0f;
        Tuning.Engine.Turbo[0] = peak;
        TheCar->Tuning = &Tuning;
        CARSFX_Turbo *turbo = Object<CARSFX_Turbo>(state, 2);
        if (turbo != nullptr) turbo->Init();
        return turbo;
    }

    ZJXCar *Car(CSTATE_Base *state) { return static_cast<ZJXCar *>(state); }

    TuningRecord Tuning;
};

} // namespace

TEST_F(CarHardwareTest, ABlowOffBelowThreeQuartersBoostIsAlwaysTheFirstVariant)
{
    CSTATE_Base *state = MakeState(SND_KIND_PLAYER_CAR, DRIVER_KIND_HUMAN, kTurboMask);
    ASSERT_NE(state, nullptr);
    CARSFX_Turbo *turbo = TurboWithPeak(state, 1.0f);
    ASSERT_NE(turbo, nullptr);
    ASSERT_EQ(turbo->Enabled, 1);
    TheCar->Body.rpm = TheCar->Tuning->Engine.MaxRpm; // full sound speed: the cap is the maximum
    Frame(state, 0.016f);
    ASSERT_NE(turbo->SpoolSound, nullptr) << "the first update makes the spool";
    const float maximum = turbo->Record->MaximumBoost, decay = turbo->Record->Decay;
    const struct
    {
        float Fraction;
        bool FirstVariant;
    } cases[] = {{0.1f, true}, {0.5f, true}, {0.75f, true}, {0.8f, false}, {1.0f, false}};
    for (const auto &c : cases)
    {
        std::set<int> variants;
        for (uint32_t seed = 1; seed <= 12; seed++)
        {
            SeedAudioRandom(seed);
            audiotest::CreatedInstances().clear();
            CarFxSound::Release(turbo->BlowOffSound);
            // Off load after a load: the boost falls by one decay, then blows off.
            turbo->State = TURBO_UNDER_LOAD;
            turbo->Boost = c.Fraction * maximum + decay;
            Car(state)->SmoothedThrottle = 0.0f;
            TheCar->Body.rpm = TheCar->Tuning->Engine.MaxRpm; // the engine's speed source: full sound speed
            Frame(state, 0.016f);
            const std::vector<audiotest::Created> made = audiotest::CreatedOf("FX_TURBO_01");
            ASSERT_EQ(made.size(), 1u) << "fraction " << c.Fraction;
            variants.insert(made[0].Words[TURBO_WORD_KIND]);
            EXPECT_EQ(made[0].Words[TURBO_WORD_BOOST], (int32_t)(c.Fraction * 1024.0f));
            EXPECT_EQ(turbo->Boost, 0.0f) << "the blow-off empties the boost";
        }
        EXPECT_EQ(variants, (c.FirstVariant ? std::set<int>{1} : std::set<int>{2, 3})) << "fraction " << c.Fraction;
    }
}

TEST_F(CarHardwareTest, TheBoostHoldsWhileAudioIsPausedAndNeedsATurbo)
{
    CSTATE_Base *state = MakeState(SND_KIND_PLAYER_CAR, DRIVER_KIND_HUMAN, kTurboMask);
    ASSERT_NE(state, nullptr);
    CARSFX_Turbo *turbo = TurboWithPeak(state, 1.0f);
    // The engine's speed source sets the sound speed and the throttle from the car each frame: a
    // frame at full engine speed with the gas held at 60% (a demand of 0.6 a frame once smoothed).
    ASSERT_NE(TheCar->Driver, nullptr);
    const auto loaded = [&] {
        TheCar->Body.rpm = TheCar->Tuning->Engine.MaxRpm;
        TheCar->Driver->Gas = 0.6f;
        Frame(state, 0.016f);
    };
    loaded();
    loaded();
    EXPECT_FLOAT_EQ(turbo->Boost, 0.6f);
    TheAudioManager->Paused = 1;
    for (int i = 0; i < 5; i++)
        loaded();
    TheAudioManager->Paused = 0;
    EXPECT_FLOAT_EQ(turbo->Boost, 0.6f);
    loaded();
    EXPECT_FLOAT_EQ(turbo->Boost, 1.2f);

    // Without a turbo nothing spools nor blows off.
    turbo = TurboWithPeak(state, 0.0f);
    EXPECT_EQ(turbo->Enabled, 0);
    audiotest::CreatedInstances().clear();
    for (float load : {60.0f, 0.0f, 60.0f, 0.0f})
    {
        Car(state)->SmoothedThrottle = load;
        Frame(state, 0.016f);
    }
    EXPECT_TRUE(audiotest::CreatedOf("FX_TURBO_01").empty());
}

TEST_F(CarHardwareTest, ThePurgePlaysOnlyWhileTheCarStands)
{
    CSTATE_Base *state = MakeState(SND_KIND_PLAYER_CAR, DRIVER_KIND_HUMAN, 1u << 3);
    ASSERT_NE(state, nullptr);
    CARSFX_Nitrous *nitrous = Object<CARSFX_Nitrous>(state, 3);
    ASSERT_NE(nitrous, nullptr);
    audiotest::HoldCreated() = true;
    TheCar->Body.speed = 15.0f;
    for (int i = 0; i < 3; i++)
        Frame(state, 0.016f);
    EXPECT_TRUE(audiotest::CreatedOf("FX_PURGE").empty());
    EXPECT_EQ(nitrous->Outputs[1], 0);
    TheCar->Body.speed = 0.0f;
    Frame(state, 0.016f);
    EXPECT_EQ(audiotest::CreatedOf("FX_PURGE").size(), 1u);
    EXPECT_EQ(nitrous->Outputs[1], 1);
    ASSERT_NE(nitrous->Purge, nullptr) << "the purge plays on while the car stands";
    Frame(state, 0.016f);
    EXPECT_EQ(audiotest::CreatedOf("FX_PURGE").size(), 1u) << "one purge at a time";
    EXPECT_EQ(nitrous->Purge->Words[PURGE_WORD_PITCH], 4096);
    // Moving again: the purge is told to stop and no new one starts.
    TheCar->Body.speed = 15.0f;
    audiotest::CreatedInstances().clear();
    for (int i = 0; i < 3; i++)
        Frame(state, 0.016f);
    EXPECT_TRUE(audiotest::CreatedOf("FX_PURGE").empty());
    ASSERT_NE(nitrous->Purge, nullptr);
    EXPECT_EQ(nitrous->Purge->Words[PURGE_WORD_STOP], 1);
    EXPECT_EQ(nitrous->Outputs[1], 0);
}

TEST_F(CarHardwareTest, GameModeFourListsNoHydraulicsBank)
{
    CSTATE_Base *state = MakeState(SND_KIND_PLAYER_CAR, DRIVER_KIND_HUMAN, 1u << 8);
    ASSERT_NE(state, nullptr);
    CARSFX_Hydraulics *hydraulics = Object<CARSFX_Hydraulics>(state, 8);
    ASSERT_NE(hydraulics, nullptr);
    const int32_t mode = TheAudioManager->Mode;
    const struct
    {
        int Mode;
        int Banks;
    } cases[] = {{AUDIO_MODE_SPECIAL, 0}, {AUDIO_MODE_RACE, 1}, {AUDIO_MODE_DRIFT, 1}};
    for (const auto &c : cases)
    {
        ClearAudioBankList();
        TheAudioManager->Mode = c.Mode;
        hydraulics->AddBanks();
        ASSERT_EQ(AudioBankCount, c.Banks) << "game mode " << c.Mode;
        if (c.Banks > 0)
        {
            EXPECT_STREQ(TheAudioBankList[0].FileName, "Hydraulics_00_MB.abk");
        }
    }
    TheAudioManager->Mode = mode;
    ClearAudioBankList();
}
