/*
 * Lets the player pick a tuning set, confirms the choice in a dialog and loads the set into the
 * live settings. The constructor calls EnterTuningMenus before filling the list, so a car being
 * tuned is bound by the time a set can be loaded. Until a set is chosen, back only asks whether to
 * leave and start does nothing here.
 */
#include "fe/shops/ChooseTuningSetting.h"

#include "base/MemoryPool.h"
#include "customization/magazines/CareerNotifier.h"
#include "customization/tuning/TuningContext.h"
#include "customization/tuning/TuningMenus.h"
#include "fe/shops/ShopScreenSupport.h"
#include "feng/FEMessages.h"
#include "feng/FEObject.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/screens/ScreenFactory.h"
#include "feng/widgets/IconOption.h"

namespace
{

const uint32_t kSetQuestion = 0x6BB7037Eu;
const int kNotifyTuningSets = 27;

struct SetRow
{
    uint32_t Icon, Label;
};
// The row number is the set number that is stored in ChosenSet and loaded.
const SetRow kSets[TUNING_SETS] = {
    {0xE9638D3Eu, 0x93FDEE74u}, {0xAAAB31E9u, 0x35102EDFu}, {0x00119144u, 0xD7162CFAu},
    {0x13A4CEEBu, 0x30DA61E1u}, {0x3F6495C5u, 0x75F903F4u},
};

// A set: pressed, asks whether to take it.
class TuningSetItem : public IconOption
{
  public:
    TuningSetItem(int set, uint32_t icon, uint32_t label) : IconOption(icon, label, 0, set) { ActAtOnce = 1; }
    void Act(const char *, uint32_t, FEObject *, uint32_t, uint32_t) override {}
};

} // namespace

// Binds only when there is a car without live settings, so coming back to this screen keeps the
// settings already bound.
void EnterTuningMenus()
{
    TuningContext &context = TheTuningContext;
    context.Flags[0] = 1;
    if (context.Car != nullptr && context.LiveSettings == nullptr)
        context.BindLiveCar();
}

MenuScreen *CreateChooseTuningSetting(const FEScreenCreateData *data)
{
    return new ("ChooseTuningSetting") ChooseTuningSetting(data);
}

ChooseTuningSetting::ChooseTuningSetting(const FEScreenCreateData *data) : TuningMenuScreen(data)
{
    EnterTuningMenus();
    Setup();
}

void ChooseTuningSetting::Setup()
{
    for (int set = 0; set < TUNING_SETS; set++)
        AddOption(new ("TuningSetItem") TuningSetItem(set, kSets[set].Icon, kSets[set].Label));
    SelectRemembered();
}

void ChooseTuningSetting::NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package)
{
    TuningContext &context = TheTuningContext;
    if (DropsBuildTickInput(message))
        return;
    // Handled before the base handler and without starting a transition, because the player may
    // still answer that they want to stay.
    if (message == FE_MESSAGE_PAD_BACK && context.IsNoSetChosen())
    {
        AskToLeave();
        return;
    }
    const uint32_t started = RememberedMessage;
    IconScrollerMenu::NotificationMessage(message, object, one, package);
    const IconOption *current = Scroller.GetCurrent();
    switch (message)
    {
    case FE_MESSAGE_BUTTON_PRESSED:
        // The set is not touched yet; it is loaded only when TUNING_MSG_SET_CHOSEN comes back.
        if (current != nullptr)
            Ask(kSetQuestion, TUNING_MSG_SET_CHOSEN, TUNING_MSG_STAY);
        break;
    case TUNING_MSG_LEAVE:
        StopDim();
        LeaveTuning(PackageName);
        break;
    case TUNING_MSG_STAY:
        StopDim();
        break;
    // Reached only when a set has been chosen, as the test at the top catches the other case.
    case FE_MESSAGE_PAD_BACK:
        StartShopForward(PackageName);
        break;
    case FE_MESSAGE_PAD_START:
        if (!context.IsDynoRunActive() && !context.IsNoSetChosen())
            ExitToRace(TUNING_SCREEN_EXIT_RESUME);
        break;
    case FE_MESSAGE_TICK:
        // The first tick sends the notification, and the flag limits it to once for each screen
        // object.
        if (!Notified)
            TheCareerNotifier.HandleEvent(kNotifyTuningSets);
        Notified = 1;
        break;
    case TUNING_MSG_SET_CHOSEN: {
        StopDim();
        if (current == nullptr)
            break;
        // Must be read before ChosenSet is written. A first choice of set 2 loads it and goes to
        // the chart; a later choice of set 4 goes to the dyno main menu.
        const bool first = context.IsNoSetChosen();
        context.ChosenSet = current->Value;
        context.LoadSetToLive(current->Value);
        TheFEng.SwitchPackage(PackageName, first ? TUNING_CHART_PACKAGE : TUNING_DYNO_MAIN_PACKAGE, 0);
        break;
    }
    case FE_MESSAGE_EXIT_COMPLETE:
        // Other exits have already named their destination, so only one started by back switches
        // packages here.
        if (started == FE_MESSAGE_PAD_BACK)
            TheFEng.SwitchPackage(PackageName, TUNING_DYNO_MAIN_PACKAGE, 0);
        break;
    default:
        break;
    }
}
