// The engine objects: the player's layers started from their files and
// steered by pitch and target speed, the banks and layers by game mode, a
// refused file, the opponents' speed offsets, the "CAR" parameter block's
// attenuation and the bounds of the engine object table.
#include "audio/AudioMemory.h"
#include "audio/banks/BankLoader.h"
#include "audio/frontend/CsisNames.h"
#include "audio/tests/engine/EngineSoundFixture.h"
#include "audio/world/Reverb.h"
#include "medialib/sound/Csis.h"
#include "tools/GinWriter.h"

#include <cstring>

using namespace enginetest;

namespace
{

// Takes engine sound objects through start and update by hand, with synthesized speed sweeps as
// their layer files. A test makes a car's sound state, takes the engine object from it, puts layer
// images into the manager's file slots and calls ServiceEngineObjectTable, which starts the object
// on top of the table. After that UpdateEngine turns the hybrid motor's speed, the reverb levels
// and the mixer output into pitch, layer targets and words of the "CAR" instance. The file slots
// and the object table are shared between engines, so tests clear them around their own use.
class EngineObjectTest : public EngineSoundTest
{
  protected:
    void TearDown() override
    {
        EngineSoundTest::TearDown();
        for (void *&file : TheAudioManager->EngineFiles)
        {
            AudioPoolFree(file);
            // LoadLayer frees whatever a slot holds, so a stale pointer left here could be freed
            // twice.
            file = nullptr;
        }
    }

    // Puts a file image into the manager's engine-file slot of car 0 and a
    // layer, as its read would, and marks the layer loaded.
    static void LoadLayer(CARSFX_PlayerEngine *engine, int layer, const std::vector<uint8_t> &image)
    {
        void *&slot = TheAudioManager->EngineFiles[layer];
        AudioPoolFree(slot);
        slot = AudioPoolAlloc((int)image.size());
        // A failed ASSERT returns from this helper only: the calling test goes on, with the layer
        // not marked loaded.
        ASSERT_NE(slot, nullptr);
        std::memcpy(slot, image.data(), image.size());
        engine->Layers[layer].FileSize = (int32_t)image.size();
        // Set last, once the bytes and their size are in place for the start that reads them.
        engine->Layers[layer].Loaded = 1;
    }

    // A one-second recording whose engine speed runs from start to end. The tests give layer 0 a
    // rising sweep and layer 1 a falling one.
    static std::vector<uint8_t> Sweep(float start, float end)
    {
        EngineSweepParams p;
        p.StartSpeed = start;
        p.EndSpeed = end;
        p.Seconds = 1.0f;
        return BuildGinFile(SynthesizeEngineSweep(p));
    }
};

} // namespace

TEST_F(EngineObjectTest, BelowTheBottomSpeedThePitchDropsAndTheTargetStaysAtTheBottom)
{
    ZJXCar *state = MakeCarSound(SND_KIND_PLAYER_CAR, MASK_PLAYER_ENGINE);
    ASSERT_NE(state, nullptr);
    CARSFX_PlayerEngine *engine = Object<CARSFX_PlayerEngine>(state, 0);
    ASSERT_NE(engine, nullptr);
    ASSERT_EQ(engine->LayerCount(), 2);
    LoadLayer(engine, 0, Sweep(1000.0f, 9000.0f));
    LoadLayer(engine, 1, Sweep(9000.0f, 1000.0f));
    ASSERT_EQ(EngineObjectCount(), 1) << "Init pushed the object";
    ServiceEngineObjectTable();
    ASSERT_NE(engine->Car.Instance, nullptr) << "the manager started the object on top";
    EXPECT_EQ(audiotest::CreatedOf("CAR").size(), 1u);
    EXPECT_EQ(audiotest::CreatedOf("CAR")[0].Words[0], GetEngineSet(0)->EngineId);
    EXPECT_EQ(engine->Car.Words[12], 1) << "the racing bank outside game mode 4";
    ASSERT_EQ(engine->Active, 1);
    // Taken from the parsed file rather than assumed to be 1000, so the cases below are set
    // relative to what the layer really holds.
    const float bottom = engine->Layers[0].BottomSpeed;
    ASSERT_GT(bottom, 0.0f);

    SFXCTL_HybridMotor *hybrid = engine->Hybrid();
    ASSERT_NE(hybrid, nullptr);
    const struct
    {
        float Recording;
        int32_t Pitch;
        float Target;
    } cases[] = {{bottom * 0.5f, 2048, bottom}, {bottom, 4096, bottom}, {bottom * 2.0f, 4096, bottom * 2.0f}};
    for (const auto &c : cases)
    {
        // Written straight into the hybrid motor, whose own Update is not run here, so
        // UpdateEngine sees exactly this speed.
        hybrid->RecordingSpeed = c.Recording;
        engine->UpdateEngine();
        // 4096 is unity pitch. At half the bottom speed the pitch halves to 2048 while the target
        // stays at the bottom; at twice the bottom the pitch is back at unity and the target moves
        // instead.
        EXPECT_EQ(engine->LastPitch, c.Pitch) << c.Recording;
        EXPECT_FLOAT_EQ(engine->LastTarget, c.Target) << c.Recording;
        // Each layer looks the target up in its own data, since the same speed lies at different
        // places in a rising and a falling sweep.
        for (int layer = 0; layer < 2; layer++)
            EXPECT_EQ(engine->Layers[layer].Player->TargetPosition, engine->Layers[layer].Data->PositionForSpeed(c.Target));
    }
}

// The reverb's levels reach the "CAR" instance: level D as an attenuation in
// word 13, level C scaled by the mix volume in word 14.
TEST_F(EngineObjectTest, TheReverbLevelsReachTheCarInstance)
{
    ZJXCar *state = MakeCarSound(SND_KIND_PLAYER_CAR, MASK_PLAYER_ENGINE);
    ASSERT_NE(state, nullptr);
    CARSFX_PlayerEngine *engine = Object<CARSFX_PlayerEngine>(state, 0);
    ASSERT_NE(engine, nullptr);
    LoadLayer(engine, 0, Sweep(1000.0f, 9000.0f));
    LoadLayer(engine, 1, Sweep(9000.0f, 1000.0f));
    ServiceEngineObjectTable();
    ASSERT_EQ(engine->Active, 1);
    const SndReverbState saved = gSndReverb;
    // The mixer's output for the engine: 3 dB down.
    const uint32_t mixed = 23197;
    engine->MixOutputs[0] = &mixed;
    const struct
    {
        int32_t C, D;
    } cases[] = {{0, 32767}, {16384, 8000}, {32767, 0}};
    for (const auto &c : cases)
    {
        gSndReverb.Output[2] = c.C;
        gSndReverb.Output[3] = c.D;
        engine->UpdateEngine();
        EXPECT_EQ(engine->Car.Words[13], SndAttenuation(c.D)) << c.D;
        // For C = 16384 this is 23197 * 16384 >> 15 = 11598, half the mix volume rounded down. At
        // C = 32767 it is 23196, one below the input.
        EXPECT_EQ(engine->Car.Words[14], (int32_t)(((int64_t)mixed * c.C) >> 15)) << c.C;
    }
    // The output points at a local variable, which is gone before TearDown runs, so it is unhooked
    // here.
    engine->MixOutputs[0] = nullptr;
    gSndReverb = saved;
}

TEST_F(EngineObjectTest, AFileWithAWrongMagicLeavesItsLayerSilentButTheCarInstancePlays)
{
    ZJXCar *state = MakeCarSound(SND_KIND_PLAYER_CAR, MASK_PLAYER_ENGINE);
    ASSERT_NE(state, nullptr);
    CARSFX_PlayerEngine *engine = Object<CARSFX_PlayerEngine>(state, 0);
    ASSERT_NE(engine, nullptr);
    std::vector<uint8_t> spoiled = Sweep(1000.0f, 9000.0f);
    // One flipped bit in the first byte spoils the magic and leaves the rest of the image as it
    // was.
    spoiled[0] ^= 0x20;
    LoadLayer(engine, 0, spoiled);
    LoadLayer(engine, 1, Sweep(9000.0f, 1000.0f));
    ServiceEngineObjectTable();
    EXPECT_EQ(engine->Layers[0].Voice, -1);
    EXPECT_GE(engine->Layers[1].Voice, 0);
    // One running layer out of two does not make the engine active.
    EXPECT_EQ(engine->Active, 0);
    EXPECT_NE(engine->Car.Instance, nullptr);
}

TEST_F(EngineObjectTest, GameModeFourLoadsTheAlternateBankAndOneLayer)
{
    const struct
    {
        int Mode;
        const char *Bank;
        int Kind;
        int Layers;
    } cases[] = {{AUDIO_MODE_RACE, GetEngineSet(0)->RacingBank, 0, 2},
                 {AUDIO_MODE_SPECIAL, GetEngineSet(0)->AlternateBankName, 1, 1}};
    for (const auto &c : cases)
    {
        TheAudioManager->Mode = c.Mode;
        ZJXCar *state = MakeCarSound(SND_KIND_PLAYER_CAR, MASK_PLAYER_ENGINE);
        ASSERT_NE(state, nullptr);
        CARSFX_PlayerEngine *engine = Object<CARSFX_PlayerEngine>(state, 0);
        // Empties the list so that the bank added next is entry 0 and the count is this engine's
        // alone.
        ClearAudioBankList();
        engine->AddBanks();
        ASSERT_EQ(AudioBankCount, 1) << c.Mode;
        EXPECT_STREQ(TheAudioBankList[0].FileName, c.Bank);
        EXPECT_EQ(TheAudioBankList[0].Kind, c.Kind);
        EXPECT_EQ(engine->LayerCount(), c.Layers);
        ClearAudioBankList();
        TheAudioManager->StateManagers[SND_KIND_PLAYER_CAR]->DestroyAll();
        for (void *&file : TheAudioManager->EngineFiles)
        {
            AudioPoolFree(file);
            // TearDown frees these slots again, so they must be null by then.
            file = nullptr;
        }
    }
}

TEST_F(EngineObjectTest, OpponentEnginesTakeSpeedOffsetsInACycleOfSix)
{
    // The position in the cycle is shared by all opponents' engines, so earlier ones would shift
    // the start.
    ResetAIEngineOffsets();
    std::vector<int32_t> offsets;
    for (int i = 0; i < 7; i++)
    {
        CARSFX_AIEngine *engine = AudioNew<CARSFX_AIEngine>();
        ASSERT_NE(engine, nullptr);
        offsets.push_back(engine->SpeedOffset);
        // Each engine is gone before the next is made, yet the offsets move on: deleting one does
        // not hand its offset back.
        AudioDelete(engine);
    }
    // Steps of 100 from -200 up to 200, then -300, and the seventh engine is back at the first
    // value.
    EXPECT_EQ(offsets, (std::vector<int32_t>{-200, -100, 0, 100, 200, -300, -200}));
}

TEST(EngineParameters, AttenuationOfALevel)
{
    const struct
    {
        int32_t Level, Attenuation;
    } cases[] = {{32767, 0}, {0, -32767}, {20000, -12767}, {32768, 0}, {70000, 0}, {-5, -32767}};
    // The result is level - 32767 with the level held to 0..32767: 20000 gives -12767, 70000
    // counts as 32767 and gives 0, and -5 counts as 0.
    for (const auto &c : cases)
        EXPECT_EQ(SndAttenuation(c.Level), c.Attenuation) << c.Level;
}

TEST(EngineObjectTable, PushesBeyondEveryEngineOfARaceAreRefused)
{
    ClearEngineObjectTable();
    std::vector<CARSFX_AIEngine> engines(ENGINE_OBJECT_TABLE_SIZE + 2);
    int pushed = 0;
    for (CARSFX_AIEngine &e : engines)
        pushed += PushEngineObject(&e) ? 1 : 0;
    EXPECT_EQ(pushed, ENGINE_OBJECT_TABLE_SIZE);
    EXPECT_EQ(EngineObjectCount(), ENGINE_OBJECT_TABLE_SIZE);
    // The table holds pointers into the local vector, so it must be emptied before the vector
    // goes.
    ClearEngineObjectTable();
}

// An engine started on an earlier frame makes way for the next even while its
// "CAR" instance is still held by several banks' module instances (a count
// above 3): the player's engine, pushed below an opponent's, still starts.
TEST_F(EngineObjectTest, AnEngineHeldByManyBanksStillMakesWayForTheNext)
{
    ZJXCar *player = MakeCarSound(SND_KIND_PLAYER_CAR, MASK_PLAYER_ENGINE);
    ZJXCar *opponent = MakeCarSound(SND_KIND_AI_CAR, MASK_AI_ENGINE);
    ASSERT_NE(player, nullptr);
    ASSERT_NE(opponent, nullptr);
    CARSFX_PlayerEngine *mine = Object<CARSFX_PlayerEngine>(player, 0);
    CARSFX_AIEngine *theirs = Object<CARSFX_AIEngine>(opponent, 0);
    ASSERT_NE(mine, nullptr);
    ASSERT_NE(theirs, nullptr);
    // In the race's order: the player's state is made first, the opponents' after it.
    ClearEngineObjectTable();
    ASSERT_TRUE(PushEngineObject(mine));
    ASSERT_TRUE(PushEngineObject(theirs));
    // Three more loaded banks serve the class: each of their module instances
    // takes two references of every new instance, as the banks do.
    static CsisCallback holds[6];
    // Static, like the holds, so that the lambda can use it without a capture; a capturing lambda
    // would not convert to a plain function pointer.
    static int used;
    used = 0;
    CsisCallback banks[3] = {};
    for (CsisCallback &b : banks)
    {
        b.Function = (void (*)())(CsisConstructor)[](CsisInstance *instance, void *, uintptr_t) {
            // One new instance takes 3 * 2 = 6 holds, which fills the array; the bound on used
            // keeps a further instance from writing past it.
            for (int k = 0; k < 2 && used < 6; k++, used++)
            {
                holds[used].Function = (void (*)())(CsisMessageCallback)[](void *, uintptr_t) {};
                CsisAddMessageCallback(instance, &holds[used]);
            }
        };
        CsisAttachLocked(&GetCsisName(CSISNAME_CAR)->Handle, &b);
    }
    ServiceEngineObjectTable();
    ASSERT_NE(theirs->Car.Instance, nullptr) << "the opponent's, on top, starts first";
    EXPECT_EQ(mine->Car.Instance, nullptr);
    ASSERT_GT(theirs->Car.RefCount(), 3);
    // The opponent's engine was started by the previous call, so this one removes it from the
    // table despite the high reference count.
    ServiceEngineObjectTable();
    EXPECT_EQ(EngineObjectCount(), 1) << "the opponent's made way";
    // The callbacks are locals and must leave the class before the test returns. Detaching them
    // now also keeps them from the player's instance, made next.
    for (CsisCallback &b : banks)
        CsisDetachLocked(&GetCsisName(CSISNAME_CAR)->Handle, &b);
    ServiceEngineObjectTable();
    EXPECT_NE(mine->Car.Instance, nullptr) << "the player's engine starts";
    CsisLock();
    // The holds are still linked to the opponent's instance and are taken off under the library's
    // lock.
    for (int k = 0; k < used; k++)
        CsisRemoveMessageCallback(theirs->Car.Instance, &holds[k]);
    CsisUnlock();
}
