/*
 * Offers circuit and drift as icons over the showroom and starts the set-up flow that the later
 * screens share. Opening the screen creates the flow's manager and shows the first player's car.
 * The base menu handles each message before the screen does; when it takes an accept or back, the
 * package's exit is started, and the flow moves once that exit is complete.
 */
#include "fe/shell/QRModeSelectScreen.h"

#include "base/MemoryPool.h"
#include "base/core/SysTrace.h"
#include "cars/ride/RideInfo.h"
#include "fe/shell/MainMenuScreen.h"
#include "fe/shell/QRTrackSelectScreenManager.h"
#include "fe/shell/ShellScreenLinks.h"
#include "feng/FEDatabase.h"
#include "feng/FEMessages.h"
#include "feng/FEPackageFiles.h"
#include "feng/FEngine.h"
#include "feng/screens/FEScreenLinks.h"
#include "feng/screens/FESounds.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/widgets/IconOption.h"
#include "platform/Input.h"

namespace
{

// An item of the mode select: accept chooses its race type.
class QRModeItem : public IconOption
{
  public:
    // The race type travels as the icon's value, which Act reads back as Value.
    QRModeItem(uint32_t icon, uint32_t label, int type) : IconOption(icon, label, 0, type) {}
    void Act(const char *, uint32_t message, FEObject *, uint32_t, uint32_t) override
    {
        if (message == FE_MESSAGE_BUTTON_PRESSED)
            SelectRaceType(Value);
    }
};

class MSCircuit : public QRModeItem
{
  public:
    MSCircuit() : QRModeItem(QR_MODE_ICON_CIRCUIT, QR_MODE_LABEL_CIRCUIT, QR_RACE_TYPE_CIRCUIT) {}
};

class MSDrift : public QRModeItem
{
  public:
    MSDrift() : QRModeItem(QR_MODE_ICON_DRIFT, QR_MODE_LABEL_DRIFT, QR_RACE_TYPE_DRIFT) {}
};

// The showroom shows player 1's selected car behind the screens of the flow.
void ShowSelectedCar()
{
    // Without ride info no car is handed to the showroom, but its package may still be pushed
    // below.
    RideInfo ride;
    if (TheFEDatabase.GetPlayerRideInfo(0, &ride, 0) != nullptr)
        gShellScreenLinks.ShowGarageCar(ride, QR_GARAGE_DISPLAY_MODE);
    // The garage package is pushed only when it is loaded and not yet active, so coming back to
    // this screen does not stack a second one.
    if (!FEngIsPackageActive(MAIN_MENU_GARAGE_PACKAGE) && FEPackageList::FindByName(MAIN_MENU_GARAGE_PACKAGE) != nullptr)
        FEngPushPackageEx(0, MAIN_MENU_GARAGE_PACKAGE, nullptr, 0, nullptr);
}

} // namespace

MenuScreen *CreateUIQRModeSelect(const FEScreenCreateData *data)
{
    return new ("UIQRModeSelect") UIQRModeSelect(data);
}

UIQRModeSelect::UIQRModeSelect(const FEScreenCreateData *data) : IconScrollerMenu(data)
{
    // The manager comes first because the flow's steps go through it. Setup has to precede the
    // header texts, which describe the items it adds.
    CreateQRTrackSelectScreenManager();
    ShowSelectedCar();
    Setup();
    UpdateHeaderTexts();
    if (QRFlowIsOnline(TheFEDatabase.GameMode))
        SoundScheme = (int32_t)QR_MODE_SOUND_SCHEME_ONLINE;
    ShowQRScreenHeader(this, {QR_MODE_TITLE, QR_MODE_TITLE_TWO_PLAYER, QR_MODE_TITLE_ONLINE, QR_MODE_TITLE_LOBBY});
    SysTracePrint(SYS_TRACE_FE, "MODE SELECT: shown\n");
    InputScriptSignal("modeselect");
}

void UIQRModeSelect::Setup()
{
    // The lap knockout is reset before a type is chosen, so a value from an earlier set-up does
    // not carry over into the new race.
    TheFEDatabase.GetRaceOptions().GetTrackSettings().SetLapKnockout(0);
    AddOption(new ("MSCircuit") MSCircuit());
    AddOption(new ("MSDrift") MSDrift());
}

int UIQRModeSelect::GetSoundEvent(uint32_t message, FEObject *object, uint32_t parameter, FEPackage *package,
                                  int suggested)
{
    // The base is still asked, so its other sounds pass through unchanged.
    const int event = IconScrollerMenu::GetSoundEvent(message, object, parameter, package, suggested);
    return event == FE_SOUND_LEFT || event == FE_SOUND_RIGHT ? 0 : event;
}

void UIQRModeSelect::NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package)
{
    // Both values are read before the base call, which may change them. A first accept finds the
    // input running and then stopped, so the exit starts; a second press during the exit finds it
    // already stopped and is ignored.
    const bool wasStopped = InputStopped;
    // The message that started the exit (the base forgets it when the exit completes).
    const uint32_t started = RememberedMessage;
    IconScrollerMenu::NotificationMessage(message, object, one, package);
    switch (message)
    {
    case FE_MESSAGE_BUTTON_PRESSED:
    case FE_MESSAGE_PAD_BACK:
        // Only an accept or back the menu took (its input stopped for the exit) leaves.
        if (!wasStopped && InputStopped)
            StartQRScreenExit(this, package);
        break;
    case FE_MESSAGE_EXIT_COMPLETE:
        // Going forward is always allowed here. A back still goes back, since the remembered
        // message decides the direction.
        FinishQRScreenExit(started, true);
        break;
    default:
        break;
    }
}
