/*
 * Runs the front end headlessly for the screen cases: globals are reset and the engine, language,
 * packages and screen rows are set up before each case, then undone after it. A case first edits
 * the database description, then loads it, then writes its save data, because loading replaces
 * that data. From there it opens a screen, sends it messages and steps frames until their effects
 * have run.
 */
#pragma once
// The career screens on the demo data's packages: a career database built by the case (eight
// stages, the four demo sponsors), a fresh career on it, the demo language, the front-end engine
// with the screens' packages and the dialogs, and the screens registered.
#include "audio/AudioNotification.h"
#include "base/FEHashFormat.h"
#include "base/StringHash.h"
#include "customization/magazines/CareerNotifier.h"
#include "fe/career/CareerDatabase.h"
#include "fe/career/CareerSaveData.h"
#include "fe/career/screens/CareerStatusScreens.h"
#include "fe/career/screens/CribRewardScreens.h"
#include "fe/career/screens/SponsorScreens.h"
#include "fe/career/screens/SponsorStatusScreens.h"
#include "fe/career/screens/UICareerCarLot.h"
#include "fe/career/screens/UICareerCribCarSelect.h"
#include "feng/FEDatabase.h"
#include "feng/FEMessages.h"
#include "feng/FEPackageFiles.h"
#include "feng/FEngine.h"
#include "feng/FEngineCore.h"
#include "feng/screens/FEDialogs.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/screens/ScreenFactory.h"
#include "feng/tests/FEngTestData.h"
#include "race/coordinator/RaceCoordinator.h"
#include "runstate/FrameClock.h"
#include "tools/CareerDatabaseRun.h"
#include "tools/CareerProgressData.h"
#include "tools/DemoCareerSponsorData.h"
#include "tools/DemoFrontEndData.h"
#include "tools/DemoGarageData.h"
#include "tools/LanguageWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// gtest builds a new fixture object for each case, so the members start fresh; the globals outlive
// it, which is why both SetUp and TearDown reset the save data and the notifier.
class CareerSponsorScreensTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        TheCareerSaveData = CareerSaveData();
        TheCareerNotifier = CareerNotifier();
        InitFrontEndEngine();
        FEResetDialogs();
        FEScreenClearRegistrations();
        FEScreenClearValues();
        Language.reset(new LanguageTableFixture(DemoLanguage("ENGLISH")));
        for (int i = 0; i < DEMO_CAREER_SPONSOR_PACKAGES; i++)
            Files.Add(DemoFrontEndPackageDesc(kDemoCareerSponsorPackages[i]));
        Files.Write(AddDemoDialogPackages);
        Files.Add(DemoFrontEndPackageDesc(SPONSOR_DIALOG_PACKAGE)); // the in-game bundle's, as the demo has it
        const FEScreenRow *rows = nullptr;
        const int count = GetCareerSponsorAndLotScreenRows(&rows);
        // A failure here ends SetUp; gtest then skips the case's body but still runs TearDown.
        ASSERT_TRUE(FERegisterScreenRows(rows, count));
        // Sponsor 0 gets bonus 1000, pay 250 and requirement 0; sponsor 3 gets 4000, 1000 and 300.
        // The requirement of 0 lets sponsor 0 pass even stage 0's limit of 0.0.
        for (int i = 0; i < 4; i++)
        {
            SponsorRecord &s = Data.AddSponsor(kDemoSponsorNames[i]);
            s.SigningBonus = (int16_t)(1000 * (i + 1));
            s.RacePay = (uint16_t)(250 * (i + 1));
            s.Requirement = (int16_t)(100 * i);
        }
        TheFrameClock.RealFrameCounter = 1;
    }
    void TearDown() override
    {
        FEngPopPackageWithJoy(nullptr);
        Files.Clear();
        FEScreenClearRegistrations();
        FEScreenClearValues();
        FEResetDialogs();
        ShutdownFrontEndEngine();
        Language.reset();
        // Bytes is empty if the case never loaded or already unloaded for itself, so nothing is
        // unloaded twice. The unload comes before the clear because it reads the chunk in Bytes.
        if (!Bytes.empty())
            CareerDatabase::Unload((bChunk *)Bytes.data());
        Bytes.clear();
        TheCareerSaveData = CareerSaveData();
        TheCareerNotifier = CareerNotifier();
        TheRaceCoordinator = nullptr;
    }
    // Loads the database as the case left it and starts a fresh career at the stage.
    void Load(int stage = 0)
    {
        PassFirstCareerDatabase();
        // Replaces the buffer the last load was given, so a case that loads repeatedly unloads
        // first.
        Bytes = Data.Write();
        ASSERT_TRUE(CareerDatabase::Load((bChunk *)Bytes.data()));
        TheCareerSaveData = CareerSaveData();
        TheCareerSaveData.Reset(false);
        TheCareerSaveData.CurrentStage = stage;
    }
    static const SponsorRecord *Sponsor(int i) { return FindSponsorByName(bStringHash(kDemoSponsorNames[i])); }
    static void Frames(int n)
    {
        // The clock moves before the tick, so each tick sees a new frame number; 30 frames make
        // 0.3 seconds.
        for (int i = 0; i < n; i++)
        {
            TheFrameClock.TimeStep = 0.01f;
            TheFrameClock.RealFrameCounter++;
            FrontEndTick();
            gFEngine->DispatchMessages();
        }
    }
    template <typename Screen> static Screen *Open(const char *package)
    {
        EXPECT_TRUE(FEngPushPackage(package, nullptr, 0xFF, nullptr));
        Frames(1);
        // Null if no screen is found or it has another type, so callers check the result.
        return dynamic_cast<Screen *>(FEngFindMenuScreen(package));
    }
    static void Send(MenuScreen *screen, uint32_t message)
    {
        // Calls the handler directly, without waiting for a frame.
        screen->HandleMessage(message, nullptr, 0, gFEngine->FindActive(screen->PackageName));
    }
    static FEObject *Object(const char *package, uint32_t hash) { return FEngFindObject(package, hash); }
    static bool Visible(const char *package, uint32_t hash)
    {
        const FEObject *o = FEngFindObject(package, hash);
        // A missing object counts as not visible.
        return o != nullptr && FEngIsObjectVisible(o);
    }

    CareerProgressData Data;
    std::vector<uint8_t> Bytes;
    FEngTestFiles Files;
    std::unique_ptr<LanguageTableFixture> Language;
};
