// Message responses: branches on the current script, message targets, counts of commands and
// target lists in the file, and the focus memory.
#include "base/StringHash.h"
#include "feng/FEObject.h"
#include "feng/FEPackage.h"
#include "feng/FEScript.h"
#include "feng/FEngine.h"
#include "feng/FEngineCore.h"
#include "feng/screens/MenuScreen.h"
#include "feng/screens/ScreenFactory.h"
#include "feng/tests/FEngTestData.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

uint32_t H(const char *s)
{
    return FEHashUpper(s);
}

// Each test gets a fresh engine with one pushed package whose single image object carries the
// responses under test. Package and Object point into that active package, so a test that pops it
// has to look both up again before it calls Deliver.
class Responses : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitFrontEndEngine();
        FEngPackageDesc p = FEngTestPackage("UI_Resp.fng");
        FEngObjectDesc o = FEngTestImage(1, "OBJ", 0, 0, 1, 8, 8);
        for (const char *name : {"Highlight", "Blink", "FadeIn", "A", "B", "Other"})
        {
            FEngScriptDesc s;
            s.Name = name;
            s.Length = 10;
            o.Scripts.push_back(s);
        }
        // 768 opens a block that runs when the named script is current, 1280 starts its
        // alternative and 1281 closes it. With Highlight current the object goes to Blink; with
        // Other current, to FadeIn.
        o.Responses.push_back({H("FIRST"),
                               {{768, H("Highlight")}, {0, H("Blink")}, {1280}, {0, H("FadeIn")}, {1281}}});
        // 769 is the opposite test: its block runs when the named script is not current. The two
        // 1281 close the inner and the outer block in turn, and 3 Y stands outside both, so it
        // runs in either case.
        o.Responses.push_back({H("NESTED"),
                               {{769, H("A")}, {768, H("B")}, {2, H("X")}, {1281}, {1281}, {3, H("Y")}}});
        o.Responses.push_back({H("SEND"), {{1, H("TO_ALL"), "", -6}}});
        p.Objects.push_back(o);
        p.PackageResponses.push_back({H("TO_ALL"), {{2, H("HEARD")}}});
        Files.Add(p);
        ASSERT_TRUE(FEngPushPackage("UI_Resp.fng", nullptr, 1, nullptr));
        Package = gFEngine->FindActive("UI_Resp.fng");
        ASSERT_NE(Package, nullptr);
        Object = FEFindObject(Package, H("OBJ"));
        ASSERT_NE(Object, nullptr);
    }
    void TearDown() override
    {
        FEngPopPackageWithJoy(nullptr);
        Files.Clear();
        ShutdownFrontEndEngine();
    }
    // Queues and dispatches in one go, so the effects can be checked on return. The SEND test also
    // relies on a message sent by a response being handled within the same call.
    void Deliver(const char *message)
    {
        gFEngine->QueueMessage(H(message), nullptr, Package, Object, 0, 0);
        gFEngine->DispatchMessages();
    }
    FEngTestFiles Files;
    FEPackage *Package = nullptr;
    FEObject *Object = nullptr;
};

TEST_F(Responses, BranchesOnTheCurrentScript)
{
    FEStartScriptHash(Object, H("Highlight"), true);
    Deliver("FIRST");
    EXPECT_EQ(Object->CurrentScript->NameHash, H("Blink"));
    FEStartScriptHash(Object, H("Other"), true);
    Deliver("FIRST");
    EXPECT_EQ(Object->CurrentScript->NameHash, H("FadeIn"));
}

TEST_F(Responses, NestedBlocksSkipToTheirEnd)
{
    FEResponse *r = Object->FirstResponse->Next;
    ASSERT_EQ(r->Message, H("NESTED"));
    // Index 3 is the inner 1281 and index 4 the outer one. A skip that ignored nesting would stop
    // at 3.
    EXPECT_EQ(r->SkipBlock(0), 4u) << "769 A skips to the outer 1281";
    FEStartScriptHash(Object, H("A"), true);
    // Run directly and not through Deliver, so that the queued messages stay in the queue for the
    // checks.
    gFEngine->RunResponse(r, Object, Package, 0);
    const FEQueuedMessage *m = gFEngine->FirstQueued();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->Message, H("Y"));
    EXPECT_EQ(m->Target, FE_TARGET_SCREEN);
    EXPECT_EQ(m->Next, nullptr) << "only 3 Y ran";
    // Empties the queue; otherwise Y would still be first when the second run is checked.
    gFEngine->DispatchMessages();
    FEStartScriptHash(Object, H("B"), true);
    gFEngine->RunResponse(r, Object, Package, 0);
    m = gFEngine->FirstQueued();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->Message, H("X")) << "not A but B: 2 X runs";
    ASSERT_NE(m->Next, nullptr);
    EXPECT_EQ(m->Next->Message, H("Y"));
    gFEngine->DispatchMessages();
}

std::vector<uint32_t> sHeard;

class HearingScreen : public MenuScreen
{
public:
    explicit HearingScreen(const FEScreenCreateData *data) : MenuScreen(data) {}
    void NotificationMessage(uint32_t message, FEObject *, uint32_t, FEPackage *) override
    {
        // Ticks are left out because the test compares the whole list.
        if (message != FE_MESSAGE_TICK)
            sHeard.push_back(message);
    }
};

MenuScreen *MakeHearing(const FEScreenCreateData *data)
{
    return new HearingScreen(data);
}

const FEScreenRow kHearingRows[] = {{"UI_Resp.fng", MakeHearing}};

TEST_F(Responses, ATargetThatNamesNoObjectReachesAllPackages)
{
    // The package is active already; its screen was made before the rows: push it again fresh.
    FEngPopPackage("UI_Resp.fng");
    FEScreenClearRegistrations();
    ASSERT_TRUE(FERegisterScreenRows(kHearingRows, 1));
    ASSERT_TRUE(FEngPushPackage("UI_Resp.fng", nullptr, 1, nullptr));
    Package = gFEngine->FindActive("UI_Resp.fng");
    Object = FEFindObject(Package, H("OBJ"));
    // Drops whatever the screen heard while the package was opening.
    sHeard.clear();
    Deliver("SEND");
    // Code 1 with target -6 looks the target up as a GUID, finds none and sends TO_ALL to every
    // package, whose response tells the host (and so the screen) HEARD.
    EXPECT_EQ(sHeard, (std::vector<uint32_t>{H("HEARD")}));
    // Without this, later pushes of the same file name would still get a HearingScreen.
    FEScreenClearRegistrations();
}

TEST(ResponseFile, CommandsAndListsPastTheirCountsAreDropped)
{
    InitFrontEndEngine();
    FEngObjectDesc o = FEngTestImage(5, "OBJ", 0, 0, 1, 8, 8);
    FEngPackageDesc p = FEngTestPackage("UI_Counts.fng");
    p.Objects.push_back(o);
    // Two commands declared, three given.
    FEngFields r;
    r.U32(0x694D, H("MSG")).U32(0x434D, 2);
    for (uint32_t code : {2u, 3u, 1280u})
        r.U32(0x6952, code).U32(0x7552, 77);
    FEngFields targets;
    // One list is declared and two are given, so LATE is dropped. In the first list 5 is the GUID
    // of OBJ and 999 matches nothing, which leaves one target.
    targets.U32(0x6354, 1).Words(0x744D, {H("MSG"), 5, 999}).Words(0x744D, {H("LATE"), 5});
    std::vector<uint8_t> tree = BuildFEngTree(p);
    // Append PkgR and Targ chunks to the FEng container.
    auto append = [&](uint32_t id, const std::vector<uint8_t> &bytes) {
        const uint32_t size = (uint32_t)bytes.size();
        tree.insert(tree.end(), (const uint8_t *)&id, (const uint8_t *)&id + 4);
        tree.insert(tree.end(), (const uint8_t *)&size, (const uint8_t *)&size + 4);
        tree.insert(tree.end(), bytes.begin(), bytes.end());
    };
    append(0x52676B50, r.Bytes());
    append(0x67726154, targets.Bytes());
    // The container's size field at byte 4 does not count its own 8-byte header. It is rewritten
    // after both appends, or the new chunks would lie beyond the container's declared end.
    const uint32_t total = (uint32_t)tree.size() - 8;
    std::memcpy(&tree[4], &total, 4);
    FEPackage *built = FEBuildPackage(tree.data(), (uint32_t)tree.size(), gFEngine, false);
    ASSERT_NE(built, nullptr);
    ASSERT_NE(built->FirstResponse, nullptr);
    EXPECT_EQ(built->FirstResponse->CommandCount, 2u);
    EXPECT_EQ(built->FirstResponse->Commands[1].Code, 3u);
    ASSERT_EQ(built->TargetCount, 1u);
    EXPECT_EQ(built->Targets[0].Count, 1u) << "the GUID that names no object is left out";
    FEDeletePackage(built);
    ShutdownFrontEndEngine();
}

TEST(FocusMemory, KeepsTheNewestEntryAndForgetsAfterARound)
{
    FEngine engine;
    engine.RememberButton(1, 10);
    engine.RememberButton(1, 11);
    EXPECT_EQ(engine.FindRememberedButton(1), 11u);
    // The memory holds 32 entries. After 10, 11 and these 31 there have been 33, so only the 10
    // has been overwritten; the next entry takes the place of the 11.
    for (uint32_t i = 0; i < 31; i++)
        engine.RememberButton(100 + i, 1);
    EXPECT_EQ(engine.FindRememberedButton(1), 11u);
    engine.RememberButton(200, 1);
    EXPECT_EQ(engine.FindRememberedButton(1), 0u) << "32 further entries overwrote it";
}

TEST(NameStack, HoldsSixteenNames)
{
    FEngine engine;
    for (int i = 0; i < 16; i++)
        EXPECT_TRUE(engine.PushName("UI_Name.fng"));
    EXPECT_FALSE(engine.PushName("UI_Full.fng"));
    char name[256];
    EXPECT_TRUE(engine.PopName(name, sizeof(name)));
    EXPECT_STREQ(name, "UI_Name.fng");
    // Fifteen names are still held here, so the failing pop is due to the clear.
    engine.ClearNames();
    EXPECT_FALSE(engine.PopName(name, sizeof(name)));
}

} // namespace
