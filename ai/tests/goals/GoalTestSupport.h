// What the goals' tests share: an AI controller whose driver keeps the speed
// command it is handed, with the skill and speed limit a test sets, put in a
// car's place for a test; the AI tuning table a test loads; and the hash of a
// snapshot chain.
#pragma once

#include "ai/tests/AITestSupport.h"
#include "ai/tests/route/RouteTestController.h"

#include "ai/AITuning.h"
#include "ai/controllers/AICarController.h"
#include "base/SnapshotStream.h"
#include "tools/AIDataWriter.h"

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace aitest
{

// A driver that keeps the last speed command.
struct SpeedCommandDriver : public CarDriver
{
    float Speed = -1.0f, Hold = -1.0f, Third = -1.0f;
    bool Go = false;
    int Commands = 0;

    void Update(float) override {}
    void ReleaseGear() override {}
    void SetSpeedCommand(float speed, float hold, float third, bool go) override
    {
        Speed = speed;
        Hold = hold;
        Third = third;
        Go = go;
        Commands++;
    }
    int GetCarId() override { return 0; }
};

class GoalTestController : public AICarController
{
  public:
    explicit GoalTestController(Car *owner) : AICarController(owner, new SpeedCommandDriver) {}
    void Update(float) override {}

    SpeedCommandDriver *Commanded() { return static_cast<SpeedCommandDriver *>(Driver); }
    int GetSkill() override { return Skill; }
    float GetSpeedLimit() override { return SpeedLimit; }
    bool IsRacer() override { return Racer; }

    int Skill = 0;
    float SpeedLimit = 24.5865f;
    bool Racer = false;
};

// An AI test whose car drives under a goal-test controller for the test's
// length, with a tuning table it may load.
class GoalControllerTest : public AITest
{
  protected:
    std::unique_ptr<GoalTestController> Controller;
    std::unique_ptr<SwappedController> Swap;
    std::unique_ptr<TestChunk> Tuning;

    void UseController(Car *car)
    {
        Swap.reset();
        Controller.reset(new GoalTestController(car));
        Swap.reset(new SwappedController(car, Controller.get()));
    }

    void LoadTuning(const AITuningDesc &desc)
    {
        if (Tuning) UnloadAITuning(Tuning->Chunk());
        Tuning.reset(new TestChunk(BCHUNK_AI_TUNING, WriteAITuningPayload(desc)));
        ASSERT_EQ(LoadAITuning(Tuning->Chunk()), 1);
    }

    void TearDown() override
    {
        if (Tuning) UnloadAITuning(Tuning->Chunk());
        Swap.reset();
        Controller.reset();
        AITest::TearDown();
    }
};

// The hash stream of what visit writes.
inline std::vector<uint8_t> HashOf(const std::function<void(SnapshotStream *)> &visit)
{
    SnapshotStream s;
    s.Start(SNAPSHOT_HASH);
    visit(&s);
    s.Finish();
    return std::vector<uint8_t>(s.Data, s.Data + s.Size);
}

} // namespace aitest
