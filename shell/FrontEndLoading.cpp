#include "shell/FrontEndLoading.h"

#include <cstdio>
#include <cstring>

#include "ai/traffic/TrafficModels.h"
#include "audio/AudioManager.h"
#include "base/MemoryPool.h"
#include "base/SlotPool.h"
#include "base/bString.h"
#include "base/core/PrintChannels.h"
#include "base/core/SysFileSystem.h"
#include "base/core/SysTicks.h"
#include "base/files/QueuedFile.h"
#include "base/files/ReadWait.h"
#include "base/files/ResourceFile.h"
#include "base/files/bFile.h"
#include "feng/FEngineCore.h"
#include "carrender/CarEmitterPositions.h"
#include "cars/loader/CarLoader.h"
#include "cars/parts/CarPartDatabase.h"
#include "cars/parts/CarSlots.h"
#include "fe/shell/BootFlow.h"
#include "feng/FEStartPackage.h"
#include "feng/FEngine.h"
#include "feng/FrontEndState.h"
#include "feng/text/LocalisedText.h"
#include "fe/shell/LoadingScreen.h"
#include "fe/shops/FrontEndUnloadNotify.h"
#include "platform/Files.h"
#include "platform/Process.h"
#include "race/replay/InstantReplay.h"
#include "race/rules/RaceParameters.h"
#include "render/particles/Particles.h"
#include "render/passes/RenderFrame.h"
#include "render/packs/StreamingPack.h"
#include "render/packs/StreamingPackLoads.h"
#include "render/packs/TextureInfo.h"
#include "render/packs/Textures.h"
#include "render/views/eRenderTarget.h"
#include "shell/GameFlowManager.h"
#include "shell/InstallSettings.h"
#include "shell/MainLoop.h"
#include "shell/Startup.h"
#include "shell/TrackLoading.h"
#include "input/JoystickEvent.h"
#include "input/JoystickPort.h"

static const char kLoadingPackage[] = "PC_Loading.fng";
static const char kWaitName[] = "Delay wait for Frontennd\n";
static const char kGlobalA[] = "GLOBAL\\GLOBALA.BUN";
static const char kGlobalB[] = "GLOBAL\\GLOBALB.LZC";
static const char kGlobalBDisplayName[] = "GLOBAL\\GLOBALB.BUN";
static const char kFrontEndBundle[] = "FRONTEND\\FRONTB.LZC";
static const char kFrontEndDisplayName[] = "FRONTEND\\FRONTB.BUN";
static const char kDynamicTextures[] = "GLOBAL\\DYNTEX.BIN";
// The loading screen's texture, loaded from the dynamic textures when missing.
static const uint32_t kLoadingTextureHash = 0xAB0E817D;

const char *const CarPartGeometryPackNames[NUM_CAR_PART_GEOMETRY_PACKS] = {
    "CARS\\EXHAUST\\GEOMETRY.BIN",      "CARS\\BRAKES\\GEOMETRY.BIN",       "CARS\\MIRRORS_POST\\GEOMETRY.BIN",
    "CARS\\MIRRORS_BODY\\GEOMETRY.BIN", "CARS\\MIRRORS_SUV\\GEOMETRY.BIN",  "CARS\\MIRRORS_TRUCK\\GEOMETRY.BIN",
    "CARS\\SPOILER\\GEOMETRY.BIN",      "CARS\\SPOILER_HATCH\\GEOMETRY.BIN", "CARS\\SPOILER_SUV\\GEOMETRY.BIN",
    "CARS\\ROOF\\GEOMETRY.BIN",         "CARS\\AUDIO\\GEOMETRY.bin",
};

// ---------------------------------------------------------------------------
// Reports

enum
{
    kMaxFileName = 128,
};

static bool sExitOnFailure;
static bool sFailed;
static bool sStoppedForStall;
// Set until the first front-end load of the run has started the boot sequence.
static bool sFirstFrontEndStart = true;
static char sFailedFile[kMaxFileName];

void SetExitOnGameDataFailure(bool on) { sExitOnFailure = on; }
bool HasGameDataFailed() { return sFailed; }
const char *GetFailedGameDataFile() { return sFailedFile; }

void ClearGameDataFailure()
{
    sFailed = false;
    sStoppedForStall = false;
    sFailedFile[0] = 0;
}

// A file that could not be loaded, named on the alert channel. A required
// file's failure is remembered (the first one named).
void ReportGameDataFailure(const char *file, const char *why, bool required)
{
    SysPrintAlert("vexorun: cannot load \"%s\": %s\n", file, why);
    if (required && !sFailed)
    {
        sFailed = true;
        bSafeStrCpy(sFailedFile, file, kMaxFileName);
    }
}

// Why a file that did not open cannot be read: missing, a folder or a FIFO in
// its place, no permission, a loop of links. fallback is said when the file
// itself opens (it is then too small or otherwise unusable).
static const char *DescribeOpenFailure(const char *file, const char *fallback)
{
    const int problem = SysCheckFile(file);
    return problem == PLATFORM_FILE_OK ? fallback : PlatformFileProblemText((PlatformFileProblem)problem);
}

// A file whose contents were refused; one read out of a memory file names it too.
static void ReportRefused(const char *file, const char *why, bool required)
{
    const char *source = FindMemoryFileSource(file);
    if (source == nullptr)
    {
        ReportGameDataFailure(file, why, required);
        return;
    }
    char text[kMaxFileName + 64];
    std::snprintf(text, sizeof(text), "%s (its data came from \"%s\")", why, source);
    ReportGameDataFailure(file, text, required);
}

// True when a required file failed and the run is to end for it.
static bool MustStopForFailure() { return sFailed && sExitOnFailure; }

static void ReportStalledRead()
{
    if (sFailed && std::strcmp(sFailedFile, bGetStalledReadFile()) == 0) return;  // named already
    ReportGameDataFailure(bGetStalledReadFile(), "the read did not complete", true);
}

void ReportStalledGameData() { ReportStalledRead(); }

void ExitOnGameDataFailure()
{
    SysPrintAlert("vexorun: stopping: the game cannot run without \"%s\" (its data folder is the working directory)\n",
                  sFailedFile);
    ShutdownPlatform();
    PlatformExitProcess(1);
}

void ExitOnPackageFailure()
{
    SysPrintAlert("vexorun: stopping: the front-end package \"%s\" in \"%s\" could not be loaded, so its screen "
                  "cannot be shown\n",
                  FEngFailedPackage(), FEngFailedPackageFile());
    ShutdownPlatform();
    PlatformExitProcess(1);
}

// ---------------------------------------------------------------------------
// Bundles

// Creates a bundle and starts its load. A file that does not open (missing,
// unreadable, not a regular file) or is empty is reported at once, saying
// which; its bundle still finishes, with no chunks.
ResourceFile *StartGameBundle(const char *name, int category, int flags, ResourceFileCallback callback,
                              void *argument, bool required)
{
    ResourceFile *bundle = CreateResourceFile(name, category, flags, 0, 0);
    if (bundle == nullptr)
    {
        ReportGameDataFailure(name, "no bundle record is free", required);
        return nullptr;
    }
    if (bundle->Size == 0)
        ReportGameDataFailure(name, bFileExists(name) == 1 ? "the file is empty" : DescribeOpenFailure(name, "the file is empty"),
                      required);
    else
        GameFlowLoadPrint("Loading: %s\n", name);
    bundle->BeginLoad(callback, argument);
    return bundle;
}

// Looks at a finished bundle: true when it loaded its chunks. A bundle the
// loader refused (unreadable, bad compressed block, bad chunk tree, a chunk no
// loader takes) is reported here; a missing one was reported when it was created.
bool CheckGameBundle(const ResourceFile *bundle, const char *name, bool required)
{
    if (bundle == nullptr) return false;
    if (bundle->Refused)
    {
        ReportRefused(name, bundle->ReadFailed ? "the file could not be read" : "the file is corrupt", required);
        return false;
    }
    if (bundle->Data == nullptr || bundle->Size == 0) return false;
    GameFlowLoadPrint("Loaded: %s (%d bytes)\n", name, (int)bundle->Size);
    return true;
}

// Passes a wait's answer on; a wait that gave up is reported as the failure of
// the file it waited for.
static bool Settled(bool waited)
{
    if (!waited) ReportStalledRead();
    return waited;
}

static bool AreBundlesIdle(void *) { return IsResourceLoadingIdle(); }

// Services the bundles (and the queued reads) until none is loading; a stall
// is reported as the failure of the file waited for.
static bool WaitForBundles()
{
    ServiceResourceFiles();
    return Settled(bWaitForReads(AreBundlesIdle, nullptr, READ_WAIT_BUNDLES, "the front-end loading"));
}

int CountFrontEndBundles() { return CountResourceFiles(RESOURCE_CATEGORY_FRONTEND); }

// ---------------------------------------------------------------------------
// Memory files

enum MemoryFileState
{
    MEMORYFILE_NONE = 0,
    MEMORYFILE_READING = 1,
    MEMORYFILE_REGISTERED = 2,
};


static HeldMemoryFile sGlobalMemoryFile = {"Global\\GlobalMemoryFile.bin", nullptr, 0, MEMORYFILE_NONE};
static HeldMemoryFile sFrontEndMemoryFile = {"Global\\FrontEndMemoryFile.bin", nullptr, 0, MEMORYFILE_NONE};
static HeldMemoryFile sCarHeadersMemoryFile = {"Global\\CarHeadersMemoryFile.bin", nullptr, 0, MEMORYFILE_NONE};

// Completion of a memory file's read: registers the image, or drops it when the
// read failed or its directory does not fit the image. The files inside a
// memory file are also in the data folder, so a failure only costs speed.
static void OnMemoryFileRead(void *argument, int failed, int size)
{
    HeldMemoryFile *file = (HeldMemoryFile *)argument;
    if (!failed && RegisterMemoryFile(file->Image, size, file->Name))
    {
        file->State = MEMORYFILE_REGISTERED;
        GameFlowLoadPrint("Loaded: %s (%d bytes, memory file)\n", file->Name, size);
        return;
    }
    ReportGameDataFailure(file->Name, failed ? "the file could not be read" : "the memory file is corrupt", false);
    bFree(file->Image);
    file->Image = nullptr;
    file->Size = 0;
    file->State = MEMORYFILE_NONE;
}

// Queues the whole file into a buffer of its size.
void QueueMemoryFile(HeldMemoryFile *file)
{
    if (file->State != MEMORYFILE_NONE) return;
    int size = bFileSizeByName(file->Name);
    if (size <= 0)
    {
        ReportGameDataFailure(file->Name, size < 0 ? DescribeOpenFailure(file->Name, "the file is missing") : "the file is empty",
                      false);
        return;
    }
    file->Image = bMalloc(size, RESOURCEFILE_DEFAULT_ALLOCATION_FLAGS);
    if (file->Image == nullptr)
    {
        ReportGameDataFailure(file->Name, "no memory for it", false);
        return;
    }
    file->Size = size;
    file->State = MEMORYFILE_READING;
    if (AddQueuedFileWithArgument(file->Image, file->Name, 0, size, OnMemoryFileRead, file, size) == 0)
    {
        ReportGameDataFailure(file->Name, "no read request is free", false);
        bFree(file->Image);
        file->Image = nullptr;
        file->Size = 0;
        file->State = MEMORYFILE_NONE;
    }
}

static bool IsMemoryFileRead(void *file) { return ((HeldMemoryFile *)file)->State != MEMORYFILE_READING; }

// Services the queued reads until the memory file's own read has completed.
static bool WaitForMemoryFileRead(HeldMemoryFile *file)
{
    return Settled(bWaitForReads(IsMemoryFileRead, file, READ_WAIT_QUEUED_READS, file->Name));
}

// Unlinks the memory file from the memory-file list and frees it. A read still
// writing into the buffer is waited for first; when it never completes, the
// buffer stays.
void ReleaseMemoryFile(HeldMemoryFile *file)
{
    if (!WaitForMemoryFileRead(file)) return;
    if (file->Image == nullptr) return;
    UnregisterMemoryFile(file->Image);
    bFree(file->Image);
    file->Image = nullptr;
    file->Size = 0;
    file->State = MEMORYFILE_NONE;
}

void ReleaseGlobalMemoryFile() { ReleaseMemoryFile(&sGlobalMemoryFile); }
bool IsGlobalMemoryFileHeld() { return sGlobalMemoryFile.Image != nullptr; }
bool IsFrontEndMemoryFileHeld() { return sFrontEndMemoryFile.Image != nullptr; }
bool IsCarHeadersMemoryFileHeld() { return sCarHeadersMemoryFile.Image != nullptr; }

// ---------------------------------------------------------------------------
// Start-up

void LoadGlobalA()
{
    ResourceFile *bundle = StartGameBundle(kGlobalA, RESOURCE_CATEGORY_GLOBAL, 0, nullptr, nullptr, true);
    if (WaitForBundles()) CheckGameBundle(bundle, kGlobalA, true);
}

// The exit-demo-disc event has a handler on port 0 for the whole run; it does nothing.
static void IgnoreJoystickEvent(int, int, int, void *) {}

// Opens a streaming texture pack, reporting one that cannot be opened.
static void LoadTexturePack(const char *name)
{
    if (eLoadStreamingTexturePack(name, nullptr, nullptr, 0))
        GameFlowLoadPrint("Loading: %s\n", name);
    else
        ReportGameDataFailure(name, DescribeOpenFailure(name, "the file is too small to be a pack"), false);
}

void LoadGlobalB()
{
    ResourceFile *bundle =
        StartGameBundle(kGlobalB, RESOURCE_CATEGORY_GLOBAL, RESOURCE_FLAG_OPTION | RESOURCE_FLAG_COMPRESSED, nullptr, nullptr, true);
    if (bundle != nullptr) bSafeStrCpy(bundle->FileName, kGlobalBDisplayName, RESOURCEFILE_NAME_LENGTH);
    QueueMemoryFile(&sGlobalMemoryFile);
    if (!WaitForBundles() || !Settled(WaitForQueuedFiles(sGlobalMemoryFile.Image))) return;
    CheckGameBundle(bundle, kGlobalB, true);
    if (MustStopForFailure()) return;

    LoadTexturePack(kDynamicTextures);
    if (!Settled(eWaitForStreamingTexturePack(kDynamicTextures))) return;
    SetFrontEndLanguage(GetInstallLanguage());
    if (eFindTextureInfo(kLoadingTextureHash) == nullptr) eLoadStreamingTexture(kLoadingTextureHash, nullptr, nullptr);
    if (!WaitForBundles()) return;
    FEngSetPackagePersistent(kLoadingPackage, true);
    FEngSetPackageKeepOpen(kLoadingPackage, 1);
    AddJoystickEventHandler(0, JOY_EVENT_EXIT_DEMO_DISC, IgnoreJoystickEvent, nullptr);
    eRenderFrame();

    struct Optional
    {
        const char *Name;
        int Category;
    };
    static const Optional kBundles[] = {
        {"GLOBAL\\GLOBALTEXTURESROW.BIN", RESOURCE_CATEGORY_GLOBAL},
        {"CARS\\BRAKES\\TEXTURES.BIN", RESOURCE_CATEGORY_CAR},
        {"CARS\\PLATES\\GEOMETRY.BIN", RESOURCE_CATEGORY_CAR},
        {"CARS\\PLATES\\TEXTURES.BIN", RESOURCE_CATEGORY_CAR},
    };
    const int count = (int)(sizeof(kBundles) / sizeof(kBundles[0]));
    ResourceFile *bundles[count];
    for (int i = 0; i < count; i++) bundles[i] = StartGameBundle(kBundles[i].Name, kBundles[i].Category, 0, nullptr, nullptr, false);
    LoadTexturePack("CARS\\TEXTURES.BIN");
    LoadTexturePack("CARS\\WHEELS\\TEXTURES.BIN");
    if (!Settled(eWaitForStreamingTexturePack(nullptr)) || !Settled(eWaitForStreamingSolidPack(nullptr)) ||
        !WaitForBundles())
        return;
    for (int i = 0; i < count; i++) CheckGameBundle(bundles[i], kBundles[i].Name, false);
    TheCarLoader.InitMemory(CAR_LOADER_START_MEMORY);
}

// ---------------------------------------------------------------------------
// Geometry packs

int ForEachGeometryPack(void (*visit)(const char *name, void *user), void *user)
{
    int visited = 0;
    for (const char *name : CarPartGeometryPackNames)
    {
        visit(name, user);
        visited++;
    }
    char name[512];
    const int parts = TheCarPartDatabase.GetNumParts();
    for (int i = 0; i < parts; i++)
    {
        const CarPart *part = TheCarPartDatabase.GetPartByIndex(i);
        if (part == nullptr || part->GetPartType() != CARPART_TYPE_WHEEL) continue;
        const char *partName = part->GetName();
        if (partName == nullptr || std::strlen(partName) > MAX_WHEEL_PACK_PART_NAME) continue;
        std::snprintf(name, sizeof(name), "CARS\\WHEELS\\GEOMETRY_%s.BIN", partName);
        visit(name, user);
        visited++;
    }
    return visited;
}

static void LoadGeometryPack(const char *name, void *)
{
    if (!eLoadStreamingSolidPack(name, nullptr, nullptr, 0))
        ReportGameDataFailure(name, DescribeOpenFailure(name, "the file is too small to be a pack"), false);
}

// A geometry pack closed after the cars have loaded from it keeps the members they use (their wheels
// and shared parts) hibernating; reopened, it takes them back.
static void WaitForGeometryPack(const char *name, void *)
{
    Settled(eWaitForStreamingSolidPack(name));
    eWakeStreamingSolidPack(name);
}
static void UnloadGeometryPack(const char *name, void *) { eReleaseStreamingSolidPackKeepingMembers(name); }
static void DeactivateGeometryPack(const char *name, void *) { eDeactivateSolidPackModels(name); }
static void ActivateGeometryPack(const char *name, void *) { eActivateSolidPackModels(name); }

void CarGeometryPacks(int mode)
{
    switch (mode)
    {
    case 0:
        QueueMemoryFile(&sCarHeadersMemoryFile);
        break;
    case 1:
    {
        // The pack headers are read from the car-headers memory file, so it is
        // released only once they are in.
        if (!WaitForMemoryFileRead(&sCarHeadersMemoryFile)) break;
        int count = ForEachGeometryPack(LoadGeometryPack, nullptr);
        GameFlowLoadPrint("Loading: %d car-part and wheel geometry packs\n", count);
        ForEachGeometryPack(WaitForGeometryPack, nullptr);
        ReleaseMemoryFile(&sCarHeadersMemoryFile);
        break;
    }
    case 2:
        ForEachGeometryPack(UnloadGeometryPack, nullptr);
        break;
    case 3:
        ForEachGeometryPack(DeactivateGeometryPack, nullptr);
        break;
    case 4:
        ForEachGeometryPack(ActivateGeometryPack, nullptr);
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------
// Front end

static ResourceFile *sFrontEndBundle;
static ResourceFile *sPlatformBundle;
static char sPlatformName[kMaxFileName];

const char *ChooseFrontEndPlatformBundle(char *buffer, int size)
{
    bSafeStrCpy(buffer, "FRONTEND\\PLATFORMS\\SHOWROOM.BIN", size);
    const char *current = GetFrontEndCurrentPackage();
    if (current == nullptr || FEngIsSamePackageName(current, "UI_Main.fng")) return buffer;
    const char *selected = GetSelectedPlatformFileName();
    if (selected != nullptr)
    {
        std::snprintf(buffer, (size_t)size, "FRONTEND\\PLATFORMS\\%s", selected);
    }
    else if (IsCribPlatformRequested())
    {
        SetCribPlatformRequested(false);
        bSafeStrCpy(buffer, "FRONTEND\\PLATFORMS\\CRIB01.BIN", size);
    }
    return buffer;
}

// The last step of a run whose required data is missing: the run ends when the
// exit switch is on; without it the flow just stops here.
static void GameFlowStopForMissingData(int32_t)
{
    if (sExitOnFailure) ExitOnGameDataFailure();
}

bool StopGameFlowForFailedData()
{
    if (!MustStopForFailure()) return false;
    TheGameFlowManager.SetCallback(GameFlowStopForMissingData, "GameFlowStopForMissingData");
    return true;
}

bool StopGameFlowForStalledRead()
{
    if (sStoppedForStall) return false;
    sStoppedForStall = true;
    GameFlowManager &flow = TheGameFlowManager;
    bReportReadStall(flow.PendingName != nullptr && flow.Busy ? flow.PendingName : "the game flow");
    ReportStalledRead();
    flow.SetCallback(GameFlowStopForMissingData, "GameFlowStopForMissingData");
    return true;
}

// Completions of the front end's bundles. A completion that arrives after the
// front end began to unload (its unload waits for the bundle) does nothing.
static void OnFrontEndBundleLoaded(void *)
{
    if (TheGameFlowManager.State == GAMEFLOW_STATE_LOADING_FRONTEND) GameFlowLoadingFrontEndPart2(0);
}

static void OnPlatformBundleLoaded(void *)
{
    if (TheGameFlowManager.State != GAMEFLOW_STATE_LOADING_FRONTEND) return;
    CheckGameBundle(sPlatformBundle, sPlatformName, false);
    GameFlowLoadFrontEndAudio(0);
}

void LoadingFrontEnd(int32_t)
{
    GameFlowManager &flow = TheGameFlowManager;
    FEngPopPackage("loading_boot.fng");
    flow.SetState(GAMEFLOW_STATE_LOADING_FRONTEND);
    TheRaceParameters.SetDefaults();
    InitAcidParticlePool();
    PushLoadingScreen();
    QueueMemoryFile(&sFrontEndMemoryFile);
    CarGeometryPacks(0);
    LoadLanguageResources(1, 1, 0, 0);
    flow.MarkBusy("GameFlowLoadingFrontEndPart1", 0);
    sFrontEndBundle = StartGameBundle(kFrontEndBundle, RESOURCE_CATEGORY_FRONTEND,
                                  RESOURCE_FLAG_OPTION | RESOURCE_FLAG_COMPRESSED, OnFrontEndBundleLoaded, nullptr, true);
    if (sFrontEndBundle != nullptr) bSafeStrCpy(sFrontEndBundle->FileName, kFrontEndDisplayName, RESOURCEFILE_NAME_LENGTH);
    const char *helpBar = GetHelpBarPackageName();
    if (!FEngIsPackageActive(helpBar)) FEngPushPackage(helpBar, nullptr, 255, nullptr);
    BuildTrafficRideList();
    // Without a bundle record no completion will come: go on at once.
    if (sFrontEndBundle == nullptr) GameFlowLoadingFrontEndPart2(0);
}

void GameFlowLoadingFrontEndPart2(int32_t)
{
    GameFlowManager &flow = TheGameFlowManager;
    flow.MarkBusy("GameFlowLoadingFrontEndPart2", 0);
    CheckGameBundle(sFrontEndBundle, kFrontEndBundle, true);
    if (MustStopForFailure())
    {
        flow.SetCallback(GameFlowStopForMissingData, "GameFlowStopForMissingData");
        return;
    }
    CarGeometryPacks(1);
    CarGeometryPacks(4);
    ChooseFrontEndPlatformBundle(sPlatformName, kMaxFileName);
    sPlatformBundle = StartGameBundle(sPlatformName, RESOURCE_CATEGORY_FRONTEND, RESOURCE_FLAG_OPTION,
                                  OnPlatformBundleLoaded, nullptr, false);
    if (sPlatformBundle == nullptr) GameFlowLoadFrontEndAudio(0);
}

void GameFlowLoadFrontEndAudio(int32_t)
{
    TheGameFlowManager.MarkBusy("GameFlowLoadingFrontEndPart2", 0);
    LoadFrontEndAudio(BeginWaitForFrontEnd, 0);
}

static bool IsQueueIdle(void *) { return IsQueuedFileIdle(); }

// Services the queued reads until none is waiting or in flight.
static bool WaitForQueuedReads()
{
    return Settled(bWaitForReads(IsQueueIdle, nullptr, READ_WAIT_QUEUED_READS, "the front-end loading"));
}

void BeginWaitForFrontEnd(int32_t) { TheGameFlowManager.SetCallback(WaitForFrontEnd, kWaitName); }

void WaitForFrontEnd(int32_t)
{
    if (IsFrontEndReady())
        TheGameFlowManager.SetCallback(EndGameFlowLoadingFrontEnd, "EndGameFlowLoadingFrontEnd");
    else
        TheGameFlowManager.SetCallback(WaitForFrontEnd, kWaitName);
}

void EndGameFlowLoadingFrontEnd(int32_t)
{
    eRefreshCachedTextures();
    eFillEnvironmentCubeMap();
    InitCarEmitterPositions();
    PopLoadingScreen();
    FrontEndLoadedNotify();
    TheGameFlowManager.SetState(GAMEFLOW_STATE_IN_FRONTEND);
    if (TheGameFlowManager.SplashReached != 0 && TheAudioManager != nullptr) TheAudioManager->StopMusic(-1);
    // The first front-end load of the run starts with the boot sequence; later ones go straight
    // to the start package (the menu a race returns to).
    if (sFirstFrontEndStart)
    {
        sFirstFrontEndStart = false;
        BootFlowManager::Create(TerritoryInfoTable[GetTerritory()].European != 0);
    }
    const char *start = FEngGetStartPackage();
    if (!FEngIsPackageActive(start)) FEngPushPackageWithJoy(start, nullptr);
    WaitForQueuedReads();
    ReleaseMemoryFile(&sFrontEndMemoryFile);
}

void ResetFirstFrontEndStart() { sFirstFrontEndStart = true; }

void UnloadingFrontEnd(int32_t)
{
    GameFlowManager &flow = TheGameFlowManager;
    flow.SetState(GAMEFLOW_STATE_UNLOADING_FRONTEND);
    FrontEndUnloadNotify();
    // A shop's scene was chosen for this front end only.
    SetSelectedPlatformFileName(nullptr);
    DestroyBootFlowManager();
    TheCarLoader.UnloadCars();
    CarGeometryPacks(3);
    CarGeometryPacks(2);
    WaitForQueuedReads();
    ReleaseCarEmitterPositions();
    UnloadFrontEndAudio();
    // Each front-end bundle is waited for, unlinked, unloaded and returned to the pool.
    UnloadResourceFilesOfCategory(RESOURCE_CATEGORY_FRONTEND);
    sFrontEndBundle = nullptr;
    sPlatformBundle = nullptr;
    // A memory file whose front end never finished loading is released here.
    ReleaseMemoryFile(&sFrontEndMemoryFile);
    ReleaseMemoryFile(&sCarHeadersMemoryFile);
    LoadLanguageResources(1, 0, 0, 0);
    InstantReplay::UnloadBundles();
    bTrimSlotPools();
    ReleaseAcidParticlePool();
    Settled(bRead(nullptr, nullptr, 0));
    if (ExitState != EXIT_STATE_RUNNING)
        flow.SetCallback(BeginGameFlowExitDemoDisc, "BeginGameFlowExitDemoDisc");
    else
        flow.SetCallback(LoadingRegion, "LoadingRegion");
}
