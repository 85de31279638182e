// Loading mix maps: refusals of broken files (nothing left behind, the file
// named with the reason), loading over a loaded map, kinds without states,
// and the map a race kind takes.
#include "audio/AudioMemory.h"
#include "audio/mix/DynMixer.h"
#include "audio/tests/AudioTestSetup.h"
#include "audio/tests/mix/MixTestSource.h"
#include "base/MemoryPool.h"
#include "base/SlotPool.h"
#include "tools/DemoMixMaps.h"
#include "tools/MixMapWriter.h"

#include <functional>
#include <string>

using namespace mixtest;

namespace
{

// Feeds mix map images built in memory to a DynMixer and looks at what the mixer, its pools and
// the sound objects hold afterwards. The fixture's world answers how many instances each type has
// and which object stands behind a handle, so instance counts and objects must be set before
// LoadMapImage. Images come from SmallMap or the demo map writer, and a refusal is judged by Map,
// Buffer and the text in Why. The final test needs no mixer, as it checks the choice of a map
// index from three race flags.
const char kName[] = "SOUND\\MixMaps\\TEST.mxb";

// Main template: a control on an object output, a sub channel, a master with
// an output map; type 1: a 3D control with two records and an event control.
std::vector<uint8_t> SmallMap()
{
    MixMapWriter w;
    MixMapWriter::Template &main = w.At(0);
    main.Ctls.push_back({9, MixCtlDepth(-10000), MixObjectOutput(0, 1, 0)});
    main.Subs.push_back({0, 0, -10000, {MixCtlRef(0, 0)}});
    // The output names type 0, class index 2, the place where the fixture registers mainObject.
    // This is why a successful load fills mainObject.MixOutputs[0], which the tests use as the
    // sign of a connected map.
    main.Masters.push_back({0x100, 0, MixObjectOutput(0, 2, 0), {MixSubRef(0, 0)}, {MixOutputEntry(0, 0, 0, 0)}});
    MixMapWriter::Template &car = w.At(1);
    MixMapWriter::Control3D c{1, 8, {}};
    // The two records differ in their mode, 0 and 1, and share the same shapes and corners.
    for (int mode : {0, 1})
        c.Records.push_back({MixQuadrantFlags(mode, 0, 0), MixQuadrantShapes(0, 0, 0, 0),
                             {MixCorner(10, 100), MixCorner(10, 100), MixCorner(10, 100), MixCorner(10, 100)}});
    car.Controls3D.push_back(c);
    car.Events.push_back({0, -1000, MixObjectOutput(1, 0, 1), MixObjectOutput(1, 0, 2), MixTime(100, 8), 0, MixTime(100, 9)});
    car.Masters.push_back({0x100, 0, MixObjectOutput(1, 0, 0), {Mix3DRef(0), MixEvtRef(1, 0)}, {MixOutputEntry(0, 0, 0, 0)}});
    return w.Build();
}

// Makes no bounds check of its own, so the tests call it with offsets taken from an image that has
// already loaded.
uint32_t Word(const std::vector<uint8_t> &b, size_t at)
{
    return MixWord(b.data(), (int32_t)at);
}

// Stores the value low byte first, so 0x12345678 becomes 78 56 34 12, and needs no alignment. The
// four bytes must already exist, because the vector is not grown.
void Patch(std::vector<uint8_t> &b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        b[at + (size_t)i] = (uint8_t)(v >> (8 * i));
}

class MixMapLoadTest : public audiotest::AudioTest
{
  public:
    void SetUp() override
    {
        audiotest::AudioTest::SetUp();
        world.Instances[0] = 1;
        world.Instances[1] = 1;
        world.AddObject(0, 0, 2, &mainObject);
        world.AddObject(1, 0, 0, &carObject);
        // Source keeps the world's address in a static pointer instead of copying the world. The
        // world is declared before the mixer, so it is destroyed after it and outlives the lookups
        // of a load.
        mixer.Source = Source(&world);
    }
    // Unloading comes before the members are destroyed, while the objects whose MixOutputs point
    // into the map's channels still exist.
    void TearDown() override { mixer.Unload(); }
    World world;
    TestObject mainObject, carObject;
    DynMixer mixer;
};

TEST_F(MixMapLoadTest, BrokenFilesAreRefusedWithTheirReasonAndLeaveNothing)
{
    const std::vector<uint8_t> good = SmallMap();
    // The untouched image has to load first. Otherwise the refusals below could come from a bad
    // base image and not from the change each case makes.
    ASSERT_TRUE(mixer.LoadMapImage(good.data(), (int)good.size(), kName)) << mixer.Why;
    mixer.Unload();
    // Words 12 and 16 of the header hold the offsets of templates 0 and 1. The section offsets
    // inside a template count from the template's own start, so each is added to main or car to
    // give a position in the file.
    const size_t main = Word(good, 12);
    const size_t car = Word(good, 16);
    const size_t ctl = main + Word(good, main + 4);
    const size_t sub = main + Word(good, main + 12);
    const size_t d3 = car + Word(good, car + 8);
    const size_t connections = car + Word(good, car + 20);
    struct Case
    {
        const char *What;
        std::function<void(std::vector<uint8_t> &)> Break;
    } cases[] = {
        {"header cut", [](std::vector<uint8_t> &b) { b.resize(8); }},
        {"template count", [](std::vector<uint8_t> &b) { Patch(b, 4, 100000); }},
        {"negative template count", [](std::vector<uint8_t> &b) { Patch(b, 4, 0xFFFFFFF0u); }},
        {"template table", [](std::vector<uint8_t> &b) { Patch(b, 8, (uint32_t)b.size() - 2); }},
        {"template offset", [](std::vector<uint8_t> &b) { Patch(b, 12, (uint32_t)b.size()); }},
        {"negative template offset", [](std::vector<uint8_t> &b) { Patch(b, 16, 0xFFFFFF00u); }},
        {"section offset overflow", [main](std::vector<uint8_t> &b) { Patch(b, main + 4, 0x7FFFFFF0u); }},
        {"control count", [ctl](std::vector<uint8_t> &b) {
             // Both words get the same large number here, while the processor count case below
             // changes the second word alone.
             Patch(b, ctl, 100000);
             Patch(b, ctl + 4, 100000);
         }},
        {"shared controls above the count", [ctl](std::vector<uint8_t> &b) { Patch(b, ctl + 8, 5); }},
        {"processor count", [ctl](std::vector<uint8_t> &b) { Patch(b, ctl + 4, 7); }},
        {"sub channel inputs", [sub](std::vector<uint8_t> &b) { Patch(b, sub + 16, Word(b, sub + 16) | 0x00FF0000u); }},
        {"3D records", [d3](std::vector<uint8_t> &b) { Patch(b, d3 + 16, Word(b, d3 + 16) | 0x0F000000u); }},
        {"connection entries", [connections](std::vector<uint8_t> &b) { Patch(b, connections, 15); }},
        {"cut by one word", [](std::vector<uint8_t> &b) { b.resize(b.size() - 4); }},
    };
    for (const Case &c : cases)
    {
        // Each case breaks a fresh copy, so changes do not add up and a refusal belongs to the one
        // case named in the message.
        std::vector<uint8_t> bad = good;
        c.Break(bad);
        EXPECT_FALSE(mixer.LoadMapImage(bad.data(), (int)bad.size(), kName)) << c.What;
        EXPECT_EQ(mixer.Map, nullptr) << c.What;
        EXPECT_EQ(mixer.Buffer, nullptr) << c.What;
        // With a start position of 0, rfind can match at index 0 alone, which makes this a "begins
        // with" test for the file name and the colon.
        EXPECT_EQ(std::string(mixer.Why).rfind(std::string(kName) + ": ", 0), 0u) << c.What << ": " << mixer.Why;
        // sizeof counts the terminating zero: the name has 22 characters, so the limit is 25.
        // Name, colon and space take 24, so Why must carry at least two characters of reason.
        EXPECT_GT(std::strlen(mixer.Why), sizeof(kName) + 2) << c.What;
        // A pool still found by its name would mean that a refused load had left part of its
        // channels behind.
        EXPECT_EQ(bFindSlotPool("AUD: SubChannel Pool"), nullptr) << c.What;
        EXPECT_EQ(mainObject.MixOutputs[0], nullptr) << c.What;
    }
}

TEST_F(MixMapLoadTest, EveryCutOfTheDemoMapIsRefused)
{
    world.Instances[2] = 3;
    const std::vector<uint8_t> map = BuildDemoMixMap(0);
    // The sizes run from 0 to one byte short of the full image. The same mixer then loads the
    // whole image, which shows that the refusals do not stand in the way of a later load.
    for (size_t size = 0; size < map.size(); size++)
        ASSERT_FALSE(mixer.LoadMapImage(map.data(), (int)size, kName)) << size;
    EXPECT_TRUE(mixer.LoadMapImage(map.data(), (int)map.size(), kName)) << mixer.Why;
}

TEST_F(MixMapLoadTest, LoadingAMapFirstUnloadsTheLoadedOne)
{
    const std::vector<uint8_t> map = SmallMap();
    const int before = bCountFreeMemory(AUDIO_MEMORY_POOL);
    ASSERT_TRUE(mixer.LoadMapImage(map.data(), (int)map.size(), kName));
    const int loaded = bCountFreeMemory(AUDIO_MEMORY_POOL);
    EXPECT_LT(loaded, before);
    // Free memory must be the same after 40 more loads as after the first. A reload that kept a
    // buffer or a pool of the map before it would lower the figure with each round.
    for (int i = 0; i < 40; i++)
        ASSERT_TRUE(mixer.LoadMapImage(map.data(), (int)map.size(), kName)) << i;
    EXPECT_EQ(bCountFreeMemory(AUDIO_MEMORY_POOL), loaded);
    ASSERT_NE(mainObject.MixOutputs[0], nullptr);
    mixer.Unload();
    EXPECT_EQ(bCountFreeMemory(AUDIO_MEMORY_POOL), before);
    EXPECT_EQ(bFindSlotPool("AUD: Master Channel Pool"), nullptr);
    // The objects no longer point into the freed channels.
    EXPECT_EQ(mainObject.MixOutputs[0], nullptr);
    EXPECT_EQ(carObject.MixOutputs[0], nullptr);
}

TEST_F(MixMapLoadTest, KindsWithoutStatesGetNoSetsAndConnectNothing)
{
    MixMapWriter w;
    MixMapWriter::Template &main = w.At(0);
    // One input from every traffic state, one from every computer car's master.
    main.Subs.push_back({0, 0, -10000, {MixSubRef(3, 0), MixMasterRef(2, 0x100)}});
    w.At(3).Subs.push_back({0, 0, -10000, {}});
    w.At(3).Masters.push_back({0x100, 0, MixObjectOutput(3, 0, 0), {MixSubRef(3, 0)}, {MixOutputEntry(0, 0, 0, 0)}});
    w.At(2).Masters.push_back({0x100, 0, MixObjectOutput(2, 0, 0), {}, {}});
    const std::vector<uint8_t> map = w.Build();

    world.Instances[2] = 2;
    world.Instances[3] = 0;  // a template whose kind has no states (or no manager) is skipped
    ASSERT_TRUE(mixer.LoadMapImage(map.data(), (int)map.size(), kName)) << mixer.Why;
    // With no instances there is neither a set for instance 0 nor a list of sets for the type, so
    // code that walks Sets has to expect a null entry.
    EXPECT_EQ(mixer.Map->SetOf(3, 0), nullptr);
    EXPECT_EQ(mixer.Map->Sets[3], nullptr);
    // The two inputs are one master from each of the two type 2 instances, and the type 3
    // reference adds none.
    EXPECT_EQ(mixer.Map->Sets[0][0]->Subs[0]->InputCount, 2);  // both computer cars, no traffic
    EXPECT_EQ(mixer.Map->MissingObjects, 2);                   // the computer cars' objects are not in this world

    world.Instances[3] = 3;
    // The image is the same as before, and the different result comes from the instance count,
    // which is asked for again at each load.
    ASSERT_TRUE(mixer.LoadMapImage(map.data(), (int)map.size(), kName)) << mixer.Why;
    ASSERT_NE(mixer.Map->SetOf(3, 2), nullptr);
    // The instance number sits from bit 11 upwards, as in the handles of the test world: instance
    // 2 gives 0x1000.
    EXPECT_EQ(mixer.Map->SetOf(3, 2)->SetNumber, 2u << 11);
    // Three type 3 sub channels and two type 2 masters make five inputs.
    EXPECT_EQ(mixer.Map->Sets[0][0]->Subs[0]->InputCount, 5);
}

TEST(MixMapChoice, RaceKindPicksTheMap)
{
    struct Case
    {
        bool Drag, Special, Drift;
        int Index;
    } cases[] = {
        {false, false, false, 0}, {false, false, true, 1}, {true, false, false, 2}, {false, true, false, 3},
        {true, false, true, 2},  // a drift race that is also a drag race takes the drag map
        {true, true, true, 2},    {false, true, true, 3},
    };
    // The cases fix the precedence: drag wins over special, and special wins over drift. With none
    // of them set the index is 0.
    for (const Case &c : cases)
        EXPECT_EQ(MixMapIndexForRace(c.Drag, c.Special, c.Drift), c.Index) << c.Drag << c.Special << c.Drift;
    // Ties the index to its file, since a reordered table would pass the loop above and still load
    // the wrong map.
    EXPECT_STREQ(kMixMapFiles[2], "SOUND\\MixMaps\\MAPOUTPUTDRG.mxb");
}

} // namespace
