#pragma once
// The shop screens on the demo data's packages: the demo garage's career car in a shop visit,
// the front-end engine running with the shop packages and the dialog packages, the screens
// registered, and what the garage is shown and the front end plays recorded.
#include "audio/AudioManager.h"
#include "audio/AudioNotification.h"
#include "customization/shops/CustomizationScreenManager.h"
#include "customization/tests/CustomizationTestData.h"
#include "fe/shops/ChooseDecalCategory.h"
#include "fe/shops/ChooseDecalScreen.h"
#include "fe/shops/ChoosePaintScreen.h"
#include "fe/shops/ChooseVinylLayerScreen.h"
#include "fe/shops/PartSelectionScreen.h"
#include "fe/shops/ShopScreens.h"
#include "fe/shops/tests/ShopScreensSetup.h"
#include "feng/FEDatabase.h"
#include "feng/FEMessages.h"
#include "feng/FEPackageFiles.h"
#include "feng/FEngine.h"
#include "feng/FEngineCore.h"
#include "feng/screens/MenuScreen.h"
#include "feng/screens/FEDialogs.h"
#include "feng/screens/ScreenFactory.h"
#include "feng/tests/FEngTestData.h"
#include "runstate/FrameClock.h"
#include "tools/DemoFrontEndData.h"
#include "tools/DemoShopScreensData.h"

#include <gtest/gtest.h>

struct ShopScreensRecord
{
    int Launches = 0;
};
inline ShopScreensRecord gShopScreens;

class ShopScreensTest : public CustomizationTest
{
  protected:
    void SetUp() override
    {
        CustomizationTest::SetUp();
        TheAudioManager = &Audio;
        gShopScreens = ShopScreensRecord();
        gCustomizationLinks.LaunchRaceFromFE = [] { gShopScreens.Launches++; };
        InstallShopScreenLinks();
        InitFrontEndEngine();
        FEScreenClearValues();
        FEResetDialogs();
        ASSERT_TRUE(AddShopScreensPackages(Files));
        CustomizationScreenManager::Delete();
        Context->startCategory = 0;
        Context->ridesLoaded = 0;
    }
    void TearDown() override
    {
        FEngPopPackageWithJoy(nullptr);
        CustomizationScreenManager::Delete();
        Files.Clear();
        FEScreenClearRegistrations();
        FEScreenClearValues();
        FEResetDialogs();
        ShutdownFrontEndEngine();
        TheFEDatabase.FreeSaveSnapshot();
        Context->ridesLoaded = 0;
        TheFEDatabase.GameMode = 0;
        TheAudioManager = nullptr;
        CustomizationTest::TearDown();
    }
    // A visit with the demo career car (slot 0) entered from `kind`.
    void Enter(int kind)
    {
        const uint32_t key = Garage().CareerCars[0].Key;
        ASSERT_EQ(Context->Enter(kind, "UI_Somewhere.fng", 0, key), key);
        ASSERT_EQ(Context->ridesLoaded, 1);
    }
    static void Frame()
    {
        TheFrameClock.TimeStep = 0.01f;
        FrontEndTick();
        gFEngine->DispatchMessages();
    }
    // Puts a package on the stack (the screen made by the factory) and returns its screen.
    template <typename Screen> Screen *Open(const char *package, void *userData = nullptr)
    {
        CustomizationScreenManager::Get()->SetCurrent(package);
        EXPECT_TRUE(FEngPushPackage(package, nullptr, 1, userData));
        Frame();
        Screen *screen = dynamic_cast<Screen *>(FEngFindMenuScreen(package));
        // The package's opening is over: the screen hears it as the engine would tell it.
        if (screen != nullptr)
            screen->NotificationMessage(FE_MESSAGE_INIT_COMPLETE, nullptr, 1, nullptr);
        return screen;
    }
    static void FreeRoam()
    {
        TheFEDatabase.GameMode = GAME_MODE_CAREER;
        ASSERT_TRUE(TheFEDatabase.IsFreeRoamMode());
    }
    // The message of the dialog's first button (a lone button stands in the third place); 0 when
    // none is up.
    static uint32_t DialogYes()
    {
        if (gFECurrentDialog.Handle == 0)
            return 0;
        return gFECurrentDialog.Message[gFECurrentDialog.ButtonCount == 1 ? 2 : 0];
    }
    int Count(int slot) const
    {
        int n = 0;
        for (bNode *node = Context->pendingList.GetHead(); node != Context->pendingList.EndOfList();
             node = node->GetNext())
            n += ((SelectablePart *)node)->Slot == slot ? 1 : 0;
        return n;
    }

    FEngTestFiles Files;
    AudioManager Audio{};
};
