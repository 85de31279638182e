// Gear changes and launches: which changes start a sequence, when the clutch
// sounds play, the up-shift's stages through to rest, and the spacing of
// throttle blips.
#include "audio/engine/EngineModuleCode.h"
#include "audio/engine/ShiftSounds.h"
#include "audio/tests/engine/EngineSoundFixture.h"
#include "medialib/sound/modules/AudioModules.h"
#include "medialib/sound/voices/Voices.h"
#include "performance/TuningRecord.h"
#include "tools/DemoEngineFiles.h"

#include <string>

using namespace enginetest;

namespace
{

class GearShiftTest : public EngineSoundTest
{
  protected:
    // The player's car with its shift sounds, settled in a gear at a sound speed.
    void MakePlayer()
    {
        State = MakeCarSound(SND_KIND_PLAYER_CAR, MASK_PLAYER_ENGINE | MASK_SHIFT, &TheCar);
        ASSERT_NE(State, nullptr);
        Shifter = Controller<SFXCTL_Shifting>(State, SFXCTL_INDEX_SHIFTING);
        ASSERT_NE(Shifter, nullptr);
        ASSERT_NE(Object<CARSFX_Shift>(State, 1), nullptr);
    }

    void Drive(int gear, float soundSpeed, float gas = 1.0f) { Drive(State, TheCar, gear, soundSpeed, gas); }

    static void Drive(ZJXCar *state, Car *car, int gear, float soundSpeed, float gas = 1.0f)
    {
        const TuningRecord *t = car->Tuning;
        car->Body.gear = gear;
        car->Body.rpm = t->Engine.IdleRpm + (soundSpeed - 1000.0f) / 9000.0f * (t->Engine.MaxRpm - t->Engine.IdleRpm);
        SetGas(car, gas);
        Frame(state);
    }

    // Settles in a gear for 0.5 s (any sequence its first frame started is ended).
    void Settle(int gear, float soundSpeed)
    {
        for (int i = 0; i < 30; i++)
            Drive(gear, soundSpeed);
        Shifter->Reset();
        Drive(gear, soundSpeed);
        ASSERT_EQ(Shifter->Mode, 0);
    }

    static size_t Clutches(int engage)
    {
        size_t n = 0;
        for (const audiotest::Created &c : audiotest::CreatedOf("CAR_SWTN"))
            n += c.Words[0] == engage ? 1 : 0;
        return n;
    }

    ZJXCar *State = nullptr;
    Car *TheCar = nullptr;
    SFXCTL_Shifting *Shifter = nullptr;
};

} // namespace

TEST_F(GearShiftTest, WhichGearChangesStartASequence)
{
    const struct
    {
        int From, To;
        float Speed;
        int Mode;
        int Disengage;
    } cases[] = {
        {3, 4, 2900.0f, 0, 0},  // an up-shift below 3000
        {3, 4, 5000.0f, 1, 1},  // an up-shift
        {4, 1, 5000.0f, 0, 0},  // down into neutral
        {4, 3, 5000.0f, 4, 0},  // a down-shift
    };
    MakePlayer();
    for (const auto &c : cases)
    {
        Settle(c.From, c.Speed);
        Drive(c.To, c.Speed);
        EXPECT_EQ(Shifter->Mode, c.Mode) << c.From << "->" << c.To << " at " << c.Speed;
        EXPECT_EQ(Shifter->DisengageFlag, c.Disengage) << c.From << "->" << c.To << " at " << c.Speed;
    }
}

TEST_F(GearShiftTest, TheClutchSoundsPlayOnlyFrom7000AndTheUpShiftRunsToRest)
{
    MakePlayer();
    const struct
    {
        float Speed;
        size_t Clutch;
    } cases[] = {{6900.0f, 0}, {7100.0f, 1}};
    for (const auto &c : cases)
    {
        Settle(3, c.Speed);
        audiotest::CreatedInstances().clear();
        Drive(4, c.Speed);
        ASSERT_EQ(Shifter->Mode, 1);
        EXPECT_EQ(Clutches(0), c.Clutch) << "disengage at " << c.Speed;
        std::vector<int> modes;
        for (int i = 0; i < 240 && Shifter->Mode != 0; i++)
        {
            Drive(4, c.Speed);
            if (modes.empty() || modes.back() != Shifter->Mode) modes.push_back(Shifter->Mode);
        }
        EXPECT_EQ(modes, (std::vector<int>{1, 2, 3, 0})) << c.Speed;
        EXPECT_EQ(Clutches(1), c.Clutch) << "engage at " << c.Speed;
        EXPECT_EQ(audiotest::CreatedOf("FX_SHIFTING_01").size(), 1u) << "the gear sound once, after its delay";
    }
}

TEST_F(GearShiftTest, TwoBlipsAreAtLeastTwoSecondsApart)
{
    MakePlayer();
    TheCar->SetMover(MOVER_KIND_PHYSICS);
    SFXCTL_AccelTrans *transition = Controller<SFXCTL_AccelTrans>(State, SFXCTL_INDEX_ACCEL_TRANS);
    ASSERT_NE(transition, nullptr);
    const float speed = 4000.0f;
    ASSERT_GE(TheCar->GetEngineValue(3) - 250.0f, speed) << "the gear's shift point lies above the blip";
    Settle(3, speed);
    // Stabs of the throttle at these seconds: a blip starts only where 2 s passed since the last.
    const struct
    {
        float At;
        bool Blip;
    } stabs[] = {{0.5f, true}, {1.5f, false}, {2.4f, false}, {2.6f, true}};
    float now = 0.0f;
    for (const auto &s : stabs)
    {
        while (now + kFrame < s.At)
        {
            Drive(3, speed, 0.0f);
            now += kFrame;
        }
        const float lastStart = transition->LastStart;
        Drive(3, speed, 1.0f);
        now += kFrame;
        EXPECT_EQ(transition->LastStart != lastStart, s.Blip) << s.At;
        if (s.Blip)
        {
            EXPECT_EQ(transition->Mode, 1) << s.At;
        }
    }
}

// Two players on different shift profiles load both profiles' gear banks;
// each player's gear sound is played by its own profile's bank alone: once
// with both banks loaded, not at all when only the other's is.
TEST_F(GearShiftTest, EachPlayersGearSoundComesFromItsOwnProfilesBank)
{
    RegisterEngineModuleCode();
    std::vector<DemoFile> files;
    AppendDemoEngineFiles(files);
    auto gearBank = [&](int profile) -> const std::vector<uint8_t> * {
        const std::string name = std::string("sound\\Shifting\\") + GetShiftProfile(profile)->GearBank;
        for (const DemoFile &f : files)
            if (f.Name == name) return &f.Data;
        return nullptr;
    };
    struct Player
    {
        ZJXCar *State;
        Car *TheCar;
        CARSFX_Shift *Shift;
    } players[2] = {};
    for (int p = 0; p < 2; p++)
    {
        Player &pl = players[p];
        pl.State = MakeCarSound(SND_KIND_PLAYER_CAR, MASK_PLAYER_ENGINE | MASK_SHIFT, &pl.TheCar);
        ASSERT_NE(pl.State, nullptr);
        pl.Shift = Object<CARSFX_Shift>(pl.State, 1);
        ASSERT_NE(pl.Shift, nullptr);
        // The gear upgrade picks the profile: engine 22's rows give profiles 0 and 1.
        pl.State->UpgradeLevels[3] = p;
        pl.Shift->SetOwner(pl.State);
        ASSERT_EQ(pl.Shift->ProfileIndex, p);
    }

    const struct
    {
        bool Loaded[2];
        int Voices[2];  // heard for each player's shift
    } cases[] = {{{true, true}, {1, 1}}, {{false, true}, {0, 1}}, {{true, false}, {1, 0}}};
    for (const auto &c : cases)
    {
        std::vector<int> ids;
        for (int b = 0; b < 2; b++)
        {
            if (!c.Loaded[b]) continue;
            const std::vector<uint8_t> *image = gearBank(b);
            ASSERT_NE(image, nullptr) << b;
            const int id = SndLoadModule(nullptr, image->data(), (uint32_t)image->size(), "gear", 0, nullptr);
            ASSERT_GT(id, 0);
            ids.push_back(id);
        }
        for (int p = 0; p < 2; p++)
        {
            Player &pl = players[p];
            for (Player &other : players)
                for (int i = 0; i < 30; i++)
                    Drive(other.State, other.TheCar, 3, 5000.0f);
            SndLock();
            SndRunModuleTicks();  // the settling's own shift sounds start now
            SndUnlock();
            audiotest::CreatedInstances().clear();
            const int before = SndCountActiveVoices();
            int heard = -1;
            Drive(pl.State, pl.TheCar, 4, 5000.0f);
            for (int i = 0; i < 60 && heard < 0; i++)
            {
                Drive(pl.State, pl.TheCar, 4, 5000.0f);
                if (audiotest::CreatedOf("FX_SHIFTING_01").empty()) continue;
                SndLock();
                SndRunModuleTicks();
                SndUnlock();
                heard = SndCountActiveVoices() - before;
            }
            EXPECT_EQ(heard, c.Voices[p]) << "player " << p << ", banks " << c.Loaded[0] << c.Loaded[1];
            pl.Shift->Reset();
        }
        for (int id : ids)
            SndUnloadModule(id);
    }
}
