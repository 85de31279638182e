// What the career screens' tests share: the launch tests' cars and tracks, the demo career
// database with a fresh career, the front-end engine with the demo's packages of the screens (and
// the dialogs and the main menu), the screens registered, the profile saved into a folder of the
// test's own, and a few steps of the front end.
#pragma once

#include "base/core/tests/CoreTestFolder.h"
#include "fe/career/CareerDatabase.h"
#include "fe/career/CareerSaveData.h"
#include "fe/career/screens/CareerWorldMapScreen.h"
#include "fe/career/screens/CribScreen.h"
#include "fe/career/screens/StartCareerScreen.h"
#include "fe/race/tests/launch/LaunchTestSupport.h"
#include "feng/FEDatabase.h"
#include "feng/FEngine.h"
#include "feng/FEngineCore.h"
#include "feng/screens/FEDialogs.h"
#include "feng/screens/FEScreenLinks.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/screens/MemcardOperation.h"
#include "feng/screens/ProfileSaveFile.h"
#include "feng/screens/ScreenFactory.h"
#include "feng/tests/FEngTestData.h"
#include "runstate/FrameClock.h"
#include "tools/CareerDatabaseRun.h"
#include "tools/ChunkWriter.h"
#include "tools/DemoCareerData.h"
#include "tools/DemoFrontEndData.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace careerscreens
{

class CareerScreensTest : public launchtest::LaunchTest
{
  protected:
    void SetUp() override
    {
        LaunchTest::SetUp();
        ASSERT_TRUE(Folder.Create());
        gProfileSaveStopBeforeRename = 0;
        ChunkWriter career;
        WriteDemoCareerDatabase(career);
        LoadCareer(career.Bytes().Bytes());
        InitFrontEndEngine();
        FEScreenClearRegistrations();
        FEScreenClearValues();
        FEResetDialogs();
        TheFEDatabase.Profiles[0].Loaded = 1;
        gMemcardLastOperation = 0;
        TheFrameClock.RealTime4000 = 1000;
    }
    void TearDown() override
    {
        for (int i = 0; i < 8 && FEngGetFirstActivePackage() != nullptr; i++)
            FEngPopPackageWithJoy(nullptr);
        ShutdownFrontEndEngine();
        Files.Clear();
        FEScreenClearRegistrations();
        FEScreenClearValues();
        FEResetDialogs();
        TheFEDatabase.FreeSaveSnapshot();
        TheFEDatabase.Profiles[0].Loaded = 0;
        gProfileSaveStopBeforeRename = 0;
        if (!CareerBytes.empty())
            CareerDatabase::Unload((bChunk *)CareerBytes.data());
        CareerBytes.clear();
        TheCareerSaveData = CareerSaveData();
        Folder.Destroy();
        LaunchTest::TearDown();
    }

    // A career database in place of the one loaded, and a fresh career on it.
    void LoadCareer(const std::vector<uint8_t> &bytes)
    {
        if (!CareerBytes.empty())
            CareerDatabase::Unload((bChunk *)CareerBytes.data());
        CareerBytes = bytes;
        PassFirstCareerDatabase();
        ASSERT_TRUE(CareerDatabase::Load((bChunk *)CareerBytes.data()));
        TheCareerSaveData = CareerSaveData();
        TheCareerSaveData.Reset(false);
    }

    // The packages named, the dialogs' and the screens' rows.
    void LoadPackages(std::initializer_list<const char *> packages)
    {
        ChunkWriter w;
        for (const char *name : packages)
            AddDemoFrontEndPackage(w, name);
        AddDemoDialogPackages(w);
        Files.Register(w);
        const FEScreenRow rows[] = {{CRIB_PACKAGE, CreateCareerCrib},
                                    {START_CAREER_PACKAGE, CreateStartCareer},
                                    {WORLD_MAP_PACKAGE, CreateCribWorldMap}};
        ASSERT_TRUE(FERegisterScreenRows(rows, 3));
    }

    template <typename T> T *Open(const char *package)
    {
        EXPECT_TRUE(FEngPushPackage(package, nullptr, 1, nullptr));
        Frames(2);
        return static_cast<T *>(FEngFindMenuScreen(package));
    }

    // Front-end frames of 1/100 s: the clock moves 40 ticks each.
    static void Frames(int n)
    {
        for (int i = 0; i < n; i++)
        {
            TheFrameClock.TimeStep = 0.01f;
            TheFrameClock.RealTime4000 += 40;
            FrontEndTick();
            gFEngine->DispatchMessages();
        }
    }

    // Sends a message to a package's screen as the pad or a dialog would, then lets it settle.
    static void Send(const char *package, uint32_t message, uint32_t parameter = 0)
    {
        FEngQueuePackageMessage(message, package, parameter);
        gFEngine->DispatchMessages();
    }

    // Marks an event entry done.
    static void Complete(uint32_t key)
    {
        CareerEventEntry *entry = TheCareerSaveData.FindOrAddEventEntry(key);
        ASSERT_NE(entry, nullptr);
        entry->ProgressState = CAREER_PROGRESS_COMPLETED;
    }

    CoreTestFolder Folder;
    FEngTestFiles Files;
    std::vector<uint8_t> CareerBytes;
};

} // namespace careerscreens
