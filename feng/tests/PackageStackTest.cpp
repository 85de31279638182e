// The engine and its package stack: time steps, stack order by push flags, queued pushes and
// pops, unloading with queued messages, the stack's limit and unknown switches, kept packages.
#include "base/StringHash.h"
#include "base/core/SysTrace.h"
#include "feng/FEListObjects.h"
#include "feng/FEObject.h"
#include "feng/FEPackage.h"
#include "feng/FEScript.h"
#include "feng/FEngine.h"
#include "feng/FEngineCore.h"
#include "feng/tests/FEngTestData.h"
#include "platform/Input.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

#include <string>
#include <vector>

namespace
{

// Registers three small packages, UI_A, UI_B and UI_C, in that order, and moves them on and off
// the engine's stack. Each has one object, OBJ, with a looping Init script. The tests check two
// things that can differ: the stack entry, read with FEngGetStackIndex, and the built package,
// read with FindActive, which is null for an entry without a file. Some pushes and switches only
// queue a command, and those show their effect after the next Update.
class PackageStack : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitFrontEndEngine();
        for (const char *name : {"UI_A.fng", "UI_B.fng", "UI_C.fng"})
        {
            FEngPackageDesc p = FEngTestPackage(name);
            p.Objects.push_back(FEngTestImage(1, "OBJ", 0, 0, 1, 8, 8));
            FEngScriptDesc loop;
            loop.Name = "Init";
            // Longer than the time any test here lets a script run, so a script time read back has
            // not been wrapped by the loop.
            loop.Length = 1000;
            loop.Flags = FE_SCRIPT_LOOP;
            p.Objects.back().Scripts = {loop};
            Files.Add(p);
        }
    }
    void TearDown() override
    {
        FEngPopPackageWithJoy(nullptr);
        Files.Clear();
        ShutdownFrontEndEngine();
    }
    FEngTestFiles Files;
};

// File-wide because the Code List's callback is a plain function with no place for a pointer to
// the test.
std::vector<uint32_t> sSteps;

// A Code List's per-update callback sees each pass of the object update.
void RecordStep(FEObject *)
{
    // UI_A has to be active whenever this runs. The callback hangs on an object of that package,
    // so it does.
    sSteps.push_back(gFEngine->FindActive("UI_A.fng")->TimeStep);
}

TEST_F(PackageStack, TimeIsSteppedByTwentyUnits)
{
    ASSERT_TRUE(FEngPushPackage("UI_A.fng", nullptr, 1, nullptr));
    FEPackage *a = gFEngine->FindActive("UI_A.fng");
    ASSERT_NE(a, nullptr);
    FEObject *probe = FECreateObject(FE_OBJECT_CODE_LIST, 68);
    probe->CodeList->Callback = RecordStep;
    // The old last object has to be linked to the probe before LastObject moves on. The other way
    // round the probe would point to itself and the walk over the objects would not end.
    a->LastObject->Next = probe;
    a->LastObject = probe;
    struct Case
    {
        int32_t Time;
        bool Single;
        // The step of each expected pass: 45 units become 20, 20 and 5, and 40 become two passes
        // with no empty third. A time of 0 still gives one pass, and the single switch takes all
        // 45 at once.
        std::vector<uint32_t> Steps;
    } cases[] = {{45, false, {20, 20, 5}}, {0, false, {0}}, {45, true, {45}}, {40, false, {20, 20}}};
    for (const Case &c : cases)
    {
        sSteps.clear();
        gFEngine->Update(c.Time, c.Single);
        EXPECT_EQ(sSteps, c.Steps) << c.Time;
    }
    EXPECT_EQ(FEngTimeUnits(0.01f), 12);
}

TEST_F(PackageStack, PushFlagsPlaceTheEntries)
{
    ASSERT_TRUE(FEngPushPackage("UI_A.fng", nullptr, 1, nullptr));
    // Flag 4 places the new entry after the reference and flag 2 before it. The stack goes from A
    // to A, B and then to C, A, B, so A moves up to 1 and B to 2.
    ASSERT_TRUE(FEngPushPackageEx(4, "UI_B.fng", "UI_A.fng", 1, nullptr));
    ASSERT_TRUE(FEngPushPackageEx(2, "UI_C.fng", "UI_A.fng", 1, nullptr));
    EXPECT_EQ(FEngGetStackIndex("UI_C.fng"), 0);
    EXPECT_EQ(FEngGetStackIndex("UI_A.fng"), 1);
    EXPECT_EQ(FEngGetStackIndex("UI_B.fng"), 2);
    EXPECT_EQ(gFEngine->FindActive("UI_B.fng")->StackIndex, 2);
    // Popping the lowest entry closes the gap: A goes back to 0 and B to 1, so the next free place
    // is 2.
    FEngPopPackage("UI_C.fng");
    EXPECT_EQ(FEngGetStackIndex("UI_A.fng"), 0);
    ASSERT_TRUE(FEngPushPackageEx(6, "UI_C.fng", nullptr, 1, nullptr));
    EXPECT_EQ(FEngGetStackIndex("UI_C.fng"), 2) << "no entry with bit 3: appended";
}

TEST_F(PackageStack, PoppingAPendingPushCancelsIt)
{
    ASSERT_TRUE(FEngPushPackage("UI_A.fng", nullptr, 3, nullptr));
    FEPackage *a = gFEngine->FindActive("UI_A.fng");
    // The second mask is the saved one, from which the first is restored when a push is cancelled.
    // It is set by hand here to make that restoring visible.
    a->InputMasks[1] = 3;
    // Unlike the push with flag 4 earlier, 5 leaves a command waiting instead of acting at once.
    // The mask is taken from the reference immediately: 3 without bit 1 leaves 2.
    ASSERT_TRUE(FEngPushPackageEx(5, "UI_B.fng", "UI_A.fng", 1, nullptr));
    EXPECT_EQ(gFEngine->QueuedCommands(), 1);
    EXPECT_EQ(a->InputMasks[0], 2u) << "the push took its mask from the reference";
    FEngPopPackage("UI_B.fng");
    EXPECT_EQ(gFEngine->QueuedCommands(), 0);
    EXPECT_EQ(a->InputMasks[0], a->InputMasks[1]) << "back to the saved mask";
    // Runs whatever is still queued, to show that the cancelled push does not come through late.
    gFEngine->Update(0, false);
    EXPECT_EQ(gFEngine->FindActive("UI_B.fng"), nullptr);
    // A queued push that is processed makes the package active with the reference as parent.
    ASSERT_TRUE(FEngPushPackageEx(5, "UI_C.fng", "UI_A.fng", 1, nullptr));
    gFEngine->Update(0, false);
    FEPackage *c = gFEngine->FindActive("UI_C.fng");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Parent, a);
    EXPECT_EQ(c->InputMasks[0], 1u);
}

TEST_F(PackageStack, UnloadingDeletesItsQueuedMessages)
{
    ASSERT_TRUE(FEngPushPackage("UI_A.fng", nullptr, 1, nullptr));
    ASSERT_TRUE(FEngPushPackage("UI_B.fng", nullptr, 1, nullptr));
    FEPackage *a = gFEngine->FindActive("UI_A.fng");
    FEPackage *b = gFEngine->FindActive("UI_B.fng");
    FEObject *objectOfA = FEFindObject(a, FEHashUpper("OBJ"));
    gFEngine->QueueMessage(1, nullptr, a, nullptr, FE_TARGET_PACKAGE, 0);
    // Queued for B but aimed at an object of A. If it were left in the queue it would keep a
    // pointer into a package that is gone, so the target object counts as well as the package.
    gFEngine->QueueMessage(2, nullptr, b, objectOfA, 0, 0);
    gFEngine->QueueMessage(3, nullptr, b, nullptr, FE_TARGET_PACKAGE, 0);
    FEngPopPackage("UI_A.fng");
    // Messages 1 and 2 both depend on A and are gone, and only the one that concerns B alone is
    // left.
    ASSERT_EQ(gFEngine->QueuedMessages(), 1);
    EXPECT_EQ(gFEngine->FirstQueued()->Message, 3u);
}

TEST_F(PackageStack, ABundleThatUnloadsTakesItsPackagesStackEntry)
{
    ASSERT_TRUE(FEngPushPackage("UI_A.fng", nullptr, 1, nullptr));
    ASSERT_TRUE(FEngPushPackage("UI_B.fng", "UI_A.fng", 1, nullptr));
    ASSERT_EQ(FEngGetStackIndex("UI_B.fng"), 1);
    // The first chunk is UI_A, as SetUp added it first. Its package is taken away although nobody
    // popped it.
    UnloadFEPackageChunk(Files.Chunks()[0]);
    EXPECT_EQ(gFEngine->FindActive("UI_A.fng"), nullptr);
    EXPECT_EQ(FEngGetStackIndex("UI_A.fng"), -1);
    EXPECT_EQ(FEngGetPackageCount(), 1);
    // One entry is left, yet B keeps index 1, so after an unload an index may be as high as the
    // count or higher.
    EXPECT_EQ(FEngGetStackIndex("UI_B.fng"), 1) << "the stack is not renumbered";
    // A later push of the name finds no file and no stale entry: the name can be pushed again.
    ASSERT_TRUE(FEngPushPackage("UI_A.fng", nullptr, 1, nullptr));
    EXPECT_EQ(FEngGetPackageCount(), 2);
}

TEST_F(PackageStack, TheStackRefusesA33rdPushAndUnknownSwitches)
{
    std::vector<std::string> names;
    // None of these names has a file. A push still takes a stack entry for each, so the limit is
    // reached without building a single package.
    for (int i = 0; i < 33; i++)
        names.push_back("UI_Many" + std::to_string(i) + ".fng");
    for (int i = 0; i < 32; i++)
        ASSERT_TRUE(FEngPushPackage(names[i].c_str(), nullptr, 1, nullptr));
    EXPECT_FALSE(FEngPushPackage(names[32].c_str(), nullptr, 1, nullptr));
    EXPECT_EQ(FEngGetPackageCount(), 32);
    FEngPopPackageWithJoy(nullptr);
    EXPECT_EQ(FEngGetPackageCount(), 0);
    // The package to be replaced is not on the stack, so the switch is refused as a whole and UI_A
    // is not pushed either.
    EXPECT_FALSE(FEngSwitchPackage("UI_NotThere.fng", "UI_A.fng", nullptr));
    EXPECT_EQ(FEngGetPackageCount(), 0);
    ASSERT_TRUE(FEngPushPackage("UI_A.fng", nullptr, 1, nullptr));
    EXPECT_TRUE(FEngSwitchPackage("UI_A.fng", "UI_B.fng", nullptr));
    // The switch is a queued command. Only this update takes UI_A away and puts UI_B in its place
    // with its mask.
    gFEngine->Update(0, false);
    EXPECT_EQ(gFEngine->FindActive("UI_A.fng"), nullptr);
    FEPackage *b = gFEngine->FindActive("UI_B.fng");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->InputMasks[0], 1u) << "the switch handed the mask over";
    EXPECT_EQ(FEngGetStackIndex("UI_B.fng"), 0);
}

TEST_F(PackageStack, AKeptPackageComesBackWithoutARebuild)
{
    ASSERT_TRUE(FEngPushPackage("UI_A.fng", nullptr, 1, nullptr));
    FEPackage *a = gFEngine->FindActive("UI_A.fng");
    // Has to be set while the package is active, as the pop below then keeps it instead of
    // deleting it. The pointers a and o stay valid for that reason.
    FEngSetPackagePersistent("UI_A.fng", true);
    FEObject *o = FEFindObject(a, FEHashUpper("OBJ"));
    // Moves the script away from 0, since otherwise the restart at the end could not be seen.
    gFEngine->Update(100, false);
    EXPECT_EQ(o->CurrentScript->Time, 100);
    FEngPopPackage("UI_A.fng");
    EXPECT_EQ(gFEngine->FindActive("UI_A.fng"), nullptr);
    ASSERT_TRUE(FEngPushPackage("UI_A.fng", nullptr, 1, nullptr));
    EXPECT_EQ(gFEngine->FindActive("UI_A.fng"), a) << "the same package";
    EXPECT_EQ(o->CurrentScript->Time, 0) << "Init restarted";
}

// Each activation, a kept package's return too, signals "fe:<package>" to the input script and
// prints it under the front end's trace; a name with neither a file nor a screen signals nothing.
TEST_F(PackageStack, AnActivatedPackageSignalsItsName)
{
    InputScriptReset();
    // An array and not a string constant, because mkstemp writes the name it chose over the X
    // characters.
    char path[] = "/tmp/vxfesignalXXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    // The waits name the signals in the order in which the pushes below should give them.
    const std::string script = "device keyboard\nwait fe:UI_A.fng\nwait fe:UI_B.fng\nwait fe:UI_A.fng\n";
    ASSERT_EQ(write(fd, script.data(), script.size()), (ssize_t)script.size());
    close(fd);
    ASSERT_EQ(InputScriptLoadFile(path), 0);
    unlink(path);
    SysSetTraceKinds(SYS_TRACE_FE);
    testing::internal::CaptureStdout();
    // No file and no screen of that name: nothing becomes active.
    FEngPushPackage("UI_Missing.fng", nullptr, 1, nullptr);
    // The missing name took a stack entry even though nothing became active, so it is popped
    // before the real packages come.
    FEngPopPackage("UI_Missing.fng");
    ASSERT_TRUE(FEngPushPackage("UI_A.fng", nullptr, 1, nullptr));
    // Makes the next push of UI_A a return from the kept list and not a new build. Its signal has
    // to come all the same.
    FEngSetPackagePersistent("UI_A.fng", true);
    FEngPopPackage("UI_A.fng");
    ASSERT_TRUE(FEngPushPackage("UI_B.fng", nullptr, 1, nullptr));
    ASSERT_TRUE(FEngPushPackage("UI_A.fng", nullptr, 1, nullptr));
    const std::string printed = testing::internal::GetCapturedStdout();
    SysSetTraceKinds(0);
    // The whole output is compared, so an extra line for the missing package or for a pop would
    // fail here as well.
    EXPECT_EQ(printed, "SIGNAL fe:UI_A.fng\nSIGNAL fe:UI_B.fng\nSIGNAL fe:UI_A.fng\n");
    EXPECT_EQ(InputScriptSignalCount("fe:UI_A.fng"), 2);
    EXPECT_EQ(InputScriptSignalCount("fe:UI_B.fng"), 1);
    EXPECT_EQ(InputScriptSignalCount("fe:UI_Missing.fng"), 0);
    InputScriptReset();
}

} // namespace

namespace
{

TEST_F(PackageStack, AKeptPackageGoesWithItsFile)
{
    ASSERT_TRUE(FEngPushPackage("UI_A.fng", nullptr, 1, nullptr));
    FEngSetPackagePersistent("UI_A.fng", true);
    FEngPopPackage("UI_A.fng");
    ASSERT_NE(gFEngine->FirstKept, nullptr);
    // The package is no longer on the stack, but it was built from this chunk, so the unload has
    // to clear the kept list too.
    UnloadFEPackageChunk(Files.Chunks()[0]);
    EXPECT_EQ(gFEngine->FirstKept, nullptr);
    // The push itself succeeds, since an entry needs no file. Whether there is a package can only
    // be seen from FindActive.
    ASSERT_TRUE(FEngPushPackage("UI_A.fng", nullptr, 1, nullptr));
    EXPECT_EQ(gFEngine->FindActive("UI_A.fng"), nullptr) << "no file, so no package comes back";

    // Kept while on the stack: the unload takes the active package and keeps nothing of it.
    FEngPopPackageWithJoy(nullptr);
    ASSERT_TRUE(FEngPushPackage("UI_B.fng", nullptr, 1, nullptr));
    FEngSetPackagePersistent("UI_B.fng", true);
    // The second chunk is UI_B. Being marked as kept does not save the package here, because
    // keeping applies to a pop and not to the loss of its file.
    UnloadFEPackageChunk(Files.Chunks()[1]);
    EXPECT_EQ(gFEngine->FindActive("UI_B.fng"), nullptr);
    EXPECT_EQ(gFEngine->FirstKept, nullptr);
}

} // namespace

#include "feng/FEMessages.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/screens/MenuScreen.h"
#include "feng/screens/ScreenFactory.h"

namespace
{

// What a screen's destructor read of its package's object.
uint32_t sObjectHashAtDelete;

// A screen that pops its own package from its tick and, as it goes, touches an object of that
// package (as a scroller gives its icons back their sizes).
class SelfPoppingScreen : public MenuScreen
{
public:
    explicit SelfPoppingScreen(const FEScreenCreateData *d) : MenuScreen(d)
    {
        // Looked up while the screen is constructed, so the package's objects must exist before
        // its screen is made.
        Object = FEFindObject(d->Package, FEHashUpper("OBJ"));
    }
    // Reads through the stored pointer, so the package must still exist when the screen is
    // deleted. A 0 means that the object was not found.
    ~SelfPoppingScreen() override { sObjectHashAtDelete = Object != nullptr ? Object->NameHash : 0; }
    void NotificationMessage(uint32_t message, FEObject *, uint32_t, FEPackage *) override
    {
        // Pops the package whose screen is running this very function, so the engine has to cope
        // with the removal in the middle of a tick.
        if (message == FE_MESSAGE_TICK) FEngPopPackage("UI_A.fng");
    }
    // Belongs to the package. The screen only borrows it and must not outlive it.
    FEObject *Object;
};

MenuScreen *MakeSelfPopping(const FEScreenCreateData *d) { return new SelfPoppingScreen(d); }

TEST_F(PackageStack, AScreenPoppingItsPackageFromItsTickStillFindsThePackageWhenDeleted)
{
    // Removes other rows first, so that UI_A gets this screen. The same call at the end keeps
    // later tests from getting a screen that pops itself.
    FEScreenClearRegistrations();
    const FEScreenRow row = {"UI_A.fng", MakeSelfPopping};
    ASSERT_TRUE(FERegisterScreenRows(&row, 1));
    ASSERT_TRUE(FEngPushPackage("UI_A.fng", nullptr, 1, nullptr));
    // Cleared after the push, so that the value checked below can only have been written by a
    // destructor that ran during the tick.
    sObjectHashAtDelete = 0;
    FrontEndTick();
    EXPECT_EQ(gFEngine->FindActive("UI_A.fng"), nullptr);
    EXPECT_EQ(sObjectHashAtDelete, FEHashUpper("OBJ")) << "the package outlived its screen";
    FEScreenClearRegistrations();
}

} // namespace
