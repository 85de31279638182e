#pragma once
// What the online screens' benchmarks stand on: the front-end engine with the demo packages named
// and the dialog packages, the online screens registered with their links, in online play; at the
// end the packages, the screen registrations, the dialogs and the engine go, and the game mode is
// 0 again.
#include "fe/online/OnlineScreens.h"
#include "feng/FEDatabase.h"
#include "feng/FEngine.h"
#include "feng/FEngineCore.h"
#include "feng/screens/FEDialogs.h"
#include "feng/screens/ScreenFactory.h"
#include "feng/tests/FEngTestData.h"
#include "tools/DemoFrontEndData.h"

#include <initializer_list>

struct OnlineBenchWorld
{
    FEngTestFiles Files;

    explicit OnlineBenchWorld(std::initializer_list<const char *> packages)
    {
        InitFrontEndEngine();
        ChunkWriter w;
        for (const char *package : packages)
            AddDemoFrontEndPackage(w, package);
        AddDemoDialogPackages(w);
        Files.Register(w);
        RegisterOnlineScreens();
        InstallOnlineScreenLinks();
        TheFEDatabase.GameMode = GAME_MODE_ONLINE;
    }
    ~OnlineBenchWorld()
    {
        FEngPopPackageWithJoy(nullptr);
        Files.Clear();
        FEScreenClearRegistrations();
        FEResetDialogs();
        ShutdownFrontEndEngine();
        TheFEDatabase.GameMode = 0;
    }
};
