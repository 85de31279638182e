/*
 * Gives the tuning menus a common base and the setting screens three free functions for leaving.
 * The class records the tick of its construction and uses it to recognise input that arrives too
 * early. A setting screen calls ReturnToTuningCategories or ResumeFromTuningScreen to begin
 * leaving, and PopLeavingSettingScreen on its ticks, which does nothing until the screen's leaving
 * flag is set.
 */
#include "fe/shops/TuningMenuScreen.h"

#include "base/StringHash.h"
#include "customization/tuning/TuningContext.h"
#include "fe/shops/ShopScreenSupport.h"
#include "feng/FEngine.h"
#include "feng/screens/FEngFunctions.h"
#include "customization/tuning/TuningMenus.h"
#include "feng/FEMessages.h"
#include "feng/screens/FEDialogs.h"
#include "feng/screens/ScreenFactory.h"
#include "feng/widgets/IconOption.h"
#include "race/coordinator/RaceCoordinator.h"
#include "runstate/FrameClock.h"

enum : uint32_t
{
    LABEL_YES = 0xF770u,
    LABEL_NO = 0x061Cu,
};

TuningMenuScreen::TuningMenuScreen(const FEScreenCreateData *data) : IconScrollerMenu(data)
{
    Stamp = (uint32_t)TheFrameClock.RealTickCount;
    // A newly built menu takes over the shared DynoPackage, until AskToLeave points it back at the
    // main dyno package.
    TheTuningContext.DynoPackage = PackageName;
    PushShopHelpBar(this, Data.HelpBarMask);
}

int TuningMenuScreen::GetSoundEvent(uint32_t message, FEObject *object, uint32_t parameter, FEPackage *package,
                                    int suggested)
{
    if (suggested == 4 || suggested == 5)
        return 0;
    return IconScrollerMenu::GetSoundEvent(message, object, parameter, package, suggested);
}

bool TuningMenuScreen::InBuildTick() const
{
    return (uint32_t)TheFrameClock.RealTickCount == Stamp;
}

bool TuningMenuScreen::DropsBuildTickInput(uint32_t m) const
{
    // Other messages, ticks among them, pass even in the building tick.
    const bool input = m == FE_MESSAGE_BUTTON_PRESSED || m == FE_MESSAGE_PAD_BACK || m == FE_MESSAGE_PAD_START ||
                       m == FE_MESSAGE_PAD_LEFT || m == FE_MESSAGE_PAD_RIGHT;
    return input && InBuildTick();
}

void TuningMenuScreen::Ask(uint32_t text, uint32_t yes, uint32_t no)
{
    ShowDialogTwoButtonLang(PackageName, "", LABEL_YES, LABEL_NO, yes, no, TUNING_MSG_STAY, 0, text);
    StartDim();
}

void TuningMenuScreen::AskToLeave()
{
    TheTuningContext.DynoPackage = TUNING_DYNO_MAIN_PACKAGE;
    Ask(GetLeaveTuningText(), TUNING_MSG_LEAVE, TUNING_MSG_STAY);
}

void TuningMenuScreen::SelectRemembered()
{
    // When no item matches the stored value the selection stays as it is, but the header is still
    // refreshed.
    if (IconOption *start = Scroller.ItemAt(FEScreenGetValue(PackageName)))
        Scroller.SetCurrent(start);
    UpdateHeaderTexts();
}

void TuningMenuScreen::ExitToRace(int code)
{
    // The help bar goes even when no race coordinator exists to take the exit code.
    PopTuningHelpBar();
    if (TheRaceCoordinator != nullptr)
        TheRaceCoordinator->QueueScreenExit(code);
}

void ReturnToTuningCategories(const char *package)
{
    StartShopForward(package);
    FEngSetScript(TUNING_MASTER_PACKAGE, FEHashUpper("BUTTON_MASTER"), "FadeIn", true);
    FEngSendMessageToPackage(TUNING_MSG_NAV_MASK, TUNING_MASTER_PACKAGE);
}

bool ResumeFromTuningScreen()
{
    TuningContext &context = TheTuningContext;
    // Tested before anything changes, so a refusal leaves the help bar, the car and the race as
    // they were.
    if (context.IsDynoRunActive())
        return false;
    context.RefreshLiveCar();
    PopTuningHelpBar();
    if (TheRaceCoordinator != nullptr)
        TheRaceCoordinator->QueueScreenExit(TUNING_SCREEN_EXIT_RESUME);
    return true;
}

bool PopLeavingSettingScreen(const char *package, bool leaving)
{
    if (!leaving)
        return false;
    // The category screen gets its input back first; the pop comes last because it takes the
    // calling screen away.
    FEngSetPackageInputMasks(TUNING_MASTER_PACKAGE, GetTuningScreenMask());
    FEngPopPackage(package);
    return true;
}
