// Stitched sounds: descriptions read within the audio data payload, their
// lists by category, and the layers' instances and their parameters.
#include "audio/frontend/SoundEventInstance.h"
#include "audio/stitch/StitchedSound.h"
#include "audio/tests/AudioTestSetup.h"
#include "audio/tests/stitch/StitchPayload.h"

using namespace audiotest;

namespace
{

// Follows stitched sounds from payload bytes to the words handed to the sound instances. Load
// builds a payload in pool memory and lets the registry walk it; Get then finds a sound by
// category and by its position within that category. CreateStitchedSound and Start turn the layers
// into instances, which the shared CreatedInstances list records, and Update carries later
// parameter changes and notices ended layers. The registry points into the payloads, so they have
// to outlive its use.
class StitchTest : public AudioTest
{
  public:
    void SetUp() override
    {
        AudioTest::SetUp();
        Registry.Clear();
    }
    void TearDown() override
    {
        // Payloads are kept until here because registry entries refer to their bytes rather than
        // to copies.
        for (uint8_t *p : Payloads)
            bFree(p);
    }
    void Load(const std::vector<StitchSpec> &specs)
    {
        uint32_t size = 0;
        Payloads.push_back(StitchPayload(specs, &size));
        Registry.Load(Payloads.back(), size);
    }
    StitchRegistry Registry{};
    std::vector<uint8_t *> Payloads;
};

TEST_F(StitchTest, ListsCountEachCategoryInLoadOrderAndEndWithNull)
{
    const StitchLayerRecord l = Layer(1, 0, 32767, 0, 0);
    // The volumes 100 and 200 tell the two sounds of category 1 apart. Category 0 owns indices 0
    // to 2 and category 1 indices 0 and 1, however they are interleaved.
    Load({{0, 1, {l}}, {1, 1, {l}, 100}, {0, 1, {l}}, {1, 1, {l}, 200}, {0, 1, {l}}});
    ASSERT_NE(Registry.Get(1, 1), nullptr);
    EXPECT_EQ(Registry.Get(1, 1)->Description->Volume, 200);  // the second whoosh in the chunk
    EXPECT_EQ(Registry.Get(0, 2)->Description->Category, 0);
    EXPECT_EQ(Registry.Get(0, 3), nullptr);  // past the end: nothing (never the list head)
    EXPECT_EQ(Registry.Get(1, 2), nullptr);
    // The payload builder leaves the layer pointer zero, so a match shows that Load filled it in
    // inside the payload's own description.
    EXPECT_EQ(Registry.Get(1, 1)->Description->Layers.Get(), Registry.Get(1, 1)->Layers);
}

TEST_F(StitchTest, LayerCountsAreCutToFifteenAndToThePayload)
{
    std::vector<StitchLayerRecord> twenty(20, Layer(1, 0, 32767, 0, 0));
    // The first sound claims 40 layers and holds 20, so the fixed limit decides; the second claims
    // 5 and holds 2, so the data decides. Finding the second at all shows that the walk steps over
    // the whole first chunk, not just the layers it kept.
    Load({{0, 40, twenty}, {0, 5, {Layer(1, 0, 1, 0, 0), Layer(2, 0, 1, 0, 0)}}});
    ASSERT_NE(Registry.Get(0, 1), nullptr);
    EXPECT_EQ(Registry.Get(0, 0)->LayerCount, STITCH_MAX_LAYERS);
    EXPECT_EQ(Registry.Get(0, 1)->LayerCount, 2);
}

TEST_F(StitchTest, APayloadCutShortEndsTheWalk)
{
    const std::vector<uint8_t> bytes = StitchPayloadBytes({{0, 1, {Layer(1, 0, 1, 0, 0)}}, {0, 1, {Layer(1, 0, 1, 0, 0)}}});
    // Seven bytes are less than one 8-byte chunk header. One byte short of the full size damages
    // only the second sound's layers, so the first still counts.
    for (uint32_t cut : {0u, 7u, 27u, 40u, (uint32_t)bytes.size() - 1})
    {
        uint8_t *memory = (uint8_t *)bMalloc((int)bytes.size(), 0);
        // The whole payload is copied although only cut bytes are announced: a walk that ignored
        // the size would find intact data and count too many.
        std::memcpy(memory, bytes.data(), bytes.size());
        // Drops the entries that point into the block freed by the previous turn.
        Registry.Clear();
        Registry.Load(memory, cut);
        EXPECT_EQ(Registry.Counts[0], cut == bytes.size() - 1 ? 1 : 0) << cut;
        bFree(memory);
    }
}

TEST_F(StitchTest, TheSoundStaysActiveUntilItsLastLayerEnds)
{
    Load({{0, 3, {Layer(1, 0, 32767, 0, 0), Layer(2, 1, 32767, 0, 0), Layer(3, 0, 32767, 0, 0)}}});
    StitchedSound *sound = CreateStitchedSound(Registry.Get(0, 0));
    ASSERT_NE(sound, nullptr);
    sound->Start({0, 32767, 4096, 0, 0});
    ASSERT_EQ(CreatedInstances().size(), 3u);
    // A count of 2 stands for a layer still held by the module side, and 1 for a layer only the
    // player still holds.
    for (Created &c : CreatedInstances())
        c.Instance->RefCount = 2;  // the module side plays each layer
    sound->Update(nullptr);
    EXPECT_EQ(sound->Active, 1);
    CreatedInstances()[0].Instance->RefCount = 1;
    CreatedInstances()[1].Instance->RefCount = 1;
    // Two updates run before each check, so the test does not fix in which of them an ended layer
    // is dropped.
    sound->Update(nullptr);
    sound->Update(nullptr);
    EXPECT_EQ(sound->Active, 1);  // the third layer still plays
    CreatedInstances()[2].Instance->RefCount = 1;
    sound->Update(nullptr);
    sound->Update(nullptr);
    EXPECT_EQ(sound->Active, 0);
    DestroyStitchedSound(sound);
}

TEST_F(StitchTest, ToneAndPitchWordsOfTheLayers)
{
    Load({{0, 2, {Layer(4, 0, 32767, 800, -100), Layer(5, 1, 32767, 800, 100)}}});
    struct Case
    {
        int32_t Third, Fourth;
        // The tone is 800 * (4096 - Third) / 4096, so 2048 gives 400. The pitch is the layer's
        // offset plus Fourth, and a negative sum wraps by 65536: -100 + 50 becomes 65486.
        int32_t Tone0, Pitch0, Pitch1;
    } cases[] = {
        {4096, 0, 0, 65436, 100},   // third value 4096 leaves the tone out
        {0, 0, 800, 65436, 100},    // 0 gives the whole tone
        {2048, 50, 400, 65486, 150},
    };
    for (const Case &c : cases)
    {
        // The list is shared between rows; without this the size check would also count the
        // previous row's instances.
        CreatedInstances().clear();
        StitchedSound *sound = CreateStitchedSound(Registry.Get(0, 0));
        sound->Start({0, 32767, c.Third, c.Fourth, 0});
        const std::vector<Created> made = CreatedInstances();
        ASSERT_EQ(made.size(), 2u);
        EXPECT_EQ(made[0].Class, "AEMS_StichCollision");
        EXPECT_EQ(made[1].Class, "AEMS_StichWoosh");
        EXPECT_EQ(made[0].Words[1], 4);
        EXPECT_EQ(made[0].Words[3], c.Tone0);
        EXPECT_EQ(made[0].Words[4], c.Pitch0);
        EXPECT_EQ(made[1].Words[4], c.Pitch1);
        DestroyStitchedSound(sound);
    }
}

TEST_F(StitchTest, PitchSumsBelowTheRangeGiveZeroOnUpdate)
{
    StitchLayerPlayer player;
    const StitchLayerRecord layer = Layer(1, 0, 32767, 0, -30000);
    player.Layer = &layer;
    player.Start({0, 32767, 4096, 0, 0});
    ASSERT_NE(player.Collision, nullptr);
    player.Collision->Instance->RefCount = 2;
    // A single 65536 is added to a negative sum, so sums down to -65536 stay in range and lower
    // ones are cut to 0.
    player.Update({0, 32767, 4096, -40000, 0});  // -70000 + 65536 < 0
    EXPECT_EQ(player.Collision->Words[4], 0);
    player.Update({0, 32767, 4096, -35000, 0});  // -65000 + 65536
    EXPECT_EQ(player.Collision->Words[4], 536);
    player.Update({0, -5, 4096, 0, 0});           // a negative product gives volume 0
    EXPECT_EQ(player.Collision->Words[2], 0);
}

} // namespace
