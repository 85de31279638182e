// The grain player over a running headless sound library: its lengths per
// rate and the refusals, the glide to a target speed, and a sweep played
// through the queue's callbacks, where the reader must follow the target by
// whole-cycle jumps and the output must repeat exactly from run to run.
#include "audio/engine/GinPlayer.h"
#include "audio/tests/AudioTestSetup.h"
#include "medialib/sound/streams/SampleQueue.h"
#include "medialib/sound/tests/voices/SoundBankFixture.h"
#include "tools/GinWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>

namespace
{

std::vector<uint8_t> SweepFile(int rate = 22050, float seconds = 2.0f)
{
    EngineSweepParams p;
    p.SampleRate = rate;
    p.Seconds = seconds;
    return BuildGinFile(SynthesizeEngineSweep(p));
}

} // namespace

class GinPlayerTest : public SoundBankTest
{
public:
    // The test runs a library of its own over its own arena in place of the
    // game's (which the game's audio tests of the process share), and leaves
    // the game's running again as it found it.
    void SetUp() override
    {
        GameLibrary = SndIsReady() == 1;
        if (GameLibrary) SndShutdown();
        SoundBankTest::SetUp();
        ASSERT_EQ(StartMono(), SND_OK);
    }
    void TearDown() override
    {
        SndShutdown();
        SoundBankTest::TearDown();
        if (GameLibrary)
        {
            EXPECT_TRUE(audiotest::StartGameSoundLibrary());
        }
    }

    // A player over memory of the engine objects' size (or the size given).
    std::unique_ptr<GinPlayer> Player(int size = GinPlayerMemorySize())
    {
        Memory.assign((size_t)size + 16, 0);
        void *aligned = (void *)(((uintptr_t)Memory.data() + 15) & ~(uintptr_t)15);
        return std::make_unique<GinPlayer>(aligned, size);
    }

    bool Load(const std::vector<uint8_t> &file)
    {
        File = file;
        return Data.Parse(File.data(), File.size());
    }

    // A 10 ms turn of the output: the mix pulls, the consumed chunks refill.
    static std::vector<int16_t> Turn()
    {
        SndService();
        std::vector<int16_t> out = Render(441, 1);
        SndDeliverQueueEvents();
        return out;
    }

    std::vector<uint8_t> Memory;
    std::vector<uint8_t> File;
    GinData Data;
    bool GameLibrary = false;
};

TEST_F(GinPlayerTest, ChunkAndCrossfadeFollowTheRateAndMustFitTheBuffers)
{
    const struct
    {
        int Rate;
        bool Binds;
        int Chunk;
        int Crossfade;
    } cases[] = {{22050, true, 243, 11}, {44100, true, 485, 22}, {48000, true, 528, 24}, {50000, false, 0, 0}};
    for (const auto &c : cases)
    {
        std::unique_ptr<GinPlayer> p = Player();
        ASSERT_GE(p->Queue, 0);
        EXPECT_EQ(p->Capacity, 552);
        ASSERT_TRUE(Load(SweepFile(c.Rate, 0.2f)));
        EXPECT_EQ(p->Bind(&Data), c.Binds) << c.Rate;
        if (!c.Binds) continue;
        EXPECT_EQ(p->ChunkLength, c.Chunk);
        EXPECT_EQ(p->GrainLength, c.Chunk);
        EXPECT_EQ(p->CrossfadeLength, c.Crossfade);
    }
}

TEST_F(GinPlayerTest, UnusableFilesMemoryOrRatesLeaveTheLayerSilent)
{
    // A wrong magic: the file does not parse, the player stays unbound.
    std::vector<uint8_t> bad = SweepFile(22050, 0.2f);
    bad[0] = 'g';
    std::unique_ptr<GinPlayer> p = Player();
    EXPECT_FALSE(Load(bad));
    EXPECT_FALSE(p->Bind(&Data));
    EXPECT_EQ(p->Start(3000.0f), -1);
    EXPECT_EQ(p->EngineSpeed(), 0.0f);

    // Too little memory for two buffers: no queue, no voice.
    std::unique_ptr<GinPlayer> small = Player(SndQueueSize(GIN_QUEUE_ENTRIES) + 319);
    EXPECT_EQ(small->Queue, -1);
    ASSERT_TRUE(Load(SweepFile(22050, 0.2f)));
    small->Bind(&Data);
    EXPECT_EQ(small->Start(3000.0f), -1);

    // A started player keeps its rate.
    ASSERT_TRUE(p->Bind(&Data));
    EXPECT_GE(p->Start(3000.0f), 0);
    GinData other;
    const std::vector<uint8_t> fast = SweepFile(44100, 0.2f);
    ASSERT_TRUE(other.Parse(fast.data(), fast.size()));
    EXPECT_FALSE(p->Bind(&other));
    EXPECT_EQ(p->Data, &Data);
}

TEST_F(GinPlayerTest, ATargetIsReachedInSixChunksAndANewCallRestartsTheSteps)
{
    std::unique_ptr<GinPlayer> p = Player();
    ASSERT_TRUE(Load(SweepFile()));
    ASSERT_TRUE(p->Bind(&Data));
    ASSERT_GE(p->Start(2000.0f), 0);
    const int32_t from = p->CurrentPosition;
    const int32_t target = Data.PositionForSpeed(8000.0f);
    p->SetTarget(8000.0f, 60);
    for (int i = 0; i < 5; i++)
        p->Fill(p->Buffers[i % 2]);
    EXPECT_NE(p->CurrentPosition, target);
    EXPECT_GT(p->CurrentPosition, from);
    p->Fill(p->Buffers[1]);
    EXPECT_EQ(p->CurrentPosition, target);

    const int32_t back = Data.PositionForSpeed(3000.0f);
    p->SetTarget(3000.0f, 60);
    for (int i = 0; i < 3; i++)
        p->Fill(p->Buffers[i % 2]);
    p->SetTarget(3000.0f, 60);
    for (int i = 0; i < 5; i++)
        p->Fill(p->Buffers[i % 2]);
    EXPECT_NE(p->CurrentPosition, back);
    p->Fill(p->Buffers[0]);
    EXPECT_EQ(p->CurrentPosition, back);
    p->Fill(p->Buffers[1]);
    EXPECT_EQ(p->CurrentPosition, back);
}

TEST_F(GinPlayerTest, PlayedThroughTheQueueTheReaderFollowsTheTargetSpeed)
{
    auto run = [this](std::vector<int16_t> *output) {
        // Each run on a freshly started library.
        SndShutdown();
        SoundBankTest::SetUp();
        ASSERT_EQ(StartMono(), SND_OK);
        std::unique_ptr<GinPlayer> p = Player();
        EXPECT_TRUE(Load(SweepFile(22050, 4.0f)));
        EXPECT_TRUE(p->Bind(&Data));
        EXPECT_GE(p->Start(2000.0f), 0);
        for (float speed : {2000.0f, 8000.0f, 4500.0f})
        {
            p->SetTarget(speed, 60);
            // Half a second: far longer than the recording's stretch of any
            // one speed, so only the jumps keep the reader there.
            for (int turn = 0; turn < 50; turn++)
            {
                const std::vector<int16_t> out = Turn();
                output->insert(output->end(), out.begin(), out.end());
            }
            const float lag = Data.CycleForPosition(p->CurrentPosition) - Data.CycleForPosition(p->ReadPosition);
            EXPECT_LT(std::fabs(lag), 2.5f) << speed;
            // The speed of the cycle half a cycle on, from a sweep that rises
            // 2000 rpm a second: within a few per cent.
            EXPECT_NEAR(p->EngineSpeed(), speed, speed * 0.05f);
            EXPECT_EQ(p->CurrentPosition, Data.PositionForSpeed(speed));
        }
        // The last stretch still sounds: every consumed chunk was refilled.
        double energy = 0.0;
        for (size_t i = output->size() - 4410; i < output->size(); i++)
            energy += std::fabs((double)(*output)[i]);
        EXPECT_GT(energy / 4410.0, 500.0);
    };
    std::vector<int16_t> first, second;
    run(&first);
    run(&second);
    EXPECT_EQ(first, second);
}
