#include "fe/career/screens/EngageDialogs.h"

#include <strings.h>

#include "anim/NISDirector.h"
#include "base/files/ReadWait.h"
#include "base/files/ResourceFile.h"
#include "customization/magazines/CareerNotifier.h"
#include "fe/career/CareerDatabaseRecords.h"
#include "fe/career/CareerEngageTexts.h"
#include "fe/career/CareerPlayer.h"
#include "fe/career/CareerSaveData.h"
#include "fe/shell/InGamePlayMovie.h"
#include "feng/FEObject.h"
#include "feng/FEngine.h"
#include "feng/FrontEndState.h"
#include "feng/screens/FESounds.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/screens/ScreenFactory.h"
#include "medialib/FrontEndMovie.h"
#include "race/coordinator/RaceCoordinator.h"

EngageShopState TheEngageShop;

namespace
{

const int kRaceCoordinatorInFreeRoam = 6;

bool HasEngagedSelection()
{
    const CareerSelection &s = TheCareerSaveData.PreviousSelection;
    return s.Zone != nullptr || s.Event != nullptr || s.Shop != nullptr || s.Item != nullptr || s.Task != nullptr;
}

template <typename T> MenuScreen *Create(const FEScreenCreateData *data) { return new T(data); }

} // namespace

bool IsEngagedTaskFailed()
{
    return TheCareerSaveData.Engage.Task != nullptr && TheCareerSaveData.Engage.Result != 0;
}

void QueueEngageScreenExit(int code)
{
    if (TheRaceCoordinator != nullptr) TheRaceCoordinator->QueueScreenExit(code);
}

void FocusEngageButton(const char *package, bool left, bool soundAlways)
{
    const uint32_t wanted = left ? ENGAGE_ACCEPT_BUTTON : ENGAGE_CANCEL_BUTTON;
    const FEObject *current = FEngGetCurrentButton(package);
    const bool moved = current == nullptr || current->NameHash != wanted;
    if (moved) FEngSetCurrentButton(package, wanted);
    if (moved || soundAlways) FEngPlaySoundEvent(left ? 4 : 5, 0);
}

void NotifyEngageDialogShown(bool withItem)
{
    const CareerSelection &s = TheCareerSaveData.PreviousSelection;
    const CareerShowcaseItem *item = withItem ? s.Item : nullptr;
    TheCareerNotifier.OnEngageDialogShown(s.Zone != nullptr, s.Event != nullptr ? s.Event->Key : 0,
                                          item != nullptr ? item->Kind : 0, item != nullptr ? item->SubjectKey : 0);
}

const char *EngageDialogPackage()
{
    if (IsEngagedTaskFailed()) return ENGAGE_SHOP_PACKAGE;
    if (!HasEngagedSelection()) return nullptr;
    const CareerSelection &s = TheCareerSaveData.PreviousSelection;
    if (s.Event != nullptr) return ENGAGE_RACE_PACKAGE;
    if (s.Shop != nullptr) return ENGAGE_SHOP_PACKAGE;
    if (s.Item != nullptr || s.Task != nullptr) return ENGAGE_EVENT_PACKAGE;
    return nullptr;
}

void PushEngageDialog()
{
    if (const char *package = EngageDialogPackage()) FEngPushPackageWithJoy(package, nullptr);
}

// The showcase screens close themselves: an item without an event or a shop pops nothing.
void PopEngageDialog()
{
    const CareerSelection &s = TheCareerSaveData.PreviousSelection;
    if (!IsEngagedTaskFailed() && s.Item != nullptr && s.Event == nullptr && s.Shop == nullptr) return;
    const char *package = EngageDialogPackage();
    FEngPopPackageWithJoy(package != nullptr ? package : SHOP_PREVIEW_PACKAGE);
}

bool IsVisitingShop() { return TheEngageShop.Visiting != 0; }

// The shop's scene plays at the shop's marker (the shop's key names it): the director chooses it,
// its files are read at once, and the race coordinator leaves the dialog for the scene, whose end
// calls ExitEngagedShop. When no scene is chosen or its files cannot be asked for, nothing would
// ever end the wait: the result is false and the caller goes on to the shop at once.
bool EnterEngagedShop(bool visiting)
{
    TheEngageShop.Visiting = visiting ? 1 : 0;
    const CareerShopRecord *shop = HasEngagedSelection() ? TheCareerSaveData.PreviousSelection.Shop : nullptr;
    TheCareerSaveData.VisitedShop = shop;
    TheCareerSaveData.OnShopEntered(shop);
    TheEngageShop.ShopScene = 0;
    if (shop == nullptr) return false;
    NISDirector &nis = TheNISDirector;
    nis.RequestDynoScene(shop->Key);
    bool loading = false;
    if (nis.IsDynoSceneRequested())
    {
        loading = nis.PrepareEventScene() && nis.CheckEventSceneLoaded();
        if (loading && !bWaitForReads([](void *) { return IsResourceLoadingIdle(); }, nullptr, READ_WAIT_BUNDLES,
                                      "the shop's scene"))
        {
            // The read stalled: the scene is given up rather than left to start later.
            nis.StopEventScene();
            loading = false;
        }
        nis.ClearDynoSceneRequest();
    }
    if (!loading) return false;
    TheEngageShop.ShopScene = 1;
    QueueEngageScreenExit(2);
    return true;
}

void ExitEngagedShop()
{
    if (!TheEngageShop.Visiting)
    {
        GoToShopScreens();
        return;
    }
    RaceCoordinator *rc = TheRaceCoordinator;
    // The shop's scene may have changed the player's car: the race takes it again by its record.
    if (TheEngageShop.ShopScene != 0 && rc != nullptr) rc->QueueCarChange(GetCareerPlayerCarId());
    // The shop's movie is named as the shop.
    const CareerShopRecord *shop = TheCareerSaveData.VisitedShop;
    if (shop != nullptr)
        PlayInGameMovie(FEngIsPackageActive(ENGAGE_SHOP_PACKAGE) ? ENGAGE_SHOP_PACKAGE : nullptr, shop->Name);
}

void GoToShopScreens()
{
    GetShopPackage();
    // The front end that comes up for the shop stands the garage in the shop's own scene; the
    // front end's unloading forgets it.
    SetSelectedPlatformFileName(GetShopPlatformFileName(GetVisitedShop()));
    RaceCoordinator *rc = TheRaceCoordinator;
    if (rc != nullptr)
    {
        if (rc->State == kRaceCoordinatorInFreeRoam)
            rc->QueueScreenExit(4);
        else
            rc->QueueMessage(RCMSG_QUIT, 0);
    }
    TheEngageShop.Visiting = 0;
}

void BeginEngagedRace()
{
    TheCareerSaveData.BeginEvent(TheCareerSaveData.PreviousSelection.Event);
    if (TheRaceCoordinator != nullptr)
    {
        TheRaceCoordinator->QueueScreenExit(1);
        TheRaceCoordinator->QueueMessage(RCMSG_ENGAGE_EXIT, 0);
    }
}

void PlayEngageSceneMovie(const char *package, const char *scene)
{
    MovieSceneList &list = TheMovieSceneList;
    list.Clear();
    list.Mode = MOVIE_MODE_TUTORIAL;
    list.Add(scene);
    if (strcasecmp(scene, "Scene20") == 0) list.Add("DriftTut");
    FEngSwitchPackage(package, IG_PLAY_MOVIE_PACKAGE, nullptr);
}

void RegisterEngageDialogs()
{
    static const FEScreenRow kRows[] = {{ENGAGE_EVENT_PACKAGE, Create<EventEngageDialog>},
                                        {ENGAGE_SHOP_PACKAGE, Create<EngageShopDialog>},
                                        {ENGAGE_RACE_PACKAGE, Create<RaceEngageDialog>},
                                        {SHOP_PREVIEW_PACKAGE, Create<DEMO_ShopPreview>}};
    FERegisterScreenRows(kRows, 4);
}
