/*
 * Runs the crib's two reward menus: a list of three collections and a list of the signed sponsors.
 * Each constructor fills its scroller through Setup and then puts the career car in the showroom.
 * Leaving takes two messages: pad back starts the "FORWARD" script and sets LeavingBack, and the
 * later exit-complete message switches package only if that flag is set. The sponsor list returns
 * to the collection menu, which returns to the crib. What the career holds is read once, in Setup,
 * so locks and sponsors stay as they were when the screen was built.
 */
#include "fe/career/screens/CribRewardScreens.h"

#include "base/MemoryPool.h"
#include "base/StringHash.h"
#include "customization/magazines/MagazineMenus.h"
#include "fe/career/CareerDatabaseRecords.h"
#include "fe/career/CareerSaveData.h"
#include "fe/career/MagazineShoot.h"
#include "fe/career/screens/CareerShowroom.h"
#include "feng/FEMessages.h"
#include "feng/FEngine.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/widgets/IconOption.h"

#include <cstdio>

static const char kCribPackage[] = "UI_CareerCrib.fng";

namespace
{

enum
{
    REWARD_MAGAZINES = 0,
    REWARD_DVDS = 1,
    REWARD_SPONSORS = 2,
};

// A collection of the rewards menu; locked while the career holds nothing of its kind.
class CribRewardItem : public IconOption
{
  public:
    // The kind travels as the option's Value, which Act reads back to choose the screen to open.
    CribRewardItem(int kind, uint32_t icon, uint32_t label) : IconOption(icon, label, 0, kind) {}
    void Act(const char *package, uint32_t message, FEObject *, uint32_t, uint32_t) override
    {
        if (message != FE_MESSAGE_BUTTON_PRESSED || Locked)
            return;
        // The numbers 1 and 2 are the same ones Setup passes to CountDoneShowcaseItems for the
        // locks, so the two places must stay in step.
        if (Value == REWARD_MAGAZINES)
            OpenMagazineSelect(package, 1);
        else if (Value == REWARD_DVDS)
            OpenMagazineSelect(package, 2);
        else
            FEngSwitchPackage(package, CRIB_REWARD_SPONSORS_PACKAGE, nullptr);
    }
};

// A signed sponsor: it only shows.
class CRWSponsorOption : public IconOption
{
  public:
    // The icon is found by name: a sponsor named ABC hashes "DECAL_ICON_ABC". Only the pointer to
    // the record is kept, so the record must outlive the option.
    explicit CRWSponsorOption(const SponsorRecord *sponsor)
        : IconOption(FEHashUpperFormat("DECAL_ICON_%s", GetSponsorName(sponsor)), 0, 0), Sponsor(sponsor)
    {
    }
    void Act(const char *, uint32_t, FEObject *, uint32_t, uint32_t) override {}
    const SponsorRecord *Sponsor;
};

// Back runs the menu's exit once; its end leaves for `package`.
bool StartBackExit(const char *package)
{
    // While the script still runs, a second back returns false and neither restarts it nor lets
    // the caller set LeavingBack again.
    if (FEngIsScriptRunning(package, FE_ICON_DIM_OBJECT, "FORWARD"))
        return false;
    FEScreenSetValue(package, 0);
    FEngSetScript(package, FE_ICON_DIM_OBJECT, "FORWARD", true);
    return true;
}

} // namespace

int CollectSignedSponsors(const SponsorRecord **out, int capacity)
{
    int n = 0;
    const int last = TheCareerSaveData.CurrentStage;
    // The current stage itself counts, and a stage without a sponsor leaves no gap in `out`. With
    // CurrentStage 3 and nothing signed in stage 1, the result is the sponsors of stages 0, 2 and
    // 3, and n is 3.
    for (int stage = 0; stage <= last && stage < CAREER_STAGES && n < capacity; stage++)
    {
        const SponsorRecord *sponsor = TheCareerSaveData.Stages[stage].Sponsors[0];
        if (sponsor != nullptr)
            out[n++] = sponsor;
    }
    return n;
}

uiCribRewardOptionsMain::uiCribRewardOptionsMain(const FEScreenCreateData *data) : IconScrollerMenu(data)
{
    Setup();
    ShowCareerCarInShowroom();
}

void uiCribRewardOptionsMain::Setup()
{
    // A filled scroller is left alone, so a repeated call cannot add the items twice.
    if (Scroller.Count() > 0)
        return;
    static const struct
    {
        int Kind;
        uint32_t Icon;
        uint32_t Label;
    } kItems[3] = {{REWARD_MAGAZINES, CRIB_REWARD_MAGAZINES_ICON, CRIB_REWARD_MAGAZINES_LABEL},
                   {REWARD_DVDS, CRIB_REWARD_DVDS_ICON, CRIB_REWARD_DVDS_LABEL},
                   {REWARD_SPONSORS, CRIB_REWARD_SPONSORS_ICON, CRIB_REWARD_SPONSORS_LABEL}};
    // Same order as kItems, since both are indexed by i. With no finished item of kind 2, held[1]
    // is false and the DVD entry gets Locked = 1.
    const bool held[3] = {CountDoneShowcaseItems(1) > 0, CountDoneShowcaseItems(2) > 0,
                          TheCareerSaveData.CountSignedStages() > 0};
    for (int i = 0; i < 3; i++)
    {
        CribRewardItem *item = new ("CribRewardItem") CribRewardItem(kItems[i].Kind, kItems[i].Icon, kItems[i].Label);
        if (item == nullptr)
            continue;
        item->Locked = held[i] ? 0 : 1;
        AddOption(item);
    }
    if (Scroller.Count() > 0)
        Scroller.SetCurrent(Scroller.ItemAt(1));
    UpdateHeaderTexts();
}

void uiCribRewardOptionsMain::NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package)
{
    const IconOption *current = Scroller.GetCurrent();
    // A locked collection takes no press: no act, no sound.
    if (message == FE_MESSAGE_BUTTON_PRESSED && (current == nullptr || current->Locked))
        return;
    IconScrollerMenu::NotificationMessage(message, object, one, package);
    switch (message)
    {
    case FE_MESSAGE_BUTTON_PRESSED:
        // LeavingBack stays 0 here, so the end of this animation does not send the player back to
        // the crib.
        StartBackExit(PackageName);
        break;
    case FE_MESSAGE_PAD_BACK:
        if (StartBackExit(PackageName))
            LeavingBack = 1;
        break;
    case FE_MESSAGE_EXIT_COMPLETE:
        if (LeavingBack)
            FEngSwitchPackage(PackageName, kCribPackage, nullptr);
        break;
    default:
        break;
    }
}

uiCribReward_Sponsors::uiCribReward_Sponsors(const FEScreenCreateData *data)
    : IconScrollerMenu(data), UserData(data != nullptr ? data->UserData : nullptr)
{
    // The sponsors only show: accept presses none of them.
    AcceptIsPress = 0;
    // Must come before Setup, which reaches Details.Show through UpdateHeaderTexts.
    Details.Init(this);
    FEngHide(PackageName, bStringHash("JOY_EVENT"));
    FEngHide(PackageName, bStringHash("HELP"));
    Setup();
    ShowCareerCarInShowroom();
}

void uiCribReward_Sponsors::Setup()
{
    if (Scroller.Count() > 0)
        return;
    // At most one sponsor is taken per stage, so CAREER_STAGES slots are enough.
    const SponsorRecord *sponsors[CAREER_STAGES];
    const int n = CollectSignedSponsors(sponsors, CAREER_STAGES);
    for (int i = 0; i < n; i++)
        AddOption(new ("CRWSponsorOption") CRWSponsorOption(sponsors[i]));
    if (Scroller.Count() > 0)
        Scroller.SetCurrent(Scroller.ItemAt(1));
    UpdateHeaderTexts();
}

void uiCribReward_Sponsors::UpdateHeaderTexts()
{
    IconScrollerMenu::UpdateHeaderTexts();
    // The cast holds because Setup adds nothing but CRWSponsorOption items; another kind of option
    // here would break it. With no sponsor signed there is no current item, and the panel is not
    // filled.
    const CRWSponsorOption *current = static_cast<const CRWSponsorOption *>(Scroller.GetCurrent());
    if (current != nullptr)
        Details.Show(current->Sponsor);
}

void uiCribReward_Sponsors::NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package)
{
    IconScrollerMenu::NotificationMessage(message, object, one, package);
    // The panel gets every message, after the base class, whether or not the screen acts on it
    // below.
    Details.HandleMessage(message);
    if (message == FE_MESSAGE_PAD_BACK && StartBackExit(PackageName))
        LeavingBack = 1;
    else if (message == FE_MESSAGE_EXIT_COMPLETE && LeavingBack)
        FEngSwitchPackage(PackageName, CRIB_REWARD_OPTIONS_PACKAGE, nullptr);
}

MenuScreen *CreateCribRewardOptionsMain(const FEScreenCreateData *data)
{
    return new ("uiCribRewardOptionsMain") uiCribRewardOptionsMain(data);
}

MenuScreen *CreateCribRewardSponsors(const FEScreenCreateData *data)
{
    return new ("uiCribReward_Sponsors") uiCribReward_Sponsors(data);
}
