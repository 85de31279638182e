// Fuzz target: front-end package files. The input is a sequence of bundle chunks as the loader
// hands them over: package trees (0x30203), compressed package trees (0x30210), fonts (0x30201)
// and movie records (0x39020). A sequence that passes the chunk check is registered; every
// registered package is then built, initialised, updated, sent the list objects' scroll
// messages and drawn (into nothing), given an option-list screen and a scroll list that bind to
// whatever objects they find and are walked by the pads, unloaded and deleted; the chunks are
// unloaded last. None of it may fault or leak.
#include "base/core/PrintChannels.h"
#include "base/files/bChunk.h"
#include "feng/FEListObjects.h"
#include "feng/FEObject.h"
#include "feng/FEPackage.h"
#include "feng/FEPackageFiles.h"
#include "feng/FEScript.h"
#include "feng/FEngRender.h"
#include "feng/FEngineCore.h"
#include "feng/input/FEPadMessages.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/screens/MenuScreen.h"
#include "feng/widgets/UIWidgetMenu.h"
#include "feng/widgets/FEScrollList.h"

#include <cstdint>
#include <cstring>
#include <cstdio>
#include <vector>

namespace
{

class FuzzHost : public FEngHost
{
public:
    const void *GetPackageData(const char *name) override { return FEPackageList::GetPackageFile(name); }
    bool LoadResources(FEPackage *, uint32_t count, FEResourceRequest *requests) override
    {
        for (uint32_t i = 0; i < count; i++)
        {
            requests[i].Handle = requests[i].Type == FE_RESOURCE_MOVIE ? 0 : i;
            requests[i].Param = 0;
        }
        return true;
    }
    void UnloadResources(FEPackage *, uint32_t, FEResourceRequest *) override {}
    void InitPackage(FEPackage *package) override
    {
        FEForEachObject(package, FEngInitPackageObjects, nullptr);
        package->Running = 1;
        FEUpdateObjects(package, package->Engine, 0);
    }
    bool PackageDeactivated(FEPackage *package) override
    {
        FEForEachObject(package, [](FEObject *o, void *) {
            FEngReleaseRenderObject(o);
            return true;
        }, nullptr);
        return true;
    }
    void HostMessage(uint32_t, FEObject *, uint32_t, FEPackage *) override {}
};

void Discard(const ePoly &, TextureInfo *, bool) {}

bool SendScrolls(FEObject *o, void *context)
{
    FEngine *engine = (FEngine *)context;
    for (uint32_t message : {0x030471ACu, 0xE10814A6u, 0xE10C4AF9u, 0xFB814F13u})
        engine->QueueMessage(message, nullptr, nullptr, o, 0, 0);
    return true;
}

// A choice row and a volume row, as the option pages make them.
class FuzzChoice : public FESelectorWidget
{
  public:
    FuzzChoice(bool enabled) : FESelectorWidget(0, 0, 0, 0, 0, 0, 0, 0, enabled) {}
    bool Act(const char *, uint32_t message) override
    {
        Blink(message);
        Refresh();
        return true;
    }
    void Refresh() override { FEngPrintfObject(Value, "%d", (int)Enabled); }
};

class FuzzVolume : public FESliderWidget
{
  public:
    FuzzVolume() : FESliderWidget(0, 0, 0, 0, 0, 0, 0, 0, true) {}
    bool Act(const char *, uint32_t message) override { return Slider.Step(message); }
    void SliderChanged() override {}
    void Refresh() override {}
};

class FuzzOptionList : public UIWidgetMenu
{
  public:
    explicit FuzzOptionList(const FEScreenCreateData *data) : UIWidgetMenu(data)
    {
        AddSliderWidget(new FuzzVolume(), 0.0f, 100.0f, 70.0f, 10.0f);
        AddSliderWidget(new FuzzVolume(), 0.0f, 100.0f, 80.0f, 10.0f);
        for (int i = 0; i < 5; i++)
            AddOptionWidget(new FuzzChoice(i < 4), i < 4);
        SelectInitialOption(1);
    }
};

// The option rows and list rows bind to the package's objects by name, present or not.
void WalkWidgets(FEPackage *package)
{
    FEScreenCreateData data{package->Name, package, 0, 0, nullptr};
    {
        FuzzOptionList screen(&data);
        for (uint32_t message : {(uint32_t)FE_PAD_DOWN, (uint32_t)FE_PAD_RIGHT, (uint32_t)FE_PAD_LEFT,
                                 (uint32_t)FE_PAD_UP, (uint32_t)FE_MESSAGE_TICK, (uint32_t)FE_MESSAGE_MOUSE_NEWS,
                                 (uint32_t)FE_MESSAGE_BUTTON_PRESSED, (uint32_t)FE_PAD_UP})
            screen.UIWidgetMenu::NotificationMessage(message, nullptr, 1, package);
    }
    FEScrollList list(package->Name, "LIST_AREA", "scroll", true, false, true, true);
    for (int n = 1; n <= 5; n++)
    {
        FEHighlightGroup *row = new FEHighlightGroup();
        row->AddMember(FEngFindObject(package->Name, FEHashUpperFormat("ROW_TEXT_%d", n)));
        row->AddMember(FEngFindObject(package->Name, FEHashUpperFormat("ROW_BACKING_%d", n)));
        list.AddItem(row);
    }
    for (int e = 0; e < 7; e++)
        list.AddEntry("entry", e % 3 == 0 ? 0u : 0x1234u, 0);
    list.SelectPrev();
    list.SelectNext();
    list.HandleMouse();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The demo screens print what a player would see on the standard output; the fuzzer keeps quiet.
    static FILE *const sQuiet = std::freopen("/dev/null", "w", stdout);
    (void)sQuiet;
    // Every refused package is named on the alert channel: the fuzzer keeps that quiet too.
    static const bool sAlertsOff = (SysSetPrintChannel(PRINT_CH_ALERT, false), true);
    (void)sAlertsOff;
    if (size > (1u << 20))
        return 0;
    std::vector<uint8_t> bytes(data, data + size);
    if (!bCheckChunks(bytes.data(), (int)bytes.size()))
        return 0;
    gFEngPolySink = Discard;
    FEngCreateRenderer();
    FuzzHost host;
    FEngine *engine = new FEngine();
    engine->Host = &host;
    gFEngine = engine;
    std::vector<bChunk *> chunks;
    for (size_t at = 0; at + 8 <= bytes.size();)
    {
        bChunk *chunk = (bChunk *)&bytes[at];
        if (!LoadFEPackageChunk(chunk) && !LoadFontChunk(chunk))
            LoadMovieRecordChunk(chunk);
        chunks.push_back(chunk);
        at += 8 + chunk->GetSize();
    }
    // Builds look libraries up by name, which reorders the list: take the entries first.
    std::vector<FEPackageData *> entries;
    for (FEPackageData *d = FEPackageList::First(); d != nullptr && entries.size() < 8; d = d->Next)
        entries.push_back(d);
    int index = 0;
    for (FEPackageData *d : entries)
    {
        index++;
        uint32_t treeSize = 0;
        const uint8_t *tree = FEPackageList::GetPackageFile(d, &treeSize);
        FEPackage *package = tree != nullptr ? FEBuildPackage(tree, treeSize, engine, false) : nullptr;
        if (package == nullptr)
            continue;
        package->StackIndex = index;
        host.InitPackage(package);
        package->Next = engine->FirstActive;
        engine->FirstActive = package;
        FEForEachObject(package, SendScrolls, engine);
        engine->Update(45, false);
        FEngRenderPackages(engine);
        engine->Update(1300, false);
        FEngRenderPackages(engine);
        WalkWidgets(package);
    }
    while (engine->FirstActive != nullptr)
        engine->UnloadPackage(engine->FirstActive);
    for (auto it = chunks.rbegin(); it != chunks.rend(); ++it)
        if (!UnloadFEPackageChunk(*it) && !UnloadFontChunk(*it))
            UnloadMovieRecordChunk(*it);
    delete engine;
    FEngDestroyRenderer();
    return 0;
}
