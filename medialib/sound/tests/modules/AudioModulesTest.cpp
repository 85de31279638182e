// Audio code modules: a test code module plays patches by the words posted to
// its objects, through instances of an ".abk" image's class.
#include "medialib/sound/modules/AudioModules.h"
#include "medialib/sound/tests/voices/SoundBankFixture.h"

#include "base/core/Allocator.h"
#include "tools/AudioModuleWriter.h"
#include "tools/InterfaceTableWriter.h"

#include <cstdlib>

namespace
{

// Runs a small code module end to end: an image is built in memory, loaded, and driven by objects
// that the game side creates and posts to. Posted words land in the instance's message block,
// PlayerTick copies them into its voice node, and the node starts, mutes or stops a voice. The
// fixture registers the interface class and the module's code before any image is loaded, and
// shuts the sound system down before it withdraws them. Nothing reaches a voice until a control
// tick runs, so Post runs one after each message.
class HeapAllocator : public Allocator
{
public:
    void *Alloc(int size, const AllocatorParam *) override { return std::malloc((size_t)size); }
    void Free(void *memory, int) override { std::free(memory); }
};

// The player class's instance: release block at 24, a message block of three
// words (state, pitch, volume) at 44, its voice node at 76.
const uint32_t kMessage = 44, kNode = 76;

// Assembled byte by byte, little-endian, so the address needs no alignment; SetWord is the
// inverse.
uint32_t Word(const uint8_t *p) { return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24; }
void SetWord(uint8_t *p, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        p[i] = (uint8_t)(v >> (8 * i));
}

// One control tick of a Player instance. Calls go through the numbered runtime table, and each
// operand block holds the byte offset of the data it works on within the instance.
void PlayerTick(SndModuleInstance *i)
{
    uint8_t *d = SndInstanceData(i);
    SndOpBlock release{24};
    // Entry 0 reports that the game has released the object. Entry 4 then destroys the instance,
    // so the tick returns without touching d again.
    if (gSndModuleRuntime[0](i, &release))
    {
        SetWord(d + SndInstanceSize(i) - 4, 1);
        gSndModuleRuntime[4](i, nullptr);
        return;
    }
    // The message block has a 20-byte head, so its words lie at 64, 68 and 72 and end where the
    // node starts, at 76. In the node the state is at 24, and two 12-byte parameter entries follow
    // at 28 and 40 with their value 8 bytes in. Their order, pitch then volume, must match the
    // list given to VoiceNodeBytes.
    SetWord(d + kNode + 24, Word(d + kMessage + 20));
    SetWord(d + kNode + 28 + 8, Word(d + kMessage + 24));
    SetWord(d + kNode + 40 + 8, Word(d + kMessage + 28));
    SndOpBlock node{kNode};
    gSndModuleRuntime[27](i, &node);
}

const SndClassTick kTicks[1] = {PlayerTick};

class SoundModuleTest : public SoundBankTest
{
public:
    void SetUp() override
    {
        SoundBankTest::SetUp();
        CsisSetAllocator(&Heap);
        CsisInitLock();
        InterfaceTableWriter table(1);
        table.AddClass("Player");
        // The table is unregistered by this same address, so the vector must not be changed or
        // moved while it is registered.
        Table = table.Build().Bytes();
        ASSERT_EQ(CsisRegisterTable(Table.data(), Table.size()), CSIS_OK);
        const SndModuleCode code{"testplay", 1, kTicks};
        ASSERT_EQ(SndRegisterModuleCode(&code), SND_OK);
        ASSERT_EQ(Start(), SND_OK);
        CsisNameKey key{"Player", 1, CsisNameHash("Player")};
        CsisInitHandle(&PlayerClass);
        ASSERT_EQ(CsisFindClass(&PlayerClass, &key), CSIS_OK);
    }

    void TearDown() override
    {
        // Shutdown comes first, while the class table, the module code and the image memory that
        // loaded modules may refer to still exist.
        SndShutdown();
        CsisUnregisterTable(Table.data());
        SndUnregisterModuleCode("testplay");
        CsisSetAllocator(nullptr);
        SoundBankTest::TearDown();
    }

    std::vector<uint8_t> Image(bool withBank, uint16_t limit = 16)
    {
        AudioModuleWriter w("testplay");
        const uint32_t patches = w.AddPatchList({0});
        AudioModuleWriter::ClassSpec player;
        player.Name = "Player";
        player.Limit = limit;
        player.Release = true;
        player.MessageWords = 3;
        player.Own = VoiceNodeBytes(patches, {{SND_VOICE_OP_PITCH, 4096}, {SND_VOICE_OP_VOLUME, 32767}}, true);
        player.VoiceNodes = {0};
        // Ties the writer's layout to the fixed offsets in PlayerTick; if the class data moved,
        // the tick would write to the wrong place.
        EXPECT_EQ(w.OwnDataOffset(w.AddClass(player)), kNode);
        if (withBank) w.SetBank(0, PcmBank(44100, 1000, 0));
        std::vector<uint8_t> image = w.Build();
        // Kept so that tests can ask for offsets inside the image just built and damage chosen
        // words.
        Writer = w;
        return image;
    }

    int Load(std::vector<uint8_t> image)
    {
        // No memory callback is given, so the image is kept for the life of the fixture. Growing
        // the outer vector moves the inner ones without moving their bytes, so earlier pointers
        // stay valid.
        Images.push_back(std::move(image));
        return SndLoadModule(nullptr, Images.back().data(), (uint32_t)Images.back().size(), "test", 0, nullptr);
    }

    // Posts {state, pitch, volume} to an object and runs one control tick.
    static void Post(CsisInstance *object, int32_t state, int32_t pitch = 4096, int32_t volume = 32767)
    {
        int32_t words[3] = {state, pitch, volume};
        CsisPost(object, words);
        // The ticks are run with the sound lock held.
        SndLock();
        SndRunModuleTicks();
        SndUnlock();
    }

    HeapAllocator Heap;
    std::vector<uint8_t> Table;
    CsisHandle PlayerClass;
    std::vector<std::vector<uint8_t>> Images;
    AudioModuleWriter Writer{"testplay"};
};

TEST_F(SoundModuleTest, AModuleWithoutBanksLoadsAndItsNodesCannotPlay)
{
    const int id = Load(Image(false));
    ASSERT_GT(id, 0);
    CsisInstance *object = nullptr;
    ASSERT_EQ(CsisCreate(&PlayerClass, nullptr, &object), CSIS_OK);
    EXPECT_EQ(SndModuleLiveInstances(), 1);
    Post(object, 1);
    EXPECT_EQ(SndCountActiveVoices(), 0);
    CsisRelease(object);
    EXPECT_EQ(SndUnloadModule(id), SND_OK);
    EXPECT_EQ(SndUnloadModule(id), SND_ERR_BAD_INDEX);
}

TEST_F(SoundModuleTest, TheDispatcherIsOnTheControlListWhileAModuleIsLoaded)
{
    const int id = Load(Image(false));
    ASSERT_GT(id, 0);
    EXPECT_TRUE(SndModuleDispatcherLinked());
    EXPECT_NE(gSnd.ControlList, nullptr);
    EXPECT_EQ(SndUnloadModule(id), SND_OK);
    EXPECT_FALSE(SndModuleDispatcherLinked());
    EXPECT_EQ(gSnd.ControlList, nullptr);
    const int again = Load(Image(false));
    // Ids are not reused after an unload, so a stale id cannot name the new module.
    EXPECT_GT(again, id);
    EXPECT_TRUE(SndModuleDispatcherLinked());
    EXPECT_NE(gSnd.ControlList, nullptr);
}

TEST_F(SoundModuleTest, AClassAtItsInstanceLimitStillCreatesTheGamesObject)
{
    ASSERT_GT(Load(Image(false, 1)), 0);
    CsisInstance *a = nullptr, *b = nullptr;
    EXPECT_EQ(CsisCreate(&PlayerClass, nullptr, &a), CSIS_OK);
    EXPECT_EQ(CsisCreate(&PlayerClass, nullptr, &b), CSIS_OK);
    EXPECT_NE(b, nullptr);
    // The second object exists for the game but has no module instance behind it, because the
    // limit of 1 is already used up.
    EXPECT_EQ(SndModuleLiveInstances(), 1);
    CsisRelease(b);
    // The game releases the first: its instance destroys itself on the next tick.
    CsisRelease(a);
    SndLock();
    SndRunModuleTicks();
    SndUnlock();
    EXPECT_EQ(SndModuleLiveInstances(), 0);
}

TEST_F(SoundModuleTest, ANodeAskedForOneTwoOneKeepsItsVoiceAndReappliesPitchAndVolume)
{
    ASSERT_GT(Load(Image(true)), 0);
    CsisInstance *object = nullptr;
    ASSERT_EQ(CsisCreate(&PlayerClass, nullptr, &object), CSIS_OK);
    Post(object, 1, 4096, 32767);
    ASSERT_EQ(SndCountActiveVoices(), 1);
    int master = -1;
    // The assertion above leaves exactly one active slot to find.
    for (int s = 0; s < gSnd.VoiceTableSize; s++)
        if (gSnd.VoiceTable[s].Active) master = s;
    const int32_t handle = gSnd.VoiceTable[master].Handle;
    // State 2 silences and freezes the voice without giving it up: volume and pitch multiplier go
    // to 0 while handle and slot stay. State 1 then applies both parameters again to the same
    // voice, and state 0 ends it.
    Post(object, 2, 4096, 32767);
    EXPECT_EQ(gSnd.VoiceTable[master].Volume, 0.0f);
    EXPECT_EQ(gSnd.VoiceTable[master].PitchMultiplier, 0);
    Post(object, 1, 4096, 32767);
    EXPECT_EQ(SndVoiceIndex(handle), master);
    EXPECT_EQ(SndCountActiveVoices(), 1);
    EXPECT_EQ(gSnd.VoiceTable[master].PitchMultiplier, 4096);
    EXPECT_EQ(gSnd.VoiceTable[master].Volume, 1.0f);
    // A changed parameter reaches the playing voice through its slot setter.
    Post(object, 1, 8192, 32767);
    EXPECT_EQ(gSnd.VoiceTable[master].FinalRatio, 8192);
    Post(object, 0);
    EXPECT_EQ(SndCountActiveVoices(), 0);
    CsisRelease(object);
}

// Global because the callback has no context argument. It holds one module at a time, since the
// next assign may move or overwrite the bytes.
std::vector<uint8_t> gModuleMemory;

// The game's memory callback: a block of its own, the image's part and banks
// copied there by the loader.
void *OwnBlock(const uint8_t *, uint32_t total, uint32_t)
{
    // The non-zero fill keeps bytes the loader did not write from passing as zeros.
    gModuleMemory.assign(total, 0xCD);
    return gModuleMemory.data();
}

void *NoBlock(const uint8_t *, uint32_t, uint32_t) { return nullptr; }

TEST_F(SoundModuleTest, TheModuleMovesToTheGamesBlockWithItsBankAndAFailedCallbackRegistersNothing)
{
    std::vector<uint8_t> image = Image(true);
    EXPECT_EQ(SndLoadModule(nullptr, image.data(), (uint32_t)image.size(), "test", 0, NoBlock), SND_ERR_MODULE_MEMORY);
    // The failed load must leave neither a module nor its bank behind, and the same image has to
    // load afterwards.
    EXPECT_EQ(SndModuleCount(), 0);
    EXPECT_EQ(SndCheckBank(0), SND_ERR_BAD_INDEX);
    const int id = SndLoadModule(nullptr, image.data(), (uint32_t)image.size(), "test", 0, OwnBlock);
    ASSERT_GT(id, 0);
    image.assign(image.size(), 0); // the image may go once loaded
    const uint8_t *bank = SndBankAddress(0);
    EXPECT_GE(bank, gModuleMemory.data());
    EXPECT_LT(bank, gModuleMemory.data() + gModuleMemory.size());
    CsisInstance *object = nullptr;
    ASSERT_EQ(CsisCreate(&PlayerClass, nullptr, &object), CSIS_OK);
    Post(object, 1);
    EXPECT_EQ(SndCountActiveVoices(), 1);
    // Unloading with a voice still playing from the module's bank stops the voice and withdraws
    // the bank. The game's object outlives the module and is released separately.
    EXPECT_EQ(SndUnloadModule(id), SND_OK);
    EXPECT_EQ(SndCountActiveVoices(), 0);
    EXPECT_EQ(SndCheckBank(0), SND_ERR_BAD_INDEX);
    CsisRelease(object);
}

TEST_F(SoundModuleTest, DivisionAndModuloByZeroGiveZero)
{
    // These entries work only on their operand block, so no instance is passed. Entry 25 divides
    // and entry 26 takes the remainder.
    SndOpTwo a{7, 0};
    EXPECT_EQ(gSndModuleRuntime[25](nullptr, &a), 0);
    EXPECT_EQ(gSndModuleRuntime[26](nullptr, &a), 0);
    SndOpTwo b{7, 2};
    EXPECT_EQ(gSndModuleRuntime[25](nullptr, &b), 3);
    EXPECT_EQ(gSndModuleRuntime[26](nullptr, &b), 1);
    SndOpStepper step{50, 0, 10, 1, 4, 9};
    EXPECT_EQ(gSndModuleRuntime[6](nullptr, &step), 0); // 9 + 4 passes the top: wraps to low
    SndOpTrigger trigger{5, 0, 10, 20, 30, 1};
    // Input 5 lies in the firing range 0 to 10 and the trigger starts armed, so it fires once and
    // then stays quiet. Visiting 20 to 30 arms it again, and the return to 5 fires a second time.
    EXPECT_EQ(gSndModuleRuntime[10](nullptr, &trigger), 1);
    EXPECT_EQ(gSndModuleRuntime[10](nullptr, &trigger), 0);
    trigger.Input = 25;
    gSndModuleRuntime[10](nullptr, &trigger);
    trigger.Input = 5;
    EXPECT_EQ(gSndModuleRuntime[10](nullptr, &trigger), 1);
}

TEST_F(SoundModuleTest, ImagesWithCallFixupsOrLinksOutsideTheModulePartAreRefusedWholly)
{
    std::vector<uint8_t> image = Image(true);
    AudioModuleWriter calls("testplay");
    calls.AddData(std::vector<uint8_t>(16, 0));
    calls.AddCallFixup(88);
    calls.SetBank(0, PcmBank(100, 1));
    EXPECT_EQ(Load(calls.Build()), -1);
    std::vector<uint8_t> link = image;
    // Each case below damages one word in its own copy of a good image, at an offset taken from
    // the writer that built it.
    const uint32_t entry = Writer.LinkListOffset() + 4;
    SetWord(link.data() + entry, 0x7FFFFFF0); // a handle far outside the part
    EXPECT_EQ(Load(link), -1);
    std::vector<uint8_t> fixup = image;
    SetWord(fixup.data() + Writer.AddressFixupOffset() + 4, 0xFFFF0);
    EXPECT_EQ(Load(fixup), -1);
    std::vector<uint8_t> record = image;
    SetWord(record.data() + 28, 0x7FFF0000);
    EXPECT_EQ(Load(record), -1);
    // Refusal is all or nothing: after four failed loads there is no module and every bank slot is
    // still empty.
    EXPECT_EQ(SndModuleCount(), 0);
    for (int b = 0; b < gSnd.BankTableSize; b++)
        EXPECT_EQ(SndCheckBank(b), SND_ERR_BAD_INDEX);
}

} // namespace
