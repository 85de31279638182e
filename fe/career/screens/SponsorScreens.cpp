/*
 * Lists the sponsors on offer as icons and lets the player sign one during the post-race walk.
 * Pressing an icon opens a question while the stage has no sponsor; the answer returns to the list
 * screen as a message, which either signs the current sponsor and moves the walk on or undims the
 * menu. Back plays the exit animation first and steps the walk back once that has ended. The popup
 * screen just turns accept and back into the same two steps of the post-race manager.
 */
#include "fe/career/screens/SponsorScreens.h"

#include "base/FEHashFormat.h"
#include "base/MemoryPool.h"
#include "customization/magazines/CareerNotifier.h"
#include "fe/career/CareerSaveData.h"
#include "fe/career/CareerSponsorOffers.h"
#include "fe/career/screens/CareerShowroom.h"
#include "fe/race/postrace/PostRaceScreenManager.h"
#include "feng/FEMessages.h"
#include "feng/FEngine.h"
#include "feng/screens/FEDialogs.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/text/LocalisedText.h"
#include "feng/widgets/IconOption.h"

static const char kSmallDialog[] = SPONSOR_DIALOG_PACKAGE;

namespace
{

// An offered sponsor: accepting asks whether to sign while the stage has none.
class SponsorOption : public IconOption
{
  public:
    explicit SponsorOption(const SponsorRecord *sponsor)
        : IconOption(FEHashUpperFormat("DECAL_ICON_%s", GetSponsorName(sponsor)), 0, 0), Sponsor(sponsor)
    {
        ActAtOnce = 1;
    }
    void Act(const char *package, uint32_t message, FEObject *, uint32_t, uint32_t) override
    {
        if (message != FE_MESSAGE_BUTTON_PRESSED)
            return;
        // A missing stage record is treated like a stage that already has a sponsor: no question
        // is asked, and the dim queued below is followed at once by its undo.
        const CareerStageProgress *stage = TheCareerSaveData.GetCurrentStageProgress();
        const bool open = stage != nullptr && stage->Sponsors[0] == nullptr;
        if (open)
            ShowDialogTwoButtonLang(package, kSmallDialog, SPONSOR_LABEL_SIGN, SPONSOR_LABEL_DECLINE, SPONSOR_MSG_SIGN,
                                    SPONSOR_MSG_DECLINED, SPONSOR_MSG_DECLINED, 0, SPONSOR_LABEL_QUESTION,
                                    GetLanguageString(FEHashFormat("SPONSOR_%s", GetSponsorName(Sponsor))));
        FEngQueuePackageMessage(FE_MESSAGE_ICON_START_DIM, package, 0);
        // Without a dialog nothing would undim the menu: it is given back at once.
        if (!open)
            FEngQueuePackageMessage(FE_MESSAGE_ICON_STOP_DIM, package, 0);
    }
    const SponsorRecord *Sponsor;
};

void PostRaceAdvance()
{
    // Without a post-race manager the request is dropped, here and in PostRaceBack.
    if (gPostRaceScreenManager != nullptr)
        gPostRaceScreenManager->Next();
}

void PostRaceBack()
{
    if (gPostRaceScreenManager != nullptr)
        gPostRaceScreenManager->Prev();
}

} // namespace

float GetSponsorOfferLimit()
{
    const int stage = TheCareerSaveData.CurrentStage;
    // The check keeps the index inside Stages. With CurrentStage 2 the limit comes from Stages[1];
    // with 0, or a number above CAREER_STAGES, it is 0.0.
    if (stage < 1 || stage > CAREER_STAGES)
        return 0.0f;
    return TheCareerSaveData.Stages[stage - 1].GetAverageScore();
}

uiSponsorsMain::uiSponsorsMain(const FEScreenCreateData *data)
    : IconScrollerMenu(data), UserData(data != nullptr ? data->UserData : nullptr)
{
    // The panel is bound before Setup, because Setup ends in UpdateHeaderTexts, which shows the
    // current sponsor in it.
    Details.Init(this);
    Setup();
}

void uiSponsorsMain::Setup()
{
    // A repeated call with items in place adds nothing, so no offer is listed twice.
    if (Scroller.Count() > 0)
        return;
    FEngSetPackageControlMask(PackageName, CareerFirstPlayerPortMask());
    const int n = SponsorOffers::CountAvailable(GetSponsorOfferLimit());
    for (int i = 0; i < n; i++)
    {
        const SponsorRecord *sponsor = SponsorOffers::GetOffer(i);
        if (sponsor != nullptr)
            AddOption(new ("SponsorOption") SponsorOption(sponsor));
    }
    if (Scroller.Count() > 0)
        Scroller.SetCurrent(Scroller.ItemAt(1));
    UpdateHeaderTexts();
}

const SponsorRecord *uiSponsorsMain::GetCurrentSponsor() const
{
    // The cast holds because Setup fills the scroller with SponsorOption items; an item of another
    // type added there would break it.
    const SponsorOption *current = static_cast<const SponsorOption *>(Scroller.GetCurrent());
    return current != nullptr ? current->Sponsor : nullptr;
}

void uiSponsorsMain::UpdateHeaderTexts()
{
    IconScrollerMenu::UpdateHeaderTexts();
    Details.Show(GetCurrentSponsor());
}

void uiSponsorsMain::NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package)
{
    IconScrollerMenu::NotificationMessage(message, object, one, package);
    Details.HandleMessage(message);
    switch (message)
    {
    case SPONSOR_MSG_DECLINED:
        FEngQueuePackageMessage(FE_MESSAGE_ICON_STOP_DIM, PackageName, 0);
        break;
    case FE_MESSAGE_INIT_COMPLETE:
        TheCareerNotifier.OnSponsorSigned();
        break;
    case FE_MESSAGE_PAD_BACK:
        // While the exit animation runs, further presses are ignored. LeavingBack records why the
        // screen is closing, for the exit message that follows.
        if (!FEngIsScriptRunning(PackageName, FE_ICON_DIM_OBJECT, "FORWARD"))
        {
            FEScreenSetValue(PackageName, 0);
            FEngSetScript(PackageName, FE_ICON_DIM_OBJECT, "FORWARD", true);
            LeavingBack = 1;
        }
        break;
    case SPONSOR_MSG_SIGN:
        TheCareerNotifier.StopSponsorCue();
        // Signs the item that is current when the answer arrives; the dialog itself carries no
        // sponsor. The walk advances directly, without the exit animation.
        TheCareerSaveData.SignSponsor(GetCurrentSponsor());
        PostRaceAdvance();
        break;
    case FE_MESSAGE_EXIT_COMPLETE:
        // Steps back just when Back started the exit, and clears the mark so that a second exit
        // message cannot step back twice.
        if (LeavingBack)
        {
            LeavingBack = 0;
            PostRaceBack();
        }
        break;
    default:
        break;
    }
}

uiSponsorPopup::uiSponsorPopup(const FEScreenCreateData *data) : MenuScreen(data)
{
    FEngSetPackageControlMask(PackageName, CareerFirstPlayerPortMask());
    FEngSetCurrentButton(PackageName, SPONSOR_POPUP_FOCUS);
}

void uiSponsorPopup::NotificationMessage(uint32_t message, FEObject *, uint32_t, FEPackage *)
{
    if (message == FE_MESSAGE_BUTTON_PRESSED || message == FE_MESSAGE_PAD_ACCEPT)
        PostRaceAdvance();
    else if (message == FE_MESSAGE_PAD_BACK)
        PostRaceBack();
}

MenuScreen *CreateSponsorsMain(const FEScreenCreateData *data)
{
    return new ("uiSponsorsMain") uiSponsorsMain(data);
}

MenuScreen *CreateSponsorPopup(const FEScreenCreateData *data)
{
    return new ("uiSponsorPopup") uiSponsorPopup(data);
}
