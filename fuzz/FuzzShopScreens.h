#pragma once
// The shop screens for the fuzz targets built over the clang copy of the libraries: the demo
// car data loaded through the program's chunk loader table (its car files in a data folder of
// their own), the front-end engine running with the shop, accessory and dialog packages and
// their screens registered, and every shop screen opened over a visit of a garage car, driven
// with the pad in every direction, accept and back, its dialogs answered and a few frames
// ticked; the performance shop's category screen and each category's package screen too. What a
// screen lists must stay within the part database's counts.
#include "audio/AudioManager.h"
#include "base/MemoryPool.h"
#include "base/core/PrintChannels.h"
#include "base/files/ChunkLoader.h"
#include "base/files/bChunk.h"
#include "base/files/tests/TestDataFolder.h"
#include "cars/garage/GarageLinks.h"
#include "cars/parts/CarPartDatabase.h"
#include "cars/parts/CarSlots.h"
#include "cars/parts/CarTypeInfo.h"
#include "customization/CustomizationLinks.h"
#include "customization/shops/CustomizationContext.h"
#include "customization/shops/CustomizationScreenManager.h"
#include "fe/career/CareerGarageTables.h"
#include "fe/career/CareerSaveData.h"
#include "fe/career/PerformancePackageTable.h"
#include "fe/garage/GaragePose.h"
#include "fe/shops/ChooseCustomizeCategory.h"
#include "fe/shops/ChooseDecalCategory.h"
#include "fe/shops/ChooseDecalScreen.h"
#include "fe/shops/ChoosePaintScreen.h"
#include "fe/shops/ChoosePaintShopCategory.h"
#include "fe/shops/ChoosePerfCategory.h"
#include "fe/shops/ChoosePerformancePackages.h"
#include "fe/shops/ChooseVinylLayerScreen.h"
#include "fe/shops/CustomHudShop.h"
#include "fe/shops/CustomizeNeonMenu.h"
#include "fe/shops/IcePartsBrowser.h"
#include "fe/shops/IceSelectionScreen.h"
#include "fe/shops/NeonPartsBrowser.h"
#include "fe/shops/PartSelectionScreen.h"
#include "fe/shops/PerformanceShopScreens.h"
#include "fe/shops/RimScreens.h"
#include "fe/shops/ShopCategoryItems.h"
#include "fe/shops/ShopScreens.h"
#include "fe/shops/UniquesBrowser.h"
#include "fe/shops/tests/ShopScreensSetup.h"
#include "feng/FEDatabase.h"
#include "feng/FEMessages.h"
#include "feng/FEPackageFiles.h"
#include "feng/FEngine.h"
#include "feng/FEngineCore.h"
#include "feng/screens/FEDialogs.h"
#include "feng/screens/MenuScreen.h"
#include "feng/screens/ScreenFactory.h"
#include "feng/tests/FEngTestData.h"
#include "feng/widgets/IconScrollerMenu.h"
#include "performance/PerformanceLinks.h"
#include "runstate/FrameClock.h"
#include "shell/loaders/ChunkLoaderTable.h"
#include "tools/DemoAccessoryShopData.h"
#include "tools/DemoData.h"
#include "tools/DemoFrontEndData.h"
#include "tools/DemoPerformanceShopData.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

class FuzzShopScreens
{
  public:
    // Loads the demo car data and starts the front end; false when the demo data does not load.
    bool Start()
    {
        SysSetPrintChannel(PRINT_CH_ALERT, false);
        bInitMainPool();
        if (!Folder.Create("fuzzshops"))
            return false;
        for (const DemoFile &file : BuildDemoCarFiles())
            if (file.Name.find("GEOMETRY") != std::string::npos &&
                !Folder.Write(file.Name.c_str(), file.Data.data(), file.Data.size()))
                return false;
        const std::vector<uint8_t> bytes = BuildDemoCarChunks();
        Size = (int)bytes.size();
        Buffer = (uint8_t *)bMalloc(Size, ALLOC_ALIGN(128));
        std::memcpy(Buffer, bytes.data(), bytes.size());
        InstallChunkLoaderTable();
        if (!LoadChunks((bChunk *)Buffer, Size, "demo cars"))
            return false;
        InstallCarPerformanceLinks();
        InstallCareerPerformanceLinks();
        InstallCareerGarageLinks();
        FrontEndCurrentCar = {0, 0};

        gCustomizationLinks.SetGarageCar = [](const RideInfo *, int, int) {};
        gCustomizationLinks.GetCash = [] { return (int)TheCareerSaveData.Cash; };
        gCustomizationLinks.SetCash = [](int cash) { TheCareerSaveData.Cash = cash; };
        gCustomizationLinks.IsPlayerCarModelReady = [](int) { return true; };
        gCustomizationLinks.GarageAnimateCarPart = [](int, bool, float) {};
        gCustomizationLinks.LaunchRaceFromFE = [] {};
        // The unique-reward screen lists the task's reward through the shop screens' links.
        InstallShopScreenLinks();
        TheFEDatabase.GameMode = 0;
        TheFEDatabase.GetRaceOptions().SetRaceType(0);
        Garage().Reset(0);
        TheCareerSaveData.CareerCarSlot = Garage().CareerCars[0].Key;
        TheCareerSaveData.Cash = 50000;
        Context = &TheShopSession;
        Context->ClearCart();

        TheAudioManager = &Audio;
        InitFrontEndEngine();
        FEScreenClearValues();
        FEResetDialogs();
        if (!AddShopScreensPackages(Files) || !AddAccessoryShopPackages(Files))
            return false;
        for (const char *name : {PERF_CATEGORY_PACKAGE, PERF_PACKAGES_PACKAGE, PERF_PARTS_PACKAGE, PERF_BRANDS_PACKAGE})
            Files.Add(DemoPerformanceShopPackage(name));
        if (!FERegisterScreenRows(kPerformanceShopScreens, PERFORMANCE_SHOP_SCREENS))
            return false;
        CustomizationScreenManager::Delete();
        HudEntry = new ("PackageCategoryItem") PackageCategoryItem(CARSLOT_CUSTOM_HUD, 0, 0, -1, true, HUD_BROWSER_PACKAGE);
        NeonEntry = new ("PackageCategoryItem") PackageCategoryItem(CARSLOT_NEON, 0, 0, -1, true, "UI_NeonPartsOverlay.fng");
        return true;
    }

    // Unloads the demo car data's top-level chunks of the car data loader that `which` names,
    // for the caller to bring its own.
    void UnloadDemoCarChunks(bool (*which)(uint32_t id))
    {
        for (int at = 0; at + 8 <= Size;)
        {
            bChunk *chunk = (bChunk *)(Buffer + at);
            if (which(chunk->GetID()))
                UnloadCarPartChunks(chunk);
            at += 8 + (int)chunk->GetSize();
        }
    }

    static PlayerGarage &Garage() { return TheFEDatabase.Profiles[0].Garage; }

    // A fresh visit of the garage's car `key` from `kind` (the car may be missing or damaged).
    void Visit(int kind, uint32_t key)
    {
        PopAll();
        EnterFreshShopVisit(Context, kind, key);
        gAccessoryFlags = AccessoryFlags{};
        gGarageHydraulicsPreview = 0;
    }

    // Every shop screen over visits of the garage's car `key` from `kind`, then the visit left.
    void DriveEveryScreen(int kind, uint32_t key)
    {
        const struct
        {
            const char *Package;
            void (FuzzShopScreens::*Open)(const char *, void *);
            void *UserData;
            int AccessoryMode;
        } screens[] = {
            {"UI_ChooseCustomizeCategory.fng", &FuzzShopScreens::OpenAndDrive<ChooseCustomizeCategory>, nullptr, 0},
            {"UI_ChoosePaintCategory.fng", &FuzzShopScreens::OpenAndDrive<ChoosePaintShopCategory>, nullptr, 0},
            {"UI_GenericParts_Browser.fng", &FuzzShopScreens::OpenAndDrive<PartSelectionScreen>, nullptr, 0},
            {"UI_Paint.fng", &FuzzShopScreens::OpenAndDrive<ChoosePaintScreen>, nullptr, 0},
            {"UI_ChooseVinylLayer.fng", &FuzzShopScreens::OpenAndDrive<ChooseVinylLayerScreen>, nullptr, 0},
            {"UI_DecalMain.fng", &FuzzShopScreens::OpenAndDrive<ChooseDecalCategory>, nullptr, 0},
            {"UI_DecalsOverlayInvis.fng", &FuzzShopScreens::OpenAndDrive<ChooseDecalScreen>, (void *)(uintptr_t)121, 0},
            {"UI_ChooseRimBrand.fng", &FuzzShopScreens::OpenAndDrive<ChooseRimBrand>, nullptr, 0},
            {"UI_Rims_Browser.fng", &FuzzShopScreens::OpenAndDrive<RimsBrowser>, nullptr, 0},
            {"UI_ChooseSpinner.fng", &FuzzShopScreens::OpenAndDrive<ChooseSpinnerBrand>, nullptr, 0},
            {"UI_ChooseUniquePart.fng", &FuzzShopScreens::OpenAndDrive<UniquesBrowser>, nullptr, 0},
            {"UI_CustomNeonMain.fng", &FuzzShopScreens::OpenAndDrive<CustomizeNeonMenu>, nullptr, 0},
            {"UI_ICEMAIN.fng", &FuzzShopScreens::OpenAndDrive<IceSelectionScreen>, nullptr, 0},
            {"UI_ICEMAIN.fng", &FuzzShopScreens::OpenAndDrive<IceSelectionScreen>, nullptr, 2},
            {"UI_ICEMAIN.fng", &FuzzShopScreens::OpenAndDrive<IceSelectionScreen>, nullptr, 4},
        };
        for (const auto &screen : screens)
        {
            Visit(kind, key);
            Context->accessoryMode = screen.AccessoryMode;
            (this->*screen.Open)(screen.Package, screen.UserData);
        }
        // The overlays over the menus that open them.
        Visit(kind, key);
        if (Open<CustomizeNeonMenu>("UI_CustomNeonMain.fng") != nullptr)
            OpenAndDrive<NeonPartsBrowser>("UI_NeonPartsOverlay.fng", NeonEntry);
        for (int slot : {CARSLOT_NOS_PURGE, CARSLOT_HOOD, CARSLOT_TRUNK_AUDIO, CARSLOT_FRONT_WHEEL})
        {
            Visit(kind, key);
            if (Open<IceSelectionScreen>("UI_ICEMAIN.fng") == nullptr)
                continue;
            PackageCategoryItem entry(slot, 0, 0, slot == CARSLOT_HOOD ? 0 : -1, true, "UI_IcePartsOverlay.fng");
            OpenAndDrive<IcePartsBrowser>("UI_IcePartsOverlay.fng", &entry);
        }
        // The performance shop: its category screen, then each category's package screen.
        Visit(kind, key);
        OpenAndDrive<ChoosePerfCategory>(PERF_CATEGORY_PACKAGE);
        for (int category = 0; category < 9; category++)
        {
            Visit(kind, key);
            Context->perfCategory = category;
            OpenAndDrive<ChoosePerformancePackages>(PERF_PACKAGES_PACKAGE);
        }
        // The HUD shop: the browser pushes its customiser, whose colour stages run on accept.
        Visit(kind, key);
        if (Open<IceSelectionScreen>("UI_ICEMAIN.fng") != nullptr &&
            Open<CustomHUD_Browser>(HUD_BROWSER_PACKAGE, HudEntry) != nullptr)
        {
            for (uint32_t message : {FE_MESSAGE_PAD_DOWN, FE_MESSAGE_PAD_ACCEPT, FE_MESSAGE_PAD_ACCEPT})
                SendTo(HUD_BROWSER_PACKAGE, message);
            Frame();
            if (dynamic_cast<HUD_Customizer *>(FEngFindMenuScreen(HUD_CUSTOMIZER_PACKAGE)) != nullptr)
                for (uint32_t message : {FE_MESSAGE_PAD_LEFT, FE_MESSAGE_PAD_RIGHT, FE_MESSAGE_PAD_ACCEPT,
                                         FE_MESSAGE_PAD_RIGHT, FE_MESSAGE_PAD_BACK, FE_MESSAGE_PAD_ACCEPT,
                                         FE_MESSAGE_PAD_ACCEPT, FE_MESSAGE_PAD_ACCEPT})
                {
                    SendTo(HUD_CUSTOMIZER_PACKAGE, message);
                    Frame();
                    if (gHudShopState < HUD_STATE_CHOSEN || gHudShopState > HUD_STATE_NEEDLE)
                        std::abort();
                }
            Drive(HUD_BROWSER_PACKAGE);
        }
        PopAll();
        Context->ExitShop();
        TheFEDatabase.GameMode = 0;
    }

    ShopSession *Context = nullptr;

  private:
    static void Frame()
    {
        TheFrameClock.TimeStep = 0.01f;
        FrontEndTick();
        gFEngine->DispatchMessages();
    }
    static void SendTo(const char *package, uint32_t message, uint32_t parameter = 0)
    {
        FEngQueuePackageMessage(message, package, parameter);
        gFEngine->DispatchMessages();
    }
    // The message of the dialog's first button (a lone button stands in the third place); 0 when
    // none is up.
    static uint32_t DialogYes()
    {
        if (gFECurrentDialog.Handle == 0)
            return 0;
        return gFECurrentDialog.Message[gFECurrentDialog.ButtonCount == 1 ? 2 : 0];
    }
    static void Answer(const char *package)
    {
        if (const uint32_t yes = DialogYes())
        {
            SendTo(package, yes, 1);
            FEResetDialogs();
        }
    }
    static void PopAll() { PopEveryShopPackage(Frame); }
    // Puts a package on the stack (the screen made by the factory) and returns its screen.
    template <typename Screen> Screen *Open(const char *package, void *userData = nullptr)
    {
        CustomizationScreenManager::Get()->SetCurrent(package);
        if (!FEngPushPackage(package, nullptr, 1, userData))
            return nullptr;
        Frame();
        Screen *screen = dynamic_cast<Screen *>(FEngFindMenuScreen(package));
        if (screen != nullptr)
            screen->NotificationMessage(FE_MESSAGE_INIT_COMPLETE, nullptr, 1, nullptr);
        return screen;
    }
    // The pad in every direction, accept with the dialogs answered, back; frames between.
    static void Drive(const char *package)
    {
        static const uint32_t pad[] = {FE_MESSAGE_PAD_RIGHT, FE_MESSAGE_PAD_DOWN,   FE_MESSAGE_PAD_LEFT,
                                       FE_MESSAGE_PAD_UP,    FE_MESSAGE_PAD_ACCEPT, FE_MESSAGE_PAD_DOWN,
                                       FE_MESSAGE_PAD_ACCEPT};
        for (uint32_t message : pad)
        {
            SendTo(package, message);
            Answer(package);
            Frame();
        }
        SendTo(package, FE_MESSAGE_PAD_BACK);
        Answer(package);
        Frame();
    }
    template <typename Screen> void OpenAndDrive(const char *package, void *userData = nullptr)
    {
        Screen *screen = Open<Screen>(package, userData);
        if (screen == nullptr)
            return;
        if constexpr (std::is_base_of_v<IconScrollerMenu, Screen>)
            if (screen->Scroller.Count() < 0 || screen->Scroller.Count() > TheCarPartDatabase.GetNumParts() + 16)
                std::abort();
        Drive(package);
    }

    TestDataFolder Folder;
    FEngTestFiles Files;
    AudioManager Audio{};
    uint8_t *Buffer = nullptr;
    int Size = 0;
    PackageCategoryItem *HudEntry = nullptr;
    PackageCategoryItem *NeonEntry = nullptr;
};
