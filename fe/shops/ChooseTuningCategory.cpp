/*
 * Lists the tuning categories, opens the chosen one's screen on top and leaves for either the dyno
 * main menu or the race. A press stores the category in gTuningCategory, reports it to the career
 * notifier and pushes the matching package. Leaving takes two steps: back or start begins the
 * transition and records which it was in RefreshOnExit, and FE_MESSAGE_EXIT_COMPLETE then picks
 * the destination.
 */
#include "fe/shops/ChooseTuningCategory.h"

#include "base/MemoryPool.h"
#include "base/StringHash.h"
#include "customization/magazines/CareerNotifier.h"
#include "customization/tuning/TuningContext.h"
#include "customization/tuning/TuningMenus.h"
#include "customization/tuning/TuningSettingTexts.h"
#include "fe/shops/ShopScreenSupport.h"
#include "feng/FEMessages.h"
#include "feng/FEObject.h"
#include "feng/FEngine.h"
#include "feng/screens/FEScreenLinks.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/screens/ScreenFactory.h"
#include "feng/widgets/IconOption.h"
#include "performance/TuningSettings.h"

namespace
{

// Whether the car has this setting is passed to GetTuningCategoryPackage, which takes it into
// account along with the category.
const int kFirstGearSetting = 10;

struct CategoryRow
{
    uint32_t Icon, Label;
    int Notification;
};
// The row number is the category number, so the order must not change. The notifications do not
// rise with it: category 2 sends 24 and category 4 sends 21.
const CategoryRow kCategories[TUNING_CATEGORIES] = {
    {0x178475E7u, 0xEF3772C1u, 19}, {0x01A29FFAu, 0xE8DA9E62u, 20}, {0x214DB7CFu, 0x7ED554D1u, 24},
    {0xD6DC23EEu, 0x6741BF48u, 25}, {0x502ABEEDu, 0x135BDD07u, 21}, {0x06EF789Cu, 0x5AE08536u, 22},
    {0x9701BDE4u, 0x135C04DAu, 23},
};

class TuningCategoryOption : public IconOption
{
  public:
    TuningCategoryOption(int category, uint32_t icon, uint32_t label) : IconOption(icon, label, 0, category)
    {
        ActAtOnce = 1;
        Locked = IsTuningCategoryAvailable(category) ? 0 : 1;
    }
    void Act(const char *package, uint32_t message, FEObject *, uint32_t, uint32_t) override
    {
        if (message == FE_MESSAGE_BUTTON_PRESSED)
            FEngSetScript(package, FEHashUpper("BUTTON_MASTER"), "HIDE", true);
    }
};

} // namespace

int32_t gTuningCategory = 0;

MenuScreen *CreateChooseTuningCategory(const FEScreenCreateData *data)
{
    return new ("ChooseTuningCategory") ChooseTuningCategory(data);
}

ChooseTuningCategory::ChooseTuningCategory(const FEScreenCreateData *data) : TuningMenuScreen(data)
{
    Setup();
}

void ChooseTuningCategory::Setup()
{
    for (int category = 0; category < TUNING_CATEGORIES; category++)
        AddOption(new ("TuningCategoryOption")
                      TuningCategoryOption(category, kCategories[category].Icon, kCategories[category].Label));
    // Runs after all options are added, since the remembered one must be in the list to be
    // selected.
    SelectRemembered();
}

void ChooseTuningCategory::NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package)
{
    TuningContext &context = TheTuningContext;
    if (DropsBuildTickInput(message))
        return;
    // Start is dropped before the base handler while a dyno run is active, so the screen cannot be
    // left for the race in the middle of one.
    if (message == FE_MESSAGE_PAD_START && context.IsDynoRunActive())
        return;
    IconScrollerMenu::NotificationMessage(message, object, one, package);
    const IconOption *current = Scroller.GetCurrent();
    switch (message)
    {
    case FE_MESSAGE_BUTTON_PRESSED: {
        if (current == nullptr || current->Locked)
            break;
        // Set before the package is pushed, so the new screen can read which category it was
        // opened for.
        gTuningCategory = current->Value;
        TheCareerNotifier.HandleEvent(kCategories[current->Value].Notification);
        // This screen stays underneath the new one, so its own input is switched off.
        FEngSetPackageInputMasks(PackageName, 0);
        // Without live settings the answer is false, and the null test also guards the call.
        const bool firstGear = context.LiveSettings != nullptr && context.LiveSettings->IsSettingAvailable(kFirstGearSetting);
        const char *screen = GetTuningCategoryPackage(current->Value, firstGear);
        if (screen != nullptr && !FEngIsPackageActive(screen))
            FEngPushPackage(screen, nullptr, 255, nullptr);
        break;
    }
    case TUNING_MSG_NAV_MASK:
        gFEScreenLinks.ShowNavigationButtons(PackageName, Data.HelpBarMask);
        break;
    case FE_MESSAGE_PAD_BACK:
    case FE_MESSAGE_PAD_START:
        // Both buttons share one exit transition, so the choice has to be kept until it completes.
        RefreshOnExit = message == FE_MESSAGE_PAD_START ? 1 : 0;
        context.RefreshLiveCar();
        StartShopForward(PackageName);
        PopTuningHelpBar();
        break;
    case FE_MESSAGE_EXIT_COMPLETE:
        // Start resumes the race and leaves gTuningCategory as it was. Back resets it to 0 and
        // switches to the dyno main menu.
        if (RefreshOnExit)
        {
            ExitToRace(TUNING_SCREEN_EXIT_RESUME);
            break;
        }
        FEScreenSetValue(PackageName, 0);
        gTuningCategory = 0;
        TheFEng.SwitchPackage(PackageName, TUNING_DYNO_MAIN_PACKAGE, 0);
        break;
    default:
        break;
    }
}
